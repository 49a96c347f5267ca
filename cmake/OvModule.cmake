# ov_module(<folder-name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...]
#           [TEST_DEPS <targets>...] [BENCH_DEPS <targets>...])
#
# Declares the module in the current folder: a static library named after the
# folder from its *.cpp and internal/*.cpp files, its headers reachable as
# <module>/<header>.h from the folder above, and, when present, one GoogleTest
# binary from tests/*.cpp, one benchmark binary from bench/*.cpp and one
# libFuzzer binary per fuzz/*_fuzz.cpp, and a soak test binary from
# soak/*.cpp labelled "soak".
#
# Modules hold translation units that only register themselves from static
# objects; nothing references them, so every consumer links the whole archive.
function(ov_module name)
  cmake_parse_arguments(PARSE_ARGV 1 MOD "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS;BENCH_DEPS")
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/internal/*.cpp)
  add_library(${name} STATIC ${sources})
  get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  target_include_directories(${name} PUBLIC ${parent})
  target_link_libraries(${name} PRIVATE ov_warnings PUBLIC ov_sanitizers)
  foreach(dep IN LISTS MOD_DEPS)
    ov_link_module(${name} PUBLIC ${dep})
  endforeach()
  foreach(dep IN LISTS MOD_PRIVATE_DEPS)
    ov_link_module(${name} PRIVATE ${dep})
  endforeach()

  if(OV_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(test_sources)
      add_executable(${name}_tests ${test_sources})
      target_link_libraries(${name}_tests PRIVATE ov_warnings ov_allocator
        GTest::gtest GTest::gmock ${MOD_TEST_DEPS})
      ov_link_module(${name}_tests PRIVATE ${name})
      if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/main.cpp)
        target_link_libraries(${name}_tests PRIVATE GTest::gtest_main)
      endif()
      gtest_discover_tests(${name}_tests
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "OV_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
    endif()
  endif()

  # Long-running tests (soak/*.cpp, which may use the module's test
  # helpers) go into <name>_soak under the CTest label "soak", which the
  # normal test run leaves out.
  if(OV_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/soak)
    file(GLOB soak_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/soak/*.cpp)
    if(soak_sources)
      add_executable(${name}_soak ${soak_sources})
      target_include_directories(${name}_soak PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
      target_link_libraries(${name}_soak PRIVATE ov_warnings ov_allocator
        GTest::gtest GTest::gmock GTest::gtest_main ${MOD_TEST_DEPS})
      ov_link_module(${name}_soak PRIVATE ${name})
      gtest_discover_tests(${name}_soak
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS soak ENVIRONMENT "OV_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
    endif()
  endif()

  if(OV_BUILD_BENCHMARKS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/bench)
    file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
    if(bench_sources)
      add_executable(${name}_bench ${bench_sources})
      target_link_libraries(${name}_bench PRIVATE ov_warnings ov_allocator
        benchmark::benchmark benchmark::benchmark_main ${MOD_BENCH_DEPS})
      ov_link_module(${name}_bench PRIVATE ${name})
    endif()
  endif()

  if(OV_BUILD_FUZZERS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
    file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
    foreach(fuzz_source IN LISTS fuzz_sources)
      get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
      add_executable(${fuzz_name} ${fuzz_source})
      target_compile_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
      target_link_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
      target_link_libraries(${fuzz_name} PRIVATE ov_warnings)
      ov_link_module(${fuzz_name} PRIVATE ${name})
    endforeach()
  endif()
endfunction()

# Links a module (whole archive) or any other target (as it is).
function(ov_link_module target scope dep)
  if(TARGET ${dep})
    get_target_property(dep_type ${dep} TYPE)
    get_target_property(dep_imported ${dep} IMPORTED)
    if(dep_type STREQUAL "STATIC_LIBRARY" AND NOT dep_imported)
      target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
      return()
    endif()
  endif()
  target_link_libraries(${target} ${scope} ${dep})
endfunction()

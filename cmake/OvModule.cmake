# ov_module(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...]
#           [TEST_DEPS <targets>...] [BENCH_DEPS <targets>...])
#
# Declares the module in the current folder: a static library <name> from the
# folder's *.cpp files, those of its internal/ folder and those of any other
# subfolder that is not a module of its own (a subfolder with a
# CMakeLists.txt is one); when present, one GoogleTest binary from tests/*.cpp,
# one benchmark binary from bench/*.cpp, one libFuzzer binary per
# fuzz/*_fuzz.cpp, and a soak test binary from soak/*.cpp labelled "soak".
# A top-level module is named after its folder; a nested one after its folder
# path below the module above it, joined by '_' (ovapp/maintasks:
# ovapp_maintasks).
#
# The folder must have a row in the floors table (cmake/Floors.cmake). Its
# headers are reachable by their path below the nearest enclosing folder that
# has no row: client/lib/ovapp/maintasks/x.h as "ovapp/maintasks/x.h".
# Dependencies on other modules are checked against the table once every
# module is declared (ov_check_floors).
#
# Modules hold translation units that only register themselves from static
# objects; nothing references them, so every consumer links the whole archive.
function(ov_module name)
  cmake_parse_arguments(PARSE_ARGV 1 MOD "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS;BENCH_DEPS")
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  ov_floor_of(${folder} floor)
  if("${floor}" STREQUAL "")
    message(FATAL_ERROR "ov_module(${name}): the folder ${folder} has no row in cmake/Floors.cmake; "
      "add one on the floor where the module belongs (see ARCHITECTURE.md)")
  endif()
  ov_include_root_of(${folder} include_root)

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/(.*/)?(tests|bench|fuzz|soak)/")
  file(GLOB_RECURSE nested_modules LIST_DIRECTORIES false ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(nested IN LISTS nested_modules)
    get_filename_component(nested ${nested} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${nested}/")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/${include_root})
  set_target_properties(${name} PROPERTIES OV_MODULE_FOLDER "${folder}" OV_MODULE_INCLUDE_ROOT "${include_root}"
    OV_MODULE_DEPS "${MOD_DEPS};${MOD_PRIVATE_DEPS}" OV_MODULE_TEST_DEPS "${MOD_TEST_DEPS};${MOD_BENCH_DEPS}")
  set_property(GLOBAL APPEND PROPERTY OV_MODULES ${name})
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

# --- The floors table ---
#
# ov_floor(<number> <name> <wing> <folder>...) gives module folders (relative
# to the project root; "shims/*" stands for every folder directly below shims)
# their floor and wing. Wings: "base" (anyone above may use it), "simulation",
# "presentation", "meet" (may use both wings) and "game-center" (a deliverable
# of its own: only base and itself). A module may depend only on modules on a
# lower floor, of the base wing, of its own wing, or of either wing when it is
# in "meet"; ov_floor_exception(<folder> <dependency folder> <reason>) allows
# one edge across the wings, still only downwards.
function(ov_floor number name wing)
  if(NOT wing MATCHES "^(base|simulation|presentation|meet|game-center)$")
    message(FATAL_ERROR "ov_floor(${number} ${name}): unknown wing '${wing}'")
  endif()
  foreach(folder IN LISTS ARGN)
    get_property(known GLOBAL PROPERTY "OV_FLOOR:${folder}" SET)
    if(known)
      message(FATAL_ERROR "ov_floor: ${folder} has two rows")
    endif()
    set_property(GLOBAL PROPERTY "OV_FLOOR:${folder}" "${number};${name};${wing}")
    set_property(GLOBAL APPEND PROPERTY OV_FLOOR_ROWS ${folder})
  endforeach()
endfunction()

function(ov_floor_exception folder dep_folder reason)
  set_property(GLOBAL PROPERTY "OV_FLOOR_EXCEPTION:${folder}->${dep_folder}" "${reason}")
endfunction()

# The row of a folder ("<number>;<name>;<wing>"), empty when it has none.
function(ov_floor_of folder out)
  get_property(row GLOBAL PROPERTY "OV_FLOOR:${folder}")
  if("${row}" STREQUAL "")
    get_filename_component(parent ${folder} DIRECTORY)
    get_property(row GLOBAL PROPERTY "OV_FLOOR:${parent}/*")
  endif()
  set(${out} "${row}" PARENT_SCOPE)
endfunction()

# The nearest enclosing folder without a row of its own.
function(ov_include_root_of folder out)
  get_filename_component(root ${folder} DIRECTORY)
  get_property(is_module GLOBAL PROPERTY "OV_FLOOR:${root}" SET)
  while(is_module)
    get_filename_component(root ${root} DIRECTORY)
    get_property(is_module GLOBAL PROPERTY "OV_FLOOR:${root}" SET)
  endwhile()
  set(${out} "${root}" PARENT_SCOPE)
endfunction()

# Adds every folder of the table that has a CMakeLists.txt, floor by floor, so
# that a module's dependencies are declared before it; then checks the floors
# once the whole project is read. Called once, from the top-level folder.
function(ov_add_modules)
  get_property(rows GLOBAL PROPERTY OV_FLOOR_ROWS)
  set(floors)
  foreach(folder IN LISTS rows)
    get_property(row GLOBAL PROPERTY "OV_FLOOR:${folder}")
    list(GET row 0 number)
    list(APPEND floors ${number})
  endforeach()
  list(REMOVE_DUPLICATES floors)
  list(SORT floors COMPARE NATURAL)
  foreach(floor IN LISTS floors)
    foreach(folder IN LISTS rows)
      get_property(row GLOBAL PROPERTY "OV_FLOOR:${folder}")
      list(GET row 0 number)
      if(NOT number EQUAL floor)
        continue()
      endif()
      if(folder MATCHES "/\\*$")
        string(REGEX REPLACE "/\\*$" "" parent ${folder})
        file(GLOB candidates LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/${parent}/*)
        list(SORT candidates)
      else()
        set(candidates ${PROJECT_SOURCE_DIR}/${folder})
      endif()
      foreach(candidate IN LISTS candidates)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${candidate})
        get_property(own_row GLOBAL PROPERTY "OV_FLOOR:${relative}" SET)
        if(EXISTS ${candidate}/CMakeLists.txt AND (relative STREQUAL folder OR NOT own_row))
          add_subdirectory(${candidate} ${PROJECT_BINARY_DIR}/${relative})
        endif()
      endforeach()
    endforeach()
  endforeach()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL ov_check_floors)
endfunction()

function(_ov_describe target out)
  get_target_property(folder ${target} OV_MODULE_FOLDER)
  ov_floor_of(${folder} row)
  list(GET row 0 number)
  list(GET row 1 name)
  list(GET row 2 wing)
  set(${out} "'${target}' (${folder}, floor ${number} ${name}, ${wing} wing)" PARENT_SCOPE)
endfunction()

# Refuses every dependency between modules that the table does not allow, and
# writes the modules with their folders and dependencies to
# <build>/ov_modules.txt for the layering test.
function(ov_check_floors)
  get_property(modules GLOBAL PROPERTY OV_MODULES)
  set(manifest "# module\tfolder\tinclude root\tdependencies\ttest dependencies\n")
  foreach(module IN LISTS modules)
    get_target_property(folder ${module} OV_MODULE_FOLDER)
    get_target_property(include_root ${module} OV_MODULE_INCLUDE_ROOT)
    ov_floor_of(${folder} row)
    list(GET row 0 number)
    list(GET row 2 wing)
    foreach(kind IN ITEMS DEPS TEST_DEPS)
      get_target_property(deps ${module} OV_MODULE_${kind})
      set(module_deps)
      foreach(dep IN LISTS deps)
        if(NOT TARGET ${dep})
          continue()
        endif()
        get_target_property(dep_folder ${dep} OV_MODULE_FOLDER)
        if(NOT dep_folder)
          continue()
        endif()
        list(APPEND module_deps ${dep})
        ov_floor_of(${dep_folder} dep_row)
        list(GET dep_row 0 dep_number)
        list(GET dep_row 2 dep_wing)
        get_property(exception GLOBAL PROPERTY "OV_FLOOR_EXCEPTION:${folder}->${dep_folder}" SET)
        if(NOT dep_number LESS number)
          set(why "it is not on a lower floor")
        elseif(dep_wing STREQUAL "base" OR dep_wing STREQUAL wing OR exception
               OR (wing STREQUAL "meet" AND NOT dep_wing STREQUAL "game-center"))
          continue()
        else()
          set(why "it is in the other wing and cmake/Floors.cmake names no exception for this edge")
        endif()
        _ov_describe(${module} who)
        _ov_describe(${dep} whom)
        message(SEND_ERROR "Module ${who} may not depend on ${whom}: ${why}.")
      endforeach()
      string(REPLACE ";" " " module_deps "${module_deps}")
      set(${kind}_text "${module_deps}")
    endforeach()
    string(APPEND manifest "${module}\t${folder}\t${include_root}\t${DEPS_text}\t${TEST_DEPS_text}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/ov_modules.txt "${manifest}")
endfunction()

# Every library the client uses comes from the system (tools/setup installs
# them). Imported targets keep their headers as system includes, so our
# warnings-as-errors never fire on code that is not ours.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Only the embedding library: another Python 2.7 may be first on PATH.
find_package(Python2 2.7 EXACT REQUIRED COMPONENTS Development.Embed)

find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(EXPAT REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(Intl REQUIRED)

find_package(fmt CONFIG REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(absl CONFIG REQUIRED)
find_package(Microsoft.GSL CONFIG REQUIRED)
find_package(cereal CONFIG REQUIRED)
find_package(tinyxml2 CONFIG REQUIRED)
find_package(meshoptimizer CONFIG REQUIRED)
find_package(websocketpp CONFIG REQUIRED)
find_package(Boost 1.74 CONFIG REQUIRED COMPONENTS system filesystem iostreams locale)
find_package(RapidJSON CONFIG REQUIRED)
find_package(utf8cpp CONFIG REQUIRED)

pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(GLOOX REQUIRED IMPORTED_TARGET gloox)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(PCRE REQUIRED IMPORTED_TARGET libpcre)
pkg_check_modules(TCMALLOC REQUIRED IMPORTED_TARGET libtcmalloc)

# Asio ships headers only.
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(ov_asio INTERFACE)
target_include_directories(ov_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(ov_asio INTERFACE ASIO_STANDALONE)

add_library(ov_rapidjson INTERFACE)
target_include_directories(ov_rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIRS})

if(OV_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
  include(GoogleTest)
endif()
if(OV_BUILD_BENCHMARKS)
  find_package(benchmark CONFIG REQUIRED)
  # Peers the benchmarks measure against; never linked into the client.
  find_package(pugixml CONFIG REQUIRED)
  find_package(TBB CONFIG REQUIRED)
  pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
endif()

# The process allocator: linked into every executable we make, so it is in
# place before the first static initialiser allocates. Sanitizers bring their
# own allocator, so tcmalloc stays out of those builds.
add_library(ov_allocator INTERFACE)
if(OV_USE_TCMALLOC AND NOT OV_SANITIZE)
  target_link_libraries(ov_allocator INTERFACE PkgConfig::TCMALLOC)
endif()

add_library(ov_warnings INTERFACE)
target_compile_options(ov_warnings INTERFACE -Wall -Wextra -Werror)

add_library(ov_sanitizers INTERFACE)
if(OV_SANITIZE)
  target_compile_options(ov_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(ov_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
if(OV_BUILD_FUZZERS)
  # Coverage for the libraries under test, not only for the fuzz entry points.
  # Debian's RapidJSON does pointer arithmetic on null in its stack; harmless,
  # and not ours to change.
  target_compile_options(ov_sanitizers INTERFACE -fsanitize=fuzzer-no-link
    -fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/ubsan_ignorelist.txt)
endif()

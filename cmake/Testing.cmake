# How tests, fuzz targets and benchmarks are declared.
include(GoogleTest)

if(WIN32)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine.sh.in ${PROJECT_BINARY_DIR}/wine.sh @ONLY)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine.sh)

    # There is no packaged GoogleTest for MinGW, so it is compiled from its sources, without our warnings.
    set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
    set(gtest ${GOOGLETEST_SOURCE_DIR}/googletest)
    set(gmock ${GOOGLETEST_SOURCE_DIR}/googlemock)
    add_library(googletest STATIC ${gtest}/src/gtest-all.cc ${gmock}/src/gmock-all.cc ${gmock}/src/gmock_main.cc)
    target_include_directories(googletest SYSTEM PUBLIC ${gtest}/include ${gmock}/include PRIVATE ${gtest} ${gmock})
    target_compile_options(googletest PRIVATE -w -O0)
elseif(NOT NETSPEECH_FUZZ)
    find_package(GTest CONFIG REQUIRED)
    add_library(googletest INTERFACE)
    target_link_libraries(googletest INTERFACE GTest::gmock_main)
endif()

# add_fake(<name> SOURCES ... [LIBRARIES ...])
# A stand-in for one piece of the platform. Its objects go straight into whatever names it among its LIBRARIES, so the
# linker never takes the real piece from its archive. A fake therefore defines every function of its piece.
function(add_fake name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
    add_library(${name} OBJECT ${arg_SOURCES})
    target_link_libraries(${name} PUBLIC internal_headers ${arg_LIBRARIES})
endfunction()

# add_test_suite(<name> SOURCES ... [LIBRARIES ...] [NEEDS <targets it loads or starts>] [PROPERTIES <of each test>])
# A GoogleTest program. CTest runs each of its tests in a process of its own.
function(add_test_suite name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES;NEEDS;PROPERTIES")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE test_support googletest ${arg_LIBRARIES})
    # GoogleTest's macros are slow to optimise, and the code under test is in the libraries.
    target_compile_options(${name} PRIVATE -O0)
    if(arg_NEEDS)
        add_dependencies(${name} ${arg_NEEDS})
    endif()
    gtest_discover_tests(${name} TEST_PREFIX ${name}. NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 600
                         PROPERTIES ${arg_PROPERTIES})
endfunction()

# add_exports_test(<library> <expected list>)
# Reads the export table from the built file and compares it with a list written by hand.
function(add_exports_test library expected)
    cmake_path(ABSOLUTE_PATH expected)
    add_test(NAME exports.${library} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/check_exports.sh
             ${CMAKE_OBJDUMP} $<TARGET_FILE:${library}> ${expected})
endfunction()

# add_fuzzer(<name> RUNS <count> SOURCES ... [LIBRARIES ...] [NEEDS ...] [SEEDS <folder>] [OPTIONS <libFuzzer flags>])
# A libFuzzer target, and a test that runs it from its seeds with a fixed random seed and count.
function(add_fuzzer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "RUNS;SEEDS" "SOURCES;LIBRARIES;NEEDS;OPTIONS")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE test_support ${arg_LIBRARIES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    if(arg_NEEDS)
        add_dependencies(${name} ${arg_NEEDS})
    endif()
    if(arg_SEEDS)
        cmake_path(ABSOLUTE_PATH arg_SEEDS)
    endif()
    # New finds go to the first folder given, which starts empty each time; the seeds are only read.
    add_test(NAME ${name} COMMAND sh -c [[rm -rf "$0" && mkdir "$0" && fuzzer=$1 && shift && exec "$fuzzer" "$0" "$@"]]
             ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus $<TARGET_FILE:${name}> ${arg_SEEDS}
             -seed=1 -runs=${arg_RUNS} -timeout=20 ${arg_OPTIONS})
endfunction()

# add_benchmark(<name> SOURCES ... [LIBRARIES ...] [NEEDS ...])
# A Google Benchmark program with its own main(), in bench/ of the build folder.
function(add_benchmark name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES;NEEDS")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE bench_support test_support ${arg_LIBRARIES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
    if(arg_NEEDS)
        add_dependencies(${name} ${arg_NEEDS})
    endif()
    add_custom_command(TARGET bench POST_BUILD COMMAND ${name} USES_TERMINAL)
    add_dependencies(bench ${name})
endfunction()

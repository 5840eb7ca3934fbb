# Build helpers shared by every folder.

# zav_library(<name> SOURCES ... [DEPS ...]): one static library per subsystem folder.
function(zav_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# zav_plugin(<name> SOURCES ... [DEPS ...]): a plug-in the program loads by name
# from its own folder, written as bin/<name>.so.
function(zav_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# zav_test(<name> SOURCES ... [DEPS ...]): a GoogleTest program run by CTest.
# Its main (tests/support/test_main.cpp) puts it on Qt's offscreen platform
# with XDG folders of its own under the build folder.
function(zav_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zav_test_support GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    ZAV_TEST_HOME="${CMAKE_BINARY_DIR}/testhome/${name}"
    ZAV_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    ZAV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# zav_bench(<name> SOURCES ... [DEPS ...]): a Google Benchmark program under bin/bench.
function(zav_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/bench)
endfunction()

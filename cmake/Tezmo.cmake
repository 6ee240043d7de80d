# tezmo_library(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One library per folder. Headers are included as "<folder>/<file>.h" with the
# folder path relative to platform/ for platform libraries and to the root
# for the rest.
function(tezmo_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# tezmo_test(<target> SOURCES ... [DEPS ...])
# One test executable per library, registered with ctest as a whole.
function(tezmo_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(NOT ARG_SOURCES MATCHES "main\\.cpp")
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${target} PRIVATE TEZMO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "TEZMO_RUNNING_TESTS=1;QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()

# tezmo_benchmark(<target> SOURCES ... [DEPS ...]); built, run by hand or by scripts/bench.sh.
function(tezmo_benchmark target)
  if(NOT TEZMO_BENCHMARKS)
    return()
  endif()
  find_package(benchmark REQUIRED)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

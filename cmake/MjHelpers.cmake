# mj_library(name SOURCES ... DEPS ...): one static library per folder; the repository
# root is the include root, so headers are included as "folder/File.h".
function(mj_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# mj_gtest(name [END_TO_END] SOURCES ... DEPS ...): a GoogleTest binary; every test case becomes
# its own CTest entry, so each test runs in a fresh process. A unit-test binary also gets one entry
# that runs all its cases in one process, shuffled, twice, so that state left in a singleton fails.
# END_TO_END binaries (several processes and servers a case) take a lock and several processors
# instead, so that a parallel run on a small machine does not starve them. Entries are labelled
# "unit" or "end_to_end" (ctest -L). With MJ_TEST_PER_CASE off a binary is one entry instead.
function(mj_gtest name)
  cmake_parse_arguments(ARG "END_TO_END" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(MJ_GTEST_PCH)
    # GoogleTest's headers parsed once per test binary rather than once per source (a binary of
    # its own each: the libraries' flags differ from binary to binary).
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  if(NOT MJ_TEST_PER_CASE)
    # One entry for the whole binary, labelled by its kind, so that a sanitizer run pays for one
    # process per binary (and no discovery run after every link).
    add_test(NAME ${name} COMMAND ${name} --gtest_shuffle --gtest_brief=1 WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    if(ARG_END_TO_END)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "MJ_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                           LABELS end_to_end RESOURCE_LOCK end_to_end PROCESSORS 4)
    else()
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "MJ_SOURCE_DIR=${PROJECT_SOURCE_DIR}" LABELS unit)
    endif()
  elseif(ARG_END_TO_END)
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      PROPERTIES ENVIRONMENT "MJ_SOURCE_DIR=${PROJECT_SOURCE_DIR}" RESOURCE_LOCK end_to_end PROCESSORS 4
                 LABELS end_to_end
      DISCOVERY_TIMEOUT 60)
  else()
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      PROPERTIES ENVIRONMENT "MJ_SOURCE_DIR=${PROJECT_SOURCE_DIR}" LABELS unit
      DISCOVERY_TIMEOUT 60)
    add_test(NAME ${name}.AllCasesInOneProcessShuffledTwice
             COMMAND ${name} --gtest_shuffle --gtest_repeat=2 --gtest_brief=1
             WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(${name}.AllCasesInOneProcessShuffledTwice
                         PROPERTIES ENVIRONMENT "MJ_SOURCE_DIR=${PROJECT_SOURCE_DIR}" LABELS unit)
  endif()
endfunction()

# mj_bench(name SOURCES ... DEPS ...): a Google Benchmark binary (not part of the tests).
function(mj_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
endfunction()

# mj_add_areas([EXCEPT folder...]): adds every sub-folder of the current folder that has a
# CMakeLists.txt and whose name the area selection (MJ_TEST_ONLY, else MJ_ONLY) takes.
function(mj_add_areas)
  cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
  file(GLOB _areas LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _areas)
  foreach(_a IN LISTS _areas)
    if(_a IN_LIST ARG_EXCEPT OR _a IN_LIST MJ_SKIP_AREAS)
      continue()
    endif()
    mj_wanted_area(${_a} _want)
    if(_want AND IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_a} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_a}/CMakeLists.txt)
      add_subdirectory(${_a})
    endif()
  endforeach()
endfunction()

# Included by ctest: adds one test per test suite of TEST_EXECUTABLE, which runs that suite's tests
# in one process (--gtest_filter=Suite.*). A test program starts a QApplication and, instrumented,
# checks for leaks at its end; one process per test spent more on that than on the tests. With
# SUITES_PER_PROCESS above 1 each test runs that many consecutive suites (those of one source file
# mostly) in one process: the sanitizer tree's start and leak check cost about a processor-second
# each, more than most of its suites take. run_suites.sh runs such a group, and each of its suites
# again alone should the group fail, so that a failing or crashing suite is named and hides no other.
# The suites are listed here, when ctest starts, so that building never runs the test program. The
# listing is kept beside the program and made again only when the program is newer.
if(NOT EXISTS "${TEST_EXECUTABLE}")
  # Reported as a failing test, so that running ctest before building says so.
  get_filename_component(program "${TEST_EXECUTABLE}" NAME)
  add_test("${program}_NOT_BUILT" "${TEST_EXECUTABLE}")
  return()
endif()
set(listing_file "${TEST_EXECUTABLE}.suites")
if(NOT EXISTS "${listing_file}" OR "${TEST_EXECUTABLE}" IS_NEWER_THAN "${listing_file}")
  execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}${errors}")
  endif()
  file(WRITE "${listing_file}" "${listing}")
else()
  file(READ "${listing_file}" listing)
endif()
if(NOT SUITES_PER_PROCESS)
  set(SUITES_PER_PROCESS 1)
endif()
# One test for the suites gathered so far, named after the first and the last of them.
macro(add_suites_test)
  list(LENGTH suites count)
  if(count GREATER 0)
    list(GET suites 0 name)
    if(count GREATER 1)
      list(GET suites -1 last)
      string(APPEND name "..${last}")
    endif()
    if(count GREATER 1)
      add_test("${name}" bash "${CMAKE_CURRENT_LIST_DIR}/run_suites.sh" "${TEST_EXECUTABLE}" ${suites})
    else()
      add_test("${name}" "${TEST_EXECUTABLE}" "--gtest_filter=${name}.*" --gtest_also_run_disabled_tests)
    endif()
    set_tests_properties("${name}" PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    set(suites "")
  endif()
endmacro()
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  # Suite lines start at the first column and end with a dot (typed suites add a comment).
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    list(APPEND suites "${CMAKE_MATCH_1}")
    list(LENGTH suites count)
    if(count EQUAL SUITES_PER_PROCESS)
      add_suites_test()
    endif()
  endif()
endforeach()
add_suites_test()

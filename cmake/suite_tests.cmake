# Included by ctest: adds one test per test suite of TEST_EXECUTABLE, which runs that suite's tests
# in one process (--gtest_filter=Suite.*). A test program starts a QApplication and, instrumented,
# checks for leaks at its end; one process per test spent more on that than on the tests.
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
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suite lines start at the first column and end with a dot (typed suites add a comment).
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    add_test("${suite}" "${TEST_EXECUTABLE}" "--gtest_filter=${suite}.*" --gtest_also_run_disabled_tests)
    set_tests_properties("${suite}" PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
endforeach()

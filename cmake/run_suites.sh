#!/usr/bin/env bash
# Runs several test suites of a test program in one process, for ctest (see suite_tests.cmake):
#   run_suites.sh PROGRAM SUITE...
# Should that process fail, each suite runs again in a process of its own, so that the report names
# the suites that fail and a crash in one suite hides none of the others' results. The result is
# still a failure when every suite passes alone: they then fail only together.
set -uo pipefail
program=$1
shift
filter=$(IFS=:; echo "${*/%/.*}")
"$program" "--gtest_filter=$filter" --gtest_also_run_disabled_tests && exit 0
status=$?
echo "The suites $* failed together (exit status $status); each runs again alone:"
failed=()
for suite in "$@"; do
  if ! "$program" "--gtest_filter=$suite.*" --gtest_also_run_disabled_tests --gtest_brief=1; then
    failed+=("$suite")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed alone: ${failed[*]}"
else
  echo "Each suite passed alone: they fail only together"
fi
exit 1

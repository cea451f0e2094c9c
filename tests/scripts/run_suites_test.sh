#!/usr/bin/env bash
# cmake/run_suites.sh, which ctest runs for a group of test suites in one process, against a stand-in
# test program: what it reports when a suite of the group fails, crashes, or fails only beside the
# others. Run as: run_suites_test.sh <repository>
set -uo pipefail
runner="$1/cmake/run_suites.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The stand-in takes --gtest_filter=A.*:B.* like a test program, notes each suite it runs in
# runs.log (one line a process) and acts out the suite's name: Fail* fails, Crash* ends the process
# with a segmentation fault, Together* fails only when another suite runs in its process.
cat >"$work/program" <<'EOF'
#!/usr/bin/env bash
filter=""
for arg in "$@"; do
  case "$arg" in --gtest_filter=*) filter=${arg#--gtest_filter=} ;; esac
done
IFS=: read -r -a patterns <<<"$filter"
suites=("${patterns[@]%.\*}")
echo "${suites[*]}" >>"$(dirname "$0")/runs.log"
status=0
for suite in "${suites[@]}"; do
  echo "[ RUN      ] $suite.Case"
  case "$suite" in
    Fail*) echo "[  FAILED  ] $suite.Case"; status=1 ;;
    Crash*) kill -SEGV $$ ;;
    Together*) if [ ${#suites[@]} -gt 1 ]; then echo "[  FAILED  ] $suite.Case"; status=1; fi ;;
    *) echo "[       OK ] $suite.Case" ;;
  esac
done
exit $status
EOF
chmod +x "$work/program"

# expect <name> <exit: pass|fail> <runs.log wanted> <text the output must hold or -> <suites...>
expect() {
  local name=$1 want=$2 runs=$3 text=$4
  shift 4
  rm -f "$work/runs.log"
  if bash "$runner" "$work/program" "$@" >"$work/out" 2>&1; then got=pass; else got=fail; fi
  local ran
  ran=$(cat "$work/runs.log")
  if [ "$got" != "$want" ]; then
    echo "FAIL: $name: expected $want, got $got"
    failures=$((failures + 1))
  elif [ "$ran" != "$runs" ]; then
    echo "FAIL: $name: processes ran"
    echo "$ran"
    echo "expected"
    echo "$runs"
    failures=$((failures + 1))
  elif [ "$text" != - ] && ! grep -qxF "$text" "$work/out"; then
    echo "FAIL: $name: the output lacks \"$text\""
    failures=$((failures + 1))
  else
    return
  fi
  cat "$work/out"
}

expect "passing suites run once, in one process" pass "PassA PassB PassC" - PassA PassB PassC
expect "a failing suite is named" fail "PassA FailB PassC
PassA
FailB
PassC" "Failed alone: FailB" PassA FailB PassC
expect "a crash hides none of the later suites" fail "PassA CrashB PassC
PassA
CrashB
PassC" "Failed alone: CrashB" PassA CrashB PassC
expect "a crash and a failure are both named" fail "CrashA FailB
CrashA
FailB" "Failed alone: CrashA FailB" CrashA FailB
expect "suites that fail only together still fail" fail "PassA TogetherB
PassA
TogetherB" "Each suite passed alone: they fail only together" PassA TogetherB

if [ "$failures" -gt 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "run_suites.sh: all cases passed"

#!/usr/bin/env bash
# The commit-msg hook of scripts/git-hooks/ in a repository of its own: which commits it lets
# through and which it refuses. Run as: commit_msg_hook_test.sh <repository>
set -uo pipefail
hooks="$1/scripts/git-hooks"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
git init -q .
git config user.name Test
git config user.email test@example.com
git config core.hooksPath "$hooks"
failures=0

# expect <pass|refuse> <name> <git commit arguments...>
expect() {
  local want=$1 name=$2
  shift 2
  if git commit -q "$@" >"$work.out" 2>&1; then got=pass; else got=refuse; fi
  if [ "$got" != "$want" ]; then
    echo "FAIL: $name: expected $want, got $got"
    cat "$work.out"
    failures=$((failures + 1))
  fi
  git reset -q --hard 2>/dev/null
}
lines() { seq "$1" >"$2"; }

subject72=$(printf 'a%.0s' $(seq 72))
bengali72=$(printf 'ক%.0s' $(seq 72))

lines 5 small.txt && git add small.txt
expect pass "a small change with a subject alone" -m "Add a small file"
lines 5 a.txt && git add a.txt
expect pass "a subject of 72 characters" -m "$subject72"
lines 5 b.txt && git add b.txt
expect refuse "a subject of 73 characters" -m "${subject72}b"
lines 5 c.txt && git add c.txt
expect pass "72 Bengali characters (216 bytes)" -m "$bengali72"
lines 5 d.txt && git add d.txt
expect refuse "a long subject under a body" -m "${subject72}b" -m "Why it changed."

lines 40 big.txt && git add big.txt
expect refuse "40 lines without a body" -m "Add a big file"
lines 40 big.txt && git add big.txt
expect refuse "40 lines with trailers only" -m "Add a big file" -m "Signed-off-by: Test <test@example.com>"
lines 40 big.txt && git add big.txt
expect pass "40 lines with a body" -m "Add a big file" -m "The numbers are needed later."
printf 'Add a big file\n\n# Please enter the commit message\n' >"$work.msg"
lines 40 big2.txt && git add big2.txt
expect refuse "40 lines whose body is only git's comments" -F "$work.msg"
printf 'Add a big file\n\nBecause the list needs it.\n# Please enter the commit message\n' >"$work.msg"
lines 40 big2.txt && git add big2.txt
expect pass "a body above git's comments" -F "$work.msg"
# commit -a: the change is in git's own index for the commit, not yet in the repository's.
seq 100 >>small.txt
expect refuse "commit -a of 100 lines without a body" -a -m "Grow the small file"
seq 100 >>small.txt
expect pass "commit -a of 100 lines with a body" -a -m "Grow the small file" -m "It holds more now."
lines 40 e.txt && git add e.txt
expect pass "a fixup of a commit with a body" -m "fixup! Add a big file"

if [ "$failures" -gt 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "commit-msg hook: every case as expected"

#!/usr/bin/env bash
# The account service program started under an open umask (000): every folder it makes is 0700 and
# every file 0600, since they hold password hashes, tokens' digests and codes.
# Run as: account_service_modes_test.sh <tolven-account-service program>
set -uo pipefail
program=$1
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

umask 000
"$program" --port 0 --data "$work/made/data" --port-file "$work/port" >"$work/log" 2>&1 &
pid=$!
# Waits for the port it names; the bound only keeps a broken start from hanging.
for _ in $(seq 600); do
  [ -s "$work/port" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
port=$(cat "$work/port" 2>/dev/null)
if [ -z "$port" ]; then
  echo "FAIL: the service did not start"
  cat "$work/log"
  exit 1
fi

# A registration writes its code to the outbox before it is answered.
body='{"name":"M","email":"m@example.com","password":"secret1"}'
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'POST /auth/register/email HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n%s' \
  "$port" "${#body}" "$body" >&3
status=$(head -c 12 <&3)
exec 3<&-
if [ "$status" != "HTTP/1.1 201" ]; then
  echo "FAIL: the registration was answered '$status'"
  failures=$((failures + 1))
fi

# expect_mode <mode> <path>
expect_mode() {
  local got
  got=$(stat -c %a "$2" 2>/dev/null)
  if [ "$got" != "$1" ]; then
    echo "FAIL: $2 is ${got:-missing}, expected $1"
    failures=$((failures + 1))
  fi
}
expect_mode 700 "$work/made"
expect_mode 700 "$work/made/data"
expect_mode 600 "$work/made/data/accounts.sqlite"
expect_mode 600 "$work/made/data/outbox.txt"
expect_mode 600 "$work/port"
for companion in "$work/made/data/accounts.sqlite-wal" "$work/made/data/accounts.sqlite-shm" \
  "$work/made/data/accounts.sqlite-journal"; do
  [ -e "$companion" ] && expect_mode 600 "$companion"
done

[ "$failures" = 0 ] || exit 1
echo "all modes private"

#!/usr/bin/env bash
# The two source checks (cmake/check_layers.cmake, cmake/check_sql_places.cmake) on a scratch copy
# of src/: each passes the tree as it is, and each slip planted into the copy is caught by the check
# that owns it. Run as: source_checks_test.sh <repository>
set -uo pipefail
repo="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$repo/src" "$work/src"
failures=0

check() { cmake -D SOURCE_DIR="$work" -P "$repo/cmake/check_$1.cmake" >"$work.out" 2>&1; }

for name in layers sql_places; do
  if ! check "$name"; then
    echo "FAIL: the tree as it is does not pass check_$name"
    cat "$work.out"
    failures=$((failures + 1))
  fi
done

# plant <check> <name> <file under src/> <line>: the file (made when it is not there) gains the line,
# the check must refuse the copy, and the file goes back to what it was.
plant() {
  local name=$1 slip=$2 file="$work/src/$3" line=$4 kept=""
  mkdir -p "$(dirname "$file")"
  [ -f "$file" ] && kept=$(cat "$file")
  printf '%s\n' "$line" >>"$file"
  if check "$name"; then
    echo "FAIL: check_$name let through $slip ($3: $line)"
    failures=$((failures + 1))
  elif ! grep -q "$3" "$work.out"; then
    echo "FAIL: check_$name refused $slip without naming $3"
    cat "$work.out"
    failures=$((failures + 1))
  fi
  if [ -n "$kept" ]; then printf '%s\n' "$kept" >"$file"; else rm -f "$file"; fi
}

screen=shell/ui/home_screen.h
plant layers "an include of a layer above" widgets/planted.cpp "#include \"$screen\""
plant layers "an angle-bracket include of a layer above" widgets/planted.cpp "#include <$screen>"
plant layers "a path that climbs back" widgets/planted.cpp "#include \"core/../$screen\""
plant layers "a path that stays put" widgets/planted.cpp "#include \"./$screen\""
plant layers "a doubled slash" widgets/planted.cpp "#include \"shell//ui/home_screen.h\""
plant layers "the registry below the kit" db/planted.cpp '#include "core/controller_registry.h"'
plant layers "the registry below the kit by a climbing path" db/planted.cpp \
  '#include "core/../core/controller_registry.h"'
plant layers "the registry in a screen" book/ui/planted.cpp '#include "core/controller_registry.h"'
plant layers "a look-up outside the start-up" ledger/ui/planted.cpp \
  'auto *ledger = ControllerRegistry::instance().tryFind<LedgerController>();'
plant layers "a get-or-create in the kit" widgets/planted.cpp 'auto *c = registry.put<CalculatorController>(true);'
plant layers "a registry entry removed by a page" account/ui/planted.cpp 'registry->remove<OtpController>();'
plant layers "one book's screens in another's" book/ui/planted.cpp '#include "ledger/ui/zedodi_home_screen.h"'
plant layers "another book's writer" book/planted.cpp '#include "ledger/ledger_writer.h"'
plant layers "a folder outside the layers" misc/planted.cpp '#include "core/ports.h"'

plant sql_places "raw SQL in a screen" book/ui/planted.cpp 'void f(D &db) { db.exec("DELETE FROM transactions"); }'
plant sql_places "a statement in a controller" book/planted_controller.cpp \
  'SQLite::Statement query(db, "SELECT 1");'
plant sql_places "SQLite's own call" shell/planted.cpp 'sqlite3_exec(handle, "DELETE FROM wallets", 0, 0, 0);'
plant sql_places "the raw connection reached" trade/planted.cpp 'auto &c = db.connection();'
plant sql_places "the query layer's helpers" trade/ui/planted.cpp '#include "db/query_helpers.h"'
plant sql_places "a statement header in quotes" book/planted.cpp '#include "SQLiteCpp/Statement.h"'
plant sql_places "a writer outside its book's folder" widgets/planted_writer.cpp \
  'SQLite::Statement query(db, "SELECT 1");'
plant sql_places "a writer among the screens" book/ui/book_writer.cpp 'SQLite::Statement query(db, "SELECT 1");'
plant sql_places "one book's writer in another's folder" ledger/book_writer.cpp \
  'SQLite::Statement query(db, "SELECT 1");'

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "Both checks pass the tree and catch every planted slip"

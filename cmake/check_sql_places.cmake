# Fails when a source under src/ runs SQL outside the query layer (src/db/) and the writers (a
# book's own <book>/<book>_writer.h and .cpp, beside its controller; a file of that name anywhere
# else is no writer): a statement prepared or stepped, a connection opened or reached, SQL
# text handed to a connection (as a literal or a named string), or the query layer's own statement
# helpers included. Outside those places nothing touches the raw connection at all: what else needs
# the book (its file's name, say) asks AppDatabase. docs/architecture.md says why the SQL lives in
# those places only.
# Run as: cmake -D SOURCE_DIR=<repository> -P check_sql_places.cmake
cmake_policy(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
# One alternative per way of reaching SQL.
set(SQL_USE
    "SQLite::(Database|Statement|Transaction|Savepoint|Column|Backup)([^A-Za-z_0-9]|$)"
    "#[ \t]*include[ \t]*[<\"][ \t]*SQLiteCpp/+(SQLiteCpp|Database|Statement|Transaction|Savepoint|Column|Backup)\\.h"
    "sqlite3_[a-z_0-9]+[ \t]*\\("
    "(^|[^A-Za-z_0-9])connection[ \t]*\\([ \t]*\\)"
    "getHandle[ \t]*\\("
    "(execAndGet|tryExec)[ \t]*\\("
    "(\\.|->)[ \t]*exec[ \t]*\\([ \t]*[^) \t]"
    "#[ \t]*include[ \t]*[<\"][^\">]*db/+(query_helpers|row_cursor)\\.h[\">]")
list(JOIN SQL_USE "|" pattern)
# exec() with an argument that is no SQL: an event loop's flags, a menu's place on the screen.
set(NOT_SQL "exec[ \t]*\\([ \t]*(QEventLoop::|QCursor::pos|mapToGlobal|[A-Za-z_0-9]+(\\.|->)mapToGlobal)")

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
set(violations "")
# The books that keep a writer.
set(WRITER_BOOKS book ledger trade)
foreach(file IN LISTS files)
  if(file MATCHES "^db/")
    continue()
  endif()
  if(file MATCHES "^([^/]+)/([^/]+)_writer\\.(h|cpp)$" AND CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2
     AND CMAKE_MATCH_1 IN_LIST WRITER_BOOKS)
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${file}" lines REGEX "${pattern}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(REGEX REPLACE "${NOT_SQL}" "" rest "${line}")
    if(NOT rest MATCHES "${pattern}")
      continue()
    endif()
    string(APPEND violations "\n  src/${file}: ${line}")
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "SQL outside src/db/ and the writers:${violations}")
endif()
list(LENGTH files count)
message(STATUS "SQL kept to src/db/ and the writers in ${count} files")

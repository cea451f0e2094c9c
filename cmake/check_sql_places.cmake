# Fails when a source under src/ runs SQL outside the query layer (src/db/) and the writers
# (*_writer.h, *_writer.cpp): a statement prepared or stepped, a connection opened, SQL text handed
# to a connection, or the query layer's own statement helpers included. docs/architecture.md says why the SQL lives in those places only.
# Run as: cmake -D SOURCE_DIR=<repository> -P check_sql_places.cmake
cmake_policy(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
# One alternative per way of running SQL; a dialog's or an event loop's exec() takes no text.
set(SQL_USE
    "SQLite::(Statement|Transaction)"
    "SQLite::Database[ \t]+[A-Za-z_][A-Za-z_0-9]*[ \t]*[({]"
    "<SQLite::Database>[ \t]*\\("
    "sqlite3_(prepare|step|exec)"
    "execAndGet[ \t]*\\("
    "(\\.|->)[ \t]*exec[ \t]*\\([ \t]*(\"|std::string|QString)"
    "connection\\(\\)[ \t]*(\\.|->)[ \t]*exec[ \t]*\\("
    "#[ \t]*include[ \t]*\"db/(query_helpers|row_cursor)\\.h\"")
list(JOIN SQL_USE "|" pattern)

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
set(violations "")
foreach(file IN LISTS files)
  if(file MATCHES "^db/" OR file MATCHES "_writer\\.(h|cpp)$")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${file}" lines REGEX "${pattern}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(APPEND violations "\n  src/${file}: ${line}")
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "SQL outside src/db/ and the writers:${violations}")
endif()
list(LENGTH files count)
message(STATUS "SQL kept to src/db/ and the writers in ${count} files")

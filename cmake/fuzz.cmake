# The fuzz target (TOLVEN_FUZZ, clang only): fuzz/backup_merge_fuzzer.cpp feeds libFuzzer's inputs to
# the backup file reader and the merge. Built from the sources those need alone (the core, the query
# layer and three files of the backup), instrumented for libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer; scripts/fuzz builds and runs it. Included from the top directory, so
# that the compile definitions set there on backup_document.cpp apply.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TOLVEN_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
# Without UBSan's check of calls through function pointers: clang 14 cannot assemble its prologue
# data beside the coverage counters in a coroutine ("Cannot represent a difference across sections").
# The pointer-overflow check may go on so that scripts/ubsan.supp can silence it in RapidJSON's own
# stack; halt_on_error (scripts/fuzz) stops at any other finding.
set(TOLVEN_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=all
  -fsanitize-recover=pointer-overflow -fno-omit-frame-pointer)
# The headers too: moc must see the classes declared in a header of their own.
file(GLOB TOLVEN_FUZZ_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/core/*.cpp ${CMAKE_SOURCE_DIR}/src/core/*.h
  ${CMAKE_SOURCE_DIR}/src/db/*.cpp ${CMAKE_SOURCE_DIR}/src/db/*.h)
foreach(name backup_document backup_file_reader backup_merge)
  list(APPEND TOLVEN_FUZZ_SOURCES ${CMAKE_SOURCE_DIR}/src/backup/${name}.cpp ${CMAKE_SOURCE_DIR}/src/backup/${name}.h)
endforeach()
add_library(tolven_fuzz_core STATIC ${TOLVEN_FUZZ_SOURCES})
# One batch: the headers and templates that every file of the query layer reads are then compiled
# once (seven batches of eight took 264 s of processor time, the 52 files in one 208 s).
set_target_properties(tolven_fuzz_core PROPERTIES UNITY_BUILD_BATCH_SIZE 0)
target_include_directories(tolven_fuzz_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(tolven_fuzz_core PUBLIC
  TOLVEN_VERSION="${PROJECT_VERSION}" TOLVEN_DEFAULT_API_BASE_URL="${TOLVEN_API_BASE_URL}")
target_compile_options(tolven_fuzz_core PUBLIC ${TOLVEN_FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
target_link_options(tolven_fuzz_core PUBLIC -fsanitize=address,undefined)
target_link_libraries(tolven_fuzz_core PUBLIC
  Qt6::Core Qt6::Gui Qt6::Network SQLiteCpp QCoro6::Core QCoro6::Network Qt6Keychain::Qt6Keychain)

add_executable(backup_merge_fuzzer ${CMAKE_SOURCE_DIR}/fuzz/backup_merge_fuzzer.cpp)
target_compile_options(backup_merge_fuzzer PRIVATE -fsanitize=fuzzer)
target_link_options(backup_merge_fuzzer PRIVATE -fsanitize=fuzzer)
target_link_libraries(backup_merge_fuzzer PRIVATE tolven_fuzz_core)

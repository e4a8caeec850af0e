# GCC 12's object-size, overlap and null-pointer analyses report false positives inside the
# standard library's own headers when std::string, std::vector and the stream buffers are
# inlined at -O2 and above: -Warray-bounds in stl_algobase.h (a memcpy of a one-element
# vector "out of the bounds [0, 1]"; with that warning off the same memcpy comes back as
# -Wstringop-overread "reading 1 or more bytes from a region of size 0"), -Wrestrict in
# char_traits.h (a string copy that "may overlap up to 9223372036854775813 bytes") and
# -Wnull-dereference in streambuf (an istreambuf_iterator's buffer pointer). The reported
# ranges are ones no call reaches; the sanitizer build is what proves our bounds and
# pointers. The warnings are switched off for exactly the sources below, the ones where they
# fire in the release and windows builds (debug and asan show none), and stay errors
# everywhere else, so a new one stops the build and is judged.
#
# A source that one of these fires in gets a line here (its path from the source root). A
# listed file that no longer exists is named at configure time so that its line goes too.

set(ZUZ_GCC_LIBRARY_HEADER_FALSE_POSITIVES
    # warning          source
    array-bounds       bench/engine/engine_vs_sqlite_bench.cpp
    array-bounds       tests/engine/directory_key_limit_test.cpp
    array-bounds       tests/engine/file_life_cycle_test.cpp
    array-bounds       tests/engine/lookups_test.cpp
    array-bounds       tests/engine/node_search_test.cpp
    array-bounds       tests/engine/quick_lookup_after_compaction_test.cpp
    array-bounds       tests/engine/transfer_retry_test_posix.cpp
    array-bounds       tests/engine/write_side_test.cpp
    array-bounds       tools/sample/sample_solution.cpp
    null-dereference   tests/builder/rewrite_passes_test.cpp
    null-dereference   tests/services/output_target_test_posix.cpp
    null-dereference   tests/tools/workload_test.cpp
    restrict           src/shell/headless/report_text.cpp
    restrict           tests/builder/file_references_test.cpp
    restrict           tests/builder/rewrite_passes_test.cpp
    restrict           tests/e2e/failure_messages_test.cpp
    restrict           tests/e2e/unattended_start_test.cpp
    restrict           tests/engine/model_harness.cpp
    restrict           tests/engine/pointer_refusals_test.cpp
    restrict           tests/shell/headless_flags_test_posix.cpp
    restrict           tests/shell/headless_program_test_posix.cpp
    restrict           tests/shell/report_test_posix.cpp
    restrict           tests/shell/standard_output_test_posix.cpp
    restrict           tests/solution/database_checks_test.cpp
    restrict           tests/solution/options_refusals_test.cpp
    restrict           tests/wizard/dropped_options_test.cpp
    restrict           tools/vormtool/key_path_syntax.cpp
    stringop-overread  bench/engine/engine_vs_sqlite_bench.cpp
    stringop-overread  tests/engine/directory_key_limit_test.cpp
    stringop-overread  tests/engine/file_life_cycle_test.cpp
    stringop-overread  tests/engine/lookups_test.cpp
    stringop-overread  tests/engine/node_search_test.cpp
    stringop-overread  tests/engine/quick_lookup_after_compaction_test.cpp
    stringop-overread  tests/engine/transfer_retry_test_posix.cpp
    stringop-overread  tests/engine/write_side_test.cpp
    stringop-overread  tools/sample/sample_solution.cpp)

# Call once, after every target exists: a source's compile options are kept per folder, so
# each is set in the folder of every target that compiles it (tests compile some sources of
# tools/ again).
function(zuz_silence_library_header_false_positives)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 12)
    return()
  endif()
  set(table "")
  set(pairs ${ZUZ_GCC_LIBRARY_HEADER_FALSE_POSITIVES})
  while(pairs)
    list(POP_FRONT pairs warning file)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${file})
      message(WARNING "cmake/LibraryHeaderWarnings.cmake lists ${file}, which does not exist")
    endif()
    list(APPEND table ${warning} ${CMAKE_SOURCE_DIR}/${file})
  endwhile()
  if(TARGET gtest)
    # GoogleTest's own flags (it builds itself with -Wall) meet the same -Wrestrict case.
    list(APPEND table restrict ${ZUZ_GTEST_SOURCE}/googletest/src/gtest-all.cc)
  endif()

  zuz_targets_below(targets ${CMAKE_SOURCE_DIR})
  if(TARGET gtest)
    zuz_targets_below(third_party ${ZUZ_GTEST_SOURCE})
    list(APPEND targets ${third_party})
  endif()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE path)
      set(pairs ${table})
      while(pairs)
        list(POP_FRONT pairs warning file)
        if(path STREQUAL file)
          get_property(options SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY COMPILE_OPTIONS)
          if(NOT "-Wno-${warning}" IN_LIST options)
            set_property(SOURCE ${path} TARGET_DIRECTORY ${target} APPEND
                         PROPERTY COMPILE_OPTIONS -Wno-${warning})
          endif()
        endif()
      endwhile()
    endforeach()
  endforeach()
endfunction()

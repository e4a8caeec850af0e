# Helpers that give every project target the same standard and warnings. Third-party code
# (GoogleTest) is built without them.

set(ZUZ_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
                 -Wnon-virtual-dtor -Wcast-align -Wnull-dereference -Wimplicit-fallthrough)
# Every warning is an error; GCC's false positives inside the standard library's headers are
# switched off only for the sources where they fire (see LibraryHeaderWarnings.cmake).
if(ZUZ_WERROR)
  list(APPEND ZUZ_WARNINGS -Werror)
endif()
# A discarded result of a [[nodiscard]] function (every result that carries a failure) fails
# the build even where the other warnings are not errors: a deliberate discard is cast to
# void with its reason on the line. GCC, MinGW and clang all name it unused-result.
list(APPEND ZUZ_WARNINGS -Werror=unused-result)

function(zuz_warnings target)
  target_compile_options(${target} PRIVATE ${ZUZ_WARNINGS})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# zuz_library(NAME SOURCES... [DEPS libs...]); DEPS only libraries below NAME (Layers.cmake).
function(zuz_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  zuz_check_layer(${name} ${ARG_DEPS})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  zuz_warnings(${name})
endfunction()

# zuz_program(NAME SOURCES... [DEPS libs...]) -- lands in bin/ of the build tree.
function(zuz_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  zuz_warnings(${name})
endfunction()

# zuz_gtest(NAME SOURCES... [DEPS libs...] [LABELS labels...] [WINE_PREFIX dir])
# Natively every test case becomes a CTest test. Under Wine a test binary is one CTest test:
# starting Wine once per test case would cost more than the tests. WINE_PREFIX gives the
# binary a Wine prefix of its own, for tests that open windows: a prefix whose Wine server
# was started without a display by another test cannot show them.
function(zuz_gtest name)
  cmake_parse_arguments(ARG "" "WINE_PREFIX" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main)
  zuz_warnings(${name})
  # GoogleTest's header is the largest part of every test source's compile; parsed once per
  # test binary instead of once per source, it keeps the tests' build time in check as their
  # files grow in number. Only in the debug and sanitizer builds: in the optimised ones GCC
  # 12's false positives inside the standard library's headers (LibraryHeaderWarnings.cmake)
  # fire in other sources once the header is precompiled, and that list names sources.
  if(CMAKE_BUILD_TYPE STREQUAL "Debug" OR ZUZ_SANITIZE)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
  endif()
  if(CMAKE_CROSSCOMPILING AND ARG_WINE_PREFIX)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh ${ARG_WINE_PREFIX}
                                  $<TARGET_FILE:${name}>)
    if(ARG_LABELS)
      set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
  elseif(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    if(ARG_LABELS)
      set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
  else()
    # Discovered cases carry their binary's name, so `ctest -R engine_tests` selects them.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}."
                         PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# zuz_sources(OUT [DIR dir] [RECURSE]): the .cpp files of a folder for this platform: files
# ending in _win32.cpp only in the Windows build, _posix.cpp only natively. RECURSE takes the
# folders below it too (a library whose concerns have folders of their own). Subsystems list
# their sources this way so that adding a file needs no CMake edit.
#
# The list is ordered by file name, whatever sub-folder a file is in, with the path only to
# part two files of one name: the runtime payloads link the engine's objects in this order,
# so their bytes do not depend on how the engine's folder is divided.
function(zuz_sources out)
  cmake_parse_arguments(ARG "RECURSE" "DIR" "" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(ARG_RECURSE)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  else()
    file(GLOB files CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  endif()
  if(WIN32)
    list(FILTER files EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER files EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(keyed "")
  foreach(file IN LISTS files)
    get_filename_component(name ${file} NAME)
    list(APPEND keyed "${name}|${file}")
  endforeach()
  list(SORT keyed)
  set(ordered "")
  foreach(entry IN LISTS keyed)
    string(REGEX REPLACE "^[^|]*\\|" "" file "${entry}")
    list(APPEND ordered ${file})
  endforeach()
  set(${out} ${ordered} PARENT_SCOPE)
endfunction()

# zuz_targets_below(OUT DIR): every target defined in DIR and the folders below it, for
# settings made once all targets exist.
function(zuz_targets_below out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    zuz_targets_below(more ${sub})
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The layer_order test: every source and header of a library's folder includes headers only
# of its own folder and of the folders below it in cmake/Layers.cmake. Run as
#   cmake -DZUZ_ROOT=<source tree> -P cmake/CheckLayers.cmake
# It names each include that reaches up (or into a folder the order does not know) and fails.
cmake_minimum_required(VERSION 3.25)
if(NOT ZUZ_ROOT)
  message(FATAL_ERROR "CheckLayers.cmake needs -DZUZ_ROOT=<source tree>")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# The folders in order, and each one's place; an include names its header from src/ (or, for
# the string table, from the top of the tree), so both forms of a folder are known. A folder
# below a library's folder belongs to that library's layer, unless the order names it itself
# (the wizard's win32/, a layer above the pages it shows): the longest folder of the order
# that holds a file or header gives its place.
set(folders "")
foreach(entry IN LISTS ZUZ_LAYERS)
  string(REGEX REPLACE "^[^=]*=" "" folder "${entry}")
  list(APPEND folders ${folder})
endforeach()

function(folder_rank out folder)
  set(rank -1)
  set(best_length 0)
  set(index 0)
  foreach(known IN LISTS folders)
    foreach(candidate "${folder}" "src/${folder}")
      string(LENGTH "${known}" length)
      if(candidate STREQUAL known OR candidate MATCHES "^${known}/")
        if(length GREATER best_length)
          set(rank ${index})
          set(best_length ${length})
        endif()
      endif()
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

# The engine's headers that the libraries above it may include: the interface of its
# operations, the structural check, and the header block's layout (how a file is known for a
# database from its first bytes). Everything else under src/engine/ is the engine's own;
# tests/, tools/, bench/ and fuzz/ are outside the order and may reach the internals.
set(engine_public engine/vorm.h engine/structure_check.h engine/database_header.h)

set(findings 0)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE files ${ZUZ_ROOT}/${folder}/*.cpp ${ZUZ_ROOT}/${folder}/*.h)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH name ${ZUZ_ROOT} ${file})
    get_filename_component(file_folder ${name} DIRECTORY)
    folder_rank(own ${file_folder})
    folder_rank(entry_rank ${folder})
    if(NOT own EQUAL entry_rank)
      continue()  # a folder the order names itself, checked as its own entry
    endif()
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
      if(NOT header MATCHES "/")
        continue()  # a header of the same folder
      endif()
      string(REGEX REPLACE "/[^/]*$" "" header_folder "${header}")
      folder_rank(rank ${header_folder})
      if(rank LESS 0)
        message(STATUS "${name}: includes ${header}, from a folder outside the order")
        math(EXPR findings "${findings} + 1")
      elseif(rank GREATER own)
        message(STATUS "${name}: includes ${header}, from a layer above its own")
        math(EXPR findings "${findings} + 1")
      elseif(header MATCHES "^engine/" AND NOT name MATCHES "^src/engine/"
             AND NOT header IN_LIST engine_public)
        message(STATUS "${name}: includes ${header}, an engine header not public to the "
                       "libraries above it")
        math(EXPR findings "${findings} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(findings GREATER 0)
  message(FATAL_ERROR "layer order: ${findings} include(s) against the order of cmake/Layers.cmake")
endif()
message(STATUS "layer order: every include stays within its layer or below")

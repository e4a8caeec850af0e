# The layer_order test: every source and header of a library's folder includes headers only
# of its own folder and of the folders below it in cmake/Layers.cmake. Run as
#   cmake -DZUZ_ROOT=<source tree> -P cmake/CheckLayers.cmake
# It names each include that reaches up (or into a folder the order does not know) and fails.
if(NOT ZUZ_ROOT)
  message(FATAL_ERROR "CheckLayers.cmake needs -DZUZ_ROOT=<source tree>")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# The folders in order, and each one's place; an include names its header from src/ (or, for
# the string table, from the top of the tree), so both forms of a folder are known.
set(folders "")
foreach(entry IN LISTS ZUZ_LAYERS)
  string(REGEX REPLACE "^[^=]*=" "" folder "${entry}")
  list(APPEND folders ${folder})
endforeach()

function(folder_rank out folder)
  list(FIND folders "${folder}" rank)
  if(rank LESS 0)
    list(FIND folders "src/${folder}" rank)
  endif()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

set(findings 0)
foreach(folder IN LISTS folders)
  folder_rank(own ${folder})
  file(GLOB files ${ZUZ_ROOT}/${folder}/*.cpp ${ZUZ_ROOT}/${folder}/*.h)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
      if(NOT header MATCHES "/")
        continue()  # a header of the same folder
      endif()
      string(REGEX REPLACE "/[^/]*$" "" header_folder "${header}")
      folder_rank(rank ${header_folder})
      file(RELATIVE_PATH name ${ZUZ_ROOT} ${file})
      if(rank LESS 0)
        message(STATUS "${name}: includes ${header}, from a folder outside the order")
        math(EXPR findings "${findings} + 1")
      elseif(rank GREATER own)
        message(STATUS "${name}: includes ${header}, from a layer above its own")
        math(EXPR findings "${findings} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(findings GREATER 0)
  message(FATAL_ERROR "layer order: ${findings} include(s) against the order of cmake/Layers.cmake")
endif()
message(STATUS "layer order: every include stays within its layer or below")

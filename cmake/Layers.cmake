# The project's libraries from the bottom up, each with its folder: a library may include
# headers of and link to only those before it, never one after it, so that no two call one
# another. zuz_library refuses a dependency on a later library when the project is
# configured, and the layer_order test (cmake/CheckLayers.cmake) refuses a source that
# includes a header from a later folder. The README's Layout section says the same in words.
set(ZUZ_LAYERS
    zuz_fslayer=src/fslayer
    zuz_engine=src/engine
    zuz_strings=resources
    zuz_services=src/services
    zuz_log=src/log
    zuz_solution=src/solution
    zuz_builder=src/builder
    zuz_wizard=src/wizard
    zuz_wizard=src/wizard/win32  # the property sheet, above the pages it shows
    zuz_shell=src/shell)

# zuz_layer_rank(OUT NAME): the place of library NAME in the order, -1 for a library outside it
# (the tools, the payloads, the tests' helpers).
function(zuz_layer_rank out name)
  set(rank -1)
  set(index 0)
  foreach(entry IN LISTS ZUZ_LAYERS)
    string(REGEX REPLACE "=.*$" "" library "${entry}")
    if(library STREQUAL name)
      set(rank ${index})
      break()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

# zuz_check_layer(NAME DEPS...): fails the configuration when NAME, a library of the order,
# names one that does not stand below it.
function(zuz_check_layer name)
  zuz_layer_rank(own ${name})
  if(own LESS 0)
    return()
  endif()
  foreach(dep IN LISTS ARGN)
    zuz_layer_rank(rank ${dep})
    if(rank GREATER_EQUAL own)
      message(FATAL_ERROR "${name} may not link ${dep}: a library links only to those below "
                          "it (cmake/Layers.cmake)")
    endif()
  endforeach()
endfunction()

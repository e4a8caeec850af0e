# The flags of the runtime payloads' nested MinGW build (runtime/CMakeLists.txt). They are
# fixed here so that the payloads' bytes follow from the sources and the toolchain alone,
# whichever build folder, checkout, clock or environment made them:
# - Release (the flags CMake gives GCC for it, written out), no debug information, whatever
#   the cache or the environment's CFLAGS, CXXFLAGS and LDFLAGS say; the modules themselves
#   add -Os (runtime/CMakeLists.txt);
# - the source root mapped to "." in every path the compiler writes (-ffile-prefix-map for
#   debug information, -fmacro-prefix-map for __FILE__), so that where the sources are
#   checked out leaves no trace;
# - no time stamps in the PE headers and export tables (--no-insert-timestamp), symbols
#   stripped (-s);
# - a fixed image base per module (zuz_payload_image_base): without one the linker derives
#   a library's base from a hash of its output path.

# zuz_payload_flags(ROOT): sets the flags in the calling folder; ROOT is the source root.
macro(zuz_payload_flags root)
  set(CMAKE_BUILD_TYPE Release)
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS "")
    set(CMAKE_${lang}_FLAGS_RELEASE "-O3 -g0 -DNDEBUG")
  endforeach()
  # As options rather than in the flag strings, so that a root with a blank stays one argument.
  add_compile_options("-ffile-prefix-map=${root}=." "-fmacro-prefix-map=${root}=.")
  foreach(kind EXE SHARED MODULE STATIC)
    set(CMAKE_${kind}_LINKER_FLAGS "")
    set(CMAKE_${kind}_LINKER_FLAGS_RELEASE "")
  endforeach()
  add_link_options(-s LINKER:--no-insert-timestamp)
endmacro()

# zuz_payload_image_base(TARGET BASE): links TARGET for the image base BASE (hexadecimal).
function(zuz_payload_image_base target base)
  target_link_options(${target} PRIVATE LINKER:--image-base,${base})
endfunction()

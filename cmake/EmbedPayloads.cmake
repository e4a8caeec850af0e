# Puts the runtime payload files into a program, as resources 1 to N of type "FORK".
#
# zuz_payload_rc(OUTPUT file.rc FILES f1 f2 ...): a resource script with one line per file,
#   "N FORK "file"", in language 1033, for the Windows build.
# zuz_payload_source(OUTPUT file.cpp FILES f1 f2 ...): for the native build, a source that
#   assembles the files in with .incbin and defines FindLinkedPayload over them.
# Both are written at configure time; the files themselves may be built later. Compile the
# output with OBJECT_DEPENDS on the files so that it follows them.

function(zuz_payload_rc)
  cmake_parse_arguments(ARG "" "OUTPUT" "FILES" ${ARGN})
  set(text "// Made by the build: the runtime payloads.\nLANGUAGE 9, 1\n")
  set(n 0)
  foreach(file IN LISTS ARG_FILES)
    math(EXPR n "${n} + 1")
    string(APPEND text "${n} FORK \"${file}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${ARG_OUTPUT} CONTENT "${text}" @ONLY)
endfunction()

function(zuz_payload_source)
  cmake_parse_arguments(ARG "" "OUTPUT" "FILES" ${ARGN})
  set(assembly "")
  set(declarations "")
  set(table "")
  set(n 0)
  foreach(file IN LISTS ARG_FILES)
    math(EXPR n "${n} + 1")
    string(REPLACE "\\" "\\\\" quoted "${file}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(APPEND assembly
           "    \".balign 16\\n\"\n"
           "    \"zuz_payload_${n}:\\n\"\n"
           "    \".incbin \\\"${quoted}\\\"\\n\"\n"
           "    \"zuz_payload_${n}_end:\\n\"\n")
    string(APPEND declarations "extern const uint8_t zuz_payload_${n}[], zuz_payload_${n}_end[];\n")
    string(APPEND table "    {zuz_payload_${n}, zuz_payload_${n}_end},\n")
  endforeach()
  set(text "// Made by the build: the runtime payloads, linked into the program.
#include <cstddef>
#include <cstdint>

#include \"builder/runtime/payload_source.h\"

__asm__(
    \".section .rodata\\n\"
${assembly}    \".previous\\n\");

extern \"C\" {
${declarations}}

namespace {

struct LinkedPayload {
  const uint8_t* begin;
  const uint8_t* end;
};

const LinkedPayload kLinkedPayloads[] = {
${table}};

}  // namespace

bool FindLinkedPayload(int16_t resource, PayloadBytes* payload) {
  constexpr size_t count = sizeof kLinkedPayloads / sizeof kLinkedPayloads[0];
  if (resource < 1 || static_cast<size_t>(resource) > count) {
    return false;
  }
  const LinkedPayload& linked = kLinkedPayloads[resource - 1];
  payload->bytes = linked.begin;
  payload->size = static_cast<uint32_t>(linked.end - linked.begin);
  return true;
}
")
  file(CONFIGURE OUTPUT ${ARG_OUTPUT} CONTENT "${text}" @ONLY)
endfunction()

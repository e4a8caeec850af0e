# Writes the SHA-256 digests of the runtime payloads, one line per payload in resource order,
# in the form sha256sum reads and writes ("DIGEST  NAME"), so that `sha256sum -c` in the
# payload folder checks them and two builds' files compare line by line.
#   cmake -DDIR=payload_folder -DOUTPUT=file -P write_payload_digests.cmake
# The file is rewritten only when a digest changed, so what depends on it is not rebuilt
# for nothing.
include(${CMAKE_CURRENT_LIST_DIR}/stand_in_files.cmake)
set(text "")
foreach(file IN LISTS ZUZ_PAYLOAD_FILES)
  if(NOT EXISTS ${DIR}/${file})
    message(FATAL_ERROR "the runtime payload ${DIR}/${file} is missing")
  endif()
  file(SHA256 ${DIR}/${file} digest)
  string(APPEND text "${digest}  ${file}\n")
endforeach()
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${text}" @ONLY)

// Values beyond one entry, built on the engine's public operations (declared in vorm.h):
//   big_values.cpp  LocalBigPut, LocalBigGet, the big value buffers and LocalIncSerNum: a value
//                   too large for one entry kept as a directory of chunks under serial keys
//   copy_node.cpp   LocalCopyNode and LocalMakeCopy: entries and whole directories copied,
//                   also between two open databases
// This header only maps the folder.
#pragma once

// The platform's registry of file types, asked whether an extension already belongs to an
// application: the file-type keys under the classes root on Windows, the shared MIME
// database's glob lists natively.
#pragma once

#include <cstdint>

#include "wizard/page_port.h"

// `extension` without its dot. On kHasType, `type` holds the registered file type (cut to
// capacity - 1 characters).
FileTypeAnswer LookUpPlatformFileType(const char* extension, char* type, int32_t capacity);

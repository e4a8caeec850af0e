// Not compiled: a file of a library's sub-folder is held to that library's layer; the layer
// check must refuse the include of the wizard, a layer above the builder.
#include "engine/vorm.h"
#include "wizard/page_port.h"

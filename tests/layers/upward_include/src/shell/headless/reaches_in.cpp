// Not compiled: the engine's internals are its own; the layer check must refuse this
// include of the block cache from the shell, though the engine is below it.
#include "engine/cache/block_cache.h"
#include "engine/vorm.h"

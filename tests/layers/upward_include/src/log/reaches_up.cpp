// Not compiled: the layer check reads this file and must refuse its second include.
#include "fslayer/file_ops.h"
#include "shell/startup.h"

// Not compiled: the header the file under src/log reaches up to.
#pragma once

// Not compiled: the header the file under src/builder/update reaches up to.
#pragma once

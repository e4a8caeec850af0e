// Not compiled: the public header the other files may include.
#pragma once

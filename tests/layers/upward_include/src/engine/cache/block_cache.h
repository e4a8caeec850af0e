// Not compiled: an engine internal that only the engine may include.
#pragma once

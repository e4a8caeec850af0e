# Cross-compiles the Windows program with MinGW-w64 (posix thread model, which GoogleTest
# needs for std::mutex). Tests run under Wine: see the emulator set in CMakeLists.txt.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZUZ_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZUZ_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZUZ_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZUZ_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZUZ_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

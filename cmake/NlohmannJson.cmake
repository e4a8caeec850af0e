# nlohmann-json, from Debian's nlohmann-json3-dev, as the interface target zuz_json. The
# MinGW toolchain searches only the MinGW root, and putting the host's include folder on the
# cross build's path would bring glibc's headers with it; so both builds copy the library's
# header tree (json.hpp and the detail/ and thirdparty/ headers it includes) into their own
# build tree when they are configured, and include it from there in the same way:
# #include <nlohmann/json.hpp>. The copy is a system include folder, so the project's
# warnings are not turned on inside the library.
set(ZUZ_NLOHMANN_JSON_ROOT /usr/include CACHE PATH
    "The folder that holds nlohmann/json.hpp (Debian's nlohmann-json3-dev)")
if(NOT EXISTS ${ZUZ_NLOHMANN_JSON_ROOT}/nlohmann/json.hpp)
  message(FATAL_ERROR "nlohmann/json.hpp is not in ${ZUZ_NLOHMANN_JSON_ROOT}: install Debian's "
                      "nlohmann-json3-dev (scripts/setup-debian.sh does)")
endif()
set(ZUZ_JSON_INCLUDE ${CMAKE_BINARY_DIR}/third_party/include)
file(COPY ${ZUZ_NLOHMANN_JSON_ROOT}/nlohmann DESTINATION ${ZUZ_JSON_INCLUDE})
add_library(zuz_json INTERFACE)
target_include_directories(zuz_json SYSTEM INTERFACE ${ZUZ_JSON_INCLUDE})

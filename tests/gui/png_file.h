// A PNG writer small enough to carry in the test driver: 8-bit RGB, no filtering, the
// image data in stored (uncompressed) deflate blocks, with the CRC-32 and Adler-32 computed
// here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `rgb` holds height rows of width * 3 bytes, top row first. False when the file cannot be
// written.
bool WritePng(const std::string& path, uint32_t width, uint32_t height,
              const std::vector<uint8_t>& rgb);

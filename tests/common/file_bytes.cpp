/*
 * Reads and writes whole files in binary mode, so that no line ending is translated.
 */
#include "common/file_bytes.h"

#include <fstream>

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  std::string bytes(error ? 0 : static_cast<size_t>(size), '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Cuts the text to what was really read, which is nothing when the open failed.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

bool WriteWholeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the result below also covers a late write error.
  out.close();
  return out.good();
}

// Whole files as bytes, for tests that make inputs and read what the tool wrote.
#pragma once

#include <filesystem>
#include <string>

// The file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);
// Makes or replaces the file with `bytes`; false when it could not be written whole.
bool WriteWholeFile(const std::filesystem::path& path, const std::string& bytes);

// ISO 9660 writer for a flat CD: one root directory holding every file, 2048-byte sectors.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo.h"

namespace z8::demo {

// Writes the image of `files` to `out`; names are stored in upper case with the ";1" version.
// Streams the files' data, so the image may be larger than memory allows.
void write_iso_image(const std::vector<std::filesystem::path>& files, const std::string& volume_id,
                     const std::filesystem::path& out);

// The same for files built in memory (tests).
std::vector<uint8_t> build_iso_image(const std::vector<NamedFile>& files,
                                     const std::string& volume_id);

}  // namespace z8::demo

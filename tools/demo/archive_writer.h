// Writers of the two archive kinds: BASE.IND (index) and BASE.IMG (data).
#pragma once

#include <cstdint>
#include <vector>

#include "demo/demo.h"

namespace z8::demo {

struct ArchivePair {
    std::vector<uint8_t> index;
    std::vector<uint8_t> data;
};

// File archive: a 2-byte count, then 24-byte entries (15-byte name, 5 unused bytes, 4-byte offset).
// Names longer than 15 bytes cannot be stored and are a programming error of the generator.
ArchivePair write_file_archive(const std::vector<NamedFile>& files);

// Sprite archive: a 2-byte count, then 4-byte offsets; each record is width, height, x, y, pixels.
ArchivePair write_sprite_archive(const std::vector<DemoSprite>& sprites);

}  // namespace z8::demo

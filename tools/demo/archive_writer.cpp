// Archive writers for the demo disc.
#include "demo/archive_writer.h"

#include <stdexcept>

#include "res/bytes.h"

namespace z8::demo {

// Entry i records the size of the data before file i is appended, so offsets start at 0 and files
// lie back to back in input order. Files of 100 and 50 bytes give a 50-byte index holding offsets
// 0 and 100.
ArchivePair write_file_archive(const std::vector<NamedFile>& files) {
    // The count field has 16 bits; the cast below would silently drop the higher ones.
    if (files.size() > 0xFFFF) throw std::runtime_error("too many files for one archive");
    ArchivePair out;
    out.index.resize(2 + 24 * files.size(), 0);
    put_u16(out.index.data(), static_cast<uint16_t>(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
        const NamedFile& f = files[i];
        if (f.name.size() > 15) throw std::runtime_error("archive name too long: " + f.name);
        // The index has no lengths: an empty file before others would take the next one's bytes.
        if (f.data.empty() && i + 1 < files.size())
            throw std::runtime_error("an empty file can only be an archive's last: " + f.name);
        uint8_t* entry = out.index.data() + 2 + 24 * i;
        for (size_t k = 0; k < f.name.size(); ++k) entry[k] = static_cast<uint8_t>(f.name[k]);
        // Must run before the insert, while the data's size is still this file's start.
        put_u32(entry + 20, static_cast<uint32_t>(out.data.size()));
        out.data.insert(out.data.end(), f.data.begin(), f.data.end());
    }
    return out;
}

ArchivePair write_sprite_archive(const std::vector<DemoSprite>& sprites) {
    if (sprites.size() > 0xFFFF) throw std::runtime_error("too many sprites for one archive");
    ArchivePair out;
    out.index.resize(2 + 4 * sprites.size(), 0);
    put_u16(out.index.data(), static_cast<uint16_t>(sprites.size()));
    for (size_t i = 0; i < sprites.size(); ++i) {
        const DemoSprite& s = sprites[i];
        // Widening to size_t first keeps the product of two 16-bit sizes from overflowing int.
        if (s.pixels.size() != size_t{s.width} * s.height)
            throw std::runtime_error("sprite pixels do not match its size");
        // The offset points at the 8-byte header, not the pixels: after a 1x1 sprite the next
        // record starts at 9.
        put_u32(out.index.data() + 2 + 4 * i, static_cast<uint32_t>(out.data.size()));
        uint8_t header[8];
        put_u16(header + 0, s.width);
        put_u16(header + 2, s.height);
        put_u16(header + 4, s.x);
        put_u16(header + 6, s.y);
        out.data.insert(out.data.end(), header, header + 8);
        out.data.insert(out.data.end(), s.pixels.begin(), s.pixels.end());
    }
    return out;
}

}  // namespace z8::demo

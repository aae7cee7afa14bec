// ISO 9660 writer: system area, primary volume descriptor, terminator, both path tables,
// the root directory, then the files' extents in name order.
#include "demo/iso_writer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace z8::demo {
namespace {

constexpr uint32_t kSector = 2048;

// Stores the value little-endian, then big-endian, as ISO 9660 wants: 0x0102 becomes 02 01 01 02.
void both16(uint8_t* p, uint16_t v) {
    p[0] = v & 0xFF, p[1] = v >> 8, p[2] = v >> 8, p[3] = v & 0xFF;
}
// Fills eight bytes from both ends inwards, so the second half mirrors the first.
void both32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
        p[7 - i] = static_cast<uint8_t>(v >> (8 * i));
    }
}
// Pads with spaces and cuts longer text at the width; no terminating zero is written.
void text_field(uint8_t* p, size_t width, const std::string& s) {
    std::memset(p, ' ', width);
    std::memcpy(p, s.data(), std::min(width, s.size()));
}

// Only ASCII letters are raised, and a name without a dot gets one before the version: "readme"
// becomes "README.;1".
std::string iso_name(const std::string& name) {
    std::string up;
    for (char c : name) up += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (up.find('.') == std::string::npos) up += '.';
    return up + ";1";
}

// The layout is computed from size before any data is written, so write must emit exactly that
// many bytes or every later extent shifts.
struct Entry {
    std::string id;
    uint64_t size;
    std::function<void(std::ostream&)> write;
};

// A record is 33 fixed bytes plus the identifier, padded to an even length: "J8MENU.DAT;1" has 12
// characters, so 45 becomes 46.
std::vector<uint8_t> dir_record(uint32_t extent, uint32_t size, uint8_t flags,
                                const std::string& id) {
    size_t len = 33 + id.size();
    if (len % 2) ++len;
    std::vector<uint8_t> r(len, 0);
    r[0] = static_cast<uint8_t>(len);
    both32(&r[2], extent);
    both32(&r[10], size);
    r[18] = 96;  // 1996-01-01 00:00:00, GMT
    r[19] = 1;
    r[20] = 1;
    r[25] = flags;
    both16(&r[28], 1);
    r[32] = static_cast<uint8_t>(id.size());
    std::memcpy(&r[33], id.data(), id.size());
    return r;
}

// Works in two passes: sizes fix every extent first, then the head (all sectors before the file
// data) is built in memory and written, followed by the files in the same order.
void write_image(std::vector<Entry> entries, const std::string& volume_id, std::ostream& out) {
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.id < b.id; });
    // Root directory size: records never cross a sector boundary.
    auto root_bytes = [&](uint32_t) {
        uint32_t used = 0, sectors = 1;
        auto add = [&](size_t len) {
            // A record that doesn't fit moves whole to the next sector: with 2030 bytes used, a
            // 46-byte record starts a new one. The put lambda below must skip in the same way, or
            // head would have the wrong size.
            if (used + len > kSector) ++sectors, used = 0;
            used += static_cast<uint32_t>(len);
        };
        // The directory's entries for itself and its parent have one-byte identifiers, hence 34
        // bytes each.
        add(34), add(34);
        for (auto& e : entries) add(33 + e.id.size() + ((33 + e.id.size()) % 2));
        return sectors;
    };
    const uint32_t root_sectors = root_bytes(0);
    // Sectors 16 to 19 hold the two descriptors and the two path tables, so the root directory
    // follows at 20.
    const uint32_t root_lba = 20;
    uint32_t next = root_lba + root_sectors;
    std::vector<uint32_t> extents;
    for (auto& e : entries) {
        if (e.size > 0xFFFFFFFFull)
            throw std::runtime_error("file too large for ISO 9660: " + e.id);
        // An empty file takes no sector and gets extent 0; the data loop skips it too.
        extents.push_back(e.size ? next : 0);
        // Rounds up to whole sectors: 2048 bytes take one, 2049 take two.
        next += static_cast<uint32_t>((e.size + kSector - 1) / kSector);
    }
    const uint32_t total = next;

    // Zero filling supplies the system area, the reserved fields and the unused ends of sectors.
    std::vector<uint8_t> head(size_t{root_lba + root_sectors} * kSector, 0);
    uint8_t* pvd = &head[16 * kSector];
    pvd[0] = 1;
    std::memcpy(pvd + 1, "CD001", 5);
    pvd[6] = 1;
    text_field(pvd + 8, 32, "");
    text_field(pvd + 40, 32, volume_id);
    both32(pvd + 80, total);
    both16(pvd + 120, 1);
    both16(pvd + 124, 1);
    both16(pvd + 128, kSector);
    both32(pvd + 132, 10);  // path table: the root alone
    pvd[140] = 18;          // L path table at sector 18 (little-endian)
    uint32_t m = 19;        // M path table at sector 19 (big-endian)
    pvd[148] = m >> 24, pvd[149] = (m >> 16) & 0xFF, pvd[150] = (m >> 8) & 0xFF,
    pvd[151] = m & 0xFF;
    auto root = dir_record(root_lba, root_sectors * kSector, 2, std::string(1, '\0'));
    // The root's record is exactly 34 bytes, ending right before the text field at 190.
    std::memcpy(pvd + 156, root.data(), 34);
    text_field(pvd + 190, 128, "");
    text_field(pvd + 318, 128, "BRENMOR");
    text_field(pvd + 446, 128, "Z8 AVIRE DEMO DISC");
    text_field(pvd + 574, 128, "");
    text_field(pvd + 702, 37, "");
    text_field(pvd + 739, 37, "");
    text_field(pvd + 776, 37, "");
    // Sixteen '0' digits and a zero byte mean that a date is not specified.
    for (int d = 0; d < 4; ++d) std::memset(pvd + 813 + 17 * d, '0', 16);
    pvd[881] = 1;
    uint8_t* term = &head[17 * kSector];
    term[0] = 255;
    std::memcpy(term + 1, "CD001", 5);
    term[6] = 1;
    uint8_t* lpt = &head[18 * kSector];
    // Both tables hold the same root entry in opposite byte orders, so the low bytes of the extent
    // and parent number sit at 2 and 6 here, but at 5 and 7 in the big-endian table.
    lpt[0] = 1, lpt[2] = root_lba, lpt[6] = 1;
    uint8_t* mpt = &head[19 * kSector];
    mpt[0] = 1, mpt[5] = root_lba, mpt[7] = 1;

    size_t pos = size_t{root_lba} * kSector;
    auto put = [&](const std::vector<uint8_t>& r) {
        size_t in_sector = pos % kSector;
        if (in_sector + r.size() > kSector) pos += kSector - in_sector;
        std::memcpy(&head[pos], r.data(), r.size());
        pos += r.size();
    };
    put(root);
    // Identifier 1 stands for the parent directory; the root is its own parent, so it has the same
    // extent.
    put(dir_record(root_lba, root_sectors * kSector, 2, std::string(1, '\1')));
    for (size_t i = 0; i < entries.size(); ++i)
        put(dir_record(extents[i], static_cast<uint32_t>(entries[i].size), 0, entries[i].id));

    out.write(reinterpret_cast<const char*>(head.data()),
              static_cast<std::streamsize>(head.size()));
    static const char zeros[kSector] = {};
    for (auto& e : entries) {
        if (!e.size) continue;
        e.write(out);
        // The outer remainder turns a full sector of padding into none: size 2049 gives 2047, size
        // 2048 gives 0.
        uint64_t pad = (kSector - e.size % kSector) % kSector;
        out.write(zeros, static_cast<std::streamsize>(pad));
    }
    // Stream failures stick, so one check covers all the writes above.
    if (!out) throw std::runtime_error("cannot write the ISO image");
}

}  // namespace

// Only sizes are read here; contents are streamed later, so the files must stay unchanged until
// the image is written. Directories are dropped from the stored names.
void write_iso_image(const std::vector<std::filesystem::path>& files, const std::string& volume_id,
                     const std::filesystem::path& out_path) {
    std::vector<Entry> entries;
    for (const auto& f : files) {
        Entry e{iso_name(f.filename().string()), std::filesystem::file_size(f), nullptr};
        e.write = [f](std::ostream& out) {
            std::ifstream in(f, std::ios::binary);
            std::vector<char> buf(1 << 20);
            // The last, short read ends the loop, and gcount limits the write to the bytes it
            // delivered.
            while (in) {
                in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
                out.write(buf.data(), in.gcount());
            }
        };
        entries.push_back(std::move(e));
    }
    // Opened after all sizes are known, so a missing input throws before an existing image is
    // truncated.
    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create " + out_path.string());
    write_image(std::move(entries), volume_id, out);
}

// The entries point into the caller's files instead of copying them, which holds because
// write_image finishes before this returns.
std::vector<uint8_t> build_iso_image(const std::vector<NamedFile>& files,
                                     const std::string& volume_id) {
    std::vector<Entry> entries;
    for (const auto& f : files) {
        const NamedFile* file = &f;
        entries.push_back({iso_name(f.name), f.data.size(), [file](std::ostream& out) {
                               out.write(reinterpret_cast<const char*>(file->data.data()),
                                         static_cast<std::streamsize>(file->data.size()));
                           }});
    }
    std::ostringstream out(std::ios::binary);
    write_image(std::move(entries), volume_id, out);
    std::string s = out.str();
    return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace z8::demo

// Resource archives and file lookup with ASCII case folding.
#include "res/archive.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "platform/log.h"
#include "res/readfile.h"

namespace z8 {
namespace fs = std::filesystem;

namespace {

// An index is a 16-bit count followed by records of 24 bytes. The name field fills bytes 0 to 14
// and the offset bytes 20 to 23, so the unchecked read at 20 ends exactly at the record's end.
constexpr size_t kRcsEntryBytes = 24;
constexpr size_t kRcsNameBytes = 15;
constexpr size_t kRcsOffsetAt = 20;
// Four 16-bit numbers, read as width, height, x and y; the pixels follow directly.
constexpr size_t kSpriteHeaderBytes = 8;

char fold_ascii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_plain_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the set; a view made from the literal alone would end
    // before it.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
    // Also no drive or root prefix (as "C:x" would be on Windows).
    fs::path p{std::string(name)};
    return !p.has_root_path() && p.filename() == p;
}

// Reads a whole file; nothing when it cannot be read, with the reason on stderr (a FIFO or a
// device in the data folder would otherwise block the start or fill the memory).
std::optional<std::vector<uint8_t>> read_whole(const fs::path& path) {
    auto read = read_regular_file(path);
    if (auto* error = std::get_if<std::string>(&read)) {
        log_line(path.string() + ": " + *error);
        return std::nullopt;
    }
    // Moved out of the variant, since returning the reference as it is would copy the whole file.
    return std::move(std::get<std::vector<uint8_t>>(read));
}

}  // namespace

bool names_equal(std::string_view a, std::string_view b) {
    // Besides being a quick way out, this keeps b[i] in range below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
    }
    return true;
}

std::string decode_utf8_lossy(Bytes bytes) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        uint8_t b = bytes[i];
        size_t need = 0;
        uint32_t lo = 0x80, hi = 0xBF;  // range of the first continuation byte
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            if (b == 0xE0) lo = 0xA0;  // no overlong forms
            if (b == 0xED) hi = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            // Reached by stray continuation bytes, by C0 and C1, which could only begin overlong
            // forms, and by F5 and above.
            out += kReplacement;
            ++i;
            continue;
        }
        // A broken sequence is replaced by one U+FFFD for its valid prefix, as the standard's
        // "maximal subpart" rule says; decoding resumes at the offending byte.
        size_t j = i + 1;
        size_t got = 0;
        while (got < need && j < bytes.size()) {
            uint8_t c = bytes[j];
            // Only the first continuation byte has the narrowed range; later ones take 80 to BF.
            uint32_t l = got == 0 ? lo : 0x80, h = got == 0 ? hi : 0xBF;
            if (c < l || c > h) break;
            ++j;
            ++got;
        }
        if (got == need) {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), j - i);
        } else {
            out += kReplacement;
        }
        // j is at least i + 1, so the loop advances even when no continuation byte fitted. For E2
        // 82 41, the 41 stops the inner loop, E2 82 becomes one U+FFFD, and the next round reads
        // 41 as "A".
        i = j;
    }
    return out;
}

std::optional<fs::path> find_file(const fs::path& folder, std::string_view name) {
    if (!is_plain_name(name)) return std::nullopt;
    std::error_code ec;
    fs::path exact = folder / fs::path(std::string(name));
    // An exact match wins over other spellings and saves the listing. An error here counts as "not
    // there" and falls through to the listing.
    if (fs::exists(exact, ec)) return exact;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return std::nullopt;
        fs::path entry = it->path();
        // Listing order is unspecified, so when several entries differ only in case, which one is
        // returned is not fixed.
        if (names_equal(entry.filename().string(), name)) return entry;
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> read_file(const fs::path& folder, std::string_view name) {
    auto path = find_file(folder, name);
    if (!path) return std::nullopt;
    return read_whole(*path);
}

std::optional<std::span<const uint8_t>> RcsArchive::get(std::string_view name) const {
    for (const RcsEntry& e : entries) {
        if (!names_equal(e.name, name)) continue;
        // The offset is tested first so that the subtraction cannot wrap. With 100 bytes of data,
        // offset 100 and size 0 give an empty view, while offset 101 gives nothing. A bad range
        // ends the search, even if a later entry has the same name.
        if (e.offset > data.size() || e.size > data.size() - e.offset) return std::nullopt;
        return std::span<const uint8_t>(data).subspan(static_cast<size_t>(e.offset),
                                                      static_cast<size_t>(e.size));
    }
    return std::nullopt;
}

// Records carry no size that is read here, so sizes come from a second pass, once all offsets are
// known.
std::optional<RcsArchive> parse_rcs_archive(Bytes index, std::vector<uint8_t> data) {
    ByteCursor cur(index);
    auto count = cur.u16();
    // Checking the whole table at once is what lets the loop dereference take() without a test. A
    // count of 0 gives an empty archive.
    if (!count || !cur.has(kRcsEntryBytes * *count)) return std::nullopt;

    RcsArchive archive;
    archive.entries.reserve(*count);
    std::vector<uint64_t> bounds;
    bounds.reserve(*count + 1u);
    for (size_t i = 0; i < *count; ++i) {
        Bytes entry = *cur.take(kRcsEntryBytes);
        Bytes name = entry.first(kRcsNameBytes);
        // Without a zero byte, the name uses all 15 bytes; anything after the first zero is
        // ignored.
        auto zero = std::find(name.begin(), name.end(), uint8_t{0});
        name = name.first(static_cast<size_t>(zero - name.begin()));
        uint64_t offset = ByteCursor::get_u32(entry, kRcsOffsetAt);
        archive.entries.push_back({decode_utf8_lossy(name), offset, 0});
        bounds.push_back(offset);
    }
    const uint64_t archive_size = data.size();
    bounds.push_back(archive_size);
    std::sort(bounds.begin(), bounds.end());
    for (RcsEntry& e : archive.entries) {
        // Strictly greater, so entries that share an offset get the same size, and the index need
        // not be sorted. Offsets 0, 40 and 40 in 100 bytes of data give sizes 40, 60 and 60. As
        // the data's end is itself a bound, no size reaches past it.
        auto next = std::upper_bound(bounds.begin(), bounds.end(), e.offset);
        // An entry at or past the end of the data is empty whatever the other offsets say.
        e.size = (e.offset >= archive_size || next == bounds.end()) ? 0 : *next - e.offset;
    }
    archive.data = std::move(data);
    return archive;
}

std::shared_ptr<const RcsArchive> open_rcs_archive(const fs::path& folder, std::string_view base) {
    std::string b(base);
    auto index = read_file(folder, b + ".IND");
    if (!index) return nullptr;
    auto data = read_file(folder, b + ".IMG");
    if (!data) return nullptr;
    auto archive = parse_rcs_archive(*index, std::move(*data));
    if (!archive) return nullptr;
    return std::make_shared<const RcsArchive>(std::move(*archive));
}

std::optional<SpriteArchive> parse_sprite_archive(Bytes index, Bytes data) {
    ByteCursor cur(index);
    auto count = cur.u16();
    if (!count || !cur.has(size_t{4} * *count)) return std::nullopt;

    SpriteArchive archive;
    // All slots exist from the start, so skipping a damaged record leaves an empty sprite and
    // later sprites keep their numbers.
    archive.sprites.resize(*count);
    // One copy of the data that every sprite views.
    auto shared = std::make_shared<const std::vector<uint8_t>>(data.begin(), data.end());
    for (Sprite& sprite : archive.sprites) {
        uint64_t pos = *cur.u32();
        // pos is 64 bits wide, so adding the header to a 32-bit offset cannot wrap.
        if (pos + kSpriteHeaderBytes > data.size()) continue;
        size_t at = static_cast<size_t>(pos);
        uint32_t width = ByteCursor::get_u16(data, at);
        uint32_t height = ByteCursor::get_u16(data, at + 2);
        uint64_t pixels = uint64_t{width} * height;
        // A 10 x 4 sprite at 100 has its pixels at 108 to 147, so the data must hold at least 148
        // bytes.
        if (pos + kSpriteHeaderBytes + pixels > data.size()) continue;
        sprite.pixels = SharedBytes(shared, at + kSpriteHeaderBytes, static_cast<size_t>(pixels));
        sprite.width = width;
        sprite.height = height;
        sprite.x = ByteCursor::get_u16(data, at + 4);
        sprite.y = ByteCursor::get_u16(data, at + 6);
    }
    return archive;
}

// The size is set afterwards from the buffer, because reading bytes.size() beside the move in one
// argument list would depend on evaluation order.
SharedBytes::SharedBytes(std::vector<uint8_t> bytes)
    : SharedBytes(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), 0, 0) {
    size_ = buffer_->size();
}

// buffer_ is declared before data_ and so is initialized first; data_ must use the member, as the
// parameter has been moved from. The buffer must not be null.
SharedBytes::SharedBytes(std::shared_ptr<const std::vector<uint8_t>> buffer, size_t offset,
                         size_t size)
    : buffer_(std::move(buffer)), data_(buffer_->data() + offset), size_(size) {}

std::shared_ptr<const SpriteArchive> open_sprite_archive(const fs::path& folder,
                                                         std::string_view base) {
    std::string b(base);
    auto index = read_file(folder, b + ".IND");
    if (!index) return nullptr;
    auto data = read_file(folder, b + ".IMG");
    if (!data) return nullptr;
    // The parser copies the data into its shared buffer, so the vectors read here can go when this
    // function returns.
    auto archive = parse_sprite_archive(*index, *data);
    if (!archive) return nullptr;
    return std::make_shared<const SpriteArchive>(std::move(*archive));
}

}  // namespace z8

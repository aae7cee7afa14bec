// Resource archives (BASE.IND + BASE.IMG) and the lookup of loose files in the data folder.
// Names are compared with ASCII letters folded, so the game runs on case-sensitive file systems.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "res/bytes.h"

namespace z8 {

// True when both names have the same length and are equal with ASCII letters compared without
// regard to case; other bytes (also those of non-ASCII letters) must be equal.
bool names_equal(std::string_view a, std::string_view b);

// Bytes as UTF-8 text; invalid sequences become U+FFFD, as the CD's names may hold any byte.
std::string decode_utf8_lossy(Bytes bytes);

// The file `name` in `folder`: the exact path when it exists, else the first entry of the folder
// listing whose name matches with names_equal. `name` must be a plain file name: one with a path
// separator, a NUL byte, or "." / ".." finds nothing.
std::optional<std::filesystem::path> find_file(const std::filesystem::path& folder,
                                               std::string_view name);

// The whole content of the file that find_file finds, or nothing when it is missing or cannot be
// read; a file that is there but is not a regular file of at most kMaxDataFileBytes, or cannot be
// read, is also named on stderr with the reason.
std::optional<std::vector<uint8_t>> read_file(const std::filesystem::path& folder,
                                              std::string_view name);

struct RcsEntry {
    std::string name;
    uint64_t offset = 0;
    uint64_t size = 0;  // up to the next greater offset of any entry, or the end of the data
};

// A file archive: names mapped to byte ranges of BASE.IMG, which is kept whole in memory.
struct RcsArchive {
    std::vector<uint8_t> data;
    std::vector<RcsEntry> entries;  // in index order

    // A view into `data` of the first entry whose name matches, or nothing when there is none or
    // its range lies outside the data. The view lives as long as the archive.
    std::optional<std::span<const uint8_t>> get(std::string_view name) const;
};

// Builds a file archive from the bytes of BASE.IND and (taking ownership) of BASE.IMG.
// Nothing when the index is shorter than its count says.
std::optional<RcsArchive> parse_rcs_archive(Bytes index, std::vector<uint8_t> data);

// Opens BASE.IND and BASE.IMG in `folder`. The archive is shared: the menus keep J8MRCS for the
// whole run and the race's objects hold RCS while they use views of it. Null on failure.
std::shared_ptr<const RcsArchive> open_rcs_archive(const std::filesystem::path& folder,
                                                   std::string_view base);

// Read-only bytes that several holders share: a view into a buffer that every copy keeps alive.
// Index entries of a sprite archive may all point at one sprite, or into each other's pixels;
// sharing keeps the memory of an archive at the size of its data file.
class SharedBytes {
  public:
    SharedBytes() = default;
    SharedBytes(std::vector<uint8_t> bytes);  // NOLINT: a plain list of pixels is fine too
    SharedBytes(std::initializer_list<uint8_t> bytes) : SharedBytes(std::vector<uint8_t>(bytes)) {}
    // `size` bytes of `buffer` from `offset`; the caller has checked the range.
    SharedBytes(std::shared_ptr<const std::vector<uint8_t>> buffer, size_t offset, size_t size);

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const uint8_t* begin() const { return data_; }
    const uint8_t* end() const { return data_ + size_; }
    uint8_t operator[](size_t i) const { return data_[i]; }
    operator std::span<const uint8_t>() const { return {data_, size_}; }  // NOLINT

    friend bool operator==(const SharedBytes& a, const SharedBytes& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    std::shared_ptr<const std::vector<uint8_t>> buffer_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// A small picture with its reference point; an empty sprite (damaged record) has no pixels and
// all four numbers 0.
struct Sprite {
    SharedBytes pixels;  // width x height palette indices, row by row from the top
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t x = 0;  // reference point, from the left edge
    uint32_t y = 0;  // reference point, from the top edge
};

// A numbered list of sprites, index 0 first (the screen numbers them from 1).
struct SpriteArchive {
    std::vector<Sprite> sprites;  // in index order; damaged records stay as empty sprites

    size_t size() const { return sprites.size(); }
    // The sprite at `index` (from 0), or null past the end.
    const Sprite* at(size_t index) const {
        return index < sprites.size() ? &sprites[index] : nullptr;
    }
};

// Builds a sprite archive from the bytes of BASE.IND and BASE.IMG. The sprites' pixels are views
// into one copy of the data (kept while any sprite holds it), so entries that point at the same
// or overlapping records cost no more memory. Nothing when the index is shorter than its count
// says.
std::optional<SpriteArchive> parse_sprite_archive(Bytes index, Bytes data);

// Opens BASE.IND and BASE.IMG in `folder` as a sprite archive, shared like the file archives.
// Null on failure.
std::shared_ptr<const SpriteArchive> open_sprite_archive(const std::filesystem::path& folder,
                                                         std::string_view base);

}  // namespace z8

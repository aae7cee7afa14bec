// One-time unpacking of a CD image (raw 2352-byte or cooked 2048-byte sectors, ISO 9660, root
// directory only) into the cache folder. The parsers work on byte spans; the file I/O is thin.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "res/bytes.h"

namespace z8 {

inline constexpr size_t kSectorBytes = 2048;     // user data of one sector
inline constexpr size_t kRawSectorBytes = 2352;  // a whole raw CD sector
inline constexpr uint32_t kVolumeDescriptorSector = 16;
// A root directory larger than this is not one of a game CD; refuse it rather than allocate.
inline constexpr uint32_t kMaxRootDirectoryBytes = 4u << 20;
// The file whose presence in the cache means the image was unpacked completely.
inline constexpr std::string_view kDiscMarkerName = "J8MENU.DAT";
// The cache's own note of the image it was unpacked from and of the files it wrote; an image
// holding a file of this name is refused.
inline constexpr std::string_view kCacheSourceName = ".z8-unpacked-from";

// True when the first 12 bytes of an image (or of a raw sector) are the CD sync pattern.
bool has_sync_pattern(Bytes bytes);

// The 2048 user-data bytes of one sector as stored in the image; for a raw sector without the
// sync pattern (or shorter than a whole sector), empty, which callers read as zeros.
Bytes sector_user_data(Bytes sector, bool raw);

struct ExtentRef {
    uint32_t sector = 0;  // first sector of the data
    uint32_t length = 0;  // in bytes
};

// The root directory's extent from the user data of sector 16, or nothing when that is not a
// primary volume descriptor with "CD001".
std::optional<ExtentRef> parse_volume_descriptor(Bytes user_data);

struct DiscFile {
    std::string name;  // as it is written into the cache: version and one trailing '.' cut
    ExtentRef extent;
};

// The file name for a directory record's identifier: cut at the first ';', then one trailing '.'
// removed; bytes that are not UTF-8 become U+FFFD.
std::string file_name_from_identifier(Bytes identifier);

// True when `name` can be written into a folder without leaving it: not empty, not "." or "..",
// no '/', '\\', NUL or control character, and a single relative path component.
bool is_safe_file_name(std::string_view name);

// The files of a root directory (directories and the entries of the directory itself and its
// parent skipped), or an error message when a record is malformed or a name is unsafe. The whole
// directory is checked before the caller writes anything.
std::variant<std::vector<DiscFile>, std::string> parse_root_directory(Bytes directory);

// An open image file with its sector format.
class DiscImage {
  public:
    // Opens the image and detects its format from the first 12 bytes; on failure, the system's
    // error text. Only a regular file is opened (a FIFO would block, a device has no size).
    static std::variant<DiscImage, std::string> open(const std::filesystem::path& path);

    DiscImage(DiscImage&& other) noexcept;
    DiscImage& operator=(DiscImage&& other) noexcept;
    DiscImage(const DiscImage&) = delete;
    DiscImage& operator=(const DiscImage&) = delete;
    ~DiscImage();

    bool raw() const { return raw_; }
    // The bytes of user data that the image's whole sectors hold.
    uint64_t user_data_bytes() const;
    // The size of the file when it was opened.
    uint64_t file_bytes() const { return size_; }
#ifndef _WIN32
    // The open file, for copies that the kernel makes.
    int descriptor() const { return fileno(file_); }
#endif

    // Reads `count` sectors from `first` (cut to kMaxReadSectors) and gives views of their user
    // data in order: one view for a cooked image, one per sector for a raw one, a view of zeros
    // for a raw sector without sync. The views stay valid until the next read. On a seek or read
    // failure, including a short read at the end of the file, the error text.
    std::variant<std::span<const Bytes>, std::string> read_views(uint64_t first, size_t count);

    // As read_views, but copies the user data into `out` (count x 2048 bytes).
    std::optional<std::string> read_sectors(uint64_t first, size_t count, uint8_t* out);

    static constexpr size_t kMaxReadSectors = 256;

  private:
    DiscImage(std::FILE* file, bool raw, uint64_t size) : file_(file), raw_(raw), size_(size) {}
    std::optional<std::string> read_at(uint64_t offset, size_t size);

    std::FILE* file_ = nullptr;
    bool raw_ = false;
    uint64_t size_ = 0;            // of the file, when it was opened
    std::vector<uint8_t> buffer_;  // the sectors as stored, at most kMaxReadSectors
    std::vector<Bytes> views_;
};

// The `length` bytes of data from `first_sector`, or the system's error text. Meant for the
// root directory, which is bounded; files are streamed by unpack_disc_image.
std::variant<std::vector<uint8_t>, std::string> read_extent(DiscImage& image, uint32_t first_sector,
                                                            uint32_t length);

// When a complete cache is kept as it is. Images found by searching take any complete cache; an
// image the user named takes it only when it was unpacked from that same file (the same path,
// size and modification time), and otherwise replaces it.
enum class CacheRule { keep_any, keep_same_image };

// Writes every file of the image's root directory into `cache_dir`, unless the cache already
// holds J8MENU.DAT (in any letter case) and `rule` keeps it; that check reads nothing from the
// image. Nothing on success, else the message to show.
// The whole directory is checked before anything is written, also that its files fit in the
// image. Unpacking holds an exclusive lock on the cache folder, so a second start waits and then
// finds the cache complete; running games hold it shared, and a cache they play from is not
// replaced (the message says so). It first removes the files of the cache's earlier image,
// writes each file into a temporary of its own (never through a link) that is renamed, and
// J8MENU.DAT comes last, after the data of all files and the folder are synced, so a run that
// stops half-way is repeated at the next start.
// Large images print progress on stderr.
std::optional<std::string> unpack_disc_image(const std::filesystem::path& image,
                                             const std::filesystem::path& cache_dir,
                                             CacheRule rule = CacheRule::keep_any);

// What an image's root directory says about it, read before anything is unpacked.
enum class ImageVerdict {
    holds,       // the root directory has the file asked for
    lacks,       // a sound ISO 9660 image without it
    unreadable,  // not an ISO 9660 image, a damaged root directory, or an I/O error
};
struct ImageCheck {
    ImageVerdict verdict = ImageVerdict::unreadable;
    std::string error;  // for unreadable: what is wrong, as unpack_disc_image would say it
};
// Whether the image's root directory holds a file named `name` (any letter case). Reads only the
// volume descriptor and the root directory.
ImageCheck check_image_root(const std::filesystem::path& image, std::string_view name);

}  // namespace z8

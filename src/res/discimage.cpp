// CD image unpacking: sector formats, the primary volume descriptor and the root directory, and the
// streaming copy of every root file into the cache folder.
#include "res/discimage.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>
#include <utility>

#include "res/archive.h"

namespace z8 {
namespace fs = std::filesystem;

namespace {

constexpr std::array<uint8_t, 12> kSyncPattern = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr size_t kRawModeAt = 15;
constexpr size_t kRawMode1DataAt = 16;
constexpr size_t kRawMode2DataAt = 24;  // mode 2 form 1: after the 8-byte subheader

constexpr size_t kRootRecordAt = 156;
constexpr size_t kRecordMinBytes = 33;
constexpr size_t kRecordExtentAt = 2;
constexpr size_t kRecordLengthAt = 10;
constexpr size_t kRecordFlagsAt = 25;
constexpr size_t kRecordIdLengthAt = 32;
constexpr uint8_t kFlagDirectory = 2;

// Sectors moved per read while unpacking: large enough for full disk speed, small enough that
// memory use stays far below a megabyte and a half whatever the image's size.
constexpr size_t kChunkSectors = 256;
constexpr uint64_t kProgressStep = uint64_t{64} << 20;
constexpr uint64_t kMegabyte = uint64_t{1} << 20;

std::string errno_text(int err) {
    return std::error_code(err, std::generic_category()).message();
}

std::FILE* open_file(const fs::path& path, bool write) {
#ifdef _WIN32
    return _wfopen(path.c_str(), write ? L"wb" : L"rb");
#else
    return std::fopen(path.c_str(), write ? "wb" : "rb");
#endif
}

bool seek_to(std::FILE* f, uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(f, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// Why fread came up short: the system's text, or the end of the file.
std::string read_error(std::FILE* f, int err) {
    if (std::ferror(f) && err != 0) return errno_text(err);
    return "unexpected end of file";
}

// Control characters and NUL shown as \xNN, so a hostile name cannot garble the message.
std::string printable(Bytes bytes) {
    std::string out;
    static constexpr char kHex[] = "0123456789abcdef";
    for (uint8_t b : bytes) {
        if (b < 0x20 || b == 0x7F || b == '\\') {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

std::string as_text(const fs::path& p) {
    return p.string();
}

// Streams one file's extent into `out`, through the caller's fixed buffer.
struct CopyFailure {
    bool reading;  // the image failed, else the output
    std::string error;
};

class Progress {
  public:
    explicit Progress(uint64_t total) : total_(total) {}
    void add(uint64_t bytes) {
        done_ += bytes;
        if (total_ < kProgressStep) return;
        while (done_ >= next_) {
            std::cerr << "unpacked " << next_ / kMegabyte << " of " << total_ / kMegabyte
                      << " MB\n";
            next_ += kProgressStep;
        }
    }

  private:
    uint64_t total_;
    uint64_t done_ = 0;
    uint64_t next_ = kProgressStep;
};

std::optional<CopyFailure> copy_extent(DiscImage& image, ExtentRef extent, std::FILE* out,
                                       std::vector<uint8_t>& buffer, Progress& progress) {
    uint64_t left = extent.length;
    uint64_t sector = extent.sector;
    while (left > 0) {
        size_t sectors = static_cast<size_t>(
            std::min<uint64_t>(kChunkSectors, (left + kSectorBytes - 1) / kSectorBytes));
        if (auto err = image.read_sectors(sector, sectors, buffer.data())) {
            return CopyFailure{true, *err};
        }
        size_t n = static_cast<size_t>(std::min<uint64_t>(left, sectors * kSectorBytes));
        if (std::fwrite(buffer.data(), 1, n, out) != n) {
            return CopyFailure{false, errno_text(errno)};
        }
        left -= n;
        sector += sectors;
        progress.add(n);
    }
    return std::nullopt;
}

// A name for the file being written that no file of the image has, so a crash or a failure
// never leaves a half file under a real name.
std::string temporary_name(const std::vector<DiscFile>& files) {
    for (int i = 0;; ++i) {
        std::string name = ".unpack" + (i ? std::to_string(i) : std::string()) + ".tmp";
        bool taken = std::any_of(files.begin(), files.end(),
                                 [&](const DiscFile& f) { return names_equal(f.name, name); });
        if (!taken) return name;
    }
}

void remove_marker(const fs::path& cache_dir) {
    std::error_code ec;
    while (auto marker = find_file(cache_dir, kDiscMarkerName)) {
        if (!fs::remove(*marker, ec)) break;
    }
}

}  // namespace

bool has_sync_pattern(Bytes bytes) {
    return bytes.size() >= kSyncPattern.size() &&
           std::equal(kSyncPattern.begin(), kSyncPattern.end(), bytes.begin());
}

Bytes sector_user_data(Bytes sector, bool raw) {
    if (!raw) return sector.size() >= kSectorBytes ? sector.first(kSectorBytes) : Bytes{};
    if (sector.size() < kRawSectorBytes || !has_sync_pattern(sector)) return {};
    size_t at = sector[kRawModeAt] == 1 ? kRawMode1DataAt : kRawMode2DataAt;
    return sector.subspan(at, kSectorBytes);
}

std::optional<ExtentRef> parse_volume_descriptor(Bytes user_data) {
    if (user_data.size() < kRootRecordAt + 34) return std::nullopt;
    static constexpr uint8_t kStandardId[] = {'C', 'D', '0', '0', '1'};
    if (user_data[0] != 1 ||
        !std::equal(std::begin(kStandardId), std::end(kStandardId), user_data.begin() + 1)) {
        return std::nullopt;
    }
    return ExtentRef{ByteCursor::get_u32(user_data, kRootRecordAt + kRecordExtentAt),
                     ByteCursor::get_u32(user_data, kRootRecordAt + kRecordLengthAt)};
}

std::string file_name_from_identifier(Bytes identifier) {
    std::string name = decode_utf8_lossy(identifier);
    if (auto semi = name.find(';'); semi != std::string::npos) name.resize(semi);
    if (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

bool is_safe_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '/' || c == '\\') return false;
    }
    // One relative component, so no drive or root prefix can take the path elsewhere.
    fs::path p{std::string(name)};
    return !p.has_root_path() && p.filename() == p;
}

std::variant<std::vector<DiscFile>, std::string> parse_root_directory(Bytes directory) {
    std::vector<DiscFile> files;
    size_t pos = 0;
    while (pos < directory.size()) {
        size_t length = directory[pos];
        if (length == 0) {
            // The rest of this 2048-byte block is padding; records never cross a block.
            pos = (pos / kSectorBytes + 1) * kSectorBytes;
            continue;
        }
        Bytes record = directory.subspan(pos, std::min(length, directory.size() - pos));
        if (record.size() < kRecordMinBytes) {
            return "malformed directory record at byte " + std::to_string(pos) + " (" +
                   std::to_string(record.size()) + " bytes)";
        }
        size_t id_length = record[kRecordIdLengthAt];
        if (kRecordMinBytes + id_length > record.size()) {
            return "malformed directory record at byte " + std::to_string(pos) +
                   " (name runs past its end)";
        }
        pos += record.size();

        Bytes id = record.subspan(kRecordMinBytes, id_length);
        if ((record[kRecordFlagsAt] & kFlagDirectory) || id.empty() ||
            (id.size() == 1 && id[0] <= 1)) {
            continue;
        }
        std::string name = file_name_from_identifier(id);
        if (!is_safe_file_name(name)) return "unsafe file name in the CD image: " + printable(id);
        files.push_back({std::move(name),
                         {ByteCursor::get_u32(record, kRecordExtentAt),
                          ByteCursor::get_u32(record, kRecordLengthAt)}});
    }
    return files;
}

std::variant<DiscImage, std::string> DiscImage::open(const fs::path& path) {
    errno = 0;
    std::FILE* f = open_file(path, false);
    if (!f) return errno_text(errno);
    std::array<uint8_t, kSyncPattern.size()> head{};
    bool raw = std::fread(head.data(), 1, head.size(), f) == head.size() && has_sync_pattern(head);
    return DiscImage(f, raw);
}

DiscImage::DiscImage(DiscImage&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      raw_(other.raw_),
      raw_buffer_(std::move(other.raw_buffer_)) {}

DiscImage& DiscImage::operator=(DiscImage&& other) noexcept {
    if (this != &other) {
        if (file_) std::fclose(file_);
        file_ = std::exchange(other.file_, nullptr);
        raw_ = other.raw_;
        raw_buffer_ = std::move(other.raw_buffer_);
    }
    return *this;
}

DiscImage::~DiscImage() {
    if (file_) std::fclose(file_);
}

std::optional<std::string> DiscImage::read_sectors(uint64_t first, size_t count, uint8_t* out) {
    const size_t sector_bytes = raw_ ? kRawSectorBytes : kSectorBytes;
    errno = 0;
    if (!seek_to(file_, first * sector_bytes)) return errno_text(errno);
    if (!raw_) {
        size_t want = count * kSectorBytes;
        if (std::fread(out, 1, want, file_) != want) return read_error(file_, errno);
        return std::nullopt;
    }
    if (raw_buffer_.size() < count * kRawSectorBytes) raw_buffer_.resize(count * kRawSectorBytes);
    size_t want = count * kRawSectorBytes;
    if (std::fread(raw_buffer_.data(), 1, want, file_) != want) return read_error(file_, errno);
    for (size_t i = 0; i < count; ++i) {
        Bytes sector(raw_buffer_.data() + i * kRawSectorBytes, kRawSectorBytes);
        Bytes data = sector_user_data(sector, true);
        uint8_t* dst = out + i * kSectorBytes;
        if (data.empty()) {
            std::memset(dst, 0, kSectorBytes);
        } else {
            std::memcpy(dst, data.data(), kSectorBytes);
        }
    }
    return std::nullopt;
}

std::variant<std::vector<uint8_t>, std::string> read_extent(DiscImage& image, uint32_t first_sector,
                                                            uint32_t length) {
    std::vector<uint8_t> data;
    std::array<uint8_t, kSectorBytes> sector;
    // Grows with what was actually read, so a bogus length ends at the end of the file instead
    // of allocating up front.
    for (uint64_t n = first_sector; data.size() < length; ++n) {
        if (auto err = image.read_sectors(n, 1, sector.data())) return *err;
        size_t take = std::min<size_t>(kSectorBytes, length - data.size());
        data.insert(data.end(), sector.begin(), sector.begin() + static_cast<std::ptrdiff_t>(take));
    }
    return data;
}

std::optional<std::string> unpack_disc_image(const fs::path& image_path,
                                             const fs::path& cache_dir) {
    // Any letter case: an image that stores lower-case names is not unpacked at every start.
    if (find_file(cache_dir, kDiscMarkerName)) return std::nullopt;

    const std::string image_name = as_text(image_path);
    auto opened = DiscImage::open(image_path);
    if (auto* err = std::get_if<std::string>(&opened)) return image_name + ": " + *err;
    DiscImage& image = std::get<DiscImage>(opened);

    std::vector<uint8_t> buffer(kChunkSectors * kSectorBytes, 0);
    std::optional<ExtentRef> root;
    if (!image.read_sectors(kVolumeDescriptorSector, 1, buffer.data())) {
        root = parse_volume_descriptor(Bytes(buffer.data(), kSectorBytes));
    }
    if (!root) return image_name + ": not an ISO 9660 CD image";
    if (root->length > kMaxRootDirectoryBytes) {
        return image_name + ": root directory of " + std::to_string(root->length) +
               " bytes is too large for a game CD";
    }

    auto directory = read_extent(image, root->sector, root->length);
    if (auto* err = std::get_if<std::string>(&directory)) return image_name + ": " + *err;
    // Every record and name is checked before anything is written.
    auto parsed = parse_root_directory(std::get<std::vector<uint8_t>>(directory));
    if (auto* err = std::get_if<std::string>(&parsed)) return image_name + ": " + *err;
    std::vector<DiscFile>& files = std::get<std::vector<DiscFile>>(parsed);

    std::error_code ec;
    fs::create_directories(cache_dir, ec);
    if (ec) return as_text(cache_dir) + ": " + ec.message();
    std::cerr << "unpacking " << image_name << " into " << as_text(cache_dir) << " (once)\n";

    // The marker goes last: a run cut short leaves no marker, and the next start unpacks again.
    std::stable_partition(files.begin(), files.end(),
                          [](const DiscFile& f) { return !names_equal(f.name, kDiscMarkerName); });
    uint64_t total = 0;
    for (const DiscFile& f : files) total += f.extent.length;
    Progress progress(total);
    const fs::path temp = cache_dir / temporary_name(files);

    for (const DiscFile& file : files) {
        auto fail_write = [&](const std::string& error) {
            fs::remove(temp, ec);
            remove_marker(cache_dir);
            return "cannot unpack " + file.name + ": " + error;
        };
        errno = 0;
        std::FILE* out = open_file(temp, true);
        if (!out) return fail_write(errno_text(errno));
        auto failure = copy_extent(image, file.extent, out, buffer, progress);
        errno = 0;
        if (std::fclose(out) != 0 && !failure) failure = CopyFailure{false, errno_text(errno)};
        if (failure && failure->reading) {
            fs::remove(temp, ec);
            return image_name + ": " + failure->error;
        }
        if (failure) return fail_write(failure->error);
        fs::rename(temp, cache_dir / file.name, ec);
        if (ec) return fail_write(ec.message());
    }
    std::cerr << "unpacked " << files.size() << " files\n";
    return std::nullopt;
}

}  // namespace z8

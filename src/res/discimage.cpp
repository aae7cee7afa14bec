// CD image unpacking: sector formats, the primary volume descriptor and the root directory, and the
// streaming copy of every root file into the cache folder.
#include "res/discimage.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/log.h"
#include "res/archive.h"
#include "res/folder_lock.h"
#include "res/readfile.h"

#ifdef _WIN32
#include <io.h>
#include <process.h>

#include <cstdio>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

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

constexpr size_t kVolumeIdAt = 40;
constexpr size_t kVolumeIdBytes = 32;

constexpr uint64_t kProgressStep = uint64_t{64} << 20;
constexpr uint64_t kMegabyte = uint64_t{1} << 20;

// Temporaries: ".z8-unpack-{process}-{counter}.tmp", so no two writers ever share one.
constexpr std::string_view kTempPrefix = ".z8-unpack-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr uint64_t kMaxNoteBytes = 1u << 20;

std::string errno_text(int err) {
    return std::error_code(err, std::generic_category()).message();
}

constexpr const char* kEndOfFile = "unexpected end of file";


// The file being unpacked, a temporary of its own in the cache folder, written through the
// system's calls so that pieces of many sectors go out in one call without being copied together
// first.
class OutFile {
  public:
    // Created exclusively and never through a link: a name that is taken, also by a link that
    // someone placed there, is passed over for the next one.
    static std::variant<OutFile, std::string> create_temporary(const fs::path& dir) {
        constexpr int kAttempts = 100;
        int err = EEXIST;
        for (int i = 0; i < kAttempts && err == EEXIST; ++i) {
            fs::path path = dir / temporary_name(kTempPrefix, kTempSuffix);
            errno = 0;
#ifdef _WIN32
            if (std::FILE* f = _wfopen(path.c_str(), L"wbx")) return OutFile(f, std::move(path));
#else
            int fd =
                ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd >= 0) return OutFile(fd, std::move(path));
#endif
            err = errno;
        }
        return errno_text(err);
    }
    OutFile(OutFile&& o) noexcept
        : handle_(std::exchange(o.handle_, kClosed)), path_(std::move(o.path_)) {}
    OutFile& operator=(OutFile&&) = delete;
    ~OutFile() {
        (void)close();
    }

    const fs::path& path() const {
        return path_;
    }

#ifndef _WIN32
    int descriptor() const {
        return handle_;
    }
#endif

    std::optional<std::string> write(std::span<const Bytes> pieces) {
#ifdef _WIN32
        for (Bytes piece : pieces) {
            if (std::fwrite(piece.data(), 1, piece.size(), handle_) != piece.size()) {
                return errno_text(errno);
            }
        }
        return std::nullopt;
#else
        std::array<iovec, DiscImage::kMaxReadSectors> iov;
        while (!pieces.empty()) {
            size_t n = 0;
            for (; n < iov.size() && n < pieces.size(); ++n) {
                iov[n] = {const_cast<uint8_t*>(pieces[n].data()), pieces[n].size()};
            }
            pieces = pieces.subspan(n);
            size_t first = 0;
            while (first < n) {
                ssize_t done = ::writev(handle_, iov.data() + first, static_cast<int>(n - first));
                if (done < 0) {
                    if (errno == EINTR) continue;
                    return errno_text(errno);
                }
                if (done == 0) return std::string("the write made no progress");
                // A partial write: skip what went out and go on with the rest.
                auto left = static_cast<size_t>(done);
                while (first < n && left >= iov[first].iov_len) left -= iov[first++].iov_len;
                if (first < n) {
                    iov[first].iov_base = static_cast<uint8_t*>(iov[first].iov_base) + left;
                    iov[first].iov_len -= left;
                }
            }
        }
        return std::nullopt;
#endif
    }

    std::optional<std::string> close() {
        if (handle_ == kClosed) return std::nullopt;
        errno = 0;
#ifdef _WIN32
        bool ok = std::fclose(std::exchange(handle_, kClosed)) == 0;
#else
        bool ok = ::close(std::exchange(handle_, kClosed)) == 0;
#endif
        if (!ok) return errno_text(errno);
        return std::nullopt;
    }

    // Starts writing the data out without waiting for it, so that the one sync of the file
    // system before the marker finds little left to do.
    void start_writeback() {
#ifdef __linux__
        (void)::sync_file_range(handle_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    }

    // Puts the data on the disk, so that no later marker can stand beside an empty file.
    std::optional<std::string> sync() {
        errno = 0;
#ifdef _WIN32
        bool ok = std::fflush(handle_) == 0 && _commit(_fileno(handle_)) == 0;
#else
        bool ok = ::fsync(handle_) == 0;
#endif
        if (!ok) return errno_text(errno);
        return std::nullopt;
    }

  private:
#ifdef _WIN32
    using Handle = std::FILE*;
    static constexpr Handle kClosed = nullptr;
#else
    using Handle = int;
    static constexpr Handle kClosed = -1;
#endif
    OutFile(Handle h, fs::path path) : handle_(h), path_(std::move(path)) {}
    Handle handle_;
    fs::path path_;
};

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

// How copying a file failed: on the image's side or on the output's.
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
            log_line("unpacked " + std::to_string(next_ / kMegabyte) + " of " +
                     std::to_string(total_ / kMegabyte) + " MB");
            next_ += kProgressStep;
        }
    }

  private:
    uint64_t total_;
    uint64_t done_ = 0;
    uint64_t next_ = kProgressStep;
};

// Copies as much of the extent as the kernel will from the start, without the data passing
// through this process; gives the bytes copied. Falls short (to 0 where the kernel cannot copy
// between these files) and leaves the rest, and the report of any error, to the reads.
uint64_t copy_in_kernel(DiscImage& image, ExtentRef extent, OutFile& out, Progress& progress) {
#ifdef __linux__
    const uint64_t sectors = (uint64_t{extent.length} + kSectorBytes - 1) / kSectorBytes;
    // Only where the reads would succeed too: they read the whole of the last sector.
    if (image.raw() || (extent.sector + sectors) * kSectorBytes > image.file_bytes()) return 0;
    auto from = static_cast<off_t>(uint64_t{extent.sector} * kSectorBytes);
    uint64_t done = 0;
    while (done < extent.length) {
        const ssize_t n = ::copy_file_range(image.descriptor(), &from, out.descriptor(), nullptr,
                                            extent.length - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<uint64_t>(n);
        progress.add(static_cast<uint64_t>(n));
    }
    return done;
#else
    (void)image, (void)extent, (void)out, (void)progress;
    return 0;
#endif
}

// Streams one file's extent into `out`: in the kernel where it can, the rest through the
// image's fixed buffer.
std::optional<CopyFailure> copy_extent(DiscImage& image, ExtentRef extent, OutFile& out,
                                       Progress& progress) {
    const uint64_t copied = copy_in_kernel(image, extent, out, progress);
    uint64_t left = extent.length - copied;
    uint64_t sector = extent.sector + copied / kSectorBytes;
    size_t skip = static_cast<size_t>(copied % kSectorBytes);  // of the first sector, copied
    std::vector<Bytes> pieces;
    while (left > 0) {
        size_t sectors = static_cast<size_t>(std::min<uint64_t>(
            DiscImage::kMaxReadSectors, (skip + left + kSectorBytes - 1) / kSectorBytes));
        auto views = image.read_views(sector, sectors);
        if (auto* err = std::get_if<std::string>(&views)) return CopyFailure{true, *err};
        // The last sector of a file is only partly its data.
        size_t n = static_cast<size_t>(std::min<uint64_t>(left, sectors * kSectorBytes - skip));
        pieces.assign(std::get<0>(views).begin(), std::get<0>(views).end());
        size_t excess = sectors * kSectorBytes - skip - n;
        pieces.back() = pieces.back().first(pieces.back().size() - excess);
        pieces.front() = pieces.front().subspan(skip);
        if (auto err = out.write(pieces)) return CopyFailure{false, *err};
        left -= n;
        sector += sectors;
        skip = 0;
        progress.add(n);
    }
    return std::nullopt;
}

void remove_marker(const fs::path& cache_dir) {
    std::error_code ec;
    while (auto marker = find_file(cache_dir, kDiscMarkerName)) {
        if (!fs::remove(*marker, ec)) break;
    }
}

// Bytes that would break the note's lines (and '%' itself) as %XX.
std::string escaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '%') {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// The opening lines of the cache's note that identify an image file without reading it: its
// absolute path, size and modification time. Nothing when the file cannot be looked at.
std::optional<std::string> image_identity(const fs::path& image) {
    std::error_code ec;
    fs::path absolute = fs::absolute(image, ec).lexically_normal();
    if (ec) return std::nullopt;
    uintmax_t size = fs::file_size(image, ec);
    if (ec) return std::nullopt;
    auto modified = fs::last_write_time(image, ec);
    if (ec) return std::nullopt;
    return "image " + escaped(absolute.string()) + "\nsize " + std::to_string(size) +
           "\nmodified " + std::to_string(modified.time_since_epoch().count()) + "\n";
}

std::optional<std::string> read_note(const fs::path& cache_dir) {
    auto read = read_regular_file(cache_dir / std::string(kCacheSourceName), kMaxNoteBytes);
    auto* bytes = std::get_if<std::vector<uint8_t>>(&read);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// True when the cache is complete and `rule` keeps it for this image.
bool cache_is_kept(const fs::path& cache_dir, const fs::path& image, CacheRule rule) {
    if (!find_file(cache_dir, kDiscMarkerName)) return false;
    if (rule == CacheRule::keep_any) return true;
    auto identity = image_identity(image);
    auto note = read_note(cache_dir);
    return identity && note && note->starts_with(*identity);
}

// Empties the cache of what earlier unpackings left: first the marker, so that a stop half-way
// leaves a cache that counts as incomplete, then the files that the note names, temporaries,
// and the note. Files that the cache did not write are left alone.
void clear_cache(const fs::path& cache_dir) {
    std::error_code ec;
    remove_marker(cache_dir);
    if (auto note = read_note(cache_dir)) {
        std::string_view text = *note;
        while (!text.empty()) {
            size_t end = std::min(text.find('\n'), text.size());
            std::string_view line = text.substr(0, end);
            text.remove_prefix(std::min(end + 1, text.size()));
            if (!line.starts_with("file ")) continue;
            std::string_view name = line.substr(5);
            if (is_safe_file_name(name) && !names_equal(name, kCacheSourceName))
                fs::remove(cache_dir / fs::path(std::string(name)), ec);
        }
    }
    std::vector<fs::path> temporaries;
    for (fs::directory_iterator it(cache_dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.starts_with(kTempPrefix) && name.ends_with(kTempSuffix))
            temporaries.push_back(it->path());
    }
    for (const fs::path& t : temporaries) fs::remove(t, ec);
    fs::remove(cache_dir / std::string(kCacheSourceName), ec);
}

// Renames without following a link at `to`: a link there is replaced.
std::optional<std::string> replace_file(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) return ec.message();
#else
    if (::rename(from.c_str(), to.c_str()) != 0) return errno_text(errno);
#endif
    return std::nullopt;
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
    constexpr const char* kNotRegular = "not a regular file";
    errno = 0;
#ifdef _WIN32
    std::error_code ec;
    auto status = fs::status(path, ec);
    if (!ec && !fs::is_regular_file(status)) return std::string(kNotRegular);
    std::FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return errno_text(errno);
    uint64_t size = fs::file_size(path, ec);
#else
    // Non-blocking, so that a FIFO without a writer is refused at once.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno_text(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return errno_text(err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::string(kNotRegular);
    }
    if (int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        int err = errno;
        ::close(fd);
        return errno_text(err);
    }
    auto size = static_cast<uint64_t>(st.st_size);
#endif
    DiscImage image(f, false, size);
    image.raw_ = !image.read_at(0, kSyncPattern.size()) && has_sync_pattern(image.buffer_);
    return image;
}

uint64_t DiscImage::user_data_bytes() const {
    const uint64_t sector_bytes = raw_ ? kRawSectorBytes : kSectorBytes;
    return size_ / sector_bytes * kSectorBytes;
}

DiscImage::DiscImage(DiscImage&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      raw_(other.raw_),
      size_(other.size_),
      buffer_(std::move(other.buffer_)),
      views_(std::move(other.views_)) {}

DiscImage& DiscImage::operator=(DiscImage&& other) noexcept {
    if (this != &other) {
        if (file_) std::fclose(file_);
        file_ = std::exchange(other.file_, nullptr);
        raw_ = other.raw_;
        size_ = other.size_;
        buffer_ = std::move(other.buffer_);
        views_ = std::move(other.views_);
    }
    return *this;
}

DiscImage::~DiscImage() {
    if (file_) std::fclose(file_);
}

// Fills the start of buffer_ with `size` bytes from `offset`.
std::optional<std::string> DiscImage::read_at(uint64_t offset, size_t size) {
    if (buffer_.size() < size) buffer_.resize(size);
    errno = 0;
#ifdef _WIN32
    if (_fseeki64(file_, static_cast<__int64>(offset), SEEK_SET) != 0) return errno_text(errno);
    if (std::fread(buffer_.data(), 1, size, file_) != size) {
        return std::ferror(file_) && errno != 0 ? errno_text(errno) : std::string(kEndOfFile);
    }
#else
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::pread(fileno(file_), buffer_.data() + got, size - got,
                            static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno_text(errno);
        }
        if (n == 0) return std::string(kEndOfFile);
        got += static_cast<size_t>(n);
    }
#endif
    return std::nullopt;
}

std::variant<std::span<const Bytes>, std::string> DiscImage::read_views(uint64_t first,
                                                                        size_t count) {
    static const std::array<uint8_t, kSectorBytes> kZeros{};
    count = std::min(count, kMaxReadSectors);
    const size_t sector_bytes = raw_ ? kRawSectorBytes : kSectorBytes;
    if (auto err = read_at(first * sector_bytes, count * sector_bytes)) return *err;
    views_.clear();
    if (!raw_) {
        views_.push_back(Bytes(buffer_.data(), count * kSectorBytes));
        return std::span<const Bytes>(views_);
    }
    for (size_t i = 0; i < count; ++i) {
        Bytes data =
            sector_user_data(Bytes(buffer_.data() + i * kRawSectorBytes, kRawSectorBytes), true);
        views_.push_back(data.empty() ? Bytes(kZeros) : data);
    }
    return std::span<const Bytes>(views_);
}

std::optional<std::string> DiscImage::read_sectors(uint64_t first, size_t count, uint8_t* out) {
    while (count > 0) {
        size_t n = std::min(count, kMaxReadSectors);
        auto views = read_views(first, n);
        if (auto* err = std::get_if<std::string>(&views)) return *err;
        for (Bytes v : std::get<0>(views)) out = std::copy(v.begin(), v.end(), out);
        first += n;
        count -= n;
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

std::optional<std::string> unpack_disc_image(const fs::path& image_path, const fs::path& cache_dir,
                                             CacheRule rule) {
    // Any letter case: an image that stores lower-case names is not unpacked at every start.
    if (cache_is_kept(cache_dir, image_path, rule)) return std::nullopt;

    const std::string image_name = as_text(image_path);
    // Taken before the image is read: should the file change meanwhile, the note describes the
    // older one and the next start unpacks again.
    const std::optional<std::string> identity = image_identity(image_path);
    auto opened = DiscImage::open(image_path);
    if (auto* err = std::get_if<std::string>(&opened)) return image_name + ": " + *err;
    DiscImage& image = std::get<DiscImage>(opened);

    std::array<uint8_t, kSectorBytes> descriptor{};
    std::optional<ExtentRef> root;
    if (!image.read_sectors(kVolumeDescriptorSector, 1, descriptor.data())) {
        root = parse_volume_descriptor(descriptor);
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
    uint64_t total = 0;
    for (const DiscFile& f : files) {
        if (names_equal(f.name, kCacheSourceName)) {
            return image_name + ": holds a file named " + f.name + ", which the cache uses itself";
        }
        total += f.extent.length;
    }
    // Records may share or overlap extents; without this a small image could fill the disk.
    if (total > image.user_data_bytes()) {
        return image_name + ": its files add up to " + std::to_string(total) +
               " bytes, more than the " + std::to_string(image.user_data_bytes()) +
               " bytes the image holds";
    }

    std::error_code ec;
    fs::create_directories(cache_dir, ec);
    if (ec) return as_text(cache_dir) + ": " + ec.message();
    // Exclusive while unpacking; running games hold it shared for as long as they play from it.
    LockResult locked = FolderLock::take(cache_dir, LockMode::exclusive, false);
    if (locked.busy) {
        // Another start unpacking (this waits for it to finish), or games playing from the cache.
        locked = FolderLock::take(cache_dir, LockMode::shared, true);
        if (!locked.lock) return as_text(cache_dir) + ": " + locked.error;
        // Another start may have unpacked the image while this one waited for the lock.
        if (cache_is_kept(cache_dir, image_path, rule)) return std::nullopt;
        if (!locked.lock->change(LockMode::exclusive, false)) {
            return "Another Z8 Avire is playing from " + as_text(cache_dir) + ", which " +
                   image_name + " would replace. Close that game first, then start again.";
        }
    }
    if (!locked.lock) return as_text(cache_dir) + ": " + locked.error;
    FolderLock& lock = *locked.lock;
    if (cache_is_kept(cache_dir, image_path, rule)) return std::nullopt;
    clear_cache(cache_dir);
    log_line("unpacking " + std::string(image_name) + " into " + as_text(cache_dir) + " (once)");

    // The marker goes last: a run cut short leaves no marker, and the next start unpacks again.
    std::stable_partition(files.begin(), files.end(),
                          [](const DiscFile& f) { return !names_equal(f.name, kDiscMarkerName); });
    Progress progress(total);

    // A failure takes the marker away again, so the next start unpacks anew.
    auto fail = [&](const std::optional<fs::path>& temp, std::string message) {
        if (temp) fs::remove(*temp, ec);
        remove_marker(cache_dir);
        return message;
    };
    // The note, before any file: an unpacking cut short is cleared away by the next one.
    {
        std::string note = identity.value_or("");
        std::string volume(reinterpret_cast<const char*>(descriptor.data()) + kVolumeIdAt,
                           kVolumeIdBytes);
        volume.erase(volume.find_last_not_of(' ') + 1);
        note += "volume " + escaped(volume) + "\n";
        for (const DiscFile& f : files) note += "file " + f.name + "\n";
        const std::string name(kCacheSourceName);
        auto created = OutFile::create_temporary(cache_dir);
        if (auto* err = std::get_if<std::string>(&created))
            return fail(std::nullopt, "cannot unpack " + name + ": " + *err);
        OutFile& out = std::get<OutFile>(created);
        const Bytes piece(reinterpret_cast<const uint8_t*>(note.data()), note.size());
        auto err = out.write(std::span<const Bytes>(&piece, 1));
        if (!err) err = out.sync();
        if (auto closed = out.close(); closed && !err) err = closed;
        if (!err) err = replace_file(out.path(), cache_dir / name);
        if (err) return fail(out.path(), "cannot unpack " + name + ": " + *err);
    }

    for (const DiscFile& file : files) {
        auto created = OutFile::create_temporary(cache_dir);
        if (auto* err = std::get_if<std::string>(&created))
            return fail(std::nullopt, "cannot unpack " + file.name + ": " + *err);
        OutFile& out = std::get<OutFile>(created);
        auto failure = copy_extent(image, file.extent, out, progress);
#ifdef __linux__
        if (!failure) out.start_writeback();
#else
        if (!failure) {
            if (auto err = out.sync()) failure = CopyFailure{false, *err};
        }
#endif
        if (auto err = out.close(); err && !failure) failure = CopyFailure{false, *err};
        // Every file's data, the marker's included, and every other name is on the disk
        // before the marker's name is.
        if (!failure && names_equal(file.name, kDiscMarkerName)) {
            if (auto err = lock.sync_file_system()) failure = CopyFailure{false, *err};
            if (auto err = lock.sync(); err && !failure) failure = CopyFailure{false, *err};
        }
        if (!failure) {
            if (auto err = replace_file(out.path(), cache_dir / file.name))
                failure = CopyFailure{false, *err};
        }
        if (failure) {
            return fail(out.path(), failure->reading
                                        ? image_name + ": " + failure->error
                                        : "cannot unpack " + file.name + ": " + failure->error);
        }
    }
    if (auto err = lock.sync()) {
        return fail(std::nullopt, "cannot unpack " + std::string(kDiscMarkerName) + ": " + *err);
    }
    log_line("unpacked " + std::to_string(files.size()) + " files");
    return std::nullopt;
}

ImageCheck check_image_root(const fs::path& image_path, std::string_view name) {
    auto opened = DiscImage::open(image_path);
    if (auto* err = std::get_if<std::string>(&opened)) return {ImageVerdict::unreadable, *err};
    DiscImage& image = std::get<DiscImage>(opened);
    std::array<uint8_t, kSectorBytes> descriptor{};
    std::optional<ExtentRef> root;
    if (!image.read_sectors(kVolumeDescriptorSector, 1, descriptor.data())) {
        root = parse_volume_descriptor(descriptor);
    }
    if (!root) return {ImageVerdict::unreadable, "not an ISO 9660 CD image"};
    if (root->length > kMaxRootDirectoryBytes) {
        return {ImageVerdict::unreadable, "root directory of " + std::to_string(root->length) +
                                              " bytes is too large for a game CD"};
    }
    auto directory = read_extent(image, root->sector, root->length);
    if (auto* err = std::get_if<std::string>(&directory)) return {ImageVerdict::unreadable, *err};
    auto parsed = parse_root_directory(std::get<std::vector<uint8_t>>(directory));
    if (auto* err = std::get_if<std::string>(&parsed)) return {ImageVerdict::unreadable, *err};
    for (const DiscFile& f : std::get<std::vector<DiscFile>>(parsed)) {
        if (names_equal(f.name, name)) return {ImageVerdict::holds, {}};
    }
    return {ImageVerdict::lacks, {}};
}

}  // namespace z8

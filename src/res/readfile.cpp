// Whole-file reads that neither block on a FIFO nor follow a device or a growing file without end,
// and atomic replacement.
#include "res/readfile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace z8 {
namespace {

// Numbers this process's temporary names; any thread may write a file.
std::atomic<unsigned>& temp_counter() {
    static std::atomic<unsigned> counter{0};
    return counter;
}

std::string errno_text(int err) {
    return std::error_code(err, std::generic_category()).message();
}

std::string too_large(uint64_t max_bytes) {
    return "larger than " + std::to_string(max_bytes) + " bytes";
}

}  // namespace

std::variant<std::vector<uint8_t>, std::string> read_regular_file(const std::filesystem::path& path,
                                                                  uint64_t max_bytes) {
    constexpr const char* kNotRegular = "not a regular file";
#ifdef _WIN32
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec) return ec.message();
    if (!std::filesystem::is_regular_file(status)) return std::string(kNotRegular);
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string("cannot be opened");
    std::vector<uint8_t> bytes;
    char buffer[1 << 16];
    while (in) {
        in.read(buffer, sizeof buffer);
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (bytes.size() > max_bytes) return too_large(max_bytes);
    }
    if (in.bad()) return std::string("read error");
    return bytes;
#else
    auto error = [] { return std::error_code(errno, std::generic_category()).message(); };
    // Non-blocking, so that opening a FIFO without a writer returns at once and can be refused.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return error();
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return error();
    if (!S_ISREG(st.st_mode)) return std::string(kNotRegular);
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > max_bytes)
        return too_large(max_bytes);
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    // The size asked beforehand is the first guess; a file that grows meanwhile is read on, up
    // to the limit.
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() > max_bytes) return too_large(max_bytes);
            bytes.resize(std::min<uint64_t>(bytes.size() + (64u << 10), max_bytes + 1));
        }
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return error();
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (got > max_bytes) return too_large(max_bytes);
    bytes.resize(got);
    return bytes;
#endif
}

std::string temporary_name(std::string_view prefix, std::string_view suffix) {
    return std::string(prefix) + std::to_string(::getpid()) + "-" +
           std::to_string(temp_counter().fetch_add(1)) + std::string(suffix);
}

std::optional<std::string> write_replacing(const std::filesystem::path& path,
                                           std::span<const uint8_t> bytes,
                                           BeforeRename before_rename) {
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    const std::filesystem::path temp = dir / temporary_name(path.filename().string() + ".", ".part");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno_text(errno);
    int error = 0;
    if (!write_all(fd, bytes)) error = errno ? errno : EIO;
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && before_rename && !before_rename(temp)) error = ECANCELED;
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return errno_text(error);
    }
    // The rename is durable only once the folder entry itself is on disk; a failure here does not
    // undo the replacement, so it is ignored.
    const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return std::nullopt;
}

}  // namespace z8

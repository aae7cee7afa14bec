// Whole-file reads that neither block on a FIFO nor follow a device or a growing file without end.
#include "res/readfile.h"

#include <algorithm>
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

}  // namespace z8

// stderr is replaced by a stream that writes each piece to the original stderr and to the log,
// so library messages (SDL, the GL driver) that go through stdio are kept too.
#include "platform/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "res/readfile.h"

namespace z8 {
namespace {

namespace fs = std::filesystem;

struct Tee {
    int console = -1;
    int file = -1;
};

Tee g_tee;
std::optional<fs::path> g_log_path;


ssize_t tee_write(void* cookie, const char* data, size_t size) {
    const Tee& tee = *static_cast<const Tee*>(cookie);
    // A full disk or a closed console costs the copy, not the game.
    const std::span bytes(reinterpret_cast<const uint8_t*>(data), size);
    write_all(tee.console, bytes);
    write_all(tee.file, bytes);
    return static_cast<ssize_t>(size);
}

fs::path kept(const fs::path& log, int n) {
    return n == 0 ? log : fs::path(log.string() + "." + std::to_string(n));
}

}  // namespace

std::optional<fs::path> start_log(const fs::path& folder) {
    if (g_log_path) return g_log_path;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path log = folder / "z8avire.log";
    for (int n = kLogsKept - 1; n > 0; --n) {
        if (fs::exists(kept(log, n - 1), ec)) fs::rename(kept(log, n - 1), kept(log, n), ec);
    }
    const int file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        std::fprintf(stderr, "log: cannot write %s: %s\n", log.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    const int console = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    g_tee = Tee{console, file};
    cookie_io_functions_t io{};
    io.write = tee_write;
    std::FILE* stream = fopencookie(&g_tee, "w", io);
    if (!stream) {
        ::close(file);
        if (console >= 0) ::close(console);
        std::fprintf(stderr, "log: cannot write %s: %s\n", log.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    // Whole lines at a time, as a console shows them.
    std::setvbuf(stream, nullptr, _IOLBF, 4096);
    std::fflush(stderr);
    stderr = stream;
    g_log_path = log;
    return log;
}

std::optional<fs::path> log_path() {
    return g_log_path;
}

}  // namespace z8

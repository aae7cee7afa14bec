// stderr is replaced by a stream that writes each piece to the original stderr and to the log,
// so library messages (SDL, the GL driver) that go through stdio are kept too.
#include "platform/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/single.h"

namespace z8 {
namespace {

namespace fs = std::filesystem;

struct Tee {
    int console = -1;  // the original stderr
    int file = -1;
};

// Set once by start_log; read by every thread that writes to stderr, up to the process's end
// (nothing in it is ever destroyed).
Once<Tee>& tee() {
    static Once<Tee> slot;
    return slot;
}

// The log's path, set once by start_log; read by the fatal report on any thread.
Once<fs::path>& opened_log() {
    static Once<fs::path> slot;
    return slot;
}

std::span<const uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

ssize_t tee_write(void*, const char* data, size_t size) {
    // stderr is switched to this stream only once the log file is set.
    const Tee& t = *tee().get_if();
    // A full disk or a closed console costs the copy, not the game.
    write_all(t.console, bytes_of({data, size}));
    write_all(t.file, bytes_of({data, size}));
    return static_cast<ssize_t>(size);
}

fs::path kept(const fs::path& log, int n) {
    return n == 0 ? log : fs::path(log.string() + "." + std::to_string(n));
}

}  // namespace

std::string log_place(SourceLocation where) {
    std::string_view file = where.file_name();
    if (const size_t src = file.rfind("/src/"); src != std::string_view::npos)
        file.remove_prefix(src + 5);
    else if (const size_t slash = file.rfind('/'); slash != std::string_view::npos)
        file.remove_prefix(slash + 1);
    return std::string(file) + ":" + std::to_string(where.line());
}

void log_line(std::string_view text, SourceLocation where) {
    std::string line(text);
    line += '\n';
    const Tee* t = tee().get_if();
    if (!t) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        return;
    }
    const std::string placed = log_place(where) + ": " + line;
    // Past the stream, but under its lock: in order with what other threads write to stderr.
    flockfile(stderr);
    std::fflush(stderr);
    write_all(t->console, bytes_of(line));
    write_all(t->file, bytes_of(placed));
    funlockfile(stderr);
}

std::optional<fs::path> start_log(const fs::path& folder) {
    if (const fs::path* opened = opened_log().get_if()) return *opened;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path log = folder / "z8avire.log";
    for (int n = kLogsKept - 1; n > 0; --n) {
        if (fs::exists(kept(log, n - 1), ec)) fs::rename(kept(log, n - 1), kept(log, n), ec);
    }
    const int file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        const int error = errno;
        log_line("log: cannot write " + log.string() + ": " + std::strerror(error));
        return std::nullopt;
    }
    const int console = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    cookie_io_functions_t io{};
    io.write = tee_write;
    std::FILE* stream = fopencookie(nullptr, "w", io);
    if (!stream) {
        const int error = errno;
        ::close(file);
        if (console >= 0) ::close(console);
        log_line("log: cannot write " + log.string() + ": " + std::strerror(error));
        return std::nullopt;
    }
    // Whole lines at a time, as a console shows them.
    std::setvbuf(stream, nullptr, _IOLBF, 4096);
    std::fflush(stderr);
    tee().set(Tee{console, file});
    opened_log().set(log);
    stderr = stream;
    return log;
}

bool write_all(int fd, std::span<const uint8_t> bytes, WriteFn write_fn) {
    if (!write_fn) write_fn = ::write;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write_fn(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<fs::path> log_path() {
    if (const fs::path* opened = opened_log().get_if()) return *opened;
    return std::nullopt;
}

}  // namespace z8

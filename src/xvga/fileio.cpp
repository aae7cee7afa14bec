// Save folder and atomic file replacement (write a temporary beside the file, flush, rename).
#include "xvga/fileio.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>
#include <system_error>

#include "platform/log.h"
#include "platform/paths.h"
#include "platform/single.h"
#include "res/folder_lock.h"
#include "res/readfile.h"

namespace z8 {
namespace {

// Set by the main thread, read by whichever thread writes a save file.
Shared<std::filesystem::path>& save_dir_slot() {
    static Shared<std::filesystem::path> slot;
    return slot;
}

// The save folder's lock, held from the first hold_save_dir to the end of the run (main thread).
Single<std::optional<FolderLock>>& held_save_dir() {
    static Single<std::optional<FolderLock>> slot;
    return slot;
}

// A test's hook, called from whichever thread replaces a file.
std::atomic<BeforeReplaceHook>& before_replace() {
    static std::atomic<BeforeReplaceHook> hook{nullptr};
    return hook;
}

// Reads up to buffer.size() bytes; the number read, or nothing on an error.
std::optional<size_t> read_up_to(int fd, uint8_t* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};


// Removes what interrupted saves left in the folder; errors only leave a file behind.
void remove_stale_temporaries(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec) return;
    for (std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return;
        // Only plain files: a link or folder with such a name is not ours.
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        if (is_stale_temporary(it->path().filename().string())) ::unlink(it->path().c_str());
    }
}

bool all_digits(std::string_view s) {
    return !s.empty() && s.size() <= 10 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace


bool is_stale_temporary(std::string_view file_name) {
    constexpr std::string_view kSuffix = ".part";
    if (file_name.size() <= kSuffix.size() || !file_name.ends_with(kSuffix)) return false;
    std::string_view rest = file_name.substr(0, file_name.size() - kSuffix.size());
    const size_t dash = rest.rfind('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view counter = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
    const size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view pid_text = rest.substr(dot + 1);
    if (!all_digits(counter) || !all_digits(pid_text)) return false;
    const long long pid = std::stoll(std::string(pid_text));
    if (pid <= 0 || pid > INT32_MAX) return false;
    // A live process may be writing it right now (two games on one save folder).
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void set_save_dir(const std::optional<std::filesystem::path>& option) {
    std::filesystem::path dir;
    if (option) {
        dir = *option;
    } else if (auto user = user_data_dir()) {
        dir = *user;
    } else {
        dir = ".";
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    remove_stale_temporaries(dir);
    save_dir_slot().set(std::move(dir));
}

std::optional<std::string> hold_save_dir() {
    auto held = held_save_dir().lock();
    if (*held) return std::nullopt;
    const std::filesystem::path dir = save_dir().empty() ? std::filesystem::path(".") : save_dir();
    LockResult r = FolderLock::take(dir, LockMode::exclusive, false);
    if (r.busy) {
        return "Another Z8 Avire is already running on the save folder " + dir.string() +
               ".\n\nClose it first: two games on one save folder would overwrite each other's "
               "players and results.";
    }
    if (!r.lock) {
        log_line("savefile: cannot lock " + dir.string() + ": " + r.error);
        return std::nullopt;
    }
    *held = std::move(r.lock);
    return std::nullopt;
}

std::filesystem::path save_dir() {
    return save_dir_slot().get();
}

std::filesystem::path save_path(std::string_view name) {
    return save_dir() / std::filesystem::path(std::string(name));
}

bool file_exists(std::string_view name) {
    std::error_code ec;
    return std::filesystem::exists(save_path(name), ec);
}

ReadResult read_leading(std::string_view name, std::span<uint8_t> buffer) {
    // Non-blocking, so that a FIFO planted in the save folder cannot hang the start.
    Fd fd(::open(save_path(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::missing : ReadResult::unreadable;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadResult::unreadable;
    auto n = read_up_to(fd.get(), buffer.data(), buffer.size());
    if (!n) return ReadResult::unreadable;
    return *n == buffer.size() ? ReadResult::ok : ReadResult::too_short;
}

bool read_exact(std::string_view name, std::span<uint8_t> buffer) {
    return read_leading(name, buffer) == ReadResult::ok;
}

std::optional<std::vector<uint8_t>> read_whole_file_at(const std::filesystem::path& path) {
    auto read = read_regular_file(path, kMaxWholeFileBytes);
    if (!std::holds_alternative<std::vector<uint8_t>>(read)) return std::nullopt;
    return std::move(std::get<std::vector<uint8_t>>(read));
}

bool write_file_at(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    return !write_replacing(path, bytes, before_replace().load());
}

bool write_file(std::string_view name, std::span<const uint8_t> bytes) {
    return write_file_at(save_path(name), bytes);
}

void delete_file(std::string_view name) {
    ::unlink(save_path(name).c_str());
}

void set_before_replace_hook(BeforeReplaceHook hook) {
    before_replace().store(hook);
}

}  // namespace z8

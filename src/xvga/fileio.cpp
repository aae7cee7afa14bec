// Save folder and atomic file replacement (write a temporary beside the file, flush, rename).
#include "xvga/fileio.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <system_error>

#include "platform/paths.h"
#include "res/readfile.h"

namespace z8 {
namespace {

struct SaveDir {
    std::shared_mutex mutex;
    std::filesystem::path dir;
};

SaveDir& save_dir_slot() {
    static SaveDir s;
    return s;
}

std::atomic<BeforeReplaceHook> g_before_replace{nullptr};
std::atomic<unsigned> g_temp_counter{0};

bool write_all(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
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

// The rename is durable only once the folder entry itself is on disk; a failure here does not
// undo the save, so it is ignored.
void sync_folder(const std::filesystem::path& dir) {
    Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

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
    auto& s = save_dir_slot();
    std::unique_lock lock(s.mutex);
    s.dir = std::move(dir);
}

std::filesystem::path save_dir() {
    auto& s = save_dir_slot();
    std::shared_lock lock(s.mutex);
    return s.dir;
}

std::filesystem::path save_path(std::string_view name) {
    return save_dir() / std::filesystem::path(std::string(name));
}

bool file_exists(std::string_view name) {
    std::error_code ec;
    return std::filesystem::exists(save_path(name), ec);
}

bool read_exact(std::string_view name, std::span<uint8_t> buffer) {
    Fd fd(::open(save_path(name).c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    auto n = read_up_to(fd.get(), buffer.data(), buffer.size());
    return n && *n == buffer.size();
}

std::optional<std::vector<uint8_t>> read_whole_file_at(const std::filesystem::path& path) {
    auto read = read_regular_file(path, kMaxWholeFileBytes);
    if (!std::holds_alternative<std::vector<uint8_t>>(read)) return std::nullopt;
    return std::move(std::get<std::vector<uint8_t>>(read));
}

bool write_file_at(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    // Unique per process and call, so two writers never share a temporary.
    std::filesystem::path temp =
        dir / (path.filename().string() + "." + std::to_string(::getpid()) + "-" +
               std::to_string(g_temp_counter.fetch_add(1)) + ".part");
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) return false;
    bool ok = write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    if (ok) {
        if (auto hook = g_before_replace.load()) ok = hook(temp);
    }
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    sync_folder(dir);
    return true;
}

bool write_file(std::string_view name, std::span<const uint8_t> bytes) {
    return write_file_at(save_path(name), bytes);
}

void delete_file(std::string_view name) {
    ::unlink(save_path(name).c_str());
}

void set_before_replace_hook(BeforeReplaceHook hook) {
    g_before_replace.store(hook);
}

}  // namespace z8

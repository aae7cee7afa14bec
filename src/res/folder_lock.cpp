// flock on the folder itself: it needs no lock file that could be left behind, and the lock goes
// with the process however it ends.
#include "res/folder_lock.h"

#include <cerrno>
#include <cstring>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace z8 {
namespace {

std::string errno_text(int err) {
    return std::strerror(err);
}

#ifndef _WIN32
// 0 when locked, else errno (EWOULDBLOCK when busy).
int lock_fd(int fd, LockMode mode, bool wait) {
    const int op = (mode == LockMode::shared ? LOCK_SH : LOCK_EX) | (wait ? 0 : LOCK_NB);
    while (::flock(fd, op) != 0) {
        if (errno == EINTR) continue;
        return errno;
    }
    return 0;
}
#endif

}  // namespace

LockResult FolderLock::take(const std::filesystem::path& dir, LockMode mode, bool wait) {
    LockResult r;
#ifdef _WIN32
    // No lock on Windows yet: two games there still share the folder unguarded.
    (void)dir, (void)mode, (void)wait;
    r.lock = FolderLock(-1);
#else
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        r.error = errno_text(errno);
        return r;
    }
    if (int err = lock_fd(fd, mode, wait)) {
        ::close(fd);
        if (err == EWOULDBLOCK) {
            r.busy = true;
        } else {
            r.error = errno_text(err);
        }
        return r;
    }
    r.lock = FolderLock(fd);
#endif
    return r;
}

FolderLock::FolderLock(FolderLock&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& o) noexcept {
    if (this != &o) {
        FolderLock old(std::move(*this));
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

FolderLock::~FolderLock() {
#ifndef _WIN32
    if (fd_ >= 0) ::close(fd_);
#endif
}

bool FolderLock::change(LockMode mode, bool wait) {
#ifndef _WIN32
    if (fd_ >= 0) return lock_fd(fd_, mode, wait) == 0;
#else
    (void)mode, (void)wait;
#endif
    return true;
}

std::optional<std::string> FolderLock::sync() {
#ifndef _WIN32
    if (fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL) return errno_text(errno);
#endif
    return std::nullopt;
}

std::optional<std::string> FolderLock::sync_file_system() {
#ifdef __linux__
    if (fd_ >= 0 && ::syncfs(fd_) != 0) return errno_text(errno);
#endif
    return std::nullopt;
}

}  // namespace z8

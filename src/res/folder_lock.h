// An advisory lock on a folder, held for as long as the object lives: shared by the readers of a
// folder, exclusive for the one that replaces what it holds. A link to a folder is followed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace z8 {

enum class LockMode { shared, exclusive };

struct LockResult;

class FolderLock {
  public:
    // `wait` false: a lock that another process holds in a conflicting mode gives `busy` at once.
    static LockResult take(const std::filesystem::path& dir, LockMode mode, bool wait);

    FolderLock(FolderLock&& o) noexcept;
    FolderLock& operator=(FolderLock&& o) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    // Changes the mode of the lock held; false when `wait` is false and another holder conflicts
    // (the lock may then be lost while it changes: the system does not change it in one step).
    bool change(LockMode mode, bool wait);

    // Makes the renames done in the folder so far durable. File systems that cannot sync a folder
    // say EINVAL; that is no fault of the caller. The system's error text on failure.
    std::optional<std::string> sync();

    // Puts the data of every file written so far on the disk: one sync of the folder's file
    // system instead of one per file. Where no such call exists each file was synced itself.
    std::optional<std::string> sync_file_system();

  private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

struct LockResult {
    std::optional<FolderLock> lock;
    bool busy = false;  // another process holds a conflicting lock (only when not waiting)
    std::string error;  // the system's error text when the folder could not be opened or locked
};

}  // namespace z8

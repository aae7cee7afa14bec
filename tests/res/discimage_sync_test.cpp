// Unpacked files survive a power loss: every file's data and the folder's entries reach the disk
// before the marker's name does. This program replaces fsync, syncfs, close and rename with
// versions that log each call and pass it on, so the order of the calls can be checked.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "res/discimage.h"
#include "support/temp_dir.h"

namespace {

struct Call {
    std::string what;  // "fsync", "syncfs", "close" or "rename"
    std::string path;  // the synced or closed file, or the rename's target
    std::string from;  // the rename's source
};

std::mutex g_mutex;
std::vector<Call> g_calls;

void log_call(Call call) {
    std::lock_guard lock(g_mutex);
    g_calls.push_back(std::move(call));
}

std::string fd_path(int fd) {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string("?");
}

}  // namespace

extern "C" int fsync(int fd) {
    using Fn = int (*)(int);
    static const auto real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "fsync"));
    log_call({"fsync", fd_path(fd), {}});
    return real(fd);
}

extern "C" int syncfs(int fd) noexcept {
    using Fn = int (*)(int);
    static const auto real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "syncfs"));
    log_call({"syncfs", fd_path(fd), {}});
    return real(fd);
}

extern "C" int close(int fd) {
    using Fn = int (*)(int);
    static const auto real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "close"));
    log_call({"close", fd_path(fd), {}});
    return real(fd);
}

// The kernel's copy as a test sets it: at most this many bytes in the first call of a run, then
// refusals as between two file systems; negative, no limit.
std::atomic<long> g_copy_limit{-1};
std::atomic<int> g_copy_calls{0};

extern "C" ssize_t copy_file_range(int in, off64_t* in_at, int out, off64_t* out_at, size_t size,
                                   unsigned flags) {
    using Fn = ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned);
    static const auto real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "copy_file_range"));
    const long limit = g_copy_limit.load();
    if (limit >= 0 && g_copy_calls.fetch_add(1) > 0) {
        errno = EXDEV;
        return -1;
    }
    if (limit < 0) {
        g_copy_calls.fetch_add(1);
    } else if (limit == 0) {
        errno = EXDEV;
        return -1;
    }
    return real(in, in_at, out, out_at, limit < 0 ? size : std::min<size_t>(size, limit), flags);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    using Fn = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "rename"));
    log_call({"rename", to, from});
    return real(from, to);
}

namespace z8 {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> cooked_image() {
    // Sector 16 the descriptor, 17 the root directory, 18 and 19 the data of two files.
    std::vector<uint8_t> image(20 * kSectorBytes, 0);
    uint8_t* pvd = &image[16 * kSectorBytes];
    pvd[0] = 1;
    std::copy_n("CD001", 5, pvd + 1);
    put_u32(pvd + 156 + 2, 17);
    put_u32(pvd + 156 + 10, kSectorBytes);
    size_t at = 17 * kSectorBytes;
    auto record = [&](const char* id, uint32_t sector) {
        size_t id_length = std::char_traits<char>::length(id);
        uint8_t* r = &image[at];
        r[0] = static_cast<uint8_t>(34 + id_length);
        put_u32(r + 2, sector);
        put_u32(r + 10, 100);
        r[32] = static_cast<uint8_t>(id_length);
        std::copy_n(id, id_length, r + 33);
        at += r[0];
        std::fill_n(&image[sector * kSectorBytes], 100, static_cast<uint8_t>(id[0]));
    };
    record("J8MENU.DAT;1", 18);  // first in the directory, last to be renamed in
    record("DATA.BIN;1", 19);
    return image;
}

TEST(UnpackDurability, FilesAndFolderAreSyncedBeforeTheMarkerIsRenamedIn) {
    test::TempDir dir;
    test::write_bytes(dir / "game.iso", cooked_image());
    const fs::path cache = dir / "cache";
    {
        std::lock_guard lock(g_mutex);
        g_calls.clear();
    }
    ASSERT_FALSE(unpack_disc_image(dir / "game.iso", cache));
    std::vector<Call> calls;
    {
        std::lock_guard lock(g_mutex);
        calls = g_calls;
    }
    const std::string folder = fs::canonical(cache).string();

    size_t marker = calls.size();
    size_t last_other = 0;
    std::vector<std::string> renamed;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].what != "rename") continue;
        const std::string target = fs::path(calls[i].path).filename().string();
        renamed.push_back(target);
        if (target == kDiscMarkerName) {
            marker = i;
        } else {
            last_other = i;
        }
    }
    EXPECT_EQ(renamed, (std::vector<std::string>{std::string(kCacheSourceName), "DATA.BIN",
                                                 std::string(kDiscMarkerName)}));
    ASSERT_LT(marker, calls.size());
    ASSERT_LT(last_other, marker);
    // The marker's own data was written out under its temporary name before any sync of the
    // whole file system.
    const std::string marker_temporary = fs::path(calls[marker].from).filename().string();
    size_t marker_closed = calls.size();
    for (size_t j = 0; j < marker; ++j) {
        if (calls[j].what == "close" &&
            fs::path(calls[j].path).filename().string() == marker_temporary)
            marker_closed = j;
    }
    ASSERT_LT(marker_closed, marker);
    auto logged = [&](const std::string& what, size_t from, size_t to) {
        for (size_t j = from; j < to; ++j) {
            if (calls[j].what == what && calls[j].path == folder) return true;
        }
        return false;
    };
    // One sync of the file system puts every file's data on the disk, then the folder's entries.
    EXPECT_TRUE(logged("syncfs", marker_closed, marker));
    EXPECT_TRUE(logged("fsync", marker_closed, marker));
    EXPECT_TRUE(logged("fsync", marker, calls.size()));
    EXPECT_EQ(test::read_text(cache / "DATA.BIN"), std::string(100, 'D'));
}

// A cooked image with one file of 3 sectors and a bit, whose bytes all differ from their
// neighbours' so that a piece copied twice or skipped shows.
std::vector<uint8_t> image_with_large_file(uint32_t length) {
    std::vector<uint8_t> image = cooked_image();
    const uint32_t first = static_cast<uint32_t>(image.size() / kSectorBytes);
    image.resize(image.size() + (length + kSectorBytes - 1) / kSectorBytes * kSectorBytes, 0);
    for (uint32_t i = 0; i < length; ++i)
        image[first * kSectorBytes + i] = static_cast<uint8_t>(i * 7 + i / 251);
    // DATA.BIN's record, the second of the root directory: its extent and length.
    uint8_t* record = &image[17 * kSectorBytes];
    record += record[0];
    put_u32(record + 2, first);
    put_u32(record + 10, length);
    return image;
}

TEST(UnpackCopy, KernelCopiesCutShortAnywhereAreFinishedByReads) {
    constexpr uint32_t kLength = 3 * kSectorBytes + 123;
    const std::vector<uint8_t> image = image_with_large_file(kLength);
    const auto data = image.begin() + 20 * kSectorBytes;  // after cooked_image's 20 sectors
    const std::vector<uint8_t> want(data, data + kLength);
    struct Case {
        long limit;  // bytes the kernel copies of a file before it refuses; -1 all of it
        const char* what;
    };
    for (const Case& c :
         {Case{-1, "all in the kernel"}, Case{0, "the kernel refuses at once"},
          Case{1000, "within the first sector"}, Case{2 * kSectorBytes, "at a sector's end"},
          Case{2 * kSectorBytes + 1, "one byte into a sector"}}) {
        test::TempDir dir;
        test::write_bytes(dir / "game.iso", image);
        g_copy_limit = c.limit;
        g_copy_calls = 0;
        const auto error = unpack_disc_image(dir / "game.iso", dir / "cache");
        g_copy_limit = -1;
        ASSERT_FALSE(error) << c.what << ": " << *error;
        EXPECT_GT(g_copy_calls.load(), 0) << c.what;
        EXPECT_EQ(test::read_bytes(dir / "cache" / "DATA.BIN"), want) << c.what;
        EXPECT_EQ(test::read_text(dir / "cache" / "J8MENU.DAT"), std::string(100, 'J')) << c.what;
    }
}

}  // namespace
}  // namespace z8

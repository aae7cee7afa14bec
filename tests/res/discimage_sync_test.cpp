// Unpacked files survive a power loss: every file's data and the folder's entries reach the disk
// before the marker's name does. This program replaces fsync and rename with versions that log
// each call and pass it on, so the order of the calls can be checked.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "res/discimage.h"
#include "support/temp_dir.h"

namespace {

struct Call {
    std::string what;  // "fsync" or "rename"
    std::string path;  // the synced file, or the rename's target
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
        // The file's own data was synced, under its temporary name, before the rename.
        const std::string temporary = fs::path(calls[i].from).filename().string();
        bool synced = false;
        for (size_t j = 0; j < i; ++j) {
            synced |= calls[j].what == "fsync" &&
                      fs::path(calls[j].path).filename().string() == temporary;
        }
        EXPECT_TRUE(synced) << target;
    }
    EXPECT_EQ(renamed, (std::vector<std::string>{std::string(kCacheSourceName), "DATA.BIN",
                                                 std::string(kDiscMarkerName)}));
    ASSERT_LT(marker, calls.size());
    ASSERT_LT(last_other, marker);
    auto folder_synced = [&](size_t from, size_t to) {
        for (size_t j = from; j < to; ++j) {
            if (calls[j].what == "fsync" && calls[j].path == folder) return true;
        }
        return false;
    };
    EXPECT_TRUE(folder_synced(last_other, marker));
    EXPECT_TRUE(folder_synced(marker, calls.size()));
    EXPECT_EQ(test::read_text(cache / "DATA.BIN"), std::string(100, 'D'));
}

}  // namespace
}  // namespace z8

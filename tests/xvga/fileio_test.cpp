// The save folder, short and long files, and that a failed or interrupted save keeps the old file.
#include "xvga/fileio.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/temp_dir.h"

namespace z8 {
namespace {

std::vector<uint8_t> bytes_of(std::string_view s) {
    return {s.begin(), s.end()};
}

// Names of everything in the folder, to see that no temporary is left behind.
std::vector<std::string> listing(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FileIo : public ::testing::Test {
  protected:
    void SetUp() override { set_save_dir(dir_.path()); }
    void TearDown() override { set_before_replace_hook(nullptr); }
    test::TempDir dir_;
};

TEST_F(FileIo, SaveFolderIsCreatedWithItsParentsAndNamesKeepTheirCase) {
    auto nested = dir_.path() / "a" / "b" / "saves";
    set_save_dir(nested);
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_EQ(save_dir(), nested);
    EXPECT_EQ(save_path("Opties.TMP"), nested / "Opties.TMP");
    ASSERT_TRUE(write_file("Opties.TMP", bytes_of("x")));
    EXPECT_TRUE(file_exists("Opties.TMP"));
    EXPECT_FALSE(file_exists("OPTIES.TMP"));
}

TEST_F(FileIo, ReadExactNeedsAtLeastTheRecordAndIgnoresTheRest) {
    ASSERT_TRUE(write_file("F", bytes_of("abcdef")));
    struct Case {
        size_t length;
        bool ok;
    };
    for (Case c : {Case{0, true}, Case{4, true}, Case{6, true}, Case{7, false}}) {
        std::vector<uint8_t> buffer(c.length, 0xEE);
        EXPECT_EQ(read_exact("F", buffer), c.ok) << c.length;
        if (c.ok) {
            EXPECT_EQ(buffer, bytes_of(std::string_view("abcdef").substr(0, c.length)));
        }
    }
    std::vector<uint8_t> buffer(1);
    EXPECT_FALSE(read_exact("missing", buffer));
}

// An existing file that cannot be read must be told apart from a missing or short one: the
// save files replace only the latter.
TEST_F(FileIo, ReadLeadingTellsMissingShortAndUnreadableApart) {
    ASSERT_TRUE(write_file("F", bytes_of("abc")));
    std::filesystem::create_directory(dir_ / "FOLDER");
    ASSERT_EQ(::mkfifo((dir_ / "FIFO").c_str(), 0600), 0);  // would block a plain open
    struct Case {
        const char* name;
        size_t length;
        ReadResult result;
    };
    const Case cases[] = {
        {"F", 3, ReadResult::ok},
        {"F", 4, ReadResult::too_short},
        {"missing", 1, ReadResult::missing},
        {"F/under-a-file", 1, ReadResult::missing},
        {"FOLDER", 1, ReadResult::unreadable},
        {"FIFO", 1, ReadResult::unreadable},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer(c.length);
        EXPECT_EQ(read_leading(c.name, buffer), c.result) << c.name << " " << c.length;
    }
    // Permissions deny nothing to root, so this case runs only for other users.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(save_path("F").c_str(), 0), 0);
        std::vector<uint8_t> buffer(1);
        EXPECT_EQ(read_leading("F", buffer), ReadResult::unreadable);
    }
}

// Fake writers for write_all: each call is told how often it was called before.
int g_write_calls = 0;
std::vector<uint8_t> g_written;

TEST(WriteAll, GoesOnAfterShortWritesAndStopsWithoutProgress) {
    struct Case {
        const char* what;
        WriteFn write;
        bool ok;
    };
    const Case cases[] = {
        {"one byte a call",
         [](int, const void* d, size_t) -> ssize_t {
             ++g_write_calls;
             g_written.push_back(*static_cast<const uint8_t*>(d));
             return 1;
         },
         true},
        {"interrupted, then whole",
         [](int, const void* d, size_t n) -> ssize_t {
             if (g_write_calls++ == 0) {
                 errno = EINTR;
                 return -1;
             }
             auto p = static_cast<const uint8_t*>(d);
             g_written.insert(g_written.end(), p, p + n);
             return static_cast<ssize_t>(n);
         },
         true},
        // A device that accepts nothing: before, this looped; it must fail at once. (After a
        // hundred calls the fake takes everything, so a looping write_all reports success.)
        {"no progress",
         [](int, const void* d, size_t n) -> ssize_t {
             if (g_write_calls++ < 100) return 0;
             auto p = static_cast<const uint8_t*>(d);
             g_written.insert(g_written.end(), p, p + n);
             return static_cast<ssize_t>(n);
         },
         false},
        {"an error",
         [](int, const void*, size_t) -> ssize_t {
             ++g_write_calls;
             errno = EIO;
             return -1;
         },
         false},
    };
    const std::vector<uint8_t> bytes = bytes_of("twelve bytes");
    for (const Case& c : cases) {
        g_write_calls = 0;
        g_written.clear();
        EXPECT_EQ(write_all(-1, bytes, c.write), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(g_written, bytes) << c.what;
        } else {
            EXPECT_EQ(g_write_calls, 1) << c.what;
        }
    }
}

// Setting the save folder at start removes what crashed saves left, and nothing else.
TEST_F(FileIo, StaleTemporariesAreRemovedAtStart) {
    // No process has a number above the largest pid Linux allows (2^22).
    const std::string dead = "4194305";
    const std::string alive = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {"SLOT.J8R." + dead + "-0.part", true},
        {"INFIO.INI." + dead + "-17.part", true},
        {"SLOT.J8R." + alive + "-0.part", false},  // a running game may be saving
        {"SLOT.J8R.part", false},
        {"notes.part", false},
        {"SLOT.J8R." + dead + "-0.part.bak", false},
        {"SLOT.J8R." + dead + "-x.part", false},
        {"SLOT.J8R.-0.part", false},
        {"." + dead + "-0.part", false},
        {"SLOT.J8R", false},
    };
    for (const Case& c : cases) test::write_file(dir_ / c.name, "x");
    // Not regular files: left alone whatever their names.
    std::filesystem::create_directory(dir_ / ("OPTIE.J8R." + dead + "-1.part"));
    std::filesystem::create_symlink(dir_ / "SLOT.J8R", dir_ / ("BEDIEN.J8R." + dead + "-2.part"));

    set_save_dir(dir_.path());
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(dir_ / c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / ("OPTIE.J8R." + dead + "-1.part")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / ("BEDIEN.J8R." + dead + "-2.part")));
}

TEST_F(FileIo, WriteReplacesAndDeleteIgnoresMissingFiles) {
    ASSERT_TRUE(write_file("F", bytes_of("long old contents")));
    ASSERT_TRUE(write_file("F", bytes_of("new")));
    EXPECT_EQ(test::read_text(save_path("F")), "new");
    EXPECT_EQ(listing(dir_.path()), std::vector<std::string>{"F"});
    delete_file("F");
    EXPECT_FALSE(file_exists("F"));
    delete_file("F");
}

TEST_F(FileIo, WholeFileReadsAreBounded) {
    EXPECT_FALSE(read_whole_file_at(dir_ / "missing"));
    std::string text(200000, 'q');
    test::write_file(dir_ / "big", text);
    auto data = read_whole_file_at(dir_ / "big");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), text.size());
}

// A save that cannot finish must leave the previous file exactly as it was and no temporary.
TEST_F(FileIo, FailedSavesLeaveThePreviousFile) {
    ASSERT_TRUE(write_file("SLOT.J8R", bytes_of("previous")));

    // The replacement fails just before the rename (as a full disk or a crash there would).
    set_before_replace_hook([](const std::filesystem::path& temp) {
        EXPECT_TRUE(std::filesystem::exists(temp));
        return false;
    });
    EXPECT_FALSE(write_file("SLOT.J8R", bytes_of("new and longer")));
    set_before_replace_hook(nullptr);
    EXPECT_EQ(test::read_text(save_path("SLOT.J8R")), "previous");
    EXPECT_EQ(listing(dir_.path()), std::vector<std::string>{"SLOT.J8R"});

    // The target is a folder: no file can replace it.
    std::filesystem::create_directory(dir_ / "SCORE.J8R");
    EXPECT_FALSE(write_file("SCORE.J8R", bytes_of("x")));
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "SCORE.J8R"));

    // The save folder is a file (permissions would not stop a test run as root).
    test::write_file(dir_ / "not-a-folder", "plain");
    set_save_dir(dir_ / "not-a-folder");
    EXPECT_FALSE(write_file("SLOT.J8R", bytes_of("x")));
    EXPECT_EQ(test::read_text(dir_ / "not-a-folder"), "plain");
}

TEST_F(FileIo, ProcessKilledBetweenWriteAndRenameLeavesThePreviousFile) {
    ASSERT_TRUE(write_file("OPTIE.J8R", bytes_of("previous")));
    EXPECT_EXIT(
        {
            set_before_replace_hook([](const std::filesystem::path&) -> bool { _exit(7); });
            write_file("OPTIE.J8R", bytes_of("never seen"));
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(test::read_text(save_path("OPTIE.J8R")), "previous");
    EXPECT_EQ(listing(dir_.path()).size(), 2u);  // the file and the dead child's temporary
    // The next save still works beside the stale temporary, and the next start removes it.
    ASSERT_TRUE(write_file("OPTIE.J8R", bytes_of("next")));
    EXPECT_EQ(test::read_text(save_path("OPTIE.J8R")), "next");
    set_save_dir(dir_.path());
    EXPECT_EQ(listing(dir_.path()), std::vector<std::string>{"OPTIE.J8R"});
}

}  // namespace
}  // namespace z8

// The save folder, short and long files, and that a failed or interrupted save keeps the old file.
#include "xvga/fileio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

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
    // The next save still works beside the stale temporary.
    ASSERT_TRUE(write_file("OPTIE.J8R", bytes_of("next")));
    EXPECT_EQ(test::read_text(save_path("OPTIE.J8R")), "next");
}

}  // namespace
}  // namespace z8

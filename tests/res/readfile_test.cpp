// Whole-file reads: regular files only, up to a limit, and never a wait on a FIFO.
#include "res/readfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace z8 {
namespace {

namespace fs = std::filesystem;

// Every entry is made first, then a single loop reads each one and folds both outcomes into one
// string, so content and error text are compared the same way.
TEST(ReadRegularFile, RegularFilesUpToTheLimitAndNothingElse) {
    test::TempDir dir;
    test::write_file(dir / "empty", "");
    test::write_file(dir / "ten", "0123456789");
    fs::create_directories(dir / "folder");
    // No process ever opens the write end, so a plain blocking open for reading would hang here
    // instead of failing.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The link leads to a device that never runs out of bytes, so it must be refused for its type,
    // while the link to "ten" is followed and read.
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_symlink(dir / "ten", dir / "link");

    // The limit is inclusive: the ten bytes of "ten" pass with 10 and fail with 9.
    struct Case {
        const char* name;
        uint64_t max_bytes;
        std::string want;  // the content, or the error text after '!'
    } cases[] = {
        {"empty", 10, ""},
        {"ten", 10, "0123456789"},
        {"link", 10, "0123456789"},
        {"ten", 9, "!larger than 9 bytes"},
        {"fifo", kMaxDataFileBytes, "!not a regular file"},
        {"zero", kMaxDataFileBytes, "!not a regular file"},
        {"folder", kMaxDataFileBytes, "!not a regular file"},
        {"missing", kMaxDataFileBytes, "!No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = read_regular_file(dir / c.name, c.max_bytes);
        if (auto* bytes = std::get_if<std::vector<uint8_t>>(&read)) {
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.want);
        } else {
            EXPECT_EQ("!" + std::get<std::string>(read), c.want);
        }
    }
}

}  // namespace
}  // namespace z8

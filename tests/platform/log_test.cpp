// The log helper: stderr shows a line's text as given, the log file the same line after its place.
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace z8 {
namespace {

TEST(LogLine, WithoutALogStderrGetsTheTextAlone) {
    testing::internal::CaptureStderr();
    log_line("sound: skid.wav not found");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "sound: skid.wav not found\n");
}

// Between the lines other code writes to stderr, in order: the console sees the text, the log
// file the text after the file and line that wrote it.
TEST(LogLine, TheLogFileNamesThePlace) {
    test::TempDir dir;
    testing::internal::CaptureStderr();  // before start_log: its console copy lands here too
    ASSERT_TRUE(start_log(dir / "state"));
    std::fprintf(stderr, "race: set up\n");
    const int line = __LINE__ + 1;
    log_line("movie: j8exit.smk not found");
    std::fprintf(stderr, "race: done\n");
    std::fflush(stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "race: set up\nmovie: j8exit.smk not found\nrace: done\n");
    EXPECT_EQ(test::read_text(dir / "state/z8avire.log"),
              "race: set up\nlog_test.cpp:" + std::to_string(line) +
                  ": movie: j8exit.smk not found\nrace: done\n");
}

}  // namespace
}  // namespace z8

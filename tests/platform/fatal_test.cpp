// Broken invariants end the program with exit code 101 and a report naming the caller's location,
// from the main thread, another thread, or an exception nobody caught.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "platform/fatal.h"
#include "platform/log.h"
#include "platform/single.h"
#include "support/temp_dir.h"

namespace z8 {
namespace {

// No display: the message box fails at once and only the stderr report remains.
void without_display() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
}

TEST(FatalReport, MainThreadReportsLocationAndExits101) {
    EXPECT_EXIT(
        {
            without_display();
            install_fatal_error_report();
            fatal("mesh: triangle out of range");
        },
        testing::ExitedWithCode(kFatalExitCode),
        "Z8 Avire stopped with an error:\n\n.*fatal_test\\.cpp:[0-9]+:[0-9]+: mesh: triangle out of range");
}

// Under an X server that has fonts the box would open and wait for a click: a test program never
// shows it, display or not.
TEST(FatalReport, NoBoxInTestsEvenWithADisplay) {
    EXPECT_EXIT(
        {
            install_fatal_error_report();
            fatal("with the display kept");
        },
        testing::ExitedWithCode(kFatalExitCode), "with the display kept");
}

// With a log, the report names it, and the log holds what stderr showed up to the end.
TEST(FatalReport, NamesTheLogThatHoldsTheReport) {
    test::TempDir dir;
    EXPECT_EXIT(
        {
            without_display();
            install_fatal_error_report();
            if (!start_log(dir / "state")) std::exit(3);
            std::fprintf(stderr, "race: set up\n");
            fatal("road: chunk out of range");
        },
        testing::ExitedWithCode(kFatalExitCode),
        "road: chunk out of range\n\nWhat happened before is in .*/state/z8avire\\.log\\.");
    const std::string log = test::read_text(dir / "state/z8avire.log");
    EXPECT_EQ(log.find("race: set up\n"), 0u) << log;
    EXPECT_NE(log.find("Z8 Avire stopped with an error:"), std::string::npos) << log;
}

TEST(FatalReport, OtherThread) {
    EXPECT_EXIT(
        {
            without_display();
            install_fatal_error_report();
            std::thread t([] { fatal("from the audio thread"); });
            t.join();
            std::exit(0);
        },
        testing::ExitedWithCode(kFatalExitCode), "Z8 Avire stopped with an error:\n\n.*from the audio thread");
}

TEST(FatalReport, UncaughtException) {
    EXPECT_EXIT(
        {
            without_display();
            install_fatal_error_report();
            std::thread t([] { throw std::runtime_error("nobody caught this"); });
            t.join();
        },
        testing::ExitedWithCode(kFatalExitCode), "Z8 Avire stopped with an error:\n\n.*nobody caught this");
}

TEST(FatalReport, NestedUseOfASingleObjectIsFatal) {
    EXPECT_EXIT(
        {
            without_display();
            install_fatal_error_report();
            Single<int> slot;
            auto outer = slot.lock();
            auto inner = slot.lock();
        },
        testing::ExitedWithCode(kFatalExitCode), "nested use of a single object");
}

TEST(FatalReport, ShowErrorWritesTheTextAndReturns) {
    without_display();
    testing::internal::CaptureStderr();
    show_error("line one\n\nline three");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "line one\n\nline three\n");
}

}  // namespace
}  // namespace z8

// The slot for values shared between threads: uses from two threads exclude each other, and a
// nested use on one thread is reported instead of hanging.
#include "platform/single.h"

#include <gtest/gtest.h>

#include <thread>

namespace z8 {
namespace {

TEST(Shared, UsesFromTwoThreadsDoNotInterleave) {
    Shared<int> slot;
    constexpr int kRounds = 20000;
    auto count = [&] {
        for (int i = 0; i < kRounds; ++i) {
            auto v = slot.lock();
            const int seen = *v;
            std::this_thread::yield();  // invites the other thread in between read and write
            *v = seen + 1;
        }
    };
    std::thread other(count);
    count();
    other.join();
    EXPECT_EQ(slot.get(), 2 * kRounds);
}

TEST(Shared, NestedUseOnOneThreadIsFatal) {
    EXPECT_EXIT(
        {
            Shared<int> slot;
            auto outer = slot.lock();
            slot.set(1);
        },
        testing::ExitedWithCode(kFatalExitCode), "nested use of a shared object");
}

}  // namespace
}  // namespace z8

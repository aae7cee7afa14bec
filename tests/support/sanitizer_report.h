// Reports of AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer in what a child
// process wrote on stderr. The sanitized test run gives them their own exit codes too, but a
// report must fail a test even where the child's exit code is not looked at, or where a
// recoverable check printed and went on.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace z8::test {

// The first line of `err` that belongs to a sanitizer report, or an empty string.
inline std::string sanitizer_report(std::string_view err) {
    static constexpr std::string_view kMarks[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                                  "runtime error:", "WARNING: AddressSanitizer",
                                                  "ERROR: UndefinedBehaviorSanitizer"};
    for (std::string_view mark : kMarks) {
        const size_t at = err.find(mark);
        if (at == std::string_view::npos) continue;
        const size_t begin = err.rfind('\n', at);
        const size_t first = begin == std::string_view::npos ? 0 : begin + 1;
        return std::string(err.substr(first, err.find('\n', at) - first));
    }
    return {};
}

}  // namespace z8::test

// Fails the test (going on) when `err` holds a sanitizer report; prints the whole of `err`.
#define EXPECT_NO_SANITIZER_REPORT(err) \
    EXPECT_EQ(::z8::test::sanitizer_report(err), "") << "stderr of the child:\n" << (err)

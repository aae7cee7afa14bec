// Tests that compare our results with another program's (ffmpeg, xorriso, ImageMagick) need that
// program. Without it they skip, unless Z8_REQUIRE_PEERS is set (tools/run-tests.sh sets it): then
// a missing program fails the test, so a run without the install step cannot pass unchecked.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace z8::test {

inline bool have_program(const std::string& name) {
    return std::system(("command -v '" + name + "' >/dev/null 2>&1").c_str()) == 0;
}

inline bool peers_required() {
    const char* v = std::getenv("Z8_REQUIRE_PEERS");
    return v && *v && std::string(v) != "0";
}

}  // namespace z8::test

// Use at the top of a test body: skips the test (or fails it when peers are required) unless
// `program` is on the PATH.
#define Z8_NEED_PROGRAM(program)                                                        \
    do {                                                                                \
        if (!::z8::test::have_program(program)) {                                       \
            if (::z8::test::peers_required())                                           \
                FAIL() << (program) << " is not installed and Z8_REQUIRE_PEERS is set"; \
            GTEST_SKIP() << (program) << " is not installed";                           \
        }                                                                               \
    } while (0)

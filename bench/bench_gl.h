// The GL benchmarks' window and frame wait, shared by the race view and race frame benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iostream>

#include "platform/gl.h"
#include "platform/sys.h"

namespace z8::bench {

// The one window of the process, opened on first use; false when none can be opened.
inline bool window() {
    static const bool ok = [] {
        if (auto error = platform_init("bench", 1, "", false)) {
            std::cerr << *error << "\n";
            return false;
        }
        return true;
    }();
    return ok;
}

// Waits until the frame is drawn: the offscreen driver's swap does not.
inline void sync() {
    uint8_t pixel[4];
    gl().glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    benchmark::DoNotOptimize(pixel);
}

}  // namespace z8::bench

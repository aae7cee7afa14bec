// Cost of showing one 640x480 indexed frame: the palette conversion alone, and conversion plus
// texture upload and draw (present_screen without the swap) on the software renderer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/gl.h"
#include "platform/sys.h"

namespace {

struct Frame {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(640 * 480);
    std::vector<uint8_t> palette = std::vector<uint8_t>(768);
    Frame() {
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 31 + i / 640);
        for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 5);
    }
};

void BM_ConvertIndexed(benchmark::State& state) {
    Frame f;
    std::vector<uint32_t> rgba(640 * 480);
    for (auto _ : state) {
        z8::convert_indexed(f.pixels, f.palette, std::nullopt, rgba);
        benchmark::DoNotOptimize(rgba.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.pixels.size()));
}
BENCHMARK(BM_ConvertIndexed);

void BM_UploadScreen(benchmark::State& state) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (auto error = z8::platform_init("bench", 1, "", false)) {
        state.SkipWithError(error->c_str());
        return;
    }
    Frame f;
    uint8_t pixel[4];
    for (auto _ : state) {
        z8::upload_screen(f.pixels, f.palette);
        // Reading one pixel back waits until the renderer has drawn the frame.
        z8::gl().glReadPixels(320, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.pixels.size()));
    z8::platform_shutdown();
}
BENCHMARK(BM_UploadScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

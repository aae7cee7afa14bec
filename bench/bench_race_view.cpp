// The race view on the demo disc at 640x480 through Mesa: one frame against an empty frame
// (clear and swap only), and the set-up of road, textures, models and scenery.
// Run with SDL_VIDEODRIVER=offscreen (or under xvfb-run).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "bench_gl.h"
#include "demo/demo.h"
#include "platform/gl.h"
#include "platform/sys.h"
#include "race/race_view.h"

namespace {

namespace fs = std::filesystem;

// The context is built on the first call and shared by later ones. The folder stays in the
// temporary directory, so a run that finds RCS.IMG there skips writing the demo.
z8::GameContext& demo_context() {
    static z8::GameContext ctx = [] {
        const fs::path dir = fs::temp_directory_path() / "z8-bench-race-view";
        if (!fs::exists(dir / "RCS.IMG")) z8::demo::write_demo_folder(dir);
        z8::GameContext c;
        c.data_dir = dir;
        return c;
    }();
    return ctx;
}

using z8::bench::sync;
using z8::bench::window;

std::unique_ptr<z8::RaceContext> open_quietly(int32_t stage) {
    std::ostringstream sink;
    // Text sent to std::cout during the opening lands in sink, not among the benchmark results.
    auto* old = std::cout.rdbuf(sink.rdbuf());
    auto ctx = z8::open_race_view(demo_context(), stage);
    // The old buffer must be back before sink is destroyed, or std::cout would write through a
    // dangling pointer.
    std::cout.rdbuf(old);
    return ctx;
}

void BM_EmptyFrame(benchmark::State& state) {
    if (!window()) return state.SkipWithError("no window");
    for (auto _ : state) {
        z8::begin_3d_frame();
        z8::finish_frame();
        // Same wait as in BM_RaceViewFrame, so the two times can be compared.
        sync();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_RaceViewFrame(benchmark::State& state) {
    if (!window()) return state.SkipWithError("no window");
    // The argument is the stage, opened before the timed loop so that set-up stays out of the
    // frame time.
    auto ctx = open_quietly(static_cast<int32_t>(state.range(0)));
    if (!ctx) return state.SkipWithError("no race view");
    z8::Flight flight;
    for (auto _ : state) {
        z8::draw_race_view_frame(*ctx, flight, 16);
        sync();
    }
    ctx->renderer.textures.release_all();
}
BENCHMARK(BM_RaceViewFrame)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_RaceViewSetup(benchmark::State& state) {
    if (!window()) return state.SkipWithError("no window");
    for (auto _ : state) {
        auto ctx = open_quietly(0);
        if (!ctx) return state.SkipWithError("no race view");
        // Releasing inside the loop counts towards the measured time, and textures do not pile up
        // from round to round.
        ctx->renderer.textures.release_all();
    }
}
BENCHMARK(BM_RaceViewSetup)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();

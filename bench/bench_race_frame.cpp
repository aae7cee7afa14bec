// A whole race frame on the demo disc at 640x480 through Mesa (simulation, the 3D scene, the
// HUD and the overlay, dashboard off (argument 0) and on (1), unpaced), and the race's set-up (all
// its steps, textures included). Run with SDL_VIDEODRIVER=offscreen (or under xvfb-run).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <iostream>

#include "bench_gl.h"
#include "demo/demo.h"
#include "gfx/screen.h"
#include "platform/clock.h"
#include "platform/gl.h"
#include "platform/sys.h"
#include "race/mod.h"
#include "race/race.h"
#include "xvga/fileio.h"
#include "xvga/inifile.h"

namespace z8 {
namespace {

namespace fs = std::filesystem;

const fs::path& demo_dir() {
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / "z8-bench-race-frame";
        fs::create_directories(d / "save");
        if (!fs::exists(d / "demo" / "RCS.IMG")) demo::write_demo_folder(d / "demo");
        set_save_dir(d / "save");
        return d;
    }();
    return dir;
}

using bench::sync;

double process_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}
using bench::window;

// A race of stage 0 set up with graphics, the dashboard on or off, the autopilot driving.
std::unique_ptr<RaceContext> set_up(std::string* refused, bool dashboard = false) {
    const fs::path demo = demo_dir() / "demo";
    RaceInfo info = race_info_defaults();
    info.dashboard = dashboard ? 1 : 0;
    save_race_info(info);
    auto ctx = std::make_unique<RaceContext>(demo, open_rcs_archive(demo, "RCS"));
    if (auto why = setup_race(*ctx, info, true, "fast")) {
        *refused = why->empty() ? "the race did not start" : *why;
        ctx->renderer.textures.release_all();
        return nullptr;
    }
    return ctx;
}

void BM_RaceFrame(benchmark::State& state) {
    if (!window()) return state.SkipWithError("no window");
    SteppedClock clock(0, 1000000);
    ScopedClock scoped(clock);
    std::string refused;
    auto ctx = set_up(&refused, state.range(0) != 0);
    if (!ctx) return state.SkipWithError(refused.c_str());
    // Into the race: the intro and the countdown, drawn.
    while (ctx->status.state != RaceState::Racing) {
        race_tick(*ctx, {}, true);
        clock.advance(33);
    }
    const double cpu_before = process_cpu_ms();
    for (auto _ : state) {
        race_tick(*ctx, {}, true);
        sync();
        clock.advance(33);
    }
    // All threads' processor time, Mesa's rasterizing threads included: less swayed than the
    // real time by other work on a shared machine.
    state.counters["cpu_all_ms"] =
        (process_cpu_ms() - cpu_before) / static_cast<double>(state.iterations());
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["chunk"] = static_cast<double>(ctx->player.chunk);
    ctx->renderer.textures.release_all();
}
BENCHMARK(BM_RaceFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(5)->UseRealTime();

void BM_RaceSetup(benchmark::State& state) {
    if (!window()) return state.SkipWithError("no window");
    for (auto _ : state) {
        std::string refused;
        auto ctx = set_up(&refused);
        if (!ctx) return state.SkipWithError(refused.c_str());
        ctx->renderer.textures.release_all();
    }
}
BENCHMARK(BM_RaceSetup)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

}  // namespace
}  // namespace z8

BENCHMARK_MAIN();

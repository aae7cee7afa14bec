// One simulation tick of a race with the full traffic (5 racers, the demo's 3 police, its
// civilians) and the player in the middle of the road, without drawing; the tick with 150, 800 and
// 2000 civilians, on the demo's first stage and on that stage stretched to hold them at a fixed
// density; and the same tick with the 2D layer (dashboard, radar, gauges, clock, money, position)
// drawn into page 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "demo/demo.h"
#include "demo/race_data.h"
#include "demo/race_formats.h"
#include "gfx/screen.h"
#include "platform/clock.h"
#include "race/hud.h"
#include "race/mod.h"
#include "race/race.h"
#include "xvga/fileio.h"
#include "xvga/inifile.h"

namespace z8 {
namespace {

constexpr int32_t kDemoCivilians = 100;  // the demo's J8.INI
// The civilians stand from 30 chunks after the start to 60 before the end of the road.
constexpr int32_t kTrafficMargin = 90;
// The fixed density: 800 civilians on the 230 chunks of the demo's first stage that hold traffic
// (seven of every eight of the cells the civilians are placed in).
constexpr int32_t kDenseCivilians = 800, kDenseChunks = 230;
constexpr int kStartChunks = 26, kFinishChunks = 26;  // the stage's straights

// The first stage's road with its middle cycled (or cut) to `chunks` chunks: the start straight,
// the bends between the straights over and over (each round begins and ends heading along +x, and
// x keeps growing, so the road never meets itself), the finish straight.
std::vector<uint8_t> stretched_road(int32_t chunks) {
    const std::vector<demo::RoadSlice> demo = demo::stage_data(demo::scenery_assets())[0].slices;
    const int steps = static_cast<int>(demo.size()) - 1;
    const int middle = steps - kStartChunks - kFinishChunks;
    std::vector<demo::RoadSlice> out{demo[0]};
    auto step = [&](int k) {  // demo's slice k to k + 1 on from the last slice out
        demo::RoadSlice s = demo[static_cast<size_t>(k) + 1];
        s.x = out.back().x + s.x - demo[static_cast<size_t>(k)].x;
        s.z = out.back().z + s.z - demo[static_cast<size_t>(k)].z;
        s.y = out.back().y + s.y - demo[static_cast<size_t>(k)].y;
        out.push_back(s);
    };
    for (int k = 0; k < kStartChunks; ++k) step(k);
    for (int k = 0; k < chunks - kStartChunks - kFinishChunks; ++k) step(kStartChunks + k % middle);
    for (int k = steps - kFinishChunks; k < steps; ++k) step(k);
    return demo::write_road(out);
}

// A race on the demo disc in its racing state with `civilians` civilians, on the first stage
// as it is or stretched to hold them at the fixed density, and the player in the middle of the
// traffic; the folder is removed when done.
class BenchRace {
  public:
    explicit BenchRace(benchmark::State& state, int32_t civilians = kDemoCivilians,
                       bool fixed_density = false)
        : dir_(std::filesystem::temp_directory_path() / "z8bench-race"), scoped_(clock) {
        std::filesystem::create_directories(dir_ / "save");
        demo::write_demo_folder(dir_ / "demo");
        std::string ini = demo::j8_ini_text();
        const std::string demo_civil = "CIVIL0=" + std::to_string(kDemoCivilians);
        ini.replace(ini.find(demo_civil), demo_civil.size(), "CIVIL0=" + std::to_string(civilians));
        put_file(dir_ / "demo" / "J8.INI", ini);
        if (fixed_density) {
            const int32_t traffic =
                (civilians * kDenseChunks + kDenseCivilians - 1) / kDenseCivilians;
            const std::vector<uint8_t> road = stretched_road(traffic + kTrafficMargin);
            put_file(dir_ / "demo" / std::string(kStageTable[0].road_file),
                     std::string(road.begin(), road.end()));
        }
        set_save_dir(dir_ / "save");
        RaceInfo info = race_info_defaults();
        save_race_info(info);
        std::string refused;
        ctx = set_up_headless_race(dir_ / "demo", info, static_cast<uint32_t>(clock.wall_seconds()),
                                   "fast", &refused);
        if (!ctx) {
            state.SkipWithError(refused.empty() ? "the race did not start" : refused.c_str());
            return;
        }
        const int32_t traffic = ctx->road.chunk_count - kTrafficMargin;
        mid_ = 30 + traffic / 2;
        reach_ = std::min(40, traffic / 4);
        while (ctx->status.state != RaceState::Racing) headless_tick(*ctx, clock);
        put_back();
    }
    // The player back among the traffic in the middle of the road.
    void put_back() {
        const int32_t mid = mid_;
        leave_grid(*ctx, 0);
        PlayerState& p = ctx->player;
        p.x = ctx->road.centre(mid).x + 60 * ctx->road.lateral(mid).x;
        p.z = ctx->road.centre(mid).z + 60 * ctx->road.lateral(mid).z;
        p.chunk = p.last_chunk = ctx->cars[0].chunk = mid;
        ctx->cars[0].x = p.x, ctx->cars[0].z = p.z;
        ctx->cars[0].bump_x = ctx->cars[0].bump_z = 0;
    }
    // One tick on: whenever the autopilot has taken the player a quarter of the traffic's
    // stretch on (40 chunks at most), it is put back (so the race neither finishes nor leaves
    // the traffic behind).
    void tick() {
        headless_tick(*ctx, clock);
        if (std::abs(ctx->player.chunk - mid_) > reach_) put_back();
        ctx->status.remaining = 600;
    }
    ~BenchRace() {
        ctx.reset();
        std::filesystem::remove_all(dir_);
    }
    SteppedClock clock{0, 1000000};
    std::unique_ptr<RaceContext> ctx;

  private:
    static void put_file(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::filesystem::path dir_;
    ScopedClock scoped_;
    int32_t mid_ = 0, reach_ = 40;
};

// range(0) civilians; range(1) 1 on the stretched stage at the fixed density, 0 on the stage as
// it is (which holds 920 at most). The race is the same in every build, so the ticks are too.
void BM_RaceTick(benchmark::State& state) {
    BenchRace race(state, static_cast<int32_t>(state.range(0)), state.range(1) != 0);
    if (!race.ctx) return;
    RaceContext& ctx = *race.ctx;
    double near = 0, partners = 0;
    for (auto _ : state) {
        race.tick();
        near += static_cast<double>(ctx.traffic.near.size());
        partners += static_cast<double>(ctx.traffic.partners.size());
    }
    const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["near_cars"] = near / n;
    state.counters["partners"] = partners / n;
    state.counters["chunks"] = ctx.road.chunk_count;
    state.counters["cars_in_use"] = static_cast<double>(
        std::count_if(ctx.cars.begin(), ctx.cars.end(), [](const Car& c) { return c.in_use; }));
}

// The HUD as the race draws it each tick, after the tick itself when `with_tick` (the 3D scene
// and presentation left out); range(0) 1 with the dashboard, 0 without.
void bench_hud(benchmark::State& state, bool with_tick) {
    BenchRace race(state);
    if (!race.ctx) return;
    RaceContext& ctx = *race.ctx;
    ctx.settings.dashboard = state.range(0) != 0;
    for (auto _ : state) {
        if (with_tick) race.tick();
        draw_hud(ctx);
        draw_state_message(ctx);
    }
}

void BM_RaceTickWithHud(benchmark::State& state) {
    bench_hud(state, true);
}

void BM_Hud(benchmark::State& state) {
    bench_hud(state, false);
}

BENCHMARK(BM_RaceTick)
    ->ArgNames({"civilians", "fixed_density"})
    ->Args({150, 0})
    ->Args({800, 0})
    ->Args({150, 1})
    ->Args({800, 1})
    ->Args({2000, 1})
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RaceTickWithHud)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Hud)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace z8
BENCHMARK_MAIN();

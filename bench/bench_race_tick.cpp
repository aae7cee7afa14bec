// One simulation tick of a race with the full traffic (5 racers, 8 police, 150 civilians) and
// the player in the middle of the road, without drawing; and the same tick with the 2D layer
// (dashboard, radar, gauges, clock, money, position) drawn into page 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "demo/demo.h"
#include "gfx/screen.h"
#include "platform/clock.h"
#include "race/hud.h"
#include "race/mod.h"
#include "race/race.h"
#include "xvga/fileio.h"
#include "xvga/inifile.h"

namespace z8 {
namespace {

// A race on the demo disc in its racing state with the player halfway along the road among
// the traffic; the folder is removed when done.
class BenchRace {
  public:
    explicit BenchRace(benchmark::State& state)
        : dir_(std::filesystem::temp_directory_path() / "z8bench-race"), scoped_(clock) {
        std::filesystem::create_directories(dir_ / "save");
        demo::write_demo_folder(dir_ / "demo");
        set_save_dir(dir_ / "save");
        RaceInfo info = race_info_defaults();
        save_race_info(info);
        ctx = std::make_unique<RaceContext>(dir_ / "demo", open_rcs_archive(dir_ / "demo", "RCS"));
        if (auto refused = setup_race(*ctx, info, false, "fast")) {
            state.SkipWithError(refused->c_str());
            ctx.reset();
            return;
        }
        while (ctx->status.state != RaceState::Racing)
            race_tick(*ctx, {}, false), clock.advance(33);
        put_back();
    }
    // The player back among the traffic in the middle of the road.
    void put_back() {
        const int32_t mid = ctx->road.chunk_count / 2;
        leave_grid(*ctx, 0);
        PlayerState& p = ctx->player;
        p.x = ctx->road.centre(mid).x + 60 * ctx->road.lateral(mid).x;
        p.z = ctx->road.centre(mid).z + 60 * ctx->road.lateral(mid).z;
        p.chunk = p.last_chunk = ctx->cars[0].chunk = mid;
        ctx->cars[0].x = p.x, ctx->cars[0].z = p.z;
        ctx->cars[0].bump_x = ctx->cars[0].bump_z = 0;
    }
    // One tick on: whenever the autopilot has taken the player 40 chunks on, it is put back (so
    // the race neither finishes nor leaves the traffic behind).
    void tick() {
        race_tick(*ctx, {}, false);
        clock.advance(33);
        const int32_t mid = ctx->road.chunk_count / 2;
        if (ctx->player.chunk > mid + 40 || ctx->player.chunk < mid - 40) put_back();
        ctx->status.remaining = 600;
    }
    ~BenchRace() {
        ctx.reset();
        std::filesystem::remove_all(dir_);
    }
    SteppedClock clock{0, 1000000};
    std::unique_ptr<RaceContext> ctx;

  private:
    std::filesystem::path dir_;
    ScopedClock scoped_;
};

void BM_RaceTick(benchmark::State& state) {
    BenchRace race(state);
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
    set_sprite_set(ctx.sprites);
    for (auto _ : state) {
        if (with_tick) race.tick();
        draw_hud(ctx);
        draw_state_message(ctx);
    }
    set_sprite_set(nullptr);
}

void BM_RaceTickWithHud(benchmark::State& state) {
    bench_hud(state, true);
}

void BM_Hud(benchmark::State& state) {
    bench_hud(state, false);
}

BENCHMARK(BM_RaceTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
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

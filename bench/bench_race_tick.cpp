// One simulation tick of a race with the full traffic (5 racers, 8 police, 150 civilians) and
// the player in the middle of the road, without drawing.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "demo/demo.h"
#include "platform/clock.h"
#include "race/mod.h"
#include "race/race.h"
#include "xvga/fileio.h"
#include "xvga/inifile.h"

namespace z8 {
namespace {

void BM_RaceTick(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "z8bench-race";
    std::filesystem::create_directories(dir / "save");
    demo::write_demo_folder(dir / "demo");
    set_save_dir(dir / "save");
    SteppedClock clock(0, 1000000);
    ScopedClock scoped(clock);
    RaceInfo info = race_info_defaults();
    save_race_info(info);
    RaceContext ctx(dir / "demo", open_rcs_archive(dir / "demo", "RCS"));
    if (auto refused = setup_race(ctx, info, false, "fast")) {
        state.SkipWithError(refused->c_str());
        return;
    }
    // Into the race, then put the player halfway along the road among the traffic.
    while (ctx.status.state != RaceState::Racing) race_tick(ctx, {}, false), clock.advance(33);
    const int32_t mid = ctx.road.chunk_count / 2;
    leave_grid(ctx, 0);
    ctx.player.x = ctx.road.centre(mid).x + 60 * ctx.road.lateral(mid).x;
    ctx.player.z = ctx.road.centre(mid).z + 60 * ctx.road.lateral(mid).z;
    ctx.player.chunk = ctx.player.last_chunk = ctx.cars[0].chunk = mid;
    ctx.cars[0].x = ctx.player.x, ctx.cars[0].z = ctx.player.z;
    for (auto _ : state) {
        race_tick(ctx, {}, false);
        clock.advance(33);
    }
    state.counters["near_cars"] = static_cast<double>(ctx.traffic.near.size());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RaceTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace z8
BENCHMARK_MAIN();

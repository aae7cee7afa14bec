// One simulation tick of a race with the full traffic (5 racers, 8 police, 150 civilians) and
// the player in the middle of the road, without drawing.
#include <benchmark/benchmark.h>

#include <algorithm>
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
    // Into the race, then keep the player driving among the traffic in the middle of the road:
    // whenever the autopilot has taken it 40 chunks on, it is put back (so the race neither
    // finishes nor leaves the traffic behind).
    while (ctx.status.state != RaceState::Racing) race_tick(ctx, {}, false), clock.advance(33);
    const int32_t mid = ctx.road.chunk_count / 2;
    auto put_back = [&ctx, mid] {
        leave_grid(ctx, 0);
        ctx.player.x = ctx.road.centre(mid).x + 60 * ctx.road.lateral(mid).x;
        ctx.player.z = ctx.road.centre(mid).z + 60 * ctx.road.lateral(mid).z;
        ctx.player.chunk = ctx.player.last_chunk = ctx.cars[0].chunk = mid;
        ctx.cars[0].x = ctx.player.x, ctx.cars[0].z = ctx.player.z;
        ctx.cars[0].bump_x = ctx.cars[0].bump_z = 0;
    };
    put_back();
    double near = 0, partners = 0;
    for (auto _ : state) {
        race_tick(ctx, {}, false);
        clock.advance(33);
        near += static_cast<double>(ctx.traffic.near.size());
        partners += static_cast<double>(ctx.traffic.partners.size());
        if (ctx.player.chunk > mid + 40 || ctx.player.chunk < mid - 40) put_back();
        ctx.status.remaining = 600;
    }
    const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["near_cars"] = near / n;
    state.counters["partners"] = partners / n;
    state.counters["cars_in_use"] = static_cast<double>(
        std::count_if(ctx.cars.begin(), ctx.cars.end(), [](const Car& c) { return c.in_use; }));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RaceTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace z8
BENCHMARK_MAIN();

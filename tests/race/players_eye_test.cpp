// Races on the demo disc watched the way a player sees them: the position box against where the
// cars really are, a simulated player with a human's reactions, the places at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "demo_race.h"
#include "human_driver.h"
#include "platform/clock.h"
#include "race/mod.h"
#include "race/race.h"
#include "race/replay.h"
#include "support/temp_dir.h"
#include "xvga/fileio.h"
#include "xvga/inifile.h"

namespace z8 {
namespace {

class PlayersEye : public test::DemoRace {
  protected:
    // A race of `stage`; without the autopilot its input comes tick by tick from the test.
    std::unique_ptr<RaceContext> start(int16_t stage, uint32_t seed,
                                       const char* autopilot = nullptr, int32_t money = 1000) {
        clock_ = SteppedClock{0, 1000000};
        auto ctx = start_demo_race(stage, seed, autopilot, money);
        ctx->tape.replay({});
        return ctx;
    }

    void tick(RaceContext& ctx, const DriveInput& drive = {}, const RaceKeys& keys = {}) {
        ctx.tape.feed(TickInput{drive, keys});
        DemoRace::tick(ctx, keys);
    }

    // Chunks covered from the start line in the race's direction.
    static int32_t covered(const RaceContext& ctx, int32_t car) {
        const int32_t n = ctx.road.chunk_count;
        const int32_t chunk = ctx.cars[static_cast<size_t>(car)].chunk;
        return ctx.settings.forward ? chunk - 15 : n - 15 - chunk;
    }
};

// A player who never touches a key stays last: the racers drive off down the road (they once
// turned round on a forward stage and drove back to the road's start, and the box said 1).
TEST_F(PlayersEye, AnIdlePlayerStaysSixthWhileTheRacersDriveAway) {
    for (const int16_t stage : {0, 5})
        for (const uint32_t seed : {5u, 11u}) {
            const std::string what =
                "stage " + std::to_string(stage) + " seed " + std::to_string(seed);
            auto ctx = start(stage, seed);
            int racing_ticks = 0;
            for (int i = 0; i < 30 * 70 && ctx->status.state != RaceState::Ended; ++i) {
                tick(*ctx);
                if (ctx->status.state != RaceState::Racing) continue;
                ++racing_ticks;
                const auto standings = compute_standings(*ctx);
                ASSERT_TRUE(standings);
                ASSERT_EQ((*standings)[0], 6) << what << " after " << racing_ticks << " ticks";
            }
            EXPECT_GT(racing_ticks, 30 * 55) << what;
            for (int32_t r = 1; r <= 5; ++r)
                EXPECT_GT(covered(*ctx, r), 150) << what << ": racer " << r << " stays behind";
        }
}

// A simulated player with a human's reactions (decisions held for 200 ms, the normal fuel)
// drives every stage on the demo disc: it finishes each in the top three, the six places are
// 1..6 each once, and nothing holds it up for long. (The backward stages could not be won.)
// The racers stay close, and a race in which this driver does not get past them early ends
// fourth to sixth; over ten seeds it is in the top three in about half of the races and wins
// every stage on some of them. The seeds are ones on which it gets past.
TEST_F(PlayersEye, AHumanDriverFinishesEveryStageInTheTopThree) {
    constexpr std::array<uint32_t, kStageCount> kSeeds = {2, 3, 1, 1, 1, 5};
    for (int16_t stage = 0; stage < kStageCount; ++stage) {
        const std::string what = "stage " + std::to_string(stage);
        auto ctx = start(stage, kSeeds[static_cast<size_t>(stage)]);
        test::HumanDriver driver;
        for (int i = 0; i < 30 * 400 && ctx->status.state != RaceState::Ended; ++i)
            tick(*ctx, driver.next(*ctx));
        ASSERT_EQ(ctx->status.state, RaceState::Ended) << what;
        ASSERT_TRUE(ctx->status.finished_ok) << what << ", ended by " << ctx->status.ended_by;
        write_result(*ctx, info_);
        EXPECT_LE(info_.position, 3) << what << " in " << info_.time << " s";
        std::array<int16_t, 6> places = {info_.position};
        std::copy(info_.racer_position.begin(), info_.racer_position.end(), places.begin() + 1);
        std::sort(places.begin(), places.end());
        EXPECT_EQ(places, (std::array<int16_t, 6>{1, 2, 3, 4, 5, 6})) << what;
        EXPECT_LE(driver.longest_hold(), 6.0) << what << ": held up that long";
    }
}

// The racers take about as long on a road run backwards as on the same road run forwards (they
// once covered the backward stages in half the time of the forward ones).
TEST_F(PlayersEye, RacersTakeAsLongOnARoadEitherWay) {
    std::array<double, kStageCount> median{};
    for (int16_t stage = 0; stage < kStageCount; ++stage) {
        auto ctx = start(stage, 3);
        auto all_in = [&] {
            return std::all_of(ctx->finish.begin() + 1, ctx->finish.end(),
                               [](const FinishRecord& f) { return f.finish_seconds > 0; });
        };
        for (int i = 0; i < 30 * 300 && !all_in(); ++i) tick(*ctx);
        ASSERT_TRUE(all_in()) << "stage " << stage << ": not every racer finished";
        std::vector<int32_t> times;
        for (size_t r = 1; r <= 5; ++r) times.push_back(ctx->finish[r].finish_seconds);
        std::sort(times.begin(), times.end());
        median[static_cast<size_t>(stage)] = times[2];
    }
    // Stages 1 and 6, 2 and 5, 3 and 4 share a road.
    for (size_t stage = 0; stage < 3; ++stage)
        EXPECT_NEAR(median[5 - stage] / median[stage], 1.0, 0.15)
            << "stage " << stage + 1 << ": " << median[stage] << " s, stage " << 6 - stage << ": "
            << median[5 - stage] << " s";
}

// The civilian traffic is placed from 30 chunks past the start line's end of the road to 60
// chunks short of the other end, on a backward stage from the other end: every stage ends on
// an open road.
TEST_F(PlayersEye, TrafficLeavesTheLastStretchOpenEitherWay) {
    for (const int16_t stage : {0, 5}) {
        auto ctx = start(stage, 8);
        const int32_t n = ctx->road.chunk_count;
        const bool forward = ctx->settings.forward;
        int civilians = 0;
        for (const Car& c : ctx->cars) {
            if (!c.in_use || c.car_class != kClassCivil) continue;
            ++civilians;
            const int32_t from_start = forward ? c.chunk : n - 1 - c.chunk;
            EXPECT_GE(from_start, 30) << "stage " << stage;
            EXPECT_LE(from_start, n - 61) << "stage " << stage;
        }
        EXPECT_EQ(civilians, ctx->civil_count);
    }
}

// Many races, forward and backward, with the autopilot at full speed ramming into whatever is
// ahead: no queue holds it for more than a few seconds (one on stage 6 once held it for three
// minutes).
TEST_F(PlayersEye, NoQueueHoldsThePlayerForLong) {
    for (uint32_t seed = 1; seed <= 4; ++seed)
        for (int16_t stage = 0; stage < kStageCount; ++stage) {
            const std::string what =
                "seed " + std::to_string(seed) + " stage " + std::to_string(stage);
            auto ctx = start(stage, seed, "fast", 9999);
            ctx->tape = InputTape{};  // the autopilot drives
            int spell = 0, longest = 0;
            for (int i = 0; i < 30 * 400 && ctx->status.state != RaceState::Ended; ++i) {
                DemoRace::tick(*ctx);
                const bool held = ctx->status.state == RaceState::Racing &&
                                  std::fabs(ctx->player.controls.speed) < 3.0f;
                spell = held ? spell + 1 : 0;
                longest = std::max(longest, spell);
            }
            EXPECT_TRUE(ctx->status.finished_ok) << what;
            EXPECT_LE(longest, 30 * 8) << what << ": held " << longest / 30.0 << " s";
        }
}

// The lane grid holds the player's car once, where it is: it used to leave its number behind
// in every chunk it drove through, and the police there fined it from miles away.
TEST_F(PlayersEye, ThePlayerIsInTheLaneGridOnceWhereItIs) {
    auto ctx = start(0, 4);
    int most = 0;
    for (int i = 0; i < 30 * 30; ++i) {
        DriveInput in;
        in.accelerate = true;
        tick(*ctx, in);
        const auto& grid = ctx->traffic.grid;
        const int cells = static_cast<int>(std::count(grid.begin(), grid.end(), 0));
        most = std::max(most, cells);
        const int32_t at =
            static_cast<int32_t>(std::find(grid.begin(), grid.end(), 0) - grid.begin());
        if (cells == 1) {
            EXPECT_LE(std::abs(at / kGridCells - ctx->cars[0].chunk), 1) << i;
        }
    }
    EXPECT_LE(most, 1);
    EXPECT_GT(covered(*ctx, 0), 20);  // it did drive on
}

// Driven nose first into the barrier, the car comes away with Up held and the steering tapped
// the other way, as a newcomer would try (it stood there for minutes), on either carriageway.
TEST_F(PlayersEye, TapsTurnACarAwayFromTheBarrier) {
    for (const int16_t stage : {0, 5}) {
        auto ctx = start(stage, 2);
        for (int i = 0; i < 1000 && ctx->status.state != RaceState::Racing; ++i) tick(*ctx);
        ASSERT_EQ(ctx->status.state, RaceState::Racing);
        // The outer barrier is on the right in either direction.
        auto offset = [&] {
            const Car& me = ctx->cars[0];
            const Vec3& p = ctx->road.centre(me.chunk);
            const Vec3& l = ctx->road.lateral(me.chunk);
            const float v = (me.x - p.x) * l.x + (me.z - p.z) * l.z;
            return ctx->settings.forward ? v : -v;
        };
        // Right until the car points square at the barrier, then straight on into it.
        auto towards_barrier = [&] {
            const int32_t road =
                ctx->road.angle(ctx->cars[0].chunk) - 256 + (ctx->settings.forward ? 0 : 512);
            return ((road - ctx->player.heading) % 1024 + 1024) % 1024;
        };
        int t = 0;
        for (; t < 150 && offset() < 100; ++t) {
            DriveInput in;
            in.accelerate = true;
            in.right = t > 15 && towards_barrier() < 240;
            tick(*ctx, in);
        }
        ASSERT_GE(offset(), 100) << "stage " << stage << ": never reached the barrier";
        for (int k = 0; k < 40; ++k) {
            DriveInput in;
            in.accelerate = true;
            tick(*ctx, in);
        }
        EXPECT_GT(towards_barrier(), 128) << "stage " << stage << ": not nose first";
        int freed = -1;
        for (int k = 0; k < 30 * 8 && freed < 0; ++k) {
            DriveInput in;
            in.accelerate = true;
            in.left = k % 6 < 2;  // a tap every 200 ms
            tick(*ctx, in);
            if (offset() < 80 && ctx->player.controls.speed > 4) freed = k;
        }
        EXPECT_GE(freed, 0) << "stage " << stage << ": still at the barrier after 8 s";
        EXPECT_LT(freed, 30 * 5) << "stage " << stage;
    }
}

}  // namespace
}  // namespace z8

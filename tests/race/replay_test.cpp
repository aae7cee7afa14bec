// Races on the demo disc without a window, on a stepped clock with the autopilot: a replay gives
// the same cars and state, and the race reaches its finish.
#include "race/replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "demo/race_data.h"
#include "demo_race.h"
#include "platform/clock.h"
#include "race/mod.h"
#include "race/race.h"
#include "support/temp_dir.h"
#include "xvga/fileio.h"
#include "xvga/inifile.h"

namespace z8 {
namespace {

class RaceReplay : public test::DemoRace {
  protected:
    std::unique_ptr<RaceContext> start(int16_t stage, uint32_t seed, const char* autopilot,
                                       int32_t money = 1000) {
        return start_demo_race(stage, seed, autopilot, money);
    }
};

TEST_F(RaceReplay, SameSeedSameRace) {
    uint64_t first = 0;
    for (int run = 0; run < 2; ++run) {
        clock_ = SteppedClock{0, 1000000};
        auto ctx = start(0, 4242, "fast");
        for (int i = 0; i < 400; ++i) tick(*ctx);
        EXPECT_EQ(ctx->status.state, RaceState::Racing);
        if (run == 0)
            first = race_hash(*ctx);
        else
            EXPECT_EQ(race_hash(*ctx), first);
    }
}

// Positions 1..6 over the player and the racers, with times that never get better further down.
void expect_places_and_times_agree(const RaceInfo& r, const std::string& what) {
    std::vector<std::pair<int16_t, int32_t>> drivers = {{r.position, r.time}};
    for (size_t k = 0; k < 5; ++k) drivers.emplace_back(r.racer_position[k], r.racer_time[k]);
    std::sort(drivers.begin(), drivers.end());
    for (size_t d = 1; d < drivers.size(); ++d)
        EXPECT_LE(drivers[d - 1].second, drivers[d].second)
            << what << ": place " << drivers[d - 1].first << " against " << drivers[d].first;
}

// Every stage, forward and backward, driven by the autopilot to the finish within its time
// limit, and the result gives everyone a position and a time. The autopilot rams the traffic
// ahead into dense queues; with seeds 7 and 3 such queues once locked for good. It also races
// past the police, so it starts rich: three fines would end a race on 1000 in the bank.
TEST_F(RaceReplay, AutopilotDrivesEveryStageToTheFinish) {
    for (const uint32_t seed : {99u, 7u, 3u})
        for (int16_t stage = 0; stage < kStageCount; ++stage) {
            clock_ = SteppedClock{0, 1000000};
            auto ctx = start(stage, seed, "fast", 9999);
            for (int i = 0; i < 30000 && ctx->status.state != RaceState::Ended; ++i) tick(*ctx);
            EXPECT_TRUE(ctx->status.finished_ok) << "seed " << seed << " stage " << stage;
            EXPECT_EQ(ctx->status.state, RaceState::Ended) << "seed " << seed << " stage " << stage;
            write_result(*ctx, info_);
            RaceInfo back;
            load_race_info(back);
            EXPECT_EQ(back, info_);
            EXPECT_EQ(back.race_done, 1);
            EXPECT_GE(back.position, 1);
            EXPECT_LE(back.position, 6);
            EXPECT_GT(back.time, 0);
            for (size_t k = 0; k < 5; ++k) {
                EXPECT_GE(back.racer_position[k], 1);
                EXPECT_LE(back.racer_position[k], 6);
                EXPECT_GT(back.racer_time[k], 0);
            }
            expect_places_and_times_agree(
                back, "seed " + std::to_string(seed) + " stage " + std::to_string(stage));
            // Each place once: two racers once both got 4 and nobody 3.
            std::array<int16_t, 6> places = {back.position};
            std::copy(back.racer_position.begin(), back.racer_position.end(), places.begin() + 1);
            std::sort(places.begin(), places.end());
            EXPECT_EQ(places, (std::array<int16_t, 6>{1, 2, 3, 4, 5, 6}))
                << "seed " << seed << " stage " << stage;
        }
}

// Racers still on the road when the race ends get made-up times: the drawn times go to them in
// the order of their places.
TEST_F(RaceReplay, MadeUpTimesOfUnfinishedRacersFollowTheirPlaces) {
    clock_ = SteppedClock{0, 1000000};
    auto ctx = start(0, 1, nullptr);
    // The player has finished first; the racers stand at these chunks, none past the line.
    ctx->status.finished_ok = true;
    ctx->finish[0].finish_seconds = 142;
    ctx->finish[0].finish_position = 1;
    const int32_t at[6] = {305, 100, 180, 60, 240, 120};
    for (size_t i = 0; i < 6; ++i) {
        Car& c = ctx->cars[i];
        c.chunk = at[i];
        c.x = ctx->road.centre(at[i]).x;
        c.z = ctx->road.centre(at[i]).z;
    }
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        ctx->random.seed(seed);
        RaceInfo r = info_;
        write_result(*ctx, r);
        const int16_t places[5] = {5, 3, 6, 2, 4};
        for (size_t k = 0; k < 5; ++k) {
            EXPECT_EQ(r.racer_position[k], places[k]);
            EXPECT_GE(r.racer_time[k], 142 + 5);
            EXPECT_LE(r.racer_time[k], 142 + 64);
        }
        expect_places_and_times_agree(r, "seed " + std::to_string(seed));
    }
}

// The finish counts only in the finish chunk itself: a player standing one chunk short of it,
// or one chunk past it, has not finished.
TEST_F(RaceReplay, TheFinishIsTheFinishChunkExactly) {
    struct Case {
        int16_t stage;
        int32_t past;  // chunks past the finish line in the race direction
        bool finished;
    };
    const Case cases[] = {{0, -1, false}, {0, 0, true}, {0, 1, false},
                          {3, -1, false}, {3, 0, true}, {3, 1, false}};
    for (const Case& c : cases) {
        clock_ = SteppedClock{0, 1000000};
        auto ctx = start(c.stage, 5, nullptr);
        for (int i = 0; i < 1000 && ctx->status.state != RaceState::Racing; ++i) tick(*ctx);
        ASSERT_EQ(ctx->status.state, RaceState::Racing);
        const bool forward = ctx->settings.forward;
        const int32_t n = ctx->road.chunk_count;
        const int32_t chunk = (forward ? n - 15 : 15) + (forward ? c.past : -c.past);
        // The middle of the chunk, in the player's lane.
        const Vec3& a = ctx->road.centre(chunk);
        const Vec3& b = ctx->road.centre(chunk + 1);
        PlayerState& p = ctx->player;
        p.x = ctx->cars[0].x = (a.x + b.x) / 2 + ctx->road.lateral(chunk).x * 30;
        p.z = ctx->cars[0].z = (a.z + b.z) / 2 + ctx->road.lateral(chunk).z * 30;
        p.chunk = p.last_chunk = ctx->cars[0].chunk = chunk;
        clock_.advance(5000);
        tick(*ctx);
        EXPECT_EQ(ctx->status.state == RaceState::Finished, c.finished)
            << "stage " << c.stage << " past " << c.past;
        EXPECT_EQ(ctx->status.finished_ok, c.finished) << "stage " << c.stage << " past " << c.past;
        EXPECT_EQ(ctx->finish[0].finish_seconds > 0, c.finished) << "stage " << c.stage;
    }
}

// One recording of a whole stage, made by the autopilot and kept as text: played back, it
// drives the race to the same result and the same final car table.
TEST_F(RaceReplay, RecordedStageReplaysToTheSameResultAndCars) {
    RaceRecording recorded;
    recorded.seed = 3;  // a seed with which the autopilot reaches the finish (rich: no bankruptcy)
    recorded.autopilot = "fast";
    RaceInfo result;
    {
        clock_ = SteppedClock{0, 1000000};
        auto ctx = start(0, recorded.seed, "fast", 9999);
        ctx->tape.record();
        for (int i = 0; i < 30000 && ctx->status.state != RaceState::Ended; ++i) tick(*ctx);
        ASSERT_EQ(ctx->status.state, RaceState::Ended);
        ASSERT_TRUE(ctx->status.finished_ok);
        recorded.ticks = ctx->tape.ticks();
        recorded.final_hash = race_hash(*ctx);
        write_result(*ctx, info_);
        result = info_;
    }
    const std::string text = format_recording(recorded);
    const RecordingRead read =
        parse_recording({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    ASSERT_TRUE(read.recording) << read.error;
    const RaceRecording& r = *read.recording;

    // The autopilot setting stays for its fuel rule; the tape gives every input.
    constexpr size_t kEarly = 600;
    uint64_t early_hash = 0;
    {
        clock_ = SteppedClock{0, 1000000};
        auto ctx = start(static_cast<int16_t>(r.stage), r.seed, r.autopilot.c_str(), 9999);
        ctx->tape.replay(r.ticks);
        size_t ticks = 0;
        for (; ticks < r.ticks.size() + 10 && ctx->status.state != RaceState::Ended; ++ticks) {
            tick(*ctx);
            if (ticks + 1 == kEarly) early_hash = race_hash(*ctx);
        }
        EXPECT_EQ(ticks, r.ticks.size());
        EXPECT_EQ(race_hash(*ctx), r.final_hash);
        write_result(*ctx, info_);
        EXPECT_EQ(info_, result);
        EXPECT_EQ(info_.race_done, 1);
    }
    // Without the throttle of the first racing ticks the same seed gives another race.
    std::vector<TickInput> changed = r.ticks;
    int dropped = 0;
    for (TickInput& t : changed) {
        if (t.drive.accelerate && dropped < 60) {
            t.drive.accelerate = false;
            ++dropped;
        }
    }
    ASSERT_EQ(dropped, 60);
    clock_ = SteppedClock{0, 1000000};
    auto ctx = start(static_cast<int16_t>(r.stage), r.seed, r.autopilot.c_str(), 9999);
    ctx->tape.replay(changed);
    for (size_t i = 0; i < kEarly; ++i) tick(*ctx);
    EXPECT_NE(race_hash(*ctx), early_hash);
}

TEST_F(RaceReplay, EscapeWhileRacingEndsUnfinishedAndKeepsTheMoney) {
    auto ctx = start(2, 3, "fast");
    for (int i = 0; i < 400 && ctx->status.state != RaceState::Countdown; ++i) tick(*ctx);
    tick(*ctx, RaceKeys{.escape = true});
    EXPECT_EQ(ctx->status.state, RaceState::Countdown);  // Escape does nothing during the countdown
    for (int i = 0; i < 400 && ctx->status.state != RaceState::Racing; ++i) tick(*ctx);
    ASSERT_EQ(ctx->status.state, RaceState::Racing);
    tick(*ctx, RaceKeys{.escape = true});
    EXPECT_EQ(ctx->status.state, RaceState::Ended);
    info_.money = 4321;  // what the race read stays
    write_result(*ctx, info_);
    RaceInfo back;
    load_race_info(back);
    EXPECT_EQ(back.race_done, 0);
    EXPECT_EQ(back.ended_by, 0);
    EXPECT_EQ(back.time, 0);
    EXPECT_EQ(back.money, 4321);
}

TEST_F(RaceReplay, RoadsTooShortOrCrowdedAreRefusedBeforeTheRace) {
    // A J8.INI asking for more police than half the road is refused with one message.
    test::write_file(test::demo_disc() / "J8.INI",
                     "[TWEAK]\r\nPOLICE0=500\r\n[RACE]\r\nRACERSPEED=16\r\n");
    RaceInfo info = race_info_defaults();
    save_race_info(info);
    std::string refused;
    auto ctx = set_up_headless_race(test::demo_disc(), info, 1, "fast", &refused);
    // The demo's own tuning back: the later races of this program run on it.
    test::write_file(test::demo_disc() / "J8.INI", demo::j8_ini_text());
    ASSERT_FALSE(ctx);
    EXPECT_NE(refused.find("police cars do not fit on a road of"), std::string::npos) << refused;
}

TEST(StartRace, NeedsOpenGL) {
    GameContext game;
    testing::internal::CaptureStderr();
    EXPECT_EQ(start_race(game), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "the race needs OpenGL\n");
}

}  // namespace
}  // namespace z8

// Golden replays: whole races on the demo disc, recorded once and kept in tests/race/data as
// recordings with their result lines. Each replays headless on the stepped clock to the same
// world every second, the same end and the same result, so a change that alters what a race does
// cannot pass unnoticed. They are renewed only on purpose, and the commit says why:
//   Z8_UPDATE_EXPECTED=1 ctest -R GoldenReplay
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "demo_race.h"
#include "human_driver.h"
#include "race/mod.h"
#include "race/race.h"
#include "race/replay.h"
#include "support/temp_dir.h"

namespace z8 {
namespace {

namespace fs = std::filesystem;

enum class Driver { autopilot, human };

struct Golden {
    const char* name;
    int16_t stage;
    uint32_t seed;
    Driver driver;
    bool pause;  // P a minute into the race, and again two seconds later
};

// Every stage driven by the autopilot (on stage 4 it is fined by the police once and pauses),
// and two stages driven by a simulated player's keys: steering, braking, pylons knocked, a pause.
// The simulated player keeps below the speed at which the demo's police give chase.
constexpr Golden kGoldens[] = {
    {"autopilot_stage1", 0, 99, Driver::autopilot, false},
    {"autopilot_stage2", 1, 99, Driver::autopilot, false},
    {"autopilot_stage3", 2, 99, Driver::autopilot, false},
    {"autopilot_stage4", 3, 2, Driver::autopilot, true},
    {"autopilot_stage5", 4, 99, Driver::autopilot, false},
    {"autopilot_stage6", 5, 99, Driver::autopilot, false},
    {"driven_stage1", 0, 2, Driver::human, true},
    {"driven_stage5", 4, 1, Driver::human, true},
};

constexpr int32_t kMoney = 9999;  // the autopilot races past the police: three fines would end it
constexpr int kMaxTicks = 30 * 400;

fs::path data_path(const std::string& file) {
    return fs::path(Z8_SOURCE_DIR) / "tests/race/data" / file;
}

bool renewing() {
    const char* u = std::getenv("Z8_UPDATE_EXPECTED");
    return u && *u == '1';
}

class GoldenReplay : public test::DemoRace {
  protected:
    // The recording's race set up as it was recorded.
    std::unique_ptr<RaceContext> start(const RaceRecording& r) {
        clock_ = SteppedClock{0, 1000000};
        info_ = recorded_race_info(r);
        std::string refused;
        auto ctx =
            set_up_headless_race(test::demo_disc(), info_, r.seed,
                                 r.autopilot.empty() ? nullptr : r.autopilot.c_str(), &refused);
        EXPECT_TRUE(ctx) << refused;
        return ctx;
    }

    // Drives the race of `g` afresh and keeps it as its recording and result line.
    void renew(const Golden& g) {
        RaceRecording r;
        r.seed = g.seed;
        r.stage = g.stage;
        RaceInfo info = race_info_defaults();
        info.stage = g.stage;
        info.money = kMoney;
        record_race_info(r, info);
        if (g.driver == Driver::autopilot) r.autopilot = "fast";
        auto ctx = start(r);
        if (g.driver == Driver::autopilot)
            ctx->tape.record();
        else
            ctx->tape.replay({});  // the simulated player's keys go in through the tape
        test::HumanDriver driver;
        int racing = 0, since_pause = -1;
        int32_t money = ctx->status.money;
        int fines = 0;
        for (int i = 0; i < kMaxTicks && ctx->status.state != RaceState::Ended; ++i) {
            if (ctx->status.state == RaceState::Racing) ++racing;
            if (g.pause && racing == 1800 && since_pause < 0) since_pause = 0;
            RaceKeys keys;
            if (since_pause >= 0) {
                keys.pause = since_pause < 3 || (since_pause >= 63 && since_pause < 66);
                ++since_pause;
            }
            if (g.driver == Driver::human) ctx->tape.feed(TickInput{driver.next(*ctx), keys});
            tick(*ctx, keys);
            fines += ctx->status.money < money;
            money = ctx->status.money;
        }
        ASSERT_EQ(ctx->status.state, RaceState::Ended) << g.name;
        r.ticks = ctx->tape.ticks();
        r.checkpoints = ctx->tape.checkpoints();
        r.final_hash = race_hash(*ctx);
        fill_result(*ctx, info_);
        std::printf("%s: %zu ticks, %d fines, %s", g.name, r.ticks.size(), fines,
                    result_line(info_).c_str());
        test::write_file(data_path(std::string(g.name) + ".rec"), format_recording(r));
        test::write_file(data_path(std::string(g.name) + ".result"), result_line(info_));
    }
};

TEST_F(GoldenReplay, EveryRecordedRaceComesOutTheSame) {
    for (const Golden& g : kGoldens) {
        SCOPED_TRACE(g.name);
        if (renewing()) renew(g);
        const std::string text = test::read_text(data_path(std::string(g.name) + ".rec"));
        const RecordingRead read =
            parse_recording({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        ASSERT_TRUE(read.recording) << read.error;
        const RaceRecording& r = *read.recording;
        ASSERT_TRUE(r.final_hash);
        ASSERT_FALSE(r.checkpoints.empty());

        auto ctx = start(r);
        ctx->tape.replay(r.ticks, r.checkpoints);
        size_t ticks = 0;
        for (; ticks < r.ticks.size() && ctx->status.state != RaceState::Ended; ++ticks) tick(*ctx);
        EXPECT_EQ(ticks, r.ticks.size());
        EXPECT_EQ(ctx->status.state, RaceState::Ended);
        EXPECT_EQ(ctx->tape.departed(), std::nullopt);
        EXPECT_EQ(race_hash(*ctx), *r.final_hash);
        fill_result(*ctx, info_);
        EXPECT_EQ(result_line(info_), test::read_text(data_path(std::string(g.name) + ".result")));
    }
}

// A recording edited by hand (the throttle let go for a while in the middle) departs from its
// checkpoints at the second of the edit, not before.
TEST_F(GoldenReplay, AnEditedRecordingDepartsAtTheSecondOfTheEdit) {
    const std::string text = test::read_text(data_path("driven_stage1.rec"));
    RecordingRead read =
        parse_recording({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    ASSERT_TRUE(read.recording) << read.error;
    RaceRecording& r = *read.recording;
    const size_t from = r.ticks.size() / 2;
    ASSERT_TRUE(r.ticks[from].second);
    const int32_t edited_second = *r.ticks[from].second;
    for (size_t k = from; k < from + 30; ++k) {
        r.ticks[k].drive.accelerate = false;
        r.ticks[k].drive.brake = true;
    }
    auto ctx = start(r);
    ctx->tape.replay(r.ticks, r.checkpoints);
    for (size_t k = 0; k < r.ticks.size() && ctx->status.state != RaceState::Ended; ++k) tick(*ctx);
    ASSERT_TRUE(ctx->tape.departed());
    EXPECT_GE(*ctx->tape.departed(), edited_second);
    EXPECT_LE(*ctx->tape.departed(), edited_second + 1);
}

}  // namespace
}  // namespace z8

// A race on the demo disc set up without graphics, on a clock stepped by hand, with its save
// folder in a temporary directory: the fixture of the tests that run whole races.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "demo_disc.h"
#include "platform/clock.h"
#include "race/mod.h"
#include "race/race.h"
#include "support/temp_dir.h"
#include "xvga/fileio.h"
#include "xvga/inifile.h"

namespace z8::test {

class DemoRace : public testing::Test {
  protected:
    void SetUp() override { set_save_dir(save_.path()); }

    // A race of `stage` with the race generator seeded by `seed`; `info_` is its record.
    std::unique_ptr<RaceContext> start_demo_race(int16_t stage, uint32_t seed,
                                                 const char* autopilot, int32_t money = 1000) {
        RaceInfo info = race_info_defaults();
        info.stage = stage;
        info.money = money;
        save_race_info(info);
        info_ = info;
        std::string refused;
        auto ctx = set_up_headless_race(demo_disc(), info_, seed, autopilot, &refused);
        EXPECT_TRUE(ctx) << refused;
        return ctx;
    }
    void tick(RaceContext& ctx, const RaceKeys& keys = {}) { headless_tick(ctx, clock_, keys); }

    TempDir save_;
    SteppedClock clock_{0, 1000000};
    ScopedClock scoped_{clock_};
    RaceInfo info_{};
};

}  // namespace z8::test

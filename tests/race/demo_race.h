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
        auto ctx = std::make_unique<RaceContext>(demo_disc(), open_rcs_archive(demo_disc(), "RCS"));
        ctx->random.seed(seed);
        info_ = info;
        auto refused = setup_race(*ctx, info_, false, autopilot);
        EXPECT_FALSE(refused) << *refused;
        return ctx;
    }

    TempDir save_;
    SteppedClock clock_{0, 1000000};
    ScopedClock scoped_{clock_};
    RaceInfo info_{};
};

}  // namespace z8::test

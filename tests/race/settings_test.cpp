// J8.INI tweaks and the race's reading of INFIO.INI, with hand-edited values kept in range.
#include "race/settings.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace z8 {
namespace {

// An explicit zero and a missing key come to the same thing for the car counts: POLICE0=0 reads as
// 8, and CIVIL0, which is not in the file, as 150. Other keys have no such default, so a missing
// one stays 0.
TEST(Tweaks, MissingKeysReadZeroExceptTheCarCounts) {
    test::TempDir dir;
    test::write_file(dir / "J8.INI", "[TWEAK]\r\nPOLICE0=0\r\nRACERRANGE=3\r\n");
    const Tweaks t = read_tweaks(dir / "J8.INI");
    EXPECT_EQ(t.police_count, 8);
    EXPECT_EQ(t.civil_count, 150);
    EXPECT_EQ(t.racer_range, 3);
    EXPECT_EQ(t.racer_speed, 0.0f);  // no RACE section
    EXPECT_EQ(t.police_speed, 0.0f);
    EXPECT_EQ(t.bonus_time, 0);
    EXPECT_EQ(t.time_limits, (std::array<int32_t, 3>{0, 0, 0}));
}

TEST(Tweaks, ValuesInMinutesAndHostileValues) {
    test::TempDir dir;
    test::write_file(dir / "J8.INI",
                     "[TWEAK]\r\nRACERHIGHSPEED=18\r\nRACERLOWSPEED=-4\r\nPOLICE0=-3\r\n"
                     "CIVIL0=99999999\r\n[RACE]\r\nPOLICESPEED=1000000\r\nRACERSPEED=15\r\n"
                     "[BONUS]\r\nTIME=2\r\n[TRACK]\r\nSTART1=9999999999\r\nSTART2=-1\r\n"
                     "START3=20\r\n");
    // The capture has to start before the read, because the range messages go to stderr while the
    // values are being read.
    testing::internal::CaptureStderr();
    const Tweaks t = read_tweaks(dir / "J8.INI");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(t.racer_high_speed, 18.0f);
    EXPECT_EQ(t.racer_low_speed, 0.0f);
    EXPECT_EQ(t.police_count, 8);  // kept at 0, which means the default
    EXPECT_EQ(t.civil_count, kMaxCivilCount);
    EXPECT_EQ(t.police_speed, kMaxTweakSpeed);
    EXPECT_EQ(t.racer_speed, 15.0f);
    EXPECT_EQ(t.bonus_time, 120);
    // The limits are written in minutes and kept in seconds, so START3=20 gives 1200. START1 does
    // not even fit in 32 bits and must end at the largest allowed minutes times 60, not wrap
    // round; the negative START2 ends at 0.
    EXPECT_EQ(t.time_limits, (std::array<int32_t, 3>{int32_t{kMaxMinutes * 60}, 0, 1200}));
    EXPECT_NE(err.find("race: J8.INI TWEAK/CIVIL0 = 99999999 is out of range"), std::string::npos);
    EXPECT_NE(err.find("TRACK/START2"), std::string::npos);
}

TEST(Settings, StageMoneyAndGrid) {
    struct Case {
        int16_t stage;
        int32_t money;
        int16_t position;
        std::array<int16_t, 5> racers;
        int32_t stage_out, money_out;
        // The player's place comes first, then those of the five racers in their own order.
        std::array<int32_t, 6> grid;
    };
    // A grid is kept only when the six places are 1 to 6, each once; otherwise the player starts
    // sixth behind racers 1 to 5. Each value falls back on its own: the fifth row loses its grid
    // for place 7 but keeps stage 3 and money 1, while the last keeps its grid and loses the other
    // two. Money holds from 1 to 9999, else it becomes 1000.
    const Case cases[] = {
        {0, 500, 3, {1, 2, 4, 5, 6}, 0, 500, {3, 1, 2, 4, 5, 6}},
        {5, 9999, 6, {1, 2, 3, 4, 5}, 5, 9999, {6, 1, 2, 3, 4, 5}},
        {7, 0, 1, {1, 2, 3, 4, 5}, 0, 1000, {6, 1, 2, 3, 4, 5}},       // repeat: default grid
        {-1, 10000, 0, {1, 2, 3, 4, 5}, 0, 1000, {6, 1, 2, 3, 4, 5}},  // 0 is no place
        {3, 1, 7, {1, 2, 3, 4, 5}, 3, 1, {6, 1, 2, 3, 4, 5}},
        {-32768, -5, 2, {1, 3, 4, 5, 6}, 0, 1000, {2, 1, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        RaceInfo info = race_info_defaults();
        info.stage = c.stage;
        info.money = c.money;
        info.position = c.position;
        info.racer_position = c.racers;
        const RaceSettings s = settings_from_race_info(info);
        EXPECT_EQ(s.stage, c.stage_out) << c.stage;
        EXPECT_EQ(s.money, c.money_out) << c.money;
        EXPECT_EQ(s.grid, c.grid) << c.stage;
        // Compared with the corrected stage: 7 becomes 0 and so runs forward, while 3 and 5 run
        // backward.
        EXPECT_EQ(s.forward, c.stage_out < 3);
    }
}

TEST(Settings, SoundDisplayAndControls) {
    struct Case {
        int16_t sound;
        bool effects, music;
    };
    // Values outside 0 to 3 turn both off, unlike a bad stage, which falls back to 0.
    const Case cases[] = {{0, true, true},  {1, true, false},  {2, false, false},
                          {3, false, true}, {4, false, false}, {-1, false, false}};
    for (const Case& c : cases) {
        RaceInfo info = race_info_defaults();
        info.sound = c.sound;
        const RaceSettings s = settings_from_race_info(info);
        EXPECT_EQ(s.effects_on, c.effects) << c.sound;
        EXPECT_EQ(s.music_on, c.music) << c.sound;
    }
    RaceInfo info = race_info_defaults();
    info.effects_volume = 4;
    info.music_volume = 3;
    info.dashboard = 1;
    info.display_mode = 1;  // forces the dashboard off
    info.control_device = 2;
    RaceSettings s = settings_from_race_info(info);
    EXPECT_EQ(s.fx_att, 0);
    EXPECT_EQ(s.fx_att2, 300);
    EXPECT_EQ(s.music_att, 500);
    EXPECT_FALSE(s.dashboard);
    EXPECT_FALSE(s.linear_filter);
    EXPECT_EQ(s.control, ControlMethod::wheel);
    // The dashboard field is still 1 here, so its return shows that the display mode alone had
    // hidden it.
    info.display_mode = 0;
    // No such device: the keyboard takes over.
    info.control_device = 7;
    s = settings_from_race_info(info);
    EXPECT_TRUE(s.dashboard);
    EXPECT_TRUE(s.linear_filter);
    EXPECT_EQ(s.control, ControlMethod::keyboard);
}

TEST(Settings, TimeLimitsByStageAndRoadChecks) {
    Tweaks t;
    t.time_limits = {60, 120, 180};
    // Three limits serve six stages, mirrored: stage 3 shares the limit of stage 2, and stage 5
    // that of stage 0.
    const int32_t expected[6] = {60, 120, 180, 180, 120, 60};
    for (int32_t stage = 0; stage < 6; ++stage)
        EXPECT_EQ(stage_time_limit(t, stage), expected[stage]);

    struct Case {
        int32_t chunks, police;
        bool refused;
    };
    // Two separate rules: a road needs at least 91 chunks, and the police may number at most half
    // the chunks. Eight cars would fit on 90 chunks, so that row fails on length alone; 200 chunks
    // take 100 cars but not 101.
    const Case cases[] = {{90, 8, true},     {91, 8, false},   {0, 8, true},
                          {200, 100, false}, {200, 101, true}, {-5, 1, true}};
    for (const Case& c : cases) {
        t.police_count = c.police;
        // A returned value means refusal; an empty one lets the race go ahead.
        EXPECT_EQ(check_road_for_race(c.chunks, t).has_value(), c.refused)
            << c.chunks << " " << c.police;
    }
}

}  // namespace
}  // namespace z8

// The player's speed table, steering, throttle and brake, and the bonus caps.
#include "race/player.h"

#include <gtest/gtest.h>

namespace z8 {
namespace {

TEST(SpeedTable, HoldingAccelerateClimbsOneStepATick) {
    struct Case {
        int ticks;
        float speed;
        int32_t gear;
    };
    const Case cases[] = {
        {0, 0.0f, 1},  {1, 0.35714287f, 1}, {7, 2.5f, 2},       {19, 4.0f, 3}, {34, 6.0f, 4},
        {64, 8.0f, 5}, {143, 14.9125f, 5},  {200, 14.9125f, 5},  // stays at the top
    };
    for (const Case& c : cases) {
        PlayerControls p;
        for (int i = 0; i < c.ticks; ++i) throttle(p, true, false);
        // Float additions give 14.91247 at the top, the game's 14.9125.
        EXPECT_NEAR(p.speed, c.speed, 5e-5f) << c.ticks;
        EXPECT_EQ(p.gear, c.gear) << c.ticks;
    }
    EXPECT_NEAR(speed_table()[kTopStep].speed, 14.9125f, 1e-4f);
    // The pitch of the float-accumulated gears is truncated.
    EXPECT_EQ(speed_table()[42].pitch, 45);
    EXPECT_EQ(speed_table()[43].pitch, 46);
    EXPECT_EQ(speed_table()[150].pitch, 59);
}

TEST(SpeedTable, BrakeAndReverse) {
    PlayerControls p;
    for (int i = 0; i < 143; ++i) throttle(p, true, false);
    int ticks = 0;
    while (p.gear == 5) throttle(p, false, true), ++ticks;
    EXPECT_EQ(ticks, 20);  // four steps a tick out of gear 5's eighty
    EXPECT_FALSE(p.engine_load);
    while (p.step != kZeroStep) throttle(p, false, true);
    EXPECT_EQ(p.direction, Direction::forward);

    // Braking while stopped selects reverse at once and reaches -2.5 on the seventh tick.
    throttle(p, false, true);
    EXPECT_EQ(p.direction, Direction::reverse);
    EXPECT_EQ(p.step, 6);
    EXPECT_TRUE(p.engine_load);
    for (int i = 0; i < 5; ++i) throttle(p, false, true);
    EXPECT_GT(p.speed, -2.5f);
    throttle(p, false, true);
    EXPECT_FLOAT_EQ(p.speed, -2.5f);
    throttle(p, false, true);
    EXPECT_EQ(p.step, 0);
    // Coasting backwards returns toward standstill and stops there.
    for (int i = 0; i < 10; ++i) throttle(p, false, false);
    EXPECT_EQ(p.step, kZeroStep);
    EXPECT_EQ(p.speed, 0.0f);
}

TEST(SpeedTable, SpeedSynchronisesToTheHighestStepNotAbove) {
    struct Case {
        float speed;
        int32_t step;
    };
    const Case cases[] = {{0.0f, 7}, {2.5f, 14}, {2.49f, 13}, {-2.5f, 0}, {-9.0f, 0}, {99.0f, 150}};
    for (const Case& c : cases) EXPECT_EQ(step_for_speed(c.speed), c.step) << c.speed;
}

TEST(Steering, RateLimitsAndReturn) {
    struct Case {
        int32_t steering;
        float rate;
        bool left, right;
        int32_t expected;
        float rate_after;
    };
    const Case cases[] = {
        {27, 1.0f, false, true, 28, 1.5f},  // full lock reached
        {27, 2.0f, false, true, 27, 2.5f},  // 29: capped at 27
        {26, 3.0f, false, true, 27, 3.5f},  // 29 again
        {26, 2.0f, false, true, 28, 2.5f},
        {28, 1.0f, false, true, 28, 1.5f},  // at lock: unchanged, the rate still grows
        {1, 6.0f, true, false, 0, 6.0f},    // left always reaches 0
        {0, 1.0f, true, false, 0, 1.5f},
        {14, 5.5f, true, false, 8, 6.0f},
        {20, 4.0f, false, false, 16, 1.0f},  // returns by the rate, which resets
        {16, 4.0f, false, false, 14, 1.0f},  // 12 would overshoot: straight
        {10, 6.0f, false, false, 14, 1.0f},
        {13, 1.0f, false, false, 14, 1.0f},
    };
    for (const Case& c : cases) {
        PlayerControls p;
        p.steering = c.steering;
        p.rate = c.rate;
        steer(p, DriveInput{c.left, c.right, false, false, std::nullopt});
        EXPECT_EQ(p.steering, c.expected) << c.steering << " " << c.rate;
        EXPECT_EQ(p.wheel, p.steering);
        EXPECT_FLOAT_EQ(p.rate, c.rate_after);
    }
    PlayerControls p;
    steer(p, DriveInput{false, false, false, false, 40});
    EXPECT_EQ(p.wheel, 28);
}

TEST(Steering, TurningNeedsSpeedAndDirection) {
    PlayerControls p;
    p.wheel = 0;                      // full lock left: 14 units before the divisor
    EXPECT_EQ(turn_step(p, 100), 0);  // standing
    p.speed = 2.5f;
    EXPECT_EQ(turn_step(p, 100), 0);  // no direction yet
    p.direction = Direction::forward;
    EXPECT_EQ(turn_step(p, 100), 11);  // 14 / 1.2 = 11.67: trunc(111.67) = 111
    p.direction = Direction::reverse;
    EXPECT_EQ(turn_step(p, 100), -12);  // trunc(88.33) = 88
    p.speed = 14.9f;
    p.direction = Direction::forward;
    EXPECT_EQ(turn_step(p, 0), 7);  // 14 / 2.0
    p.wheel = 28;
    EXPECT_EQ(turn_step(p, 0), -7);
}

TEST(Bonus, FuelAndMoneyCaps) {
    struct Case {
        int32_t in, fuel, money;
    };
    const Case cases[] = {{230, 300, 480},   {224, 299, 474},   {225, 300, 475},  {0, 0, 250},
                          {9749, 300, 9999}, {9748, 300, 9998}, {9800, 300, 9999}};
    for (const Case& c : cases) {
        EXPECT_EQ(fuel_after_bonus(c.in), c.fuel) << c.in;
        EXPECT_EQ(money_after_bonus(c.in), c.money) << c.in;
    }
}

TEST(Autopilot, SettingAndStuckOffsets) {
    EXPECT_EQ(autopilot_setting(nullptr).mode, Autopilot::off);
    EXPECT_EQ(autopilot_setting("nofuel").mode, Autopilot::on_nofuel);
    EXPECT_EQ(autopilot_setting("fast").target_speed, 16.0f);
    EXPECT_EQ(autopilot_setting("").target_speed, 9.0f);
    EXPECT_EQ(autopilot_setting("yes").mode, Autopilot::on);
    struct Case {
        float in, out;
    };
    const Case cases[] = {{0, 60}, {31, 60}, {32, 85}, {61, 85}, {-62, -30}, {86, 30}, {87, 60}};
    for (const Case& c : cases) EXPECT_EQ(next_stuck_offset(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace z8

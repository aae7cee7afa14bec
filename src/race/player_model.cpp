// The table-driven parts of the player's car: speed table, steering, throttle, bonus caps.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "race/player.h"

namespace z8 {
namespace {

// Gear 3's speeds as the game stored them (steps of 2/15 added in float).
constexpr int32_t kGear3Pitch[15] = {40, 41, 43, 44, 46, 47, 49, 50, 52, 53, 55, 56, 58, 59, 61};
constexpr float kGear3Speed[15] = {4.0f,       4.1333332f, 4.2666664f, 4.3999996f, 4.5333328f,
                                   4.666666f,  4.7999992f, 4.9333324f, 5.0666656f, 5.1999989f,
                                   5.3333321f, 5.4666653f, 5.5999985f, 5.7333317f, 5.8666649f};
// The index is the throttle step: 0 to 6 are reverse, and the standing entry has to sit at index
// kZeroStep (7), because steering, throttle and the stop on a state change all rely on it.
constexpr SpeedEntry kLowSteps[14] = {
    {50, -2.5f, 0},       {42, -2.1428571f, 0},  {35, -1.7857141f, 0}, {28, -1.4285712f, 0},
    {21, -1.0714283f, 0}, {14, -0.71428543f, 0}, {7, -0.35714257f, 0}, {0, 0.0f, 1},
    {7, 0.35714287f, 1},  {15, 0.71428573f, 1},  {23, 1.0714285f, 1},  {31, 1.4285715f, 1},
    {39, 1.7857144f, 1},  {47, 2.1428573f, 1}};
// Indexed by the whole part of the absolute speed, so a fast car turns less for the same wheel
// position.
constexpr float kTurnDivisor[16] = {1.01f, 1.1f, 1.2f, 1.3f, 1.3f, 1.3f, 1.3f, 1.3f,
                                    1.4f,  1.5f, 1.5f, 1.6f, 1.8f, 2.0f, 2.0f, 2.0f};

// The runs must add up to kSpeedSteps: 14 + 12 + 15 + 30 + 80 = 151. Speeds must also rise with
// the index, since step_for_speed takes the last entry that fits.
SpeedTable build_speed_table() {
    SpeedTable t{};
    int i = 0;
    for (const SpeedEntry& e : kLowSteps) t[i++] = e;
    for (int k = 0; k < 12; ++k) t[i++] = {35 + 2 * k, 2.5f + 0.125f * static_cast<float>(k), 2};
    for (int k = 0; k < 15; ++k) t[i++] = {kGear3Pitch[k], kGear3Speed[k], 3};
    // Gears 4 and 5 accumulate in single precision; the rounding is part of the table.
    struct Run {
        int count;
        float speed, pitch, speed_add, pitch_add;
        int32_t gear;
    };
    for (Run r : {Run{30, 6.0f, 45.0f, 0.06666667f, 0.6666667f, 4},
                  Run{80, 8.0f, 45.0f, 0.0875f, 0.1875f, 5}}) {
        for (int k = 0; k < r.count; ++k) {
            // The entry is stored before the additions, so gear 4 begins at exactly 6.0. Pitch is
            // cut to a whole number: 45, 45.67 and 46.33 become 45, 45 and 46.
            t[i++] = {static_cast<int32_t>(r.pitch), r.speed, r.gear};
            r.speed += r.speed_add;
            r.pitch += r.pitch_add;
        }
    }
    return t;
}

}  // namespace

const SpeedTable& speed_table() {
    static const SpeedTable table = build_speed_table();
    return table;
}

// Positive is left: wheel 0 gives 14, 14 gives 0 and 28 gives -14.
int32_t turn_of_wheel(int32_t wheel) {
    return kSteerStraight - std::clamp(wheel, 0, kSteerFullRight);
}

float turn_divisor(float speed) {
    // Forward and reverse share the divisors: -2.5 truncates to 2 and uses 1.2, just as 2.5 does.
    const float a = std::fabs(std::trunc(speed));
    return kTurnDivisor[a >= 15.0f ? 15 : static_cast<int>(a)];
}

AutopilotSetting autopilot_setting(const char* value) {
    if (!value) return {};
    if (std::strcmp(value, "nofuel") == 0) return {Autopilot::on_nofuel, 9.0f};
    // No entry of the speed table reaches 16, so this target keeps the autopilot accelerating
    // through to the top step.
    if (std::strcmp(value, "fast") == 0) return {Autopilot::on, 16.0f};
    return {Autopilot::on, 9.0f};
}

// Holding left from straight gives 13, 11, 9, 6, 3, 0, as the rate grows by 0.5 a tick and
// fractions are dropped. Left wins when both keys are down, and changing sides keeps the grown
// rate.
void steer(PlayerControls& c, const DriveInput& in) {
    if (in.analog_wheel) {
        c.steering = std::clamp(*in.analog_wheel, 0, kSteerFullRight);
        c.wheel = c.steering;
        return;
    }
    const float s = static_cast<float>(c.steering);
    if (in.left || in.right) {
        if (in.left) {
            if (c.steering >= 1) c.steering = std::max(static_cast<int32_t>(s - c.rate), 0);
        } else if (c.steering <= 27) {
            const int32_t v = static_cast<int32_t>(s + c.rate);
            // The game caps an overshoot at 27, one short of full lock.
            c.steering = v < 29 ? v : 27;
        }
        c.rate = std::min(c.rate + 0.5f, kSteerRateMax);
    } else {
        // The first tick after release still uses the grown rate, then it drops to 1: from 0 with
        // rate 4 the steering goes to 4, 5, 6. Both branches stop at 14 so the return cannot swing
        // past straight.
        if (c.steering > kSteerStraight) {
            const int32_t v = static_cast<int32_t>(s - c.rate);
            c.steering = v >= kSteerStraight + 1 ? v : kSteerStraight;
        } else if (c.steering < kSteerStraight) {
            c.steering = std::min(static_cast<int32_t>(s + c.rate), kSteerStraight);
        }
        c.rate = 1.0f;
    }
    c.wheel = c.steering;
}

int32_t turn_step(const PlayerControls& c, int32_t heading) {
    if (std::fabs(c.speed) < 0.01f || c.direction == Direction::none) return 0;
    const float t = static_cast<float>(turn_of_wheel(c.wheel)) / turn_divisor(c.speed);
    const float h = static_cast<float>(heading);
    // The sum is truncated, not the turn, so the two sides differ: at heading 100 and speed 4, one
    // notch is 0.77, which gives 0 to the left (100.77) but -1 to the right (99.23).
    const int32_t next = static_cast<int32_t>(c.direction == Direction::forward ? h + t : h - t);
    return next - heading;
}

int32_t throttle(PlayerControls& c, bool accelerate, bool brake) {
    const int32_t old_gear = c.gear;
    if (accelerate) {
        c.direction = Direction::forward;
        if (c.step < kTopStep) ++c.step;
        c.engine_load = true;
    } else if (brake) {
        // Braking forward stops at the standing step, even from step 9 where four steps would pass
        // it; a further tick of braking then starts reverse at step 6.
        if (c.step == kZeroStep) {
            c.direction = Direction::reverse;
            --c.step;
            c.engine_load = true;
        } else if (c.direction == Direction::forward) {
            c.step = std::max(c.step - 4, kZeroStep);
            c.engine_load = false;
        } else {
            c.step = std::max(c.step - 1, 0);
            c.engine_load = true;
        }
    } else {
        // Coasting moves towards standstill from either side. A car that was reversing when
        // accelerate was tapped already counts as forward, so at step 5 it jumps straight to 7.
        if (c.direction == Direction::forward) c.step = std::max(c.step - 1, kZeroStep);
        if (c.direction == Direction::reverse) c.step = std::min(c.step + 1, kZeroStep);
        c.engine_load = false;
    }
    const SpeedEntry& e = speed_table()[c.step];
    c.speed = e.speed;
    c.pitch = e.pitch;
    c.gear = e.gear;
    return old_gear;
}

int32_t step_for_speed(float speed) {
    const SpeedTable& t = speed_table();
    // The scan rounds down: 5.0 gives step 33 (4.9333), not 34 (5.0667). Speeds below the fastest
    // reverse give step 0.
    int32_t best = 0;
    for (int32_t i = 0; i < kSpeedSteps; ++i)
        if (t[i].speed <= speed) best = i;
    return best;
}

int32_t fuel_after_bonus(int32_t fuel) {
    if (fuel == 0) return 0;  // an empty tank ended the race already
    // 224 becomes 299, and from 225 on the result is the cap of 300.
    return fuel >= 225 ? 300 : fuel + 75;
}

int32_t money_after_bonus(int32_t money) {
    // 9748 becomes 9998; from 9749 on the sum would reach the cap, so 9999 is returned.
    return money >= 9749 ? 9999 : money + 250;
}

float next_stuck_offset(float offset) {
    // The subtracted 1 lets an offset slightly over a cycle value still match it: 30 leads to 60,
    // 60 to 85 and 85 back to 30. Zero counts as positive.
    const float m = std::fabs(offset) - 1.0f;
    const float next = m <= 30.0f ? 60.0f : m <= 60.0f ? 85.0f : m <= 85.0f ? 30.0f : 60.0f;
    return offset < 0.0f ? -next : next;
}

}  // namespace z8

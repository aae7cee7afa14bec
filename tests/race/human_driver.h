// A simulated player with a human's reactions: it looks at the race once every 200 ms (what the
// screen and the radar show: the road, the cars ahead, the police) and keeps each decision for
// those 200 ms, like fingers on keys. A steering decision is a held key or a short tap.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "race/race.h"
#include "race/replay.h"

namespace z8::test {

class HumanDriver {
  public:
    static constexpr int kReactionTicks = 6;  // 200 ms
    static constexpr int kTapTicks = 2;       // a quick tap of a steering key

    // The input of the next tick.
    DriveInput next(const RaceContext& ctx) {
        if (tick_ % kReactionTicks == 0) decide(ctx);
        DriveInput in;
        in.accelerate = accelerate_;
        in.brake = brake_;
        const bool steering = steer_ != 0 && (hold_steer_ || tick_ % kReactionTicks < kTapTicks);
        in.left = steering && steer_ > 0;
        in.right = steering && steer_ < 0;
        ++tick_;
        return in;
    }

    // Ticks spent slower than a walking pace while the race ran: the longest such spell.
    int longest_hold() const { return longest_hold_; }

  private:
    struct Seen {
        float ahead;    // along the road in the race direction, from the player
        float lateral;  // offset from the centre line, positive on the player's side of it
        float speed;
        int32_t car_class;
    };

    static float wrap_angle(float a) {
        while (a > 512) a -= 1024;
        while (a < -512) a += 1024;
        return a;
    }

    // Where a car is against the player's chunk: along the road (chunks of their length) and
    // across it on the race's carriageway.
    Seen look_at(const RaceContext& ctx, const Car& c, int32_t dir) const {
        const Road& road = ctx.road;
        const Car& me = ctx.cars[0];
        auto along = [&road](const Car& car) {
            const Vec3& p = road.centre(car.chunk);
            const int32_t a = road.angle(car.chunk);
            return (car.x - p.x) * cos_at(a) + (car.z - p.z) * sin_at(a);
        };
        const float chunk_length = 60.0f;
        const float ahead =
            (static_cast<float>(c.chunk - me.chunk) * chunk_length + along(c) - along(me)) *
            static_cast<float>(dir);
        const Vec3& p = road.centre(c.chunk);
        const Vec3& l = road.lateral(c.chunk);
        const float v = (c.x - p.x) * l.x + (c.z - p.z) * l.z;
        return {ahead, v * static_cast<float>(dir), c.speed, c.car_class};
    }

    void decide(const RaceContext& ctx) {
        const PlayerState& p = ctx.player;
        const Car& me = ctx.cars[0];
        const int32_t dir = ctx.settings.forward ? 1 : -1;
        const float speed = p.controls.speed;
        const Road& road = ctx.road;
        const int32_t n = road.chunk_count;

        if (ctx.status.running && std::fabs(speed) < 2.0f) {
            longest_hold_ = std::max(longest_hold_, ++slow_);
        } else {
            slow_ = 0;
        }

        // The free road ahead in each lane of the race's carriageway, from the cars in sight.
        constexpr float kLanes[4] = {100, 80, 55, 30};
        float free_ahead[4] = {900, 900, 900, 900};
        float block_speed[4] = {99, 99, 99, 99};
        bool police_ahead = false;
        for (size_t k = 1; k < ctx.cars.size(); ++k) {
            const Car& c = ctx.cars[k];
            if (!c.in_use || c.chunk < 0 || std::abs(c.chunk - me.chunk) > 14) continue;
            const Seen s = look_at(ctx, c, dir);
            if (c.car_class == kClassPolice && s.ahead > -30 && s.ahead < 700 && s.lateral > 0)
                police_ahead = true;
            if (s.ahead < -25 || s.ahead > 900) continue;
            for (int l = 0; l < 4; ++l) {
                if (std::fabs(s.lateral - kLanes[l]) > 24) continue;
                const float gap = std::max(s.ahead - 25.0f, 0.0f);
                if (gap < free_ahead[l]) free_ahead[l] = gap, block_speed[l] = s.speed;
            }
        }
        // Stay in the lane unless another is clearly freer; a blocked lane is left for the
        // nearest free one.
        float best = free_ahead[lane_] + 60.0f;
        for (int l = 0; l < 4; ++l) {
            const float penalty = 40.0f * static_cast<float>(std::abs(l - lane_));
            if (free_ahead[l] - penalty > best) best = free_ahead[l] - penalty, lane_ = l;
        }

        // Steering: aim at the lane a little way down the road, allowing for the turn the
        // wheel still gives while it comes back to the middle.
        const int32_t reach = std::clamp(static_cast<int32_t>(std::fabs(speed) / 4.0f) + 2, 2, 5);
        const int32_t aim_chunk = std::clamp(me.chunk + dir * reach, 0, n - 1);
        const Vec3& c = road.centre(aim_chunk);
        const Vec3& l = road.lateral(aim_chunk);
        const float offset = kLanes[lane_] * static_cast<float>(dir);
        const float tx = c.x + offset * l.x, tz = c.z + offset * l.z;
        const float want = std::atan2(tz - p.z, tx - p.x) * 1024.0f / 6.2831853f - 256.0f;
        const int32_t s = p.controls.steering;
        const float div = turn_divisor(speed);
        float settle = 0;
        for (int32_t w = s; w != kSteerStraight; w += w < kSteerStraight ? 1 : -1)
            settle += static_cast<float>(kSteerStraight - w) / div;
        const float sign = speed < 0 ? -1.0f : 1.0f;
        const float err = wrap_angle(want - (static_cast<float>(p.heading) + sign * settle));
        steer_ = 0;
        hold_steer_ = false;
        if (std::fabs(speed) > 0.3f) {
            const float e = err * sign;
            if (std::fabs(e) > 6) steer_ = e > 0 ? 1 : -1;
            // Hold the key only for a big turn from a wheel near the middle; else tap it.
            hold_steer_ = std::fabs(e) > 50 && std::abs(s - kSteerStraight) < 4;
        }

        // Speed: flat out, slower past the police, braking for a slow car close ahead; backing
        // off a wall or a car that holds the car.
        float limit = 20.0f;
        if (police_ahead) limit = 8.5f;
        const float gap = free_ahead[lane_];
        if (gap < 30.0f + speed * 10.0f && block_speed[lane_] < speed)
            limit = std::min(limit, std::max(block_speed[lane_] - 1.0f, 0.0f));
        if (reverse_ > 0) {
            --reverse_;
            accelerate_ = false;
            brake_ = true;
            std::swap(steer_, steer_);
            steer_ = -steer_;
            hold_steer_ = true;
            return;
        }
        if (ctx.status.running && std::fabs(speed) < 1.0f && ++stuck_ >= 5) {
            stuck_ = 0;
            reverse_ = 4;  // 800 ms backwards
        } else if (std::fabs(speed) >= 1.0f) {
            stuck_ = 0;
        }
        accelerate_ = speed < limit;
        brake_ = speed > limit + 1.0f;
    }

    int64_t tick_ = 0;
    int lane_ = 2;
    int steer_ = 0;  // 1 left, -1 right
    bool hold_steer_ = false;
    bool accelerate_ = false, brake_ = false;
    int stuck_ = 0, reverse_ = 0;
    int slow_ = 0, longest_hold_ = 0;
};

}  // namespace z8::test

// A simulated player with a human's reactions: it looks at the race once every 200 ms (what the
// screen and the radar show: the road, the cars ahead, the police) and keeps each decision for
// those 200 ms, like fingers on keys. A steering decision is a held key or a short tap.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "race/bonus.h"
#include "race/race.h"
#include "race/replay.h"

namespace z8::test {

class HumanDriver {
  public:
    static constexpr int kReactionTicks = 6;  // 200 ms
    static constexpr int kTapTicks = 2;       // a quick tap of a steering key
    static constexpr float kTopSpeed = 14.9f;

    // The input of the next tick.
    DriveInput next(const RaceContext& ctx) {
        if (tick_ % kReactionTicks == 0) decide(ctx);
        DriveInput in;
        in.accelerate = accelerate_;
        in.brake = brake_;
        const bool steering = steer_ != 0 && tick_ % kReactionTicks < steer_ticks_;
        in.left = steering && steer_ > 0;
        in.right = steering && steer_ < 0;
        ++tick_;
        return in;
    }

    // The longest spell, in seconds, that the car went slower than a walking pace while the
    // race clock ran.
    double longest_hold() const { return longest_hold_ * kReactionTicks / 30.0; }

  private:
    struct Seen {
        float ahead;    // along the road in the race direction, from the player
        float lateral;  // offset from the centre line, positive on the player's side of it
        float speed;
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
        return {ahead, v * static_cast<float>(dir), c.speed};
    }

    void decide(const RaceContext& ctx) {
        const PlayerState& p = ctx.player;
        const Car& me = ctx.cars[0];
        const int32_t dir = ctx.settings.forward ? 1 : -1;
        const float speed = p.controls.speed;
        const Road& road = ctx.road;
        const int32_t n = road.chunk_count;

        if (ctx.status.state == RaceState::Racing && std::fabs(speed) < 2.0f) {
            longest_hold_ = std::max(longest_hold_, ++slow_);
        } else {
            slow_ = 0;
        }

        // The free road ahead in each lane of the race's carriageway, from the cars in sight,
        // and whether a car is right beside the player in it. Lane 0 is kept clear of the
        // barrier: scraping it costs a sixth of the speed a tick.
        constexpr float kLanes[4] = {104, 82, 58, 30};
        float free_ahead[4] = {900, 900, 900, 900};
        float block_speed[4] = {99, 99, 99, 99};
        bool beside[4] = {false, false, false, false};
        bool police_ahead = false;
        // What is right in the car's own path, for the brakes.
        const Seen self = look_at(ctx, me, dir);
        float path_free = 900, path_speed = 99;
        for (size_t k = 1; k < ctx.cars.size(); ++k) {
            const Car& c = ctx.cars[k];
            if (!c.in_use || c.chunk < 0 || std::abs(c.chunk - me.chunk) > 16) continue;
            const Seen s = look_at(ctx, c, dir);
            // A patrol car watches the six chunks in front of it: slow down just before it and
            // stay slow until past them.
            if (c.car_class == kClassPolice && c.speed < 1 && s.ahead > -420 && s.ahead < 360 &&
                s.lateral > 0)
                police_ahead = true;
            if (s.ahead < -40 || s.ahead > 900) continue;
            // (a car that stands in the way of the lane the car heads for does not count:
            // the car steers round it)
            if (s.ahead > 0 && std::fabs(s.lateral - self.lateral) < 20 &&
                std::fabs(s.lateral - kLanes[lane_]) < 20 && s.ahead - 30 < path_free)
                path_free = std::max(s.ahead - 30.0f, 0.0f), path_speed = s.speed;
            for (int l = 0; l < 4; ++l) {
                if (std::fabs(s.lateral - kLanes[l]) >= 20) continue;
                if (s.ahead < 30) beside[l] = true;
                if (s.ahead < 0) continue;
                const float gap = std::max(s.ahead - 30.0f, 0.0f);
                if (gap < free_ahead[l]) free_ahead[l] = gap, block_speed[l] = s.speed;
            }
        }
        // The lane that gets furthest in the next seconds (a car moving on blocks less than a
        // standing one), staying put unless another is clearly better and free to move into.
        auto worth = [&](int l) {
            constexpr float kHorizon = 120;  // ticks: how far the lane lets the car get in 4 s
            const float open = kTopSpeed * kHorizon;
            const float reach = block_speed[l] > 90
                                    ? open
                                    : free_ahead[l] + std::max(block_speed[l], 0.0f) * kHorizon;
            return std::min(reach, open) - 30.0f * static_cast<float>(std::abs(l - lane_));
        };
        int best_lane = lane_;
        for (int l = 0; l < 4; ++l) {
            if (l == lane_ || beside[l] || beside[(l + lane_) / 2]) continue;
            if (worth(l) > worth(best_lane) + 50.0f) best_lane = l;
        }
        lane_ = best_lane;
        // Scraping the outer barrier (the player hears it): one lane in.
        if (p.held_by_barrier && self.lateral > 90 && lane_ == 0) lane_ = 1;
        // Fuel runs short on a long stage: a fuel can in sight ahead is worth a lane change.
        if (ctx.status.fuel < 240) {
            for (const BonusItem& b : ctx.bonus_items) {
                if (b.kind != kBonusFuel || b.lane < 0) continue;
                const int32_t ahead_chunks = (b.chunk - me.chunk) * dir;
                if (ahead_chunks < 2 || ahead_chunks > 8) continue;
                const float v = kLaneOffsets[static_cast<size_t>(std::clamp(b.lane, 0, 10))] *
                                static_cast<float>(dir);
                for (int l = 0; l < 4; ++l)
                    if (std::fabs(kLanes[l] - v) < 12 && !beside[l] && free_ahead[l] > 60)
                        lane_ = l;
            }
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
        steer_ticks_ = 0;
        if (std::fabs(speed) > 0.3f) {
            const float e = std::fabs(err);
            if (e > 6) steer_ = err * sign > 0 ? 1 : -1;
            // A tap, a longer press or the key held through the 200 ms, by how far off the
            // car points.
            steer_ticks_ = e <= 6 ? 0 : e < 18 ? kTapTicks : e < 45 ? 4 : kReactionTicks;
        }

        // Speed: flat out, slower past the police, braking for a slow car close ahead; backing
        // off a wall or a car that holds the car.
        float limit = 20.0f;
        if (police_ahead) limit = 8.5f;
        const float gap = path_free;
        // Room to stop from this speed (a brake step takes 0.35 off a tick), plus the 200 ms
        // it takes to react.
        const float stopping = 30.0f + 6.0f * speed + 1.5f * speed * speed;
        if (gap < stopping && path_speed < speed)
            limit = std::min(limit, std::max(path_speed - 0.5f, 0.0f));
        if (reverse_ > 0) {
            --reverse_;
            accelerate_ = false;
            brake_ = true;
            steer_ = -steer_;  // backwards the wheel turns the other way
            steer_ticks_ = kReactionTicks;
            return;
        }
        if (ctx.status.running && std::fabs(speed) < 1.0f && ++stuck_ >= 5) {
            stuck_ = 0;
            reverse_ = 4;  // 800 ms backwards
        } else if (std::fabs(speed) >= 1.0f) {
            stuck_ = 0;
        }
        accelerate_ = speed < limit;
        brake_ = speed > limit + 0.2f;
    }

    int64_t tick_ = 0;
    int lane_ = 2;
    int steer_ = 0;        // 1 left, -1 right
    int steer_ticks_ = 0;  // of each 200 ms
    bool accelerate_ = false, brake_ = false;
    int stuck_ = 0, reverse_ = 0;
    int slow_ = 0, longest_hold_ = 0;
};

}  // namespace z8::test

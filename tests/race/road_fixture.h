// A race context on a small straight road along +z (chunk k from z = 1000 + 60k), for the
// rules that need the road and the car table but no window.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "race/driver.h"
#include "race/race.h"

namespace z8::test {

inline std::vector<uint8_t> straight_road_file(int32_t slices) {
    std::vector<uint8_t> out;
    auto put = [&out](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    put(&slices, 4);
    for (int32_t i = 0; i < slices; ++i) {
        const float x = 1000, z = 1000 + 60.0f * static_cast<float>(i), unused = 0, y = 0;
        const uint32_t n = 4, code = 0;
        put(&x, 4), put(&z, 4), put(&unused, 4), put(&y, 4), put(&n, 4);
        for (uint32_t k = 0; k < 2 * n; ++k) put(&code, 4);
    }
    return out;
}

// x of a lane's centre on the straight road (l points along +x).
inline float lane_x(int32_t lane) {
    return 1000 + kLaneOffsets[static_cast<size_t>(lane)];
}

inline std::unique_ptr<RaceContext> road_context(int32_t chunks, int32_t police, int32_t civil) {
    auto ctx = std::make_unique<RaceContext>(std::filesystem::path(), nullptr);
    create_pools(*ctx, 2000, 2000, 2000, 20000, 1000);
    const std::vector<uint8_t> file = straight_road_file(chunks + 1);
    build_road(ctx->road, ctx->pools, file, "test.trk", -1, -1);
    ctx->police_count = police;
    ctx->civil_count = civil;
    ctx->settings.forward = true;
    create_car_table(*ctx);
    init_traffic(*ctx);
    return ctx;
}

// Puts car `slot` on the road as a driven car of a class and model (a 10 x 20 box).
inline int32_t put_car(RaceContext& ctx, int32_t slot, int32_t car_class, int32_t model,
                       int32_t chunk, int32_t lane, float speed, bool forward = true) {
    Car& c = ctx.cars[static_cast<size_t>(slot)];
    c = Car{};
    c.model = model;
    c.car_class = car_class;
    c.in_use = true;
    c.forward = forward ? 1 : 0;
    c.chunk = chunk, c.lane = c.target_lane = lane;
    c.x = lane_x(lane);
    c.z = 1000 + static_cast<float>(chunk) * 60 + 30;
    c.heading = forward ? 0 : 512;
    c.radius = 10;
    c.footprint.corner_x[0] = c.footprint.corner_x[3] = -5;
    c.footprint.corner_x[1] = c.footprint.corner_x[2] = 5;
    c.footprint.corner_z[0] = c.footprint.corner_z[1] = -10;
    c.footprint.corner_z[2] = c.footprint.corner_z[3] = 10;
    c.speed = c.desired_speed = speed;
    c.mass = 1000;
    update_corners(c);
    if (car_class != kClassPlayer) {
        c.driver = allocate_driver(ctx, slot);
        assign_driver(ctx, c.driver, slot, car_class);
    }
    enter_grid(ctx, slot);
    return slot;
}

}  // namespace z8::test

// Camera placement and smoothing.
#include "race/camera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fatal.h"
#include "race/mapexec.h"
#include "race/player.h"
#include "race/race.h"
#include "race/render.h"
#include "race/saturate.h"
#include "race/weg.h"

namespace z8 {

const std::array<int32_t, 1000>& camera_pitch_table() {
    static const std::array<int32_t, 1000> table = [] {
        std::array<int32_t, 1000> t{};
        for (int h = 0; h < 1000; ++h) {
            const double a = std::atan2(static_cast<double>(static_cast<float>(h)), -61.0);
            t[static_cast<size_t>(h)] =
                static_cast<int32_t>(0.5 - (256.0 + 256.0 * (1.570798 - a) / 1.570798));
        }
        return t;
    }();
    return table;
}

void reset_camera(RaceCamera& cam) {
    cam = RaceCamera{};
}

bool step_camera(RaceCamera& cam, const CameraSubject& s) {
    cam.view_pitch = -sat_i32(s.road_pitch);
    cam.view_yaw = -s.heading;
    cam.view_roll = sat_i32(s.road_roll);
    if (cam.mode == 2) {
        const float c = cos_at(angle_sum(s.heading, 256)), sn = sin_at(angle_sum(s.heading, 256));
        cam.position = {-(s.x + cam.offset * c), -(s.y + cam.height), -(s.z + cam.offset * sn)};
        cam.placed_mode = 2;
        return false;
    }
    if (cam.mode != 1 && cam.mode != 4)
        fatal("unknown camera position " + std::to_string(cam.mode));
    cam.yaw += (static_cast<float>(s.heading) - cam.yaw) / 3.0f;
    // Behind the car along the smoothed heading, at a steady distance. The game moved the
    // camera a quarter of the way to its place in the world each tick, so it trailed further
    // behind the faster the car went and jumped in and out at every knock; the quarter steps
    // now close only what is left after a change of view (an F1/F2 switch, the intro).
    const int32_t yaw = sat_i32(cam.yaw);
    const float c = cos_at(angle_sum(yaw, 256)), sn = sin_at(angle_sum(yaw, 256));
    const float along = cam.offset - kChaseTrail;
    const std::array<float, 3> target = {-(s.x + along * c), -(s.y + cam.height),
                                         -(s.z + along * sn)};
    const bool moved = cam.placed_mode != cam.mode || cam.placed_height != cam.height ||
                       cam.placed_offset != cam.offset;
    for (size_t i = 0; i < 3; ++i) {
        const float left = moved ? cam.position[i] - target[i] : cam.lag[i];
        cam.lag[i] = left * 0.75f;
        cam.position[i] = target[i] + cam.lag[i];
    }
    cam.placed_mode = cam.mode;
    cam.placed_height = cam.height;
    cam.placed_offset = cam.offset;
    const int32_t h = std::clamp(sat_i32(cam.height + 0.5f), 0, 999);
    cam.pitch +=
        (static_cast<float>(camera_pitch_table()[static_cast<size_t>(h)]) - cam.pitch) / 3.0f;
    return true;
}

void update_camera(RaceContext& ctx) {
    RaceCamera& cam = ctx.camera;
    if (cam.mode != 1 && cam.mode != 2 && cam.mode != 4)
        fatal("unknown camera position " + std::to_string(cam.mode));
    follow_road(ctx);
    const PlayerState& p = ctx.player;
    const bool body_shown =
        step_camera(cam, CameraSubject{p.x, p.y, p.z, p.heading, p.road_pitch, p.road_roll});
    Mat4 r = identity_matrix();
    if (cam.mode == 2) {
        rotate_x(r, sat_i32(p.road_pitch));
        rotate_z(r, -sat_i32(p.road_roll));
        rotate_y(r, p.heading);
    } else {
        rotate_x(r, sat_i32(cam.pitch));
        rotate_y(r, sat_i32(cam.yaw));
    }
    ctx.renderer.rotation = r;
    ctx.renderer.translation =
        translation_matrix(cam.position[0], cam.position[1], cam.position[2]);
    update_visibility(ctx, cos_at(p.heading + 256), sin_at(p.heading + 256), p.heading, 10);
    const int32_t body = ctx.cars.empty() ? -1 : ctx.cars[0].object;
    if (body >= 0) ctx.pools.objects[body].visible = body_shown;
}

}  // namespace z8

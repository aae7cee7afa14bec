// The race view: the race's world without cars, seen from a camera that flies along the road's
// centre line at four chunks a second, until Escape or the window is closed.
#include "race/race_view.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/sys.h"
#include "race/object3d.h"
#include "race/race.h"
#include "race/render.h"
#include "race/statobj.h"
#include "race/texture.h"
#include "race/weg.h"

namespace z8 {
namespace {

// Each frame advances a Flight by the elapsed milliseconds, places a camera from the resulting
// chunk and fraction, marks the objects and chunks near it visible, then updates and draws the
// scene. The RaceContext carries the road, pools, renderer and camera between these steps, so
// open_race_view has to succeed before a frame is drawn. race_view runs the loop, measures the
// time and releases the textures at the end.
constexpr float kChunksPerMs = 0.004f;
constexpr float kCameraHeight = 25;
constexpr float kCameraSide = 60;
constexpr int32_t kCameraPitch = 1004;  // 20 units short of a full turn: looking slightly down
constexpr int32_t kViewObjects = 800, kViewAnims = 2000, kViewFrames = 4000;
constexpr int32_t kChunksBehind = 2, kChunksAhead = 60;

// Objects within kRaceViewReach of the camera on both axes; the chunks around o.
void view_visibility(RaceContext& ctx, float x, float z, int32_t o) {
    // Truncated to whole units: a camera at x = 100.7 shows objects from x = -3900 to 4100, both
    // ends included. Height plays no part.
    const float ix = static_cast<float>(trunc_i32(x)), iz = static_cast<float>(trunc_i32(z));
    const float reach = kRaceViewReach;
    const int32_t n = static_cast<int32_t>(ctx.pools.objects.capacity());
    // Runs over the pool's whole capacity, so free slots get their flag cleared too.
    for (int32_t i = 0; i < n; ++i) {
        Object3d& obj = ctx.pools.objects[i];
        obj.visible = obj.in_use && ix - reach <= obj.x && obj.x <= ix + reach &&
                      iz - reach <= obj.z && obj.z <= iz + reach;
    }
    Road& road = ctx.road;
    // Half-open range cut to the road: o = 10 gives chunks 8 to 69, and o = 0 starts at 0.
    ctx.draw_first = std::max(o - kChunksBehind, 0);
    ctx.draw_end = std::min(o + kChunksAhead, road.chunk_count);
    for (int32_t k = 0; k < road.chunk_count; ++k) {
        road.chunks[static_cast<size_t>(k)].visible = k >= ctx.draw_first && k < ctx.draw_end;
    }
}

}  // namespace

int32_t Flight::advance(uint32_t elapsed_ms, int32_t chunk_count) {
    t += kChunksPerMs * static_cast<float>(elapsed_ms);
    int32_t o = trunc_i32(t);
    // With 100 chunks the largest o returned is 97, so the camera can read element o + 1. t is
    // reset together with o, because the camera takes t - o as its fraction.
    if (o >= chunk_count - 2 || o < 0) {
        o = 0;
        t = 0;
    }
    return o;
}

// Position is interpolated between elements o and o + 1, while the heading and the sideways
// direction come from o alone and so change in a step at each chunk border.
ViewCamera race_view_camera(const Road& road, int32_t o, float t) {
    const RoadElement& e0 = road.elements[static_cast<size_t>(o)];
    const Vec3& p0 = e0.p;
    const Vec3& p1 = road.elements[static_cast<size_t>(o) + 1].p;
    const Vec3& l = road.lateral(o);
    const float f = t - static_cast<float>(o);
    ViewCamera cam;
    cam.x = p0.x + (p1.x - p0.x) * f + kCameraSide * l.x;
    cam.y = p0.y + (p1.y - p0.y) * f + kCameraHeight;
    cam.z = p0.z + (p1.z - p0.z) * f + kCameraSide * l.z;
    cam.rotation = identity_matrix();
    rotate_x(cam.rotation, kCameraPitch);
    rotate_z(cam.rotation, 0);
    // The mask wraps the angle into 0..1023: a road angle of 100 gives -156, which becomes 868.
    // mat_mul multiplies on the right, so this turn acts on the world before the pitch does.
    rotate_y(cam.rotation, (e0.angle - 256) & 0x3ff);
    cam.translation = translation_matrix(-cam.x, -cam.y, -cam.z);
    return cam;
}

// The caller owns the result and has to release its textures when done. `stage` indexes the stage
// table unchecked here; race_view rejects values out of range first.
std::unique_ptr<RaceContext> open_race_view(const GameContext& context, int32_t stage) {
    auto rcs = open_rcs_archive(context.data_dir, "RCS");
    if (!rcs) {
        log_line("cannot read RCS archive in " + context.data_dir.string());
        return nullptr;
    }
    auto ctx = std::make_unique<RaceContext>(context.data_dir, rcs);
    ctx->stage = stage;
    create_pools(*ctx, kViewObjects, kViewAnims, kViewFrames);
    create_car_table(*ctx);  // scenery borrows slots to measure itself
    Renderer& r = ctx->renderer;
    r.textures.release_all();
    r.textures.limit = kTextureLimit;
    r.viewport = Viewport{0, 0, kScreenW, kScreenH};
    r.background = r.textures.load(*rcs, "back.pcx");
    r.textures.load(*rcs, "2baans.pcx");
    r.textures.load(*rcs, "grass2.pcx");

    const char* file = ctx->stages[static_cast<size_t>(stage)].road_file;
    if (!load_road(*ctx, file)) {
        r.textures.release_all();
        return nullptr;
    }
    std::cout << "race view: " << file << ", " << ctx->road.chunk_count << " chunks" << std::endl;

    load_scenery_textures(*ctx);
    add_sky(*ctx);
    load_stage_scenery(*ctx, stage);
    return ctx;
}

void draw_race_view_frame(RaceContext& ctx, Flight& flight, uint32_t elapsed_ms) {
    const int32_t o = flight.advance(elapsed_ms, ctx.road.chunk_count);
    const ViewCamera cam = race_view_camera(ctx.road, o, flight.t);
    ctx.renderer.rotation = cam.rotation;
    ctx.renderer.translation = cam.translation;
    ctx.camera.position = {-cam.x, 0.0f, -cam.z};
    // Set before the objects are updated and drawn, so that the flags belong to this frame's
    // camera.
    view_visibility(ctx, cam.x, cam.z, o);

    update_objects(ctx);
    begin_3d_frame();
    draw_scene(ctx);
    finish_frame();
}

int race_view(const GameContext& context, int32_t stage) {
    if (!has_window()) {
        log_line("race view: no OpenGL");
        return 1;
    }
    if (stage < 0 || stage >= kStageCount) return 1;
    std::unique_ptr<RaceContext> ctx = open_race_view(context, stage);
    if (!ctx) return 1;

    Clock& clock = game_clock();
    Flight flight;
    // Read after the set-up, so loading time doesn't move the flight.
    uint32_t previous = clock.now_ms();
    InputSnapshot input;
    while (true) {
        const bool quit = poll_input(input);
        if (quit || input.key == kKeyEscape) break;
        const uint32_t now = clock.now_ms();
        // Unsigned subtraction stays right when the counter wraps: from 4294967290 to 10 is 16 ms.
        draw_race_view_frame(*ctx, flight, now - previous);
        previous = now;
    }
    ctx->renderer.textures.release_all();
    return 0;
}

}  // namespace z8

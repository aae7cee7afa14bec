// The race context and what every part of the race shares through it: pools, the car table's slots,
// progress along the road and the standings.
#include "race/race.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/fatal.h"
#include "race/object3d.h"
#include "race/player.h"
#include "race/race_state.h"
#include "race/weg.h"
#include "race/world.h"

namespace z8 {

RaceContext::RaceContext(std::filesystem::path data_folder, std::shared_ptr<const RcsArchive> rcs)
    : data_dir(std::move(data_folder)), archive(std::move(rcs)) {
    // The seed has a resolution of one second, so two contexts made within the same second start
    // with the same random sequence.
    random.seed(static_cast<uint32_t>(game_clock().wall_seconds()));
    kind_texture.fill(-1);
    tile_atlas();
}

void create_pools(RaceContext& ctx, int32_t objects, int32_t anims, int32_t frames,
                  int32_t vertices, int32_t triangles) {
    ctx.pools = make_pools(objects, anims, frames, vertices, triangles);
    ctx.object_meshes.clear();
    // Reserving the full object capacity up front means adding up to one mesh per object does not
    // move the stored elements.
    ctx.object_meshes.reserve(ctx.pools.objects.capacity());
}

void create_car_table(RaceWorld& ctx) {
    // Negative counts are taken as zero, so the table has at least 56 slots. Assigning it anew
    // clears the records of cars already placed.
    const int32_t n = std::max(0, ctx.police_count) + std::max(0, ctx.civil_count) + 56;
    ctx.cars.assign(static_cast<size_t>(n), Car{});
    ctx.car_cursor = 0;
}

// Slots are first handed out in order from 0, so the order of calls decides who gets slot 0, which
// the player code uses, and slots 0 to 5, which are ranked. Freed slots are searched for once the
// cursor has reached the end.
int32_t take_car_slot(RaceWorld& ctx) {
    size_t slot = ctx.car_cursor;
    if (slot >= ctx.cars.size()) {
        slot = ctx.cars.size();
        for (size_t i = 0; i < ctx.cars.size(); ++i) {
            if (!ctx.cars[i].in_use) {
                slot = i;
                break;
            }
        }
        if (slot == ctx.cars.size()) fatal("no more free opponent slots");
    } else {
        ++ctx.car_cursor;
    }
    ctx.cars[slot] = Car{};
    ctx.cars[slot].in_use = true;
    return static_cast<int32_t>(slot);
}

void set_car_footprint(Car& car, const Pools& pools, int32_t frame) {
    car.footprint = frame_footprint(pools, frame);
    // The radius is a copy of the one in the footprint; change both together.
    car.radius = car.footprint.radius;
}

// Each chunk counts 100, plus the signed distance from its centre along the road: 30 units past
// the centre of chunk 12 is 1230, 30 before it 1170. A car off the chunk range gets 0.
int32_t road_progress(const RaceWorld& ctx, int32_t car) {
    const Car& c = ctx.cars[static_cast<size_t>(car)];
    if (c.chunk < 0 || c.chunk >= ctx.road.chunk_count) return 0;
    const Vec3& p = ctx.road.centre(c.chunk);
    const int32_t a = ctx.road.angle(c.chunk);
    const float along = (c.x - p.x) * cos_at(a) + (c.z - p.z) * sin_at(a);
    return 100 * c.chunk + trunc_i32(along);
}

std::optional<std::array<int32_t, 6>> compute_standings(const RaceWorld& ctx, bool strict) {
    if (ctx.cars.size() < 6 || !ctx.road.loaded) return std::nullopt;
    std::array<int32_t, 6> progress{}, place{};
    for (int32_t i = 0; i < 6; ++i) {
        const size_t k = static_cast<size_t>(i);
        progress[k] = road_progress(ctx, i);
        // Place 0 tells rank_cars that the car is still driving, whatever finish_position holds.
        place[k] = ctx.finish[k].finish_seconds != 0 ? ctx.finish[k].finish_position : 0;
    }
    const bool forward = ctx.stages[static_cast<size_t>(std::clamp(ctx.stage, 0, 5))].forward != 0;
    return rank_cars(progress, place, forward, strict);
}

float distance_to_player(const RaceWorld& ctx, float x, float y, float z) {
    const Car& p = ctx.cars[0];
    // This sums the three axis distances instead of taking the straight line: offsets of 3 and 4
    // give 7, not 5. Thresholds compared with it must allow for that.
    return std::fabs(x - p.x) + std::fabs(y - p.y) + std::fabs(z - p.z);
}

void set_camera(RaceWorld& ctx, const CameraPreset& p) {
    ctx.camera.mode = p.mode;
    ctx.camera.height = p.height;
    ctx.camera.offset = p.offset;
}

void apply_state_effects(RaceWorld& ctx, const StateEffects& fx) {
    for (int i = 0; i < fx.sound_count; ++i)
        ctx.events.push_back({.name = fx.sounds[static_cast<size_t>(i)]});
    if (fx.stop_player) {
        ctx.player.controls.speed = 0;
        // The step has to be reset along with the speed, because throttle looks the speed up from
        // the step and would bring the old speed back. Slot 0 is zeroed too, since
        // take_back_player copies its speed into the player.
        ctx.player.controls.step = kZeroStep;
        if (!ctx.cars.empty()) ctx.cars[0].speed = 0;
    }
    if (fx.camera) set_camera(ctx, *fx.camera);
    if (fx.car_shown && !ctx.cars.empty() && ctx.cars[0].object >= 0)
        ctx.pools.objects[ctx.cars[0].object].visible = *fx.car_shown;
}

// Counts the cars already finished, so ask before storing the finish time of the arriving car, or
// it counts itself.
int32_t next_finish_place(const RaceWorld& ctx) {
    int32_t place = 1;
    for (const FinishRecord& f : ctx.finish)
        if (f.finish_seconds != 0) ++place;
    return place;
}

}  // namespace z8

// Pylons on the road: placed in zones, knocked flying by cars, removed when they land.
#include "race/pion.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fatal.h"
#include "race/object3d.h"
#include "race/race.h"
#include "race/statobj.h"
#include "race/weg.h"
#include "race/world.h"

namespace z8 {
namespace {

// Steps the shared generator first, then takes bits 16 to 19 of its new state, giving 0 to 15.
// Each call uses up one draw, so adding or dropping a call shifts every later random result.
int32_t spin(RaceRandom& r) {
    r.next();
    return static_cast<int32_t>((r.state() >> 16) & 15);
}

}  // namespace

void place_pion(RaceContext& ctx, const char* caller, int32_t kind, int32_t chunk, int32_t lane) {
    const int32_t c = ctx.road.chunk_count;
    // A chunk equal to the count passes: with 100 chunks, chunk 100 takes its position from chunk
    // 99, while the record still stores 100.
    if (chunk < 0 || chunk > c) fatal(std::string(caller) + ": chunk value out of bounds");
    auto free =
        std::find_if(ctx.pions.begin(), ctx.pions.end(), [](const Pion& p) { return !p.in_use; });
    if (free == ctx.pions.end()) fatal(std::string(caller) + ": no more free pion objects");
    // The chunk after the last has a centre point but no chunk record of its own.
    const int32_t on = std::min(chunk, c - 1);
    const int32_t o = add_object(ctx, kind);
    Object3d& obj = ctx.pools.objects[o];
    const Vec3 at = ctx.road.lane_point(on, lane, 40);
    obj.x = at.x;
    obj.z = at.z;
    // The 0.1 keeps a pylon on a road of height 0 above the y <= 0 test that counts as landed; a
    // height of 7.8 gives 7.1.
    obj.y = std::trunc(road_height(ctx.road, on, obj.x, obj.z)) + 0.1f;
    obj.anim_kind = kAnimMoving;
    obj.vx = obj.vy = obj.vz = 0;
    obj.yaw = obj.pitch = obj.roll = 0;
    obj.in_use = true;
    build_object_mesh(ctx, o);
    *free = Pion{o, chunk, lane, true, false};
}

void place_road_works(RaceContext& ctx) {
    for (const PionPlan& p : plan_road_works(ctx.road.chunk_count, ctx.road.slice_count,
                                             ctx.settings.forward, ctx.random)) {
        // The name only labels a fatal message; the kind selects the object.
        place_pion(ctx, p.kind == kBarrierKind ? "place_pion_left" : "place_pion_right", p.kind,
                   p.chunk, p.lane);
    }
}

// Runs for one car, yet also advances the pylons already hit, so their fall and spin depend on how
// many calls are made.
void collide_with_pionnen(RaceContext& ctx, int32_t ci) {
    if (ctx.pions.empty()) fatal("collide_with_pionnen: no pion objects allocated");
    const Car& car = ctx.cars[static_cast<size_t>(ci)];
    if (car.chunk == -1 || car.lane == -1) return;
    for (Pion& rec : ctx.pions) {
        if (!rec.in_use) continue;
        Object3d& obj = ctx.pools.objects[rec.object];
        if (rec.hit) {
            obj.vy -= 0.125f;
            obj.vx *= 0.95f, obj.vz *= 0.95f;
            obj.yaw = (obj.yaw + spin(ctx.random)) % 1024;
            obj.pitch = (obj.pitch + spin(ctx.random)) % 1024;
            obj.roll = (obj.roll + spin(ctx.random)) % 1024;
        }
        // Tested before the cell match, so a landed pylon is cleared rather than struck again.
        if (obj.y <= 0) {
            obj.visible = false;
            obj.update_interval = -1;
            // Out of use too, so the visibility pass does not show it again.
            obj.in_use = false;
            rec = Pion{};
        } else if (rec.chunk == car.chunk && rec.lane == car.lane) {
            obj.vx = car.heading_vector.x * car.speed;
            obj.vz = car.heading_vector.z * car.speed;
            // The lift is a third of the summed ground speeds, whatever their signs: vx 18 and vz
            // -24 give vy 14.
            obj.vy = (std::fabs(obj.vx) + std::fabs(obj.vz)) / 3;
            // A pylon in flight keeps its original cell, so another strike there renews its
            // velocity but raises no event.
            if (!rec.hit)
                ctx.events.push_back({.kind = RaceEvent::Kind::pylon,
                                      .distance = distance_to_player(ctx, obj.x, obj.y, obj.z)});
            if (!rec.hit && ci == 0)
                ctx.events.push_back({.kind = RaceEvent::Kind::knock, .speed = car.speed});
            rec.hit = true;
            // One strike ends the call; later records are not advanced in it.
            return;
        }
    }
}

}  // namespace z8

// Bonus item placement and pick-up.
#include "race/bonus.h"

#include <cstdlib>

#include "race/race.h"

namespace z8 {

// Spreads bonus items along the road and hands them to the player's car. place_bonus_items sizes
// the slot list, draws a plan from the race's random generator and gives each planned item a slot
// and a 3D object. During the race pick_up_bonus compares the car's chunk and lane with the slots,
// empties the one that matches, hides its object and credits time, fuel or money. Placement has to
// come first, as both sides share ctx.bonus_items and the object index kept in each slot.
int32_t bonus_object_kind(int32_t kind) {
    return kind == kBonusTime ? 26 : kind == kBonusFuel ? 25 : 24;
}

// Yields one item per 27 chunks, none for 26 or fewer. With 270 chunks, n is 10 and step 23, so h
// runs 20, 43, 66 and so on.
std::vector<BonusPlan> plan_bonus_items(int32_t chunk_count, bool forward, RaceRandom& random) {
    std::vector<BonusPlan> plan;
    if (chunk_count <= 26) return plan;
    const int32_t n = chunk_count / 27;
    const int32_t step = (chunk_count - 40) / n;
    int32_t h = 20, fuel_at = 20;
    constexpr int32_t kLaneOf[4] = {1, 2, 3, 3};
    constexpr int32_t kKindOf[4] = {kBonusMoney, kBonusTime, kBonusFuel, kBonusMoney};
    for (int32_t i = 0; i < n; ++i) {
        // The value comes from the generator's state after the step, not from next()'s result.
        // Three draws per item in this order keep the plan repeatable for a given starting state.
        const uint32_t s1 = (random.next(), random.state());
        const uint32_t s2 = (random.next(), random.state());
        const uint32_t s3 = (random.next(), random.state());
        BonusPlan p;
        // Moves the item back by 0 to 9 chunks, so h = 20 gives chunk 11 to 20.
        p.chunk = h - static_cast<int32_t>(((s1 >> 16) & 0x7fff) % 10);
        const int32_t q = kLaneOf[(s2 >> 16) & 3];
        // Mirrors the lane when driving the other way: 1, 2, 3 become 9, 8, 7.
        p.lane = forward ? q : 10 - q;
        p.kind = kKindOf[(s3 >> 16) & 3];
        // Forces fuel once an item lies 71 or more chunks from the last fuel, counted from chunk
        // 20 at first. A money draw at chunk 105 with fuel_at still 20 is 85 away and turns into
        // fuel.
        if (p.kind == kBonusFuel || std::abs(fuel_at - p.chunk) >= 71) {
            p.kind = kBonusFuel;
            fuel_at = p.chunk;
        }
        plan.push_back(p);
        h += step;
    }
    return plan;
}

PickUp take_bonus_at(std::vector<BonusItem>& items, int32_t chunk, int32_t lane) {
    if (chunk == -1 || lane == -1) return {};
    for (BonusItem& b : items) {
        if (b.kind == kBonusFree || b.chunk != chunk || b.lane != lane) continue;
        // Copied out first, because the reset below wipes the slot's kind and object index.
        const PickUp p{b.kind, b.object};
        b = BonusItem{};
        return p;
    }
    return {};
}

}  // namespace z8

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fatal.h"
#include "race/object3d.h"
#include "race/player.h"
#include "race/race.h"
#include "race/race_state.h"
#include "race/statobj.h"
#include "race/weg.h"
#include "race/world.h"

namespace z8 {

void place_bonus_item(RaceContext& ctx, int32_t chunk, int32_t lane, int32_t kind) {
    const int32_t c = ctx.road.chunk_count;
    if (chunk < 0 || chunk > c)
        fatal("place_bonus_item: chunk value " + std::to_string(chunk) + " out of bounds");
    auto free = std::find_if(ctx.bonus_items.begin(), ctx.bonus_items.end(),
                             [](const BonusItem& b) { return b.kind == kBonusFree; });
    if (free == ctx.bonus_items.end()) fatal("place_bonus_item: no more free bonus objects");
    // A chunk equal to the count passes the check above, but road lookups need an existing chunk,
    // so the last one stands in.
    const int32_t on = std::min(chunk, c - 1);
    const int32_t o = add_object(ctx, bonus_object_kind(kind));
    Object3d& obj = ctx.pools.objects[o];
    const Vec3 at = ctx.road.lane_point(on, lane, 40);
    obj.x = at.x;
    obj.z = at.z;
    // Needs x and z set already, as the road height is taken at that point.
    obj.y = std::trunc(road_height(ctx.road, on, obj.x, obj.z));
    obj.anim_kind = kAnimSpinning;
    obj.yaw = 256 - ctx.road.angle(on);
    obj.in_use = true;
    build_object_mesh(ctx, o);
    *free = BonusItem{obj.x, 0, obj.z, kind, chunk, lane, o};
}

void place_bonus_items(RaceContext& ctx) {
    const int32_t c = ctx.road.chunk_count;
    // The same count as the plan's, so placing it cannot run out of slots.
    ctx.bonus_items.assign(static_cast<size_t>(c > 26 ? c / 27 : 0), BonusItem{});
    for (const BonusPlan& p : plan_bonus_items(c, ctx.settings.forward, ctx.random))
        place_bonus_item(ctx, p.chunk, p.lane, p.kind);
}

void pick_up_bonus(RaceContext& ctx) {
    // An empty list is fatal, so this must not be called before placement or on a road of 26
    // chunks or fewer.
    if (ctx.bonus_items.empty()) fatal("describe_bonus: no bonus objects allocated");
    const Car& player = ctx.cars[0];
    const PickUp p = take_bonus_at(ctx.bonus_items, player.chunk, player.lane);
    if (p.kind == kBonusFree) return;
    if (p.object >= 0) {
        Object3d& obj = ctx.pools.objects[p.object];
        obj.visible = false;
        obj.update_interval = -1;
        // Out of use too, so the visibility pass does not show it again.
        obj.in_use = false;
    }
    RaceStatus& s = ctx.status;
    switch (p.kind) {
        case kBonusTime:
            s.remaining += ctx.tweaks.bonus_time;
            ctx.events.push_back({.kind = RaceEvent::Kind::message, .name = "Time"});
            ctx.events.push_back({.name = "sp_b1.wav"});
            break;
        case kBonusFuel:
            s.fuel = fuel_after_bonus(s.fuel);
            ctx.events.push_back({.kind = RaceEvent::Kind::message, .name = "Fuel"});
            ctx.events.push_back({.name = "sp_b2.wav"});
            break;
        default:
            s.money = money_after_bonus(s.money);
            ctx.events.push_back({.kind = RaceEvent::Kind::message, .name = "Money"});
            ctx.events.push_back({.name = "sp_b3.wav"});
            break;
    }
}

}  // namespace z8

// Bonus items (Time, Fuel, Money) spinning above the lanes, picked up by the player.
#pragma once

#include <cstdint>
#include <vector>

namespace z8 {
class RaceRandom;
}

namespace z8 {

enum BonusKind : int32_t { kBonusFree = 0, kBonusTime = 1, kBonusFuel = 2, kBonusMoney = 3 };

struct BonusItem {
    float x = 0, y = 0, z = 0;
    int32_t kind = kBonusFree;
    int32_t chunk = -1;
    int32_t lane = -1;
    int32_t object = -1;
};

// Scenery kinds of the three items' models.
int32_t bonus_object_kind(int32_t kind);

struct BonusPlan {
    int32_t chunk, lane, kind;
};
// Where the items of a road of `chunk_count` chunks go: one per 27 chunks, spread from chunk 20
// with a random pull-back, and never more than 70 chunks without fuel.
std::vector<BonusPlan> plan_bonus_items(int32_t chunk_count, bool forward, RaceRandom& random);

// The first item in the player's chunk and lane: freed, and its kind and object returned
// (kind 0 when none).
struct PickUp {
    int32_t kind = kBonusFree;
    int32_t object = -1;
};
PickUp take_bonus_at(std::vector<BonusItem>& items, int32_t chunk, int32_t lane);

}  // namespace z8

namespace z8 {

struct RaceContext;

void place_bonus_item(RaceContext& ctx, int32_t chunk, int32_t lane, int32_t kind);
// The pool of chunk count / 27 records and the items of the plan.
void place_bonus_items(RaceContext& ctx);
// At most one item a tick: time, fuel or money for the player, with its announcement.
void pick_up_bonus(RaceContext& ctx);

}  // namespace z8

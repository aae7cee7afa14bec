// Bonus item placement and pick-up.
#include "race/bonus.h"

#include <cstdlib>

namespace z8 {

int32_t bonus_object_kind(int32_t kind) {
    return kind == kBonusTime ? 26 : kind == kBonusFuel ? 25 : 24;
}

std::vector<BonusPlan> plan_bonus_items(int32_t chunk_count, bool forward, RaceRandom& random) {
    std::vector<BonusPlan> plan;
    if (chunk_count <= 26) return plan;
    const int32_t n = chunk_count / 27;
    const int32_t step = (chunk_count - 40) / n;
    int32_t h = 20, fuel_at = 20;
    constexpr int32_t kLaneOf[4] = {1, 2, 3, 3};
    constexpr int32_t kKindOf[4] = {kBonusMoney, kBonusTime, kBonusFuel, kBonusMoney};
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t s1 = random.step(), s2 = random.step(), s3 = random.step();
        BonusPlan p;
        p.chunk = h - static_cast<int32_t>(((s1 >> 16) & 0x7fff) % 10);
        const int32_t q = kLaneOf[(s2 >> 16) & 3];
        p.lane = forward ? q : 10 - q;
        p.kind = kKindOf[(s3 >> 16) & 3];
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
        const PickUp p{b.kind, b.object};
        b = BonusItem{};
        return p;
    }
    return {};
}

}  // namespace z8

// Bonus item and road-works placement, and picking items up.
#include <gtest/gtest.h>

#include <cstdlib>

#include "race/bonus.h"
#include "race/pion.h"
#include "race/race.h"

namespace z8 {
namespace {

// The plan holds one item per full 27 chunks, so 1000 chunks give 37, and each item falls in its
// own ten-chunk window: item 0 in 11 to 20, item 36 in 911 to 920.
TEST(BonusPlan, OnePer27ChunksWithFuelWithin70) {
    RaceRandom rnd(777);
    const std::vector<BonusPlan> plan = plan_bonus_items(1000, true, rnd);
    ASSERT_EQ(plan.size(), 37u);
    EXPECT_GE(plan[0].chunk, 11);
    EXPECT_LE(plan[0].chunk, 20);
    int32_t fuel_at = 20;
    for (size_t i = 0; i < plan.size(); ++i) {
        const int32_t h = 20 + 25 * static_cast<int32_t>(i);  // (1000 - 40) / 37 = 25
        EXPECT_LE(plan[i].chunk, h);
        EXPECT_GT(plan[i].chunk, h - 10);
        EXPECT_GE(plan[i].lane, 1);
        EXPECT_LE(plan[i].lane, 3);
        if (plan[i].kind == kBonusFuel) fuel_at = plan[i].chunk;
        // The distance runs back to the latest fuel can in the plan, or to chunk 20 before the
        // first; a fuel item resets it to 0 just above.
        EXPECT_LT(std::abs(plan[i].chunk - fuel_at), 71);
    }
    // The same seed repeats the random draws, so the two directions differ by the mirroring alone:
    // lane 1 becomes 9, lane 3 becomes 7.
    RaceRandom again(777);
    const std::vector<BonusPlan> backwards = plan_bonus_items(1000, false, again);
    for (size_t i = 0; i < plan.size(); ++i) EXPECT_EQ(backwards[i].lane, 10 - plan[i].lane);
    EXPECT_TRUE(plan_bonus_items(26, true, rnd).empty());
    EXPECT_EQ(plan_bonus_items(27, true, rnd).size(), 1u);
}

TEST(BonusPickUp, FirstMatchingItemOnce) {
    std::vector<BonusItem> items(3);
    items[0] = {0, 0, 0, kBonusTime, 40, 2, 7};
    items[1] = {0, 0, 0, kBonusMoney, 40, 2, 8};
    items[2] = {0, 0, 0, kBonusFuel, 41, 2, 9};
    // Lane -1 matches no item and uses none up: the next call still gets the first one.
    EXPECT_EQ(take_bonus_at(items, 40, -1).kind, kBonusFree);
    PickUp p = take_bonus_at(items, 40, 2);
    EXPECT_EQ(p.kind, kBonusTime);
    EXPECT_EQ(p.object, 7);
    // A taken item keeps its place in the list with chunk and object at -1, so the next call at
    // the same spot falls through to the second item.
    EXPECT_EQ(items[0].chunk, -1);
    EXPECT_EQ(items[0].object, -1);
    EXPECT_EQ(take_bonus_at(items, 40, 2).kind, kBonusMoney);  // the second, next tick
    EXPECT_EQ(take_bonus_at(items, 40, 2).kind, kBonusFree);
    EXPECT_EQ(bonus_object_kind(kBonusTime), 26);
    EXPECT_EQ(bonus_object_kind(kBonusFuel), 25);
    EXPECT_EQ(bonus_object_kind(kBonusMoney), 24);
}

TEST(RoadWorks, ZonesOfACameraPostAndTenBarriers) {
    for (bool forward : {true, false}) {
        RaceRandom rnd(99);
        const std::vector<PionPlan> plan = plan_road_works(400, 401, forward, rnd);
        // Four or five zones of 11 entries, the post first; the loops below index by that
        // grouping.
        ASSERT_TRUE(plan.size() == 44u || plan.size() == 55u);
        for (size_t z = 0; z < plan.size() / 11; ++z) {
            // Zones start at chunks 20, 50, 80 and so on. Forward, the first has its post at 19
            // and barriers at 20 to 29; backwards, the post is at 21 and the barriers run from 20
            // down to 11.
            const int32_t s = static_cast<int32_t>(20.0f * (1.0f + 1.5f * static_cast<float>(z)));
            const PionPlan& post = plan[z * 11];
            EXPECT_EQ(post.kind, kCameraPostKind);
            EXPECT_EQ(post.chunk, forward ? s - 1 : s + 1);
            EXPECT_EQ(post.lane, forward ? 0 : 10);
            for (int32_t i = 0; i < 10; ++i) {
                const PionPlan& b = plan[z * 11 + 1 + static_cast<size_t>(i)];
                EXPECT_EQ(b.kind, kBarrierKind);
                EXPECT_EQ(b.chunk, forward ? s + i : s - i);
                if (forward)
                    EXPECT_TRUE(b.lane == 0 || b.lane == 1);
                else
                    EXPECT_TRUE(b.lane == 9 || b.lane == 10);
            }
        }
    }
    RaceRandom rnd(5);
    // Backwards the barriers count down from the zone's start, so a short road is where a chunk
    // could drop below 0.
    for (const PionPlan& p : plan_road_works(20, 21, false, rnd)) EXPECT_GE(p.chunk, 0);
}

}  // namespace
}  // namespace z8

// The made-up race results of --fake-race.
#include <gtest/gtest.h>

#include "main/game.h"

namespace z8 {
namespace {

TEST(FakeRace, DriversFillTheFreePositions) {
    struct Case {
        int32_t p;
        std::array<int16_t, 5> positions;
    };
    const Case cases[] = {{1, {2, 3, 4, 5, 6}}, {3, {1, 2, 4, 5, 6}}, {6, {1, 2, 3, 4, 5}}};
    for (const auto& c : cases) {
        // Place p takes 240 + 7p seconds, so p = 3 gives 261, and the drivers get the places left
        // over in ascending order: 1, 2, 4, 5, 6.
        FakeResult r = fake_result(c.p);
        EXPECT_EQ(r.time, 240 + 7 * c.p);
        EXPECT_EQ(r.racer_position, c.positions) << c.p;
        // Both arrays share one index: driver k's time follows from driver k's place.
        for (size_t k = 0; k < 5; ++k) EXPECT_EQ(r.racer_time[k], 240 + 7 * c.positions[k]);
    }
    FakeResult first = fake_result(1);
    EXPECT_EQ(first.time, 247);
    EXPECT_EQ(first.racer_time, (std::array<int32_t, 5>{254, 261, 268, 275, 282}));
    FakeResult last = fake_result(6);
    EXPECT_EQ(last.time, 282);
    EXPECT_EQ(last.racer_time, (std::array<int32_t, 5>{247, 254, 261, 268, 275}));
}

TEST(FakeRace, AppliedAsADrivenRace) {
    RaceInfo info{};
    info.money = 1000;
    // Place 4 takes 240 + 28 = 268 seconds, and 500 is added to the money already there, so 1000
    // becomes 1500.
    apply_fake_result(info, 4);
    EXPECT_EQ(info.race_done, 1);
    EXPECT_EQ(info.position, 4);
    EXPECT_EQ(info.time, 268);
    EXPECT_EQ(info.money, 1500);
    EXPECT_EQ(info.racer_position, (std::array<int16_t, 5>{1, 2, 3, 5, 6}));
}

}  // namespace
}  // namespace z8

// Visibility: the cell box with its clamps, the wedge, object and chunk flags, the draw range.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "race/mapexec.h"
#include "race/race.h"
#include "race_fixtures.h"

namespace z8::test {
namespace {

TEST(VisibilityBox, WindowsAndClamps) {
    struct Case {
        const char* what;
        float x, z, c, s;
        VisibilityBox want;
    } cases[] = {
        // Looking along -x at x = 10: cells -48..24, the low end below 0 -> cells 0..72.
        {"near the origin, -x", 10, 3000, -1, 0, {0, 2160, 1920, 4080}},
        {"ahead along +x", 3000, 3000, 1, 0, {2280, 4440, 1920, 4080}},
        {"ahead along -z", 3000, 3000, 0, -1, {1920, 4080, 1560, 3720}},
        {"at c = 0.5 exactly", 3000, 3000, 0.5f, 0.5f, {1920, 4080, 1920, 4080}},
        // Past the world's end: a box of 72 cells at the far end.
        {"far end", 6000000, 3000, 1, 0, {5997840, 6000000, 1920, 4080}},
        {"far end, +z", 3000, 5999000, 0, 1, {1920, 4080, 5997840, 6000000}},
        // A cell number of -1 truncates toward zero: -29 / 30 is cell 0.
        {"negative fraction", -29, 3000, 0, 0, {0, 2160, 1920, 4080}},
    };
    for (const Case& c : cases) {
        const VisibilityBox b = visibility_box(c.x, c.z, c.c, c.s);
        EXPECT_EQ(b.low_x, c.want.low_x) << c.what;
        EXPECT_EQ(b.high_x, c.want.high_x) << c.what;
        EXPECT_EQ(b.low_z, c.want.low_z) << c.what;
        EXPECT_EQ(b.high_z, c.want.high_z) << c.what;
    }
}

TEST(VisibilityWedge, PointsAheadAreInside) {
    // Heading 0 at the origin: apex 300 behind (0, -300), sides at (+-300, 0); view along +z.
    const Wedge w = visibility_wedge(0, 0, 0, 10);
    EXPECT_EQ(w.lx, 0);
    EXPECT_EQ(w.lz, -300);
    EXPECT_EQ(w.r1x, 300);
    EXPECT_EQ(w.r2x, -300);
    struct Case {
        int32_t x, z;
        bool in;
    } cases[] = {{0, 1000, true}, {0, -1000, false}, {2000, 1000, false}, {250, 10, true},
                 {0, -299, true}, {0, -300, false},  {-290, 0, true},     {-310, 0, false}};
    for (const Case& c : cases) EXPECT_EQ(w.contains(c.x, c.z), c.in) << c.x << "," << c.z;
    // Far-off points wrap in 32 bits as the game's integers do, without undefined behaviour.
    (void)w.contains(2000000000, -2000000000);
}

struct VisibilityFixture {
    VisibilityFixture() : ctx("", nullptr) {
        create_pools(ctx, 8, 1, 1);
        // 40 chunks of 60 units along +z from (3000, 1000).
        EXPECT_TRUE(build_road(ctx.road, ctx.pools, straight_road(40, 3000, 1000, 0, 60, 4),
                               "t.trk", 0, 1));
    }
    void look(float x, float z, int32_t a) {
        ctx.camera.position = {-x, 0.0f, -z};
        update_visibility(ctx, cos_at(a + 256), sin_at(a + 256), a, 10);
    }
    RaceContext ctx;
};

TEST(Visibility, ObjectsInTheBoxInclusive) {
    VisibilityFixture f;
    f.look(10, 3000, 256);  // view along -x: x 0..2160, z 1920..4080
    struct Case {
        float x, z;
        bool in_use, visible;
    } cases[] = {{2160, 1920, true, true},
                 {0, 4080, true, true},
                 {2160.01f, 2000, true, false},
                 {100, 1919.9f, true, false},
                 {100, 2000, false, false}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        Object3d& o = f.ctx.pools.objects[static_cast<int32_t>(i)];
        o.in_use = cases[i].in_use;
        o.x = cases[i].x, o.z = cases[i].z;
        o.visible = true;
    }
    f.look(10, 3000, 256);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(f.ctx.pools.objects[static_cast<int32_t>(i)].visible, cases[i].visible) << i;
    }
}

TEST(Visibility, ChunksAheadAndTheDrawRange) {
    VisibilityFixture f;
    // On the road at chunk 10 looking along +z (heading 0): chunks ahead within the box.
    f.look(3000, 1000 + 600, 0);
    EXPECT_FALSE(f.ctx.road.chunks[5].visible);
    EXPECT_TRUE(f.ctx.road.chunks[10].visible);
    EXPECT_TRUE(f.ctx.road.chunks[30].visible);
    // The apex is 300 units behind the camera; the box ends at z = 3030 (exclusive).
    EXPECT_EQ(f.ctx.draw_first, 6);
    EXPECT_EQ(f.ctx.draw_end, 34);
    for (int k = 0; k < 40; ++k) {
        EXPECT_EQ(f.ctx.road.chunks[static_cast<size_t>(k)].visible, k >= 6 && k <= 33) << k;
    }

    // Looking away from the road (heading 512, view along -z, from before its start): nothing.
    f.look(3000, 500, 512);
    for (const RoadChunk& c : f.ctx.road.chunks) EXPECT_FALSE(c.visible);
    EXPECT_EQ(f.ctx.draw_first, 0);
    EXPECT_EQ(f.ctx.draw_end, 0);
}

TEST(Visibility, ARoadPointOnTheBoxBoundaryDoesNotCount) {
    // One chunk along +z whose element has no verge points (the next slice has no codes): its
    // points are the centre and the two edges, at x0 - 240, x0 - 120 and x0. Looking along -x
    // near the origin, the box's low x is 0.
    for (float x0 : {0.0f, 1.0f}) {
        RaceContext ctx("", nullptr);
        create_pools(ctx, 1, 1, 1);
        ASSERT_TRUE(build_road(ctx.road, ctx.pools,
                               road_file({{x0 - 120, 500, 0, 4, {}}, {x0 - 120, 560, 0, 0, {}}}),
                               "t.trk", 0, 1));
        ASSERT_EQ(ctx.road.elements[0].a.x, x0);
        ctx.camera.position = {-10.0f, 0.0f, -400.0f};
        update_visibility(ctx, -1, 0, 256, 10);
        ASSERT_EQ(ctx.box.low_x, 0);
        ASSERT_TRUE(ctx.wedge.contains(static_cast<int32_t>(x0) - 120, 500));
        EXPECT_EQ(ctx.road.chunks[0].visible, x0 > 0) << x0;
    }
}

TEST(RaceContextTest, GeneratorIsTheClassicLcg) {
    RaceRandom r(1);
    const int32_t want[] = {16838, 5758, 10113, 17515, 31051, 5627};
    for (int32_t w : want) EXPECT_EQ(r.next(), w);
    RaceRandom coin(1);
    EXPECT_FALSE(coin.coin());  // 16838 is even
    EXPECT_FALSE(coin.coin());  // 5758
    EXPECT_TRUE(coin.coin());   // 10113
    EXPECT_EQ(coin.state(), 1103515245u * (1103515245u * 1103527590u + 12345u) + 12345u);

    SteppedClock clock(0, 987654);
    ScopedClock use(clock);
    RaceContext ctx("", nullptr);
    EXPECT_EQ(ctx.random.state(), 987654u);
}

TEST(RaceContextTest, StandingsShareEqualProgress) {
    RaceContext ctx("", nullptr);
    create_pools(ctx, 1, 1, 1);
    ASSERT_TRUE(build_road(ctx.road, ctx.pools, straight_road(20, 0, 0, 60, 0), "t.trk", 0, 1));
    ctx.cars.resize(5);
    EXPECT_FALSE(compute_standings(ctx));
    ctx.cars.resize(6);
    const int32_t chunk[6] = {3, 7, 7, 1, 12, 5};
    for (size_t i = 0; i < 6; ++i) {
        ctx.cars[i].chunk = chunk[i];
        ctx.cars[i].x = 60.0f * chunk[i] + 20.7f;
    }
    EXPECT_EQ(road_progress(ctx, 1), 720);
    ctx.stage = 0;  // forward
    EXPECT_EQ(*compute_standings(ctx), (std::array<int32_t, 6>{5, 3, 3, 6, 1, 4}));
    ctx.stage = 5;  // the other way
    EXPECT_EQ(*compute_standings(ctx), (std::array<int32_t, 6>{2, 4, 4, 1, 6, 3}));
}

TEST(RaceContextTest, CarSlotsRunOutFatally) {
    RaceContext ctx("", nullptr);
    ctx.police_count = 0, ctx.civil_count = 0;
    create_car_table(ctx);
    ASSERT_EQ(ctx.cars.size(), 56u);
    for (int i = 0; i < 56; ++i) EXPECT_EQ(take_car_slot(ctx), i);
    ctx.cars[30].in_use = false;
    EXPECT_EQ(take_car_slot(ctx), 30);
    EXPECT_FATAL(take_car_slot(ctx), "no more free opponent slots");
}

}  // namespace
}  // namespace z8::test

// Car footprints and collisions.
#include <gtest/gtest.h>

#include <cmath>

#include "race/opponent.h"

namespace z8 {
namespace {

// A 10 x 20 car (x -5..5 would give min 10000 clamped maxima; the game's models lie in the
// positive quadrant around their origin) at (x, z) with heading 0.
Car box_car(float x, float z, float mass, Vec2 velocity) {
    Car c;
    set_footprint(c, {{-5, -10}, {5, 10}});
    c.x = x, c.z = z;
    c.mass = mass;
    c.velocity = velocity;
    c.speed = std::abs(velocity.x) + std::abs(velocity.z);
    c.in_use = true;
    update_corners(c);
    return c;
}

TEST(Footprint, MaximaStartAtZeroAndMinimaAt10000) {
    Car c;
    set_footprint(c, {{-5, -10}, {5, 10}});
    EXPECT_EQ(c.footprint[0].x, -5);
    EXPECT_EQ(c.footprint[2].z, 10);
    EXPECT_FLOAT_EQ(c.radius, std::sqrt(125.0f));
    set_footprint(c, {{-4, -3}, {-2, -1}});  // all negative: the maxima stay 0
    EXPECT_EQ(c.footprint[2].x, 0);
    EXPECT_EQ(c.footprint[2].z, 0);
    EXPECT_EQ(c.radius, 0);
}

TEST(Collision, DistanceNearAndTouching) {
    struct Case {
        float bx, bz;
        int expected;
    };
    const Case cases[] = {{0, 100, 0}, {0, 20.5f, 1}, {11, 5, 1}, {0, 19, 2}, {0, 0, 2}};
    for (const Case& c : cases) {
        Car a = box_car(0, 0, 1000, {0, 0});
        Car b = box_car(c.bx, c.bz, 1000, {0, 0});
        EXPECT_EQ(collide_cars(a, b, false), c.expected) << c.bx << " " << c.bz;
    }
}

TEST(Collision, EqualMassHeadOnBouncesEachBack) {
    Car a = box_car(0, 0, 1000, {0, 3});
    Car b = box_car(0, 20, 1000, {0, -3});
    ASSERT_EQ(collide_cars(a, b, true), 2);
    // u = 0: each gets -0.6 of its own velocity (the mover's then decays by 0.8).
    EXPECT_FLOAT_EQ(b.bump.z, 1.8f);
    EXPECT_FLOAT_EQ(a.bump.z, -1.8f * 0.8f);
    EXPECT_FLOAT_EQ(a.speed, 3 * 0.7f);
    EXPECT_EQ(a.velocity.z, 0.0f);  // touching at once: it does not move on
}

TEST(Collision, HeavyCarBarelyMovesAndBigKnocksAreDropped) {
    Car truck = box_car(0, 0, 10000, {0, 2});
    Car small = box_car(0, 20, 800, {0, 0});
    collide_cars(truck, small, true);
    const float u = 10000.0f * 2 / 10800.0f;
    EXPECT_FLOAT_EQ(small.bump.z, 0.6f * 2 * u);
    EXPECT_FLOAT_EQ(truck.bump.z, 0.6f * (2 * u - 2) * 0.8f);

    Car a = box_car(0, 0, 1000, {0, 9});
    Car b = box_car(0, 20, 1000, {0, -9});
    b.bump = {0, 6};
    collide_cars(a, b, true);
    EXPECT_EQ(b.bump.z, 6.0f);  // 6 + 5.4 would exceed 10: left as it was
    EXPECT_FLOAT_EQ(a.bump.z, -5.4f * 0.8f);
}

TEST(Collision, MoverStopsShortOfTheOther) {
    Car a = box_car(0, 0, 1000, {0, 20});
    Car b = box_car(0, 40, 1000, {0, 0});
    ASSERT_EQ(collide_cars(a, b, true), 2);
    // Clear of the other's circle (2 x 11.18) up to f = 0.8: 16 < 40 - 22.36.
    EXPECT_FLOAT_EQ(a.velocity.z, 0.8f * 20);
}

TEST(PointInQuad, EitherWinding) {
    const std::array<Vec2, 4> cw = {Vec2{0, 0}, Vec2{0, 10}, Vec2{10, 10}, Vec2{10, 0}};
    const std::array<Vec2, 4> ccw = {Vec2{0, 0}, Vec2{10, 0}, Vec2{10, 10}, Vec2{0, 10}};
    for (const auto& q : {cw, ccw}) {
        EXPECT_TRUE(point_in_quad(q, {5, 5}));
        EXPECT_TRUE(point_in_quad(q, {0, 5}));  // on an edge
        EXPECT_FALSE(point_in_quad(q, {11, 5}));
        EXPECT_FALSE(point_in_quad(q, {5, -0.1f}));
    }
}

TEST(CarTable, SlotsAndGrid) {
    Traffic t;
    init_traffic(t, 2, 3, 100);
    EXPECT_EQ(t.cars.size(), 61u);
    EXPECT_EQ(t.grid.size(), 1200u);
    for (int i = 0; i < 61; ++i) EXPECT_EQ(take_car_slot(t), i);
    t.cars[40].in_use = false;
    for (auto& c : t.cars) c.in_use = true;
    t.cars[40].in_use = false;
    EXPECT_EQ(take_car_slot(t), 40);  // searched once the cursor reached the end
    t.cars[3].chunk = 99, t.cars[3].lane = 10;
    t.enter_grid(3);
    EXPECT_EQ(t.cell_at(99, 10), 3);
    t.cars[4] = t.cars[3];
    t.enter_grid(4);  // a later car overwrites
    t.leave_grid(3);  // leaving does not free another car's cell
    EXPECT_EQ(t.cell_at(99, 10), 4);
    t.cars[5].chunk = 100;  // off the grid: ignored
    t.enter_grid(5);
}

TEST(CarTableDeath, FullTable) {
    Traffic t;
    init_traffic(t, 0, 0, 10);
    for (auto& c : t.cars) c.in_use = true;
    t.next_free = 56;
    EXPECT_EXIT(take_car_slot(t), testing::ExitedWithCode(101), "no more free opponent slots");
}

}  // namespace
}  // namespace z8

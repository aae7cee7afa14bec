// Collisions between cars, the lane grid, and the car motion on a straight road.
#include <gtest/gtest.h>

#include <cmath>

#include "race/opponent.h"
#include "race/race.h"
#include "road_fixture.h"

namespace z8 {
namespace {

// A 10 x 20 car at (x, z) with heading 0 moving by `v` this tick.
Car box_car(float x, float z, float mass, float vx, float vz) {
    Car c;
    c.footprint.corner_x[0] = c.footprint.corner_x[3] = -5;
    c.footprint.corner_x[1] = c.footprint.corner_x[2] = 5;
    c.footprint.corner_z[0] = c.footprint.corner_z[1] = -10;
    c.footprint.corner_z[2] = c.footprint.corner_z[3] = 10;
    c.radius = std::sqrt(125.0f);
    c.x = x, c.z = z;
    c.mass = mass;
    c.velocity_x = vx, c.velocity_z = vz;
    c.speed = std::abs(vx) + std::abs(vz);
    c.in_use = true;
    update_corners(c);
    return c;
}

TEST(Collision, DistanceNearAndTouching) {
    struct Case {
        float bx, bz;
        int expected;
    };
    const Case cases[] = {{0, 100, 0}, {0, 20.5f, 1}, {11, 5, 1}, {0, 19, 2}, {0, 0, 2}};
    for (const Case& c : cases) {
        Car a = box_car(0, 0, 1000, 0, 0);
        Car b = box_car(c.bx, c.bz, 1000, 0, 0);
        EXPECT_EQ(collide_cars(a, b, false), c.expected) << c.bx << " " << c.bz;
    }
}

TEST(Collision, EqualMassHeadOnBouncesEachBack) {
    Car a = box_car(0, 0, 1000, 0, 3);
    Car b = box_car(0, 20, 1000, 0, -3);
    ASSERT_EQ(collide_cars(a, b, true), 2);
    // u = 0: each gets -0.6 of its own velocity (the mover's then decays by 0.8).
    EXPECT_FLOAT_EQ(b.bump_z, 1.8f);
    EXPECT_FLOAT_EQ(a.bump_z, -1.8f * 0.8f);
    EXPECT_FLOAT_EQ(a.speed, 3 * 0.7f);
    EXPECT_EQ(a.velocity_z, 0.0f);  // touching at once: it does not move on
}

TEST(Collision, HeavyCarBarelyMovesAndBigKnocksAreDropped) {
    Car truck = box_car(0, 0, 10000, 0, 2);
    Car small = box_car(0, 20, 800, 0, 0);
    collide_cars(truck, small, true);
    const float u = 10000.0f * 2 / 10800.0f;
    EXPECT_FLOAT_EQ(small.bump_z, 0.6f * 2 * u);
    EXPECT_FLOAT_EQ(truck.bump_z, 0.6f * (2 * u - 2) * 0.8f);

    Car a = box_car(0, 0, 1000, 0, 9);
    Car b = box_car(0, 20, 1000, 0, -9);
    b.bump_z = 6;
    collide_cars(a, b, true);
    EXPECT_EQ(b.bump_z, 6.0f);  // 6 + 5.4 would exceed 10: left as it was
    EXPECT_FLOAT_EQ(a.bump_z, -5.4f * 0.8f);
}

TEST(Collision, MoverStopsShortOfTheOther) {
    Car a = box_car(0, 0, 1000, 0, 20);
    Car b = box_car(0, 40, 1000, 0, 0);
    ASSERT_EQ(collide_cars(a, b, true), 2);
    // Clear of the other's circle (2 x 11.18) up to f = 0.8: 16 < 40 - 22.36.
    EXPECT_FLOAT_EQ(a.velocity_z, 0.8f * 20);
}

TEST(PointInQuad, EitherWinding) {
    const std::array<Point2, 4> cw = {Point2{0, 0}, Point2{0, 10}, Point2{10, 10}, Point2{10, 0}};
    const std::array<Point2, 4> ccw = {Point2{0, 0}, Point2{10, 0}, Point2{10, 10}, Point2{0, 10}};
    for (const auto& q : {cw, ccw}) {
        EXPECT_TRUE(point_in_quad(q, {5, 5}));
        EXPECT_TRUE(point_in_quad(q, {0, 5}));  // on an edge
        EXPECT_FALSE(point_in_quad(q, {11, 5}));
        EXPECT_FALSE(point_in_quad(q, {5, -0.1f}));
    }
}

TEST(LaneGrid, LaterCarsOverwriteAndLeavingFreesOnlyOwnCell) {
    auto ctx = test::road_context(100, 2, 3);
    EXPECT_EQ(ctx->traffic.grid.size(), 1200u);
    test::put_car(*ctx, 3, kClassCivil, 0, 99, 10, 0);
    EXPECT_EQ(ctx->traffic.cell_at(99, 10), 3);
    test::put_car(*ctx, 4, kClassCivil, 0, 99, 10, 0);
    leave_grid(*ctx, 3);
    EXPECT_EQ(ctx->traffic.cell_at(99, 10), 4);
    ctx->cars[5].chunk = 100;  // off the grid: ignored
    enter_grid(*ctx, 5);
    ctx->cars[5].chunk = 10, ctx->cars[5].lane = -1;
    enter_grid(*ctx, 5);
    for (int32_t lane = 0; lane < kGridCells; ++lane) EXPECT_EQ(ctx->traffic.cell_at(10, lane), -1);
}

}  // namespace
}  // namespace z8

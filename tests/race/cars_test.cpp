// Collisions between cars, the lane grid, and the car motion on a straight road.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "race/opponent.h"
#include "race/pion.h"
#include "race/race.h"
#include "race/replay.h"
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

TEST(Collision, BodiesInsideEachOtherAreEasedApart) {
    // Where the game's rule would hold them together for good (every move touches at 0.1),
    // the mover is eased out along the line between the centres.
    Car a = box_car(0, 0, 1000, 0, 0);
    Car b = box_car(0, 6, 1000, 0, 0);
    ASSERT_EQ(collide_cars(a, b, true), 2);
    EXPECT_EQ(a.velocity_x, 0.0f);
    EXPECT_FLOAT_EQ(a.velocity_z, -1.0f);
}

TEST(Collision, AMoverThatCannotGoOnSlidesAlongTheOther) {
    // Touching at a corner, moving on would enter the other's circle at once (f = 0). It keeps
    // the part of its step square to the line between the centres, unless that still touches.
    struct Case {
        float bx, bz;
        bool slides;
    };
    for (const Case& c : {Case{9, 19, true}, Case{0, 19, false}}) {
        Car a = box_car(0, 0, 1000, 0, 3);
        Car b = box_car(c.bx, c.bz, 1000, 0, 0);
        ASSERT_EQ(collide_cars(a, b, true), 2) << c.bx;
        const float len = std::hypot(c.bx, c.bz);
        const float nx = c.bx / len, nz = c.bz / len, toward = 3 * nz;
        EXPECT_FLOAT_EQ(a.velocity_x, c.slides ? -toward * nx : 0.0f) << c.bx;
        EXPECT_FLOAT_EQ(a.velocity_z, c.slides ? 3 - toward * nz : 0.0f) << c.bx;
    }
}

// The traffic's motion on the straight test road (along +z, l along +x), with the player
// standing at chunk 50 and the race clock stopped (slots 6..13 then do not decide).
class CarMotion : public testing::Test {
  protected:
    void SetUp() override {
        put(0, kClassPlayer, 50, 6, 0);
        PlayerState& p = ctx_->player;
        p.x = ctx_->cars[0].x, p.z = ctx_->cars[0].z;
        p.chunk = p.last_chunk = 50;
    }
    // A driven car with a body (only cars with a body move).
    Car& put(int32_t slot, int32_t car_class, int32_t chunk, int32_t lane, float speed) {
        test::put_car(*ctx_, slot, car_class, 3, chunk, lane, speed);
        Car& car = ctx_->cars[static_cast<size_t>(slot)];
        car.object = ctx_->pools.objects.take();
        ctx_->pools.objects[car.object].in_use = true;
        return car;
    }
    std::unique_ptr<RaceContext> ctx_ = test::road_context(120, 2, 3);
};

TEST_F(CarMotion, ScrapingTheEdgeCostsSpeedAndAPinnedCarStillMovesAlong) {
    // A knock pushes the car toward the 120 line: 2 units short of it, or already touching it
    // (the game's rule would then scale its whole velocity to 0 and stop it dead).
    for (const float corner_gap : {2.0f, 0.0f}) {
        Car& car = put(6, kClassCivil, 52, 0, 6);
        car.target_lane = 0;
        car.x = 1000 + 115 - corner_gap;
        car.bump_x = 4;
        update_corners(car);
        const float z0 = car.z;
        update_cars(*ctx_);
        EXPECT_FLOAT_EQ(car.speed, 6 * 0.845f) << corner_gap;
        EXPECT_GT(car.z - z0, 2.0f) << corner_gap;
        for (const float x : car.world_corner_x) EXPECT_LE(x, 1000 + 120.5f) << corner_gap;
    }
}

TEST_F(CarMotion, ACarPastTheEndOfAForwardRoadComesBackAtChunk3InItsLane) {
    ctx_->player.x = ctx_->cars[0].x;
    ctx_->cars[0].z = ctx_->player.z = 1000 + 112 * 60 + 30;
    ctx_->cars[0].chunk = ctx_->player.chunk = ctx_->player.last_chunk = 112;
    Car& car = put(20, kClassCivil, 117, 2, 8);
    for (int t = 0; t < 40 && car.chunk > 10; ++t) update_cars(*ctx_);
    EXPECT_EQ(car.chunk, 3);
    EXPECT_EQ(car.lane, 2);
    EXPECT_EQ(car.next_waypoint, 5);
}

TEST_F(CarMotion, FuelLastsThreeHundredChunkChangesAndTheWrongWayIsCalledOnce) {
    RaceStatus& s = ctx_->status;
    s.state = RaceState::Racing;
    s.fuel = 300;
    PlayerState& p = ctx_->player;
    // Forward, then back and forth: every change of chunk costs fuel, whichever way.
    for (int change = 1; change <= 300; ++change) {
        p.chunk = change == 1 ? 51 : (change % 2 ? 51 : 50);
        update_player(*ctx_);
        EXPECT_EQ(p.wrong_way_played, change >= 2) << change;
        if (change < 300) {
            ASSERT_EQ(s.fuel, 300 - change);
            ASSERT_EQ(s.state, RaceState::Racing) << change;
        }
    }
    EXPECT_EQ(s.fuel, 0);
    EXPECT_EQ(s.state, RaceState::OutOfFuel);
    EXPECT_EQ(s.ended_by, kEndFuel);
    EXPECT_FALSE(s.finished_ok);
}

// Cars more than 9 chunks from the player stand until the player comes near. A civilian that
// queues behind such a car, or runs into it, would wait for good, and so would the queue behind
// it and the player: the standing car drives while it is followed closely or pushed.
TEST_F(CarMotion, AStandingCarBeyondTheDrivenRangeDrivesWhenQueuedBehindOrRunInto) {
    RaceContext& ctx = *ctx_;
    {
        // Queued behind: a police car alongside keeps the follower from overtaking.
        Car& follower = put(20, kClassCivil, 57, 2, 6);
        put(6, kClassPolice, 57, 3, 0);
        Car& front = put(21, kClassCivil, 60, 2, 0);
        update_cars(ctx);
        EXPECT_EQ(follower.speed, 0.0f) << "it stops behind the standing car";
        EXPECT_FALSE(is_driven(ctx.traffic, 21));
        update_cars(ctx);
        EXPECT_TRUE(is_driven(ctx.traffic, 21));
        EXPECT_FLOAT_EQ(front.speed, 0.2f);
        // The pair moves on until the follower, too, leaves the driven range.
        const float z0 = front.z;
        for (int t = 0; t < 150; ++t) update_cars(ctx);
        EXPECT_EQ(follower.chunk, 60);
        EXPECT_GT(front.z - z0, 60.0f);
    }
    for (int32_t slot : {6, 20, 21}) {
        leave_grid(ctx, slot);
        ctx.cars[static_cast<size_t>(slot)].in_use = false;
    }
    {
        // Run into: the standing car sits across the follower's lane with its cell in the next
        // lane, so the follower's lane scan does not see it.
        Car& pusher = put(22, kClassCivil, 59, 3, 6);
        pusher.x = test::lane_x(3) + 4;
        update_corners(pusher);
        Car& across = put(23, kClassCivil, 60, 2, 0);
        leave_grid(ctx, 23);
        across.x = test::lane_x(2) - 14;
        across.z = 1000 + 60 * 60 + 6;
        across.heading = 256;
        update_corners(across);
        enter_grid(ctx, 23);
        ASSERT_EQ(across.lane, 2);
        const float x0 = across.x, z0 = across.z;
        bool driven = false;
        for (int t = 0; t < 60; ++t) {
            update_cars(ctx);
            driven = driven || is_driven(ctx.traffic, 23);
        }
        EXPECT_TRUE(driven);
        EXPECT_GT(std::fabs(across.x - x0) + std::fabs(across.z - z0), 1.0f);
        EXPECT_EQ(pusher.chunk, 60);
    }
}

// The partners looked up by where they stand meet the cars that testing every partner meets,
// in the same order: a scramble of cars at all speeds and headings around the player, crossing
// each other's paths and knocked short of their steps, with a car whose position is no number
// (it touches whatever tests it) or one wider than the look-up reaches.
TEST(CarCrowd, PartnersByPlaceCollideAsEveryPartnerDoes) {
    struct Case {
        const char* name;
        uint32_t seed;
        float odd_x, odd_radius;  // of car 40
    };
    const Case cases[] = {
        {"scramble", 1, 0, 10},
        {"another scramble", 2, 0, 10},
        {"a car at no number", 3, std::numeric_limits<float>::quiet_NaN(), 10},
        {"a car as wide as the road", 4, 0, 400},
    };
    for (const Case& c : cases) {
        std::vector<uint64_t> hashes[2];
        for (const bool all_pairs : {true, false}) {
            auto ctx = test::road_context(120, 2, 3);
            ctx->random.seed(c.seed);  // not the wall clock's second: the police draw from it
            std::mt19937 draw(c.seed);
            auto pick = [&draw](int n) {
                return static_cast<int32_t>(draw() % static_cast<uint32_t>(n));
            };
            for (int32_t slot = 0; slot <= 40; ++slot) {
                const int32_t cls = slot == 0  ? kClassPlayer
                                    : slot < 6 ? kClassRacer
                                    : slot < 8 ? kClassPolice
                                               : kClassCivil;
                const int32_t lane = slot == 0 ? 6 : pick(11);
                test::put_car(*ctx, slot, cls, 3, slot == 0 ? 50 : 47 + pick(7), lane,
                              static_cast<float>(pick(40)), pick(2) == 0);
                Car& car = ctx->cars[static_cast<size_t>(slot)];
                car.object = ctx->pools.objects.take();
                ctx->pools.objects[car.object].in_use = true;
                if (slot == 0) continue;
                car.heading = pick(1024);
                car.x += static_cast<float>(pick(41) - 20);
                car.bump_x = static_cast<float>(pick(9) - 4);
                car.bump_z = static_cast<float>(pick(9) - 4);
                if (slot == 40) car.x += c.odd_x, car.radius = c.odd_radius;
                update_corners(car);
            }
            PlayerState& p = ctx->player;
            p.x = ctx->cars[0].x, p.z = ctx->cars[0].z;
            p.chunk = p.last_chunk = 50;
            ctx->traffic.all_pairs = all_pairs;
            for (int t = 0; t < 30; ++t) {
                update_cars(*ctx);
                hashes[all_pairs].push_back(race_hash(*ctx));
            }
        }
        EXPECT_EQ(hashes[0], hashes[1]) << c.name;
    }
}

// A fast car knocked short of its step by the car ahead ends it beside a third car that lay
// beyond the reach of the whole step: the look-up is made again from the shortened step, and
// the third car is knocked as when every partner is tested.
TEST(CarCrowd, AStepCutShortMeetsTheCarsNearItsNewEnd) {
    std::vector<uint64_t> hashes;
    for (const bool all_pairs : {true, false}) {
        auto ctx = test::road_context(120, 2, 3);
        ctx->random.seed(1);
        auto put = [&ctx](int32_t slot, int32_t cls, int32_t chunk, int32_t lane, float speed) {
            test::put_car(*ctx, slot, cls, 3, chunk, lane, speed);
            Car& car = ctx->cars[static_cast<size_t>(slot)];
            car.object = ctx->pools.objects.take();
            ctx->pools.objects[car.object].in_use = true;
            return &car;
        };
        put(0, kClassPlayer, 50, 6, 0);
        ctx->player.x = ctx->cars[0].x, ctx->player.z = ctx->cars[0].z;
        ctx->player.chunk = ctx->player.last_chunk = 50;
        // Slots below 14 wait for the race clock: they keep their speeds.
        Car* fast = put(8, kClassCivil, 48, 2, 60);
        Car* ahead = put(9, kClassCivil, 48, 2, 0);
        Car* beside = put(10, kClassCivil, 48, 2, 0);
        ahead->z = fast->z + 45;
        beside->x = fast->x + 9, beside->z = fast->z + 18;
        update_corners(*ahead), update_corners(*beside);
        ctx->traffic.all_pairs = all_pairs;
        update_cars(*ctx);
        if (all_pairs) {
            EXPECT_LT(fast->z - ahead->z, -20.0f) << "stopped short of the car ahead";
            EXPECT_LT(fast->speed, 60 * 0.7f * 0.99f) << "and knocked the one beside too";
        }
        hashes.push_back(race_hash(*ctx));
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

// Pylons are matched to cars by chunk and lane: the first standing one in the car's cell flies
// off along the car's heading; flying ones fall a little at every call that passes them, and
// are gone once they reach the ground.
TEST_F(CarMotion, APylonInTheCarsCellIsKnockedFlyingFallsAndIsRemoved) {
    RaceContext& ctx = *ctx_;
    ctx.pions.assign(kPionPoolSize, Pion{});
    auto pylon = [&ctx](size_t at, int32_t chunk, int32_t lane, float y) {
        const int32_t o = ctx.pools.objects.take();
        Object3d& obj = ctx.pools.objects[o];
        obj.in_use = obj.visible = true;
        obj.y = y;
        ctx.pions[at] = Pion{o, chunk, lane, true, false};
        return o;
    };
    const int32_t first = pylon(0, 60, 2, 1.0f);
    pylon(1, 60, 2, 1.0f);
    const int32_t elsewhere = pylon(2, 60, 3, 1.0f);
    Car& car = put(7, kClassCivil, 60, 2, 9);
    car.heading_vector = Vec3{0, 0, 1};

    collide_with_pionnen(ctx, 7);
    const Object3d& hit = ctx.pools.objects[first];
    EXPECT_TRUE(ctx.pions[0].hit);
    EXPECT_FLOAT_EQ(hit.vx, 0);
    EXPECT_FLOAT_EQ(hit.vz, 9);
    EXPECT_FLOAT_EQ(hit.vy, 3);
    EXPECT_FALSE(ctx.pions[1].hit) << "one call knocks only the first";
    EXPECT_FALSE(ctx.pions[2].hit);
    EXPECT_FLOAT_EQ(ctx.pools.objects[elsewhere].vy, 0);

    // While it sits in the car's cell it is pushed again at every call, and the second one
    // behind it is never reached.
    collide_with_pionnen(ctx, 7);
    EXPECT_FLOAT_EQ(hit.vz, 9);
    EXPECT_FLOAT_EQ(hit.vy, 3);
    EXPECT_FALSE(ctx.pions[1].hit);

    // A car standing still gives no push; calls for cars in other cells step every flying one.
    Car& still = put(8, kClassCivil, 61, 4, 0);
    still.heading_vector = Vec3{0, 0, 1};
    const int32_t sunk = pylon(3, 61, 4, 0.1f);
    collide_with_pionnen(ctx, 8);
    EXPECT_FLOAT_EQ(hit.vy, 3 - 0.125f);
    EXPECT_FLOAT_EQ(hit.vz, 9 * 0.95f);
    EXPECT_TRUE(ctx.pions[3].hit);
    EXPECT_FLOAT_EQ(ctx.pools.objects[sunk].vz, 0);
    EXPECT_FLOAT_EQ(ctx.pools.objects[sunk].vy, 0);

    put(9, kClassCivil, 80, 5, 4);
    ctx.pools.objects[first].y = 0;  // the first one has landed
    collide_with_pionnen(ctx, 9);
    EXPECT_FALSE(ctx.pions[0].in_use);
    EXPECT_FALSE(ctx.pools.objects[first].in_use);
    EXPECT_FALSE(ctx.pools.objects[first].visible);
    EXPECT_TRUE(ctx.pions[1].in_use);
    EXPECT_FLOAT_EQ(ctx.pools.objects[sunk].vy, -0.125f);
}

}  // namespace
}  // namespace z8

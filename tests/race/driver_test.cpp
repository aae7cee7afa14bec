// Drivers on a small grid: civilian overtaking, racers' lane choice, police chases and pull-overs.
#include "race/driver.h"

#include <gtest/gtest.h>

#include "race/race.h"
#include "road_fixture.h"

namespace z8 {
namespace {

// Places cars by hand on a fresh road, calls drive() for one of them and reads back what it
// decided: the lane and speed it wants, and the state of its police or racer record. A wanted lane
// is only a target, so the pull-over test has to put the car there itself. Records count from
// their own first slot: the police car in slot 6 has police[0], the one in slot 8 has police[2],
// and the racer in slot 1 has racers[0]. Random decisions draw from the RaceRandom that the
// DriveEnv points to.
struct Road {
    std::unique_ptr<RaceContext> ctx = test::road_context(100, 4, 20);
    RaceContext& c() { return *ctx; }
    int32_t add(int32_t slot, int32_t car_class, int32_t model, int32_t chunk, int32_t lane,
                float speed, bool forward = true) {
        return test::put_car(*ctx, slot, car_class, model, chunk, lane, speed, forward);
    }
    Car& car(int32_t i) { return ctx->cars[static_cast<size_t>(i)]; }
    Traffic& t() { return ctx->traffic; }
};

TEST(Civilian, OvertakesASlowerCarAhead) {
    Road r;
    const int32_t me = r.add(20, kClassCivil, 6, 10, 2, 11);  // lotus, cruise 11
    r.add(21, kClassCivil, 8, 13, 2, 4);                      // panda 180 ahead, slower
    RaceRandom rnd;
    DriveEnv env{true, &rnd};
    drive(r.c(), me, env);
    EXPECT_EQ(r.car(me).target_lane, 3);  // the inner lane is free
    EXPECT_EQ(r.car(me).desired_speed, 11.0f);
}

TEST(Civilian, StaysBehindAFasterCarAndWhenTheInnerLaneIsTaken) {
    Road r;
    const int32_t me = r.add(20, kClassCivil, 8, 10, 2, 5);  // panda, cruise 6
    r.add(21, kClassCivil, 6, 13, 2, 9);                     // faster ahead
    RaceRandom rnd;
    DriveEnv env{true, &rnd};
    drive(r.c(), me, env);
    EXPECT_EQ(r.car(me).target_lane, 2);
    EXPECT_EQ(r.car(me).desired_speed, 6.0f);  // min(9, 6): no slowing down

    Road q;
    const int32_t you = q.add(20, kClassCivil, 6, 10, 2, 11);
    q.add(21, kClassCivil, 8, 13, 2, 4);
    q.add(22, kClassCivil, 8, 9, 3, 4);  // alongside in the inner lane
    drive(q.c(), you, env);
    EXPECT_EQ(q.car(you).target_lane, 2);
    EXPECT_EQ(q.car(you).desired_speed, 4.0f);
}

TEST(LaneChoice, Table) {
    struct Case {
        std::array<Gap, 3> status;
        int count;
        int32_t preferred;
        int32_t chosen;
    };
    // Own lane 2 of a forward car; the options are 2, 3, 1.
    const Case cases[] = {
        {{kGapClose, kGapClose}, 2, 3, 2},  // both close: stay
        {{kGapFar, kGapFar}, 2, 3, 3},      // equal: nearer to the preferred lane
        {{kGapFar, kGapFar}, 2, 2, 2},
        {{kGapMedium, kGapEmpty}, 2, 1, 3},  // higher status wins
        {{kGapEmpty, kGapMedium}, 2, 3, 2},
        {{kGapClose, kGapFar, kGapFar}, 3, 2, 3},      // neighbours equal, equally near: first
        {{kGapClose, kGapFar, kGapFar}, 3, 0, 1},      // second strictly nearer
        {{kGapClose, kGapMedium, kGapFar}, 3, 3, 1},   // the higher neighbour
        {{kGapFar, kGapFar, kGapMedium}, 3, 3, 3},     // own equals first: nearness
        {{kGapFar, kGapMedium, kGapFar}, 3, 1, 1},     // own equals second: nearness
        {{kGapFar, kGapMedium, kGapMedium}, 3, 0, 2},  // nothing better, none equal: stay
        {{kGapEmpty}, 1, 0, 2},
    };
    for (const Case& c : cases) {
        Road r;
        const int32_t me = r.add(20, kClassCivil, 0, 10, 2, 5);
        r.add(21, kClassCivil, 8, 14, 2, 3);  // the car ahead of a close lane
        LaneOptions o;
        o.count = c.count;
        const int32_t lanes[3] = {2, 3, 1};
        // Statuses stand in the order of lanes 2, 3 and 1, and each option names car 21 as the one
        // ahead. Only the first count options are filled, so a row with one status offers no
        // neighbour.
        for (int i = 0; i < c.count; ++i)
            o.option[static_cast<size_t>(i)] = {lanes[i], c.status[static_cast<size_t>(i)], 21};
        choose_lane(r.c(), me, o, c.preferred, 7.5f);
        EXPECT_EQ(r.car(me).target_lane, c.chosen) << &c - cases;
        // Car 21's speed of 3 is taken over only when the car stays behind it in a close lane. The
        // first row stays in lane 2 and gets 3; close, far, far with preferred lane 2 moves to
        // lane 3 and keeps the 7.5 passed in.
        EXPECT_EQ(r.car(me).desired_speed, c.status[0] == kGapClose && c.chosen == 2 ? 3.0f : 7.5f);
    }
}

TEST(Police, ChasesAboveNineOnTwoTicksOutOfThree) {
    for (float speed : {9.0f, 9.01f}) {
        int chases = 0;
        const int kTries = 3000;
        // One generator serves all 3000 tries. Made anew with this seed for each try, it would
        // repeat the same draw and the count would be 0 or 3000.
        RaceRandom rnd(12345);
        Road r;
        r.add(0, kClassPlayer, 19, 12, 1, speed);
        const int32_t cop = r.add(6, kClassPolice, kPoliceModel, 10, 0, 0);
        for (int i = 0; i < kTries; ++i) {
            // Without the reset, a chase begun in one try would still be on in the next and be
            // counted again.
            r.t().police[0] = PoliceState{};
            DriveEnv env{true, &rnd};
            drive(r.c(), cop, env);
            if (r.t().police[0].state == kChase) ++chases;
            EXPECT_EQ(r.t().police[0].siren, speed > 9.0f);
        }
        if (speed == 9.0f)
            EXPECT_EQ(chases, 0);
        else
            EXPECT_NEAR(chases, kTries * 2 / 3, kTries / 20);
    }
}

TEST(Police, ChaseLimitTwoPerCar) {
    Road r;
    r.add(0, kClassPlayer, 19, 12, 1, 12);
    const int32_t cop = r.add(8, kClassPolice, kPoliceModel, 10, 0, 0);
    r.t().police[0] = {kChase, 0, 0, 17, 2, true};
    r.t().police[1] = {kChase, 0, 0, 17, 2, true};
    RaceRandom rnd(1);
    // The unchanged state shows that the limit is tested ahead of the draw; a wasted draw would
    // shift the random decisions that come after it.
    const uint32_t before = rnd.state();
    DriveEnv env{true, &rnd};
    drive(r.c(), cop, env);
    EXPECT_EQ(r.t().police[2].state, kPatrol);
    EXPECT_EQ(rnd.state(), before);  // no draw either
    // Zeroed records (target 0 but patrolling) do not count.
    Road fresh;
    EXPECT_EQ(fresh.t().police[0].target, 0);
    EXPECT_EQ(chasers_of(fresh.c(), 0), 0);
}

TEST(Police, CatchFinesThePlayerAndPullsOver) {
    Road r;
    r.add(0, kClassPlayer, 19, 10, 1, 12);
    const int32_t cop = r.add(6, kClassPolice, kPoliceModel, 11, 1, 12);
    r.t().police[0] = {kChase, 0, 0, 17, 2, true};
    RaceRandom rnd;
    DriveEnv env{true, &rnd};
    drive(r.c(), cop, env);  // ahead in the player's lane, within a chunk
    EXPECT_EQ(r.t().player_catches, 1);
    EXPECT_EQ(r.t().police[0].state, kPullOver);
    EXPECT_EQ(r.t().police[0].target, -1);

    // Pull over: to the edge lane, then 350 ticks slowing by 1 % a tick, then parked.
    drive(r.c(), cop, env);
    EXPECT_EQ(r.car(cop).target_lane, 0);
    EXPECT_EQ(r.t().police[0].counter, 350);
    // The grid files a car under its chunk and lane, so the car comes off before its lane changes
    // and goes back on afterwards; otherwise the old cell would still name it.
    leave_grid(r.c(), cop);
    r.car(cop).lane = 0;
    enter_grid(r.c(), cop);
    r.car(cop).desired_speed = 10;
    int ticks = 0;
    while (r.t().police[0].state == kPullOver && ticks < 1000) drive(r.c(), cop, env), ++ticks;
    // A speed of 10 slowed by 1 % 350 times is still about 0.3, so the exact 0 below comes from
    // the 351st tick, which parks the car and returns it to patrol.
    EXPECT_EQ(ticks, 351);
    EXPECT_EQ(r.car(cop).desired_speed, 0.0f);
    EXPECT_EQ(r.t().police[0].state, kPatrol);
}

TEST(Police, CaughtRacerWaitsAtSpeedTwo) {
    Road r;
    const int32_t racer = r.add(1, kClassRacer, 21, 10, 1, 12);
    const int32_t cop = r.add(6, kClassPolice, kPoliceModel, 11, 1, 12);
    r.t().police[0] = {kChase, racer, 0, 17, 2, true};
    RaceRandom rnd;
    DriveEnv env{true, &rnd};
    drive(r.c(), cop, env);
    EXPECT_EQ(r.t().racers[0].target, cop);
    EXPECT_EQ(r.t().racers[0].counter, 100);
    // Half of 3 would be 1.5, under the waiting speed, so the third tick ends at 2, and the
    // counter of 100 runs down only after that.
    r.car(racer).desired_speed = 12;
    int ticks = 0;
    while (r.t().racers[0].target >= 0 && ticks < 1000) drive(r.c(), racer, env), ++ticks;
    EXPECT_EQ(ticks, 3 + 100);  // 12 -> 6 -> 3 -> 2, then 100 ticks
}

TEST(DriverDeath, Misuse) {
    Road r;
    r.car(30).driver = 99999;
    RaceRandom rnd;
    DriveEnv env{true, &rnd};
    EXPECT_EXIT(drive(r.c(), 30, env), testing::ExitedWithCode(101), "cannot drive driver 99999");
    const int32_t d = allocate_driver(r.c(), 30);
    // This first assignment is valid; repeating it is the misuse. EXPECT_EXIT runs its statement
    // in a child process, so this road stays as it is for the checks that follow.
    assign_driver(r.c(), d, 30, kClassCivil);
    EXPECT_EXIT(assign_driver(r.c(), d, 30, kClassCivil), testing::ExitedWithCode(101),
                "cannot assign driver 0 to opponent 30");
    // Driver d is a real entry, so drive() gets past the check of the number and stops at the
    // type.
    r.t().drivers[static_cast<size_t>(d)].type = 9;
    r.car(30).driver = d;
    EXPECT_EXIT(drive(r.c(), 30, env), testing::ExitedWithCode(101), "illegal driver type 9");
}

}  // namespace
}  // namespace z8

// What each computer car wants: a lane and a speed. Civilian traffic keeps right and overtakes,
// racers take the best lane, police watch, chase speeders and pull over after a catch.
#pragma once

#include <array>
#include <cstdint>

#include "race/opponent.h"

namespace z8 {

struct RaceContext;
class RaceRandom;

// Nearest other car ahead and alongside (or behind) in each lane, -1 for none.
struct LaneScan {
    std::array<int32_t, 11> ahead;
    std::array<int32_t, 11> alongside;
};
LaneScan scan_lanes(const RaceContext& ctx, int32_t car);

enum Gap : int32_t { kGapClose = 1, kGapMedium = 2, kGapFar = 3, kGapEmpty = 4 };
Gap gap_status(const Car& a, const Car* ahead);

struct LaneOption {
    int32_t lane;
    Gap status;
    int32_t ahead;  // -1 for none
};
struct LaneOptions {
    std::array<LaneOption, 3> option;
    int count = 0;
};
// The own lane and the free neighbour lanes of the car's carriageway, in the game's order.
LaneOptions lane_options(const RaceContext& ctx, int32_t car, const LaneScan& scan);

// Picks the lane of the options (the first is the own lane), sets the target lane when it
// changes and the desired speed.
void choose_lane(RaceContext& ctx, int32_t car, const LaneOptions& o, int32_t preferred,
                 float speed);

// The chase limit: how many police cars chase `candidate` right now. A chase is not started
// when two already do. (The zeroed records name car 0 as their target, so counting targets
// alone would keep the police from ever chasing the player.)
int32_t chasers_of(const RaceContext& ctx, int32_t candidate);

// What the race around the drivers tells them.
struct DriveEnv {
    bool racing = false;  // the race state is Racing
    RaceRandom* random = nullptr;
};

// Hands a placed car to its driver record: type, preferred lane and cruise speed.
void assign_driver(RaceContext& ctx, int32_t driver, int32_t car, int32_t car_class);
// The first driver record not allocated ("not enough drivers available").
int32_t allocate_driver(RaceContext& ctx, int32_t car);

// One tick of the car's driver.
void drive(RaceContext& ctx, int32_t car, DriveEnv& env);

}  // namespace z8

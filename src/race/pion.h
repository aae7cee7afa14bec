// Road-works zones: a camera post followed by ten barriers on the outer lanes, knocked flying by
// the cars that run into them.
#pragma once

#include <cstdint>
#include <vector>

namespace z8 {
class RaceRandom;
}

namespace z8 {

inline constexpr int kPionPoolSize = 60;
inline constexpr int32_t kBarrierKind = 19;     // "werkweg2.d3d"
inline constexpr int32_t kCameraPostKind = 20;  // "flits.d3d"

struct Pion {
    int32_t object = 0;
    int32_t chunk = -1;
    int32_t lane = 0;
    bool in_use = false;
    bool hit = false;
};

struct PionPlan {
    int32_t kind, chunk, lane;
};
// The zones of a road: four or five, each a camera post and ten barriers, chunks kept on the
// road's slices 0..slice_count - 1.
std::vector<PionPlan> plan_road_works(int32_t chunk_count, int32_t slice_count, bool forward,
                                      RaceRandom& random);

}  // namespace z8

namespace z8 {

struct RaceContext;

// One pylon object (kind 19 "place_pion_left" or 20 "place_pion_right") at a chunk and lane.
void place_pion(RaceContext& ctx, const char* caller, int32_t kind, int32_t chunk, int32_t lane);
// The stage's road-works zones.
void place_road_works(RaceContext& ctx);
// Flying pylons take a step; the first standing one in the car's chunk and lane is knocked.
void collide_with_pionnen(RaceContext& ctx, int32_t car);

}  // namespace z8

// Road-works zones: a camera post followed by ten barriers on the outer lanes, knocked flying by
// the cars that run into them.
#pragma once

#include <cstdint>
#include <vector>

#include "race/random.h"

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

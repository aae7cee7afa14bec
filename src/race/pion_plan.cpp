// Where the road-works zones go.
#include <algorithm>

#include "race/pion.h"
#include "race/race.h"
#include "race/world.h"

namespace z8 {

std::vector<PionPlan> plan_road_works(int32_t chunk_count, int32_t slice_count, bool forward,
                                      RaceRandom& random) {
    std::vector<PionPlan> plan;
    // With 400 chunks k is 20, so the zones start at chunks 20, 50, 80, 110 and, when the coin
    // gives a fifth, 140.
    const int32_t k = chunk_count / 20;
    const int32_t top = slice_count - 1;
    // The lower bound is applied last, so a road without slices (top is -1) still yields chunk 0
    // and not a negative one.
    auto clamp_chunk = [top](int32_t c) { return std::max(std::min(c, top), 0); };
    const int zones = random.coin() ? 5 : 4;
    for (int g = 0; g < zones; ++g) {
        const auto s =
            static_cast<int32_t>(static_cast<float>(k) * (1.0f + 1.5f * static_cast<float>(g)));
        if (forward) {
            plan.push_back({kCameraPostKind, std::max(s - 1, 0), 0});
            // One coin per barrier picks between two neighbouring lanes; adding or reordering
            // draws shifts what the shared generator gives afterwards.
            for (int32_t i = 0; i < 10; ++i)
                plan.push_back({kBarrierKind, clamp_chunk(s + i), random.coin() ? 1 : 0});
        } else {
            plan.push_back({kCameraPostKind, std::min(s + 1, chunk_count), 10});
            for (int32_t i = 0; i < 10; ++i)
                plan.push_back({kBarrierKind, clamp_chunk(s - i), random.coin() ? 9 : 10});
        }
    }
    return plan;
}

}  // namespace z8

// Fuzzes the road file reader, then builds the road when its pools can hold it and asks it for
// chunks, heights and lanes at points taken from the input.
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "race/weg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const z8::Bytes file(data, size);
    const z8::RoadRead read = z8::read_road_slices(file);
    if (read.error != z8::RoadReadError::kNone) {
        if (!read.slices.empty()) std::abort();
        return 0;
    }
    // Fewer than 4 codes (a fatal error by design) or more vertices than the pool: not built.
    constexpr uint64_t kVertices = 20000;
    uint64_t needed = 0;
    for (size_t i = 0; i < read.slices.size(); ++i) {
        if (i + 1 < read.slices.size() && read.slices[i].n < 4) return 0;
        needed += 11 + 2 * static_cast<uint64_t>(read.slices[i].n);
    }
    if (needed > kVertices) return 0;
    z8::Pools pools = z8::make_pools(1, 1, 1, kVertices, 1);
    z8::Road road;
    std::cerr.setstate(std::ios::failbit);  // "weg chunk is -1" lines
    if (!z8::build_road(road, pools, file, "fuzz.trk", 0, 1)) std::abort();
    if (road.chunk_count + 1 != static_cast<int32_t>(read.slices.size())) std::abort();
    for (int32_t k = 0; k < road.chunk_count; ++k) {
        const z8::Vec3& p = road.centre(k);
        const int32_t found = z8::find_chunk(road, k, p.x + 1, p.z + 1);
        if (found < 0 || found >= road.chunk_count) std::abort();
        (void)z8::road_height(road, k, p.x, p.z);
        (void)z8::lane_of(road, k, p.x + 3, p.z - 7);
    }
    return 0;
}

// The road: the road file reader, elements and chunks with their vertices and meshes, the chunk
// search, road height and lanes, and the race's sine and cosine tables.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "race/object3d.h"
#include "race/render.h"
#include "res/bytes.h"

namespace z8 {

struct RaceContext;
struct Car;

// cos and sin of 2 x 3.141596 x i / 1024 (the game's constant, not pi), built once.
const std::array<float, 1024>& cos_table();
const std::array<float, 1024>& sin_table();
inline float cos_at(int32_t angle) {
    return cos_table()[static_cast<size_t>(angle & 0x3ff)];
}
inline float sin_at(int32_t angle) {
    return sin_table()[static_cast<size_t>(angle & 0x3ff)];
}

// Truncation toward zero into 32 bits; NaN and values outside the range give INT32_MIN, as the
// processor's own conversion does, without undefined behaviour.
int32_t trunc_i32(double v);
// atan2(y, x) in 1024 units a turn, truncated: atan2 x 1024 / 6.283185307.
int32_t angle_1024(double y, double x);

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

// The verge texture is an 8 x 8 atlas; corner c of tile k is at (u[k][c], v[k][c]).
struct TileAtlas {
    float u[64][4];
    float v[64][4];
};
const TileAtlas& tile_atlas();

// Lateral offsets along l of lanes 0..10.
inline constexpr std::array<float, 11> kLaneOffsets = {108, 85,  60,  30,  0,   0,
                                                       0,   -30, -60, -85, -108};
inline constexpr int32_t kNoLane = -1;
inline constexpr uint32_t kMaxVergeCodes = 64;

// The cross-section at one slice. Vertex numbers index the shared vertex pool; the positions
// the per-tick searches need are kept beside them.
struct RoadElement {
    int32_t centre = -1, edge_a = -1, edge_b = -1;
    int32_t angle = 0;                 // heading towards the next slice
    std::array<float, 4> plane{};      // a, b, c, d
    std::array<int32_t, 8> barrier{};  // see weg.cpp for the order
    std::vector<int32_t> verge[2];     // first side (outward from edge_b), second (from edge_a)
    Vec3 p, a, b;                      // positions of centre, edge_a, edge_b
    Vec3 forward, lateral, normal;     // f, l, n of the segment to the next slice
    Vec3 outer[2];                     // outermost verge point of each side for visibility
};

struct RoadChunk {
    int32_t element = 0;
    int32_t from = -1, to = -1;  // centre vertices of slices i and i + 1
    Vec3 lateral, forward;
    int32_t mesh = -1;  // index into Road::meshes
    bool visible = false;
};

struct Road {
    bool loaded = false;
    int32_t chunk_count = 0;            // C: the whole race counts chunks with this
    int32_t slice_count = 0;            // N
    std::vector<RoadElement> elements;  // N: one per slice, the last one included
    std::vector<RoadChunk> chunks;      // C
    std::vector<Mesh> meshes;
    // Searches that found no chunk; only the first is reported, as cars past the road's ends
    // are lost every tick.
    mutable int32_t lost_searches = 0;

    const Vec3& centre(int32_t chunk) const { return elements[static_cast<size_t>(chunk)].p; }
    const Vec3& lateral(int32_t chunk) const { return chunks[static_cast<size_t>(chunk)].lateral; }
    int32_t angle(int32_t chunk) const { return elements[static_cast<size_t>(chunk)].angle; }
    // Where cars, pylons and bonus items stand: the centre point of `chunk`, out along the
    // lateral vector of `lateral_chunk` by `lane`'s offset (lanes outside 0..10 taken as the
    // nearest), then `along` further along the road (the lateral vector turned a quarter).
    Vec3 lane_point(int32_t chunk, int32_t lane, float along, int32_t lateral_chunk) const {
        const Vec3& p = centre(chunk);
        const Vec3& l = lateral(lateral_chunk);
        const float v = kLaneOffsets[static_cast<size_t>(lane < 0 ? 0 : lane > 10 ? 10 : lane)];
        return {p.x + v * l.x - l.z * along, p.y + v * l.y, p.z + v * l.z + l.x * along};
    }
    Vec3 lane_point(int32_t chunk, int32_t lane, float along = 0) const {
        return lane_point(chunk, lane, along, chunk);
    }
};

// One slice record of a road file: centre point, code count n and the 2 n verge codes.
struct RoadSlice {
    Vec3 p;
    uint32_t n = 0;
    Bytes codes;  // n codes of the first side, then n of the second, 32 bits each
    uint32_t code(int side, uint32_t k) const;
};
enum class RoadReadError { kNone, kShortFile, kBadRecord };
struct RoadRead {
    std::vector<RoadSlice> slices;
    RoadReadError error = RoadReadError::kNone;
};
// Reads the slice records (views into `file`). The count is checked against the file's size
// before anything is sized from it; fewer than two slices make no road.
RoadRead read_road_slices(Bytes file);

// Builds the road from a road file's bytes into `road` (vertices from the pool). On bad data it
// prints "could not open weg data {name}" or "error reading weg data {name}" and returns false;
// a slice with fewer than 4 codes is fatal "weg: illegal side length {n/2}".
bool build_road(Road& road, Pools& pools, Bytes file, std::string_view name, int32_t road_texture,
                int32_t verge_texture);

// Reads the road file from the data folder and builds it with the textures "2baans.pcx" and
// "grass2.pcx" of the context's renderer (untextured when they are not loaded).
bool load_road(RaceContext& ctx, std::string_view name);

// The chunk that holds (x, z), searched outwards from `start`; "weg chunk is -1" and `start`
// when none does. A start outside the table is fatal.
int32_t find_chunk(const Road& road, int32_t start, float x, float z);

// Height of the chunk's element plane at (x, z).
float road_height(const Road& road, int32_t chunk, float x, float z);

// The tilt of a rise over a run (given squared), 128 for straight up: the pitch and roll of a
// car from the road's heights under it.
inline float road_tilt(float rise, float run_squared) {
    return 128 * rise / std::sqrt(rise * rise + run_squared);
}

// Lane 0..10 of a point by its offset along the chunk's lateral vector, kNoLane off the road.
int32_t lane_of(const Road& road, int32_t chunk, float x, float z);
int32_t lane_of_offset(float v);
int32_t lane_of(const RaceContext& ctx, const Car& car);

}  // namespace z8

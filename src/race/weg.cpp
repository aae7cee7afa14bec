// The road file reader and the road's geometry, chunk search, height and lanes.
#include "race/weg.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/fatal.h"
#include "platform/log.h"
#include "race/object3d.h"
#include "race/race.h"
#include "race/render.h"
#include "race/world.h"
#include "res/archive.h"

namespace z8 {
namespace {

// Turns a road file into geometry and answers where a point lies on it. build_road gets checked
// slices from read_road_slices, makes one cross-section element per slice with its vertices in the
// shared pool, and then joins neighbouring elements into chunk meshes. Chunk i lies between
// elements i and i + 1, so there is one element more than there are chunks. Afterwards find_chunk
// tests a point against the elements' edge lines, road_height solves an element's plane and
// lane_of measures the sideways offset from its centre.
constexpr double kGamePi = 3.141596;  // the game's value, kept: every angle depends on it
constexpr float kRoadHalfWidth = 120;
constexpr float kBarrierHeight = 5;
constexpr float kReservation = 5;  // half width of the central reservation
constexpr float kVergeStep = 60;
// Five 4-byte fields: x, z, a skipped one, y and the code count.
constexpr size_t kSliceHeader = 20;

std::array<float, 1024> make_table(double (*f)(double)) {
    std::array<float, 1024> t{};
    for (size_t i = 0; i < t.size(); ++i) {
        // As the constant is slightly more than pi, quarter turns are not exact: the cosine at
        // step 256 is about -0.0000017, not 0.
        t[i] = static_cast<float>(f(2.0 * kGamePi * static_cast<double>(i) / 1024.0));
    }
    return t;
}

Vec3 sub(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 add_scaled(const Vec3& a, const Vec3& d, float k) {
    return {a.x + d.x * k, a.y + d.y * k, a.z + d.z * k};
}
float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector stays zero (two slices at one point) instead of becoming NaN.
Vec3 normalize(const Vec3& v) {
    const float len = std::sqrt(dot(v, v));
    // Written as a negation so that a NaN length also leaves by this return.
    if (!(len > 0)) return v;
    return {v.x / len, v.y / len, v.z / len};
}

using Slice = RoadSlice;

void set_vertex(PoolVertex& v, const Vec3& p, const Vec3& normal, float u, float tv) {
    v.x = p.x, v.y = p.y, v.z = p.z;
    v.nx = normal.x, v.ny = normal.y, v.nz = normal.z;
    v.u = u, v.v = tv;
}

Vec3 position(const Pools& pools, int32_t vertex) {
    const PoolVertex& v = pools.vertices[vertex];
    return {v.x, v.y, v.z};
}

// The element of slice i with the frame of the segment from `from` to `to`, and nv verge
// points a side.
RoadElement build_element(Pools& pools, int32_t centre, const Vec3& from, const Vec3& to,
                          uint32_t nv) {
    RoadElement e;
    e.centre = centre;
    const Vec3 p = position(pools, centre);
    e.p = p;

    const Vec3 d = sub(to, from);
    const Vec3 f = normalize(d);
    // Up, less its part along f, is square to the segment. For f = (0.8, 0.6, 0) this is (-0.48,
    // 0.64, 0), normalized to (-0.6, 0.8, 0).
    const Vec3 n = normalize(add_scaled(Vec3{0, 1, 0}, f, -f.y));
    // l comes out horizontal whatever the slope; for a level road along +x it is (0, 0, -1), so
    // edge_a lies on the -z side.
    const Vec3 l = normalize(cross(n, f));
    if (d.x == 0) {
        // Headings turn from +x towards +z with 1024 to a turn, so 256 faces +z and -256 faces -z.
        e.angle = d.z < 0 ? -256 : 256;
    } else {
        e.angle = angle_1024(d.z, d.x);
    }
    e.forward = f;
    e.lateral = l;
    e.normal = n;
    e.plane = {n.x, n.y, n.z, -dot(n, p)};
    // road_height divides by this component, so it must not be zero.
    if (e.plane[1] == 0) e.plane[1] = 0.1f;
    pools.vertices[centre].nx = n.x;
    pools.vertices[centre].ny = n.y;
    pools.vertices[centre].nz = n.z;

    // One contiguous run, which the numbering below relies on: two edges, eight barrier points
    // from first + 2, then nv verge points a side from first + 10. With nv = 4 that is 18
    // vertices.
    const int32_t first = pools.vertices.take_run(2 + 8 + 2 * static_cast<int32_t>(nv));
    e.edge_a = first;
    e.edge_b = first + 1;
    // The road is level across: both edges at the centre's height.
    Vec3 a = add_scaled(p, l, kRoadHalfWidth);
    Vec3 b = add_scaled(p, l, -kRoadHalfWidth);
    a.y = b.y = p.y;
    set_vertex(pools.vertices[e.edge_a], a, n, 1, 0);
    set_vertex(pools.vertices[e.edge_b], b, n, 1, 0);
    e.a = a;
    e.b = b;

    // Barrier lines (lower, upper): edge_b, P - 5 l, edge_a, P + 5 l.
    Vec3 inner_b = add_scaled(p, l, -kReservation);
    Vec3 inner_a = add_scaled(p, l, kReservation);
    inner_a.y = inner_b.y = p.y;
    const Vec3 lower[4] = {b, inner_b, a, inner_a};
    for (int k = 0; k < 4; ++k) {
        e.barrier[k * 2] = first + 2 + k * 2;
        e.barrier[k * 2 + 1] = first + 3 + k * 2;
        set_vertex(pools.vertices[e.barrier[k * 2]], lower[k], l, 0, 0);
        set_vertex(pools.vertices[e.barrier[k * 2 + 1]], add_scaled(lower[k], n, kBarrierHeight), l,
                   0, 0);
    }

    // Verges: from the road edge outwards, every further point at height 0.
    int32_t next = first + 10;
    for (int side = 0; side < 2; ++side) {
        const float dir = side == 0 ? -1.0f : 1.0f;
        e.verge[side].resize(nv);
        for (uint32_t k = 0; k < nv; ++k) {
            // Offsets from the centre are 120, 180, 240 and so on; side 0 goes along -l from
            // edge_b, side 1 along +l from edge_a.
            Vec3 q = add_scaled(p, l, dir * (kRoadHalfWidth + kVergeStep * static_cast<float>(k)));
            q.y = k == 0 ? p.y : 0.0f;
            e.verge[side][k] = next;
            set_vertex(pools.vertices[next++], q, Vec3{0, 1, 0}, 0, 0);
        }
        const Vec3 edge = side == 0 ? b : a;
        // At most the eleventh point counts, 720 from the centre; with nv = 4 it is the fourth, at
        // 300. The test for 0 comes first because nv is unsigned and the - 1 would wrap.
        e.outer[side] =
            nv == 0 ? edge : position(pools, e.verge[side][std::min<uint32_t>(nv, 11) - 1]);
    }
    return e;
}

// The mesh of chunk i: road surface, barriers, then the verge quads.
Mesh build_chunk_mesh(const Pools& pools, const RoadElement& e0, const RoadElement& e1,
                      const Slice& slice, int32_t road_texture, int32_t verge_texture) {
    const uint32_t m = slice.n / 2;
    // Roads whose slices differ in their code count: only the points both elements have.
    size_t points = m;
    // Looking at side 0 is enough, as build_element gives both sides the same number of points.
    points = std::min(points, e0.verge[0].size());
    points = std::min(points, e1.verge[0].size());
    const int32_t quads = points > 0 ? static_cast<int32_t>(points) - 1 : 0;

    // The vertices are 8 for the road, 16 for the barriers and 4 per quad on each side; the
    // triangles are 4, 16 and 2 per quad on each side. With 3 quads that makes 48 and 32. Any
    // change to the puts or triangles below must be matched here.
    Mesh mesh(24 + 8 * quads, 20 + 4 * quads);
    int32_t at = 0;
    // Vertices are numbered in the order of these calls, and the triangles further down name them
    // by fixed numbers, so the order must not change alone.
    auto put = [&](int32_t vertex, float u, float v) {
        const PoolVertex& pv = pools.vertices[vertex];
        mesh.set_vertex(at++, pv.x, pv.y, pv.z, u, v);
    };
    // u runs from 0 at the centre to 1 at either edge, so the two halves of the road mirror one
    // texture.
    put(e0.centre, 0, 0);
    put(e0.edge_a, 1, 0);
    put(e1.centre, 0, 1);
    put(e1.edge_a, 1, 1);
    put(e0.centre, 0, 0);
    put(e0.edge_b, 1, 0);
    put(e1.centre, 0, 1);
    put(e1.edge_b, 1, 1);
    for (int line = 0; line < 4; ++line) {
        // The barriers belong to the verge texture's group and use v from 0 to 1/8, the atlas row
        // of tiles 0 to 7, stretched over the length of the chunk.
        put(e0.barrier[line * 2], 0, 1.0f / 8);
        put(e0.barrier[line * 2 + 1], 0, 0);
        put(e1.barrier[line * 2], 1, 1.0f / 8);
        put(e1.barrier[line * 2 + 1], 1, 0);
    }
    const TileAtlas& atlas = tile_atlas();
    for (int side = 0; side < 2; ++side) {
        const auto& v0 = e0.verge[side];
        const auto& v1 = e1.verge[side];
        for (int32_t k = 0; k < quads; ++k) {
            // The mask keeps the index inside the 64 tiles; a code of 70 picks tile 6.
            const uint32_t tile = slice.code(side, static_cast<uint32_t>(k)) & 63;
            const float* u = atlas.u[tile];
            const float* v = atlas.v[tile];
            const size_t a = static_cast<size_t>(k), b = a + 1;
            // Points are numbered outwards, which is opposite directions on the two sides.
            // Swapping a and b here keeps the corners in the same sideways order, so one triangle
            // loop winds both sides alike.
            if (side == 0) {
                put(v0[b], u[0], v[0]);
                put(v0[a], u[1], v[1]);
                put(v1[b], u[3], v[3]);
                put(v1[a], u[2], v[2]);
            } else {
                put(v0[a], u[0], v[0]);
                put(v0[b], u[1], v[1]);
                put(v1[a], u[3], v[3]);
                put(v1[b], u[2], v[2]);
            }
        }
    }

    mesh.begin_group(road_texture);
    mesh.add_triangle(0, 2, 3);
    mesh.add_triangle(0, 3, 1);
    // This half mirrors the first, so its corners go in the reverse order to make both face the
    // same way.
    mesh.add_triangle(4, 7, 6);
    mesh.add_triangle(4, 5, 7);
    mesh.begin_group(verge_texture);
    for (int32_t v = 8; v <= 20; v += 4) {  // barriers, seen from both sides
        mesh.add_triangle(v, v + 2, v + 3);
        mesh.add_triangle(v, v + 3, v + 1);
        mesh.add_triangle(v + 3, v + 2, v);
        mesh.add_triangle(v + 1, v + 3, v);
    }
    for (int32_t v = 24; v < 24 + 8 * quads; v += 4) {
        mesh.add_triangle(v, v + 2, v + 3);
        mesh.add_triangle(v, v + 3, v + 1);
    }
    return mesh;
}

int sign(int64_t v) {
    return (v > 0) - (v < 0);
}

// Which side of element e's edge line (edge_a to edge_b) the point lies on.
int edge_side(const RoadElement& e, int64_t x, int64_t z) {
    // Whole units in 64 bits: the products below soon outgrow 32 bits, as 50000 x 50000 already
    // does.
    const int64_t e1x = trunc_i32(e.a.x), e1z = trunc_i32(e.a.z);
    const int64_t e2x = trunc_i32(e.b.x), e2z = trunc_i32(e.b.z);
    // Positive is ahead of the line, negative behind, 0 on it. For a road along +x with edge_a at
    // (0, -120) and edge_b at (0, 120), the point (10, 0) gives 240 x 10 = 2400, so 1.
    return sign((e2z - e1z) * (x - e1x) + (e2x - e1x) * (e1z - z));
}

[[noreturn]] void chunk_out_of_bounds(int32_t chunk, size_t size) {
    fatal("chunk " + std::to_string(chunk) + " out of array bounds (" + std::to_string(size) + ")");
}

}  // namespace

const std::array<float, 1024>& cos_table() {
    static const std::array<float, 1024> table = make_table([](double a) { return std::cos(a); });
    return table;
}

const std::array<float, 1024>& sin_table() {
    static const std::array<float, 1024> table = make_table([](double a) { return std::sin(a); });
    return table;
}

int32_t trunc_i32(double v) {
    // The bounds are exclusive and one past the range below because truncation goes toward zero:
    // -2147483648.5 still fits. NaN fails both comparisons and takes this return too.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

int32_t angle_1024(double y, double x) {
    // The result lies between -512 and 512; sin_at and cos_at mask it, so -256 reads table entry
    // 768.
    return trunc_i32(std::atan2(y, x) * 1024 / 6.283185307);
}

const TileAtlas& tile_atlas() {
    static const TileAtlas atlas = [] {
        TileAtlas t{};
        for (int k = 0; k < 64; ++k) {
            const float ul = static_cast<float>(k % 8) / 8, ur = ul + 1.0f / 8;
            const float vt = static_cast<float>(k / 8) / 8, vb = vt + 1.0f / 8;
            // Corners go round the tile starting at the larger v on the left. Tile 10 is column 2,
            // row 1: u from 0.25 to 0.375, v from 0.125 to 0.25.
            const float u[4] = {ul, ul, ur, ur}, v[4] = {vb, vt, vt, vb};
            for (int c = 0; c < 4; ++c) {
                t.u[k][c] = u[c];
                t.v[k][c] = v[c];
            }
        }
        return t;
    }();
    return atlas;
}

uint32_t RoadSlice::code(int side, uint32_t k) const {
    // The second side's codes follow all n of the first: with n = 6, side 1 and k = 2 the offset
    // is (6 + 2) x 4 = 32.
    return ByteCursor::get_u32(codes, (static_cast<size_t>(side) * n + k) * 4);
}

RoadRead read_road_slices(Bytes file) {
    RoadRead out;
    if (file.size() < 4) {
        out.error = RoadReadError::kShortFile;
        return out;
    }
    ByteCursor cur(file);
    const int32_t count = *cur.i32();
    // A negative count becomes 0 here and is refused by the next check, instead of turning into a
    // huge unsigned number.
    const uint64_t n_slices = count > 0 ? static_cast<uint64_t>(count) : 0;
    // Every slice takes at least 20 bytes: a count the file cannot hold is refused before any
    // table is sized from it. A road needs two slices for its first chunk.
    if (n_slices < 2 || n_slices > cur.left() / kSliceHeader) {
        out.error = RoadReadError::kBadRecord;
        return out;
    }
    out.slices.resize(n_slices);
    for (Slice& s : out.slices) {
        // Still needed after the count check, since the codes of earlier slices use up bytes that
        // check did not reckon with.
        if (!cur.has(kSliceHeader)) {
            out.slices.clear();
            out.error = RoadReadError::kBadRecord;
            return out;
        }
        s.p.x = *cur.f32();
        s.p.z = *cur.f32();
        // The file stores x and z first; the height follows after one unused field.
        cur.skip(4);
        s.p.y = *cur.f32();
        s.n = *cur.u32();
        // The race turns these into headings, chunk numbers and screen positions.
        if (!std::isfinite(s.p.x) || !std::isfinite(s.p.y) || !std::isfinite(s.p.z)) {
            out.slices.clear();
            out.error = RoadReadError::kBadRecord;
            return out;
        }
        std::optional<Bytes> codes;
        // Eight bytes per code count: 4 for each of the two sides. A count above the limit leaves
        // `codes` empty, so it fails the same way as a file that ends too early.
        if (s.n <= kMaxVergeCodes) codes = cur.take(static_cast<size_t>(s.n) * 8);
        if (!codes) {
            out.slices.clear();
            out.error = RoadReadError::kBadRecord;
            return out;
        }
        s.codes = *codes;
    }
    // A chunk without length has no direction to drive or to draw its edges along.
    for (size_t j = 1; j < out.slices.size(); ++j) {
        const Vec3& a = out.slices[j - 1].p;
        const Vec3& b = out.slices[j].p;
        // Height is left out on purpose of the heading: slices that differ in y alone are refused
        // as well.
        if (a.x == b.x && a.z == b.z) {
            out.slices.clear();
            out.error = RoadReadError::kBadRecord;
            return out;
        }
    }
    return out;
}

bool build_road(Road& road, Pools& pools, Bytes file, std::string_view name, int32_t road_texture,
                int32_t verge_texture) {
    // The slices are views into `file`, which must stay in memory until the meshes are built.
    RoadRead read = read_road_slices(file);
    if (read.error == RoadReadError::kShortFile) {
        log_line("could not open weg data " + std::string(name));
        return false;
    }
    if (read.error != RoadReadError::kNone) {
        log_line("error reading weg data " + std::string(name));
        return false;
    }
    const std::vector<Slice>& slices = read.slices;
    const size_t n_slices = slices.size();

    // Pass 1: centre vertices and the elements and chunks between them. An element's verge
    // lists take the code count of the slice after it; the last slice gets an element too
    // (with the frame of the last chunk), so the last chunk has both of its edge lines.
    Road r;
    r.slice_count = static_cast<int32_t>(n_slices);
    r.chunk_count = r.slice_count - 1;
    r.elements.reserve(n_slices);
    r.chunks.reserve(n_slices - 1);
    std::vector<int32_t> centres(n_slices);
    for (size_t j = 0; j < n_slices; ++j) {
        centres[j] = pools.vertices.take();
        set_vertex(pools.vertices[centres[j]], slices[j].p, Vec3{0, 1, 0}, 0, 0);
        if (j == 0) continue;
        r.elements.push_back(
            build_element(pools, centres[j - 1], slices[j - 1].p, slices[j].p, slices[j].n));
        const RoadElement& e = r.elements.back();
        RoadChunk c;
        c.element = static_cast<int32_t>(j - 1);
        c.from = centres[j - 1];
        c.to = centres[j];
        c.forward = e.forward;
        c.lateral = e.lateral;
        r.chunks.push_back(c);
    }
    r.elements.push_back(build_element(pools, centres[n_slices - 1], slices[n_slices - 2].p,
                                       slices[n_slices - 1].p, slices[n_slices - 1].n));

    // Pass 2: the chunk meshes.
    r.meshes.reserve(r.chunks.size());
    // A separate pass, because a mesh needs element i + 1 and the verge points of both elements.
    // The last slice starts no chunk, so its code count is not tested here.
    for (size_t i = 0; i < r.chunks.size(); ++i) {
        // Four codes make two points a side and so, where both elements have them, one quad.
        if (slices[i].n < 4) fatal("weg: illegal side length " + std::to_string(slices[i].n / 2));
        r.meshes.push_back(build_chunk_mesh(pools, r.elements[i], r.elements[i + 1], slices[i],
                                            road_texture, verge_texture));
        r.chunks[i].mesh = static_cast<int32_t>(i);
    }
    r.loaded = true;
    // The caller's road is replaced only once everything is built; a false return above leaves it
    // as it was.
    road = std::move(r);
    return true;
}

bool load_road(RaceContext& ctx, std::string_view name) {
    auto file = read_file(ctx.data_dir, name);
    if (!file) {
        log_line("could not open weg data " + std::string(name));
        return false;
    }
    // find gives -1 for a texture that is not loaded, and that number goes into the meshes as it
    // is.
    return build_road(ctx.road, ctx.pools, *file, name, ctx.renderer.textures.find("2baans.pcx"),
                      ctx.renderer.textures.find("grass2.pcx"));
}

int32_t find_chunk(const Road& road, int32_t start, float x, float z) {
    const int32_t count = static_cast<int32_t>(road.chunks.size());
    if (start < 0 || start >= count) chunk_out_of_bounds(start, road.chunks.size());
    const int64_t px = trunc_i32(x), pz = trunc_i32(z);
    auto contains = [&](int32_t k) {
        // The point is in the chunk when it is ahead of one edge line and not ahead of the other,
        // or on just one of them. The lines have no ends, so a point far out on the verge counts
        // too.
        return edge_side(road.elements[static_cast<size_t>(k)], px, pz) !=
               edge_side(road.elements[static_cast<size_t>(k) + 1], px, pz);
    };
    if (start > 0 && contains(start)) return start;
    // Steps outwards in turn, the higher chunk first: from 5 in a road of 8 the order is 6, 4, 7,
    // 3, 2, 1. Starting near the last known chunk keeps the search short.
    for (int32_t d = 1;; ++d) {
        const bool up = start + d < count;
        const bool down = start - d > 0;
        if (!up && !down) break;
        if (up && contains(start + d)) return start + d;
        if (down && contains(start - d)) return start - d;
    }
    if (road.lost_searches++ == 0) log_line("weg chunk is -1");
    return start;
}

float road_height(const Road& road, int32_t chunk, float x, float z) {
    // The bound is the element count, so the last slice's number is accepted although it begins no
    // chunk.
    if (chunk < 0 || static_cast<size_t>(chunk) >= road.elements.size()) {
        chunk_out_of_bounds(chunk, road.elements.size());
    }
    const auto& p = road.elements[static_cast<size_t>(chunk)].plane;
    // Solves ax + by + cz + d = 0 for y. With the plane (-0.6, 0.8, 0, -8) and x = 4 it gives 10.4
    // / 0.8 = 13.
    return -(p[0] * x + p[2] * z + p[3]) / p[1];
}

int32_t lane_of_offset(float v) {
    struct Band {
        float above;  // exclusive lower bound
        int32_t lane;
    };
    // Sorted downwards, so the first bound below v decides: 50 passes 94.5 and 72.5 and falls in
    // lane 2. Lane 5 shares offset 0 with lanes 4 and 6 and is not given; exactly 0 yields 6.
    static constexpr Band kBands[] = {{94.5f, 0}, {72.5f, 1}, {45, 2},     {15, 3},     {0, 4},
                                      {-15, 6},   {-45, 7},   {-72.5f, 8}, {-94.5f, 9}, {-120, 10}};
    // The negation also sends NaN to kNoLane. An offset of 120 still counts as lane 0, while -120
    // is already off the road.
    if (!(v <= 120)) return kNoLane;
    for (const Band& b : kBands) {
        if (v > b.above) return b.lane;
    }
    return kNoLane;
}

int32_t lane_of(const Road& road, int32_t chunk, float x, float z) {
    if (chunk < 0 || chunk >= road.chunk_count) return kNoLane;
    const Vec3& p = road.centre(chunk);
    const int32_t a = road.angle(chunk);
    // (sin, -cos) of the heading is the lateral direction seen from above. At heading 0, a point
    // 60 towards -z from the centre has offset 60 and so lane 2.
    return lane_of_offset((x - p.x) * sin_at(a) - (z - p.z) * cos_at(a));
}

int32_t lane_of(const RaceContext& ctx, const Car& car) {
    return lane_of(ctx.road, car.chunk, car.x, car.z);
}

}  // namespace z8

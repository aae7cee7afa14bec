// Visibility of objects and road chunks around the camera: a box of 30-unit cells, reaching
// further in the viewing direction, and a wedge in front of the camera, in whole units.
#include "race/mapexec.h"

#include "race/object3d.h"
#include "race/race.h"
#include "race/weg.h"

namespace z8 {
namespace {

// The box is 72 cells on each axis, 72 x 30 = 2160 units, however it is split around the camera or
// pushed against an end of the world.
constexpr int64_t kCell = 30;
constexpr int64_t kMaxCell = 200000;
constexpr int64_t kWindowCells = 72;
constexpr int32_t kFarEndLow = 5997840;  // (200000 - 72) x 30

// One axis of the box: the camera's cell, the view direction's component on that axis.
void box_axis(float position, float dir, int32_t& low, int32_t& high) {
    const int64_t cell = trunc_i32(position / 30.0f);
    int64_t lo, hi;
    if (dir < -0.5f) {
        lo = cell - 48, hi = cell + 24;
    } else if (dir <= 0.5f) {
        lo = cell - 36, hi = cell + 36;
    } else {
        lo = cell - 24, hi = cell + 48;
    }
    // The upper bound goes first because both tests read the unclamped lo. At position 300 with
    // dir 1, cell 10 gives -14..58, which becomes 0..72, or 0..2160 units.
    if (lo < 0) hi = kWindowCells;
    if (lo < 0) lo = 0;
    const bool past_end = hi > kMaxCell;
    if (past_end) hi = kMaxCell;
    // A camera past the world's end keeps a box of 72 cells at the far end.
    low = past_end ? kFarEndLow : static_cast<int32_t>(lo * kCell);
    high = static_cast<int32_t>(hi * kCell);
}

// 32-bit products and sums, wrapping as the game's integers do.
int32_t wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}
// Multiplying as unsigned makes overflow wrap modulo 2^32, where a signed product would be
// undefined.
int32_t mul(int32_t a, int32_t b) {
    return wrap(static_cast<int64_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)));
}
int32_t sub(int32_t a, int32_t b) {
    return wrap(static_cast<int64_t>(a) - b);
}
int32_t add(int32_t a, int32_t b) {
    return wrap(static_cast<int64_t>(a) + b);
}

// Strict on all four sides: a point on the box's edge is outside.
bool inside(const VisibilityBox& b, int32_t x, int32_t z) {
    return b.low_x < x && x < b.high_x && b.low_z < z && z < b.high_z;
}

}  // namespace

// Tests the point against the lines R2-L and L-R1 only, so the wedge has no far limit and a point
// on either line is out. With L (0,-600), R1 (300,0) and R2 (-300,0), the point (0,100) gives
// -210000 twice and is in, while (400,0) gives t2 = 60000 and is out.
bool Wedge::contains(int32_t px, int32_t pz) const {
    const int32_t t1 = add(mul(sub(r2z, pz), sub(lx, r2x)), mul(sub(px, r2x), sub(lz, r2z)));
    const int32_t t2 = add(mul(sub(lz, pz), sub(r1x, lx)), mul(sub(px, lx), sub(r1z, lz)));
    return t1 < 0 && t2 < 0;
}

VisibilityBox visibility_box(float x, float z, float c, float s) {
    VisibilityBox b;
    box_axis(x, c, b.low_x, b.high_x);
    box_axis(z, s, b.low_z, b.high_z);
    return b;
}

// R1 and R2 lie 300 units either side of the camera and L lies 30 x d from it, so a larger d
// narrows the wedge.
Wedge visibility_wedge(float x, float z, int32_t a, int32_t d) {
    const float reach = 30.0f * static_cast<float>(d);
    Wedge w;
    w.lx = trunc_i32(x + reach * cos_at(a + 768));
    w.lz = trunc_i32(z + reach * sin_at(a + 768));
    w.r1x = trunc_i32(x + 300 * cos_at(a));
    w.r1z = trunc_i32(z + 300 * sin_at(a));
    w.r2x = trunc_i32(x - 300 * cos_at(a));
    w.r2z = trunc_i32(z - 300 * sin_at(a));
    return w;
}

void update_visibility(RaceContext& ctx, float c, float s, int32_t a, int32_t d) {
    const float x = ctx.camera.eye_x(), z = ctx.camera.eye_z();
    const VisibilityBox box = visibility_box(x, z, c, s);
    const Wedge wedge = visibility_wedge(x, z, a, d);
    ctx.box = box;
    ctx.wedge = wedge;

    // Walks the whole capacity, so a free slot gets its flag cleared too. Objects are held to the
    // box alone, edges included.
    const int32_t n = static_cast<int32_t>(ctx.pools.objects.capacity());
    for (int32_t i = 0; i < n; ++i) {
        Object3d& obj = ctx.pools.objects[i];
        obj.visible = obj.in_use && static_cast<float>(box.low_x) <= obj.x &&
                      obj.x <= static_cast<float>(box.high_x) &&
                      static_cast<float>(box.low_z) <= obj.z &&
                      obj.z <= static_cast<float>(box.high_z);
    }

    int32_t first = -1, last = -1;
    Road& road = ctx.road;
    for (int32_t k = 0; k < road.chunk_count; ++k) {
        RoadChunk& chunk = road.chunks[static_cast<size_t>(k)];
        chunk.visible = false;
        const RoadElement& e = road.elements[static_cast<size_t>(chunk.element)];
        const Vec3* points[5] = {&e.p, &e.outer[0], &e.outer[1], &e.a, &e.b};
        int32_t px[5], pz[5];
        for (int i = 0; i < 5; ++i) {
            px[i] = trunc_i32(points[i]->x);
            pz[i] = trunc_i32(points[i]->z);
        }
        bool ahead = false;
        // Only the first three points count for the wedge; the box test below takes all five, and
        // one hit is enough in each.
        for (int i = 0; i < 3 && !ahead; ++i) ahead = wedge.contains(px[i], pz[i]);
        if (!ahead) continue;
        bool in_box = false;
        for (int i = 0; i < 5 && !in_box; ++i) in_box = inside(box, px[i], pz[i]);
        if (!in_box) continue;
        chunk.visible = true;
        if (first < 0) first = k;
        last = k;
    }
    // The range is half-open and can span chunks that are not visible, so their own flags still
    // matter. With none visible it is 0..0, which is empty.
    ctx.draw_first = first >= 0 ? first : 0;
    ctx.draw_end = last >= 0 ? last + 1 : 0;
}

}  // namespace z8

// Writers of the race's file formats and the shape builder for the demo disc's models.
#include "demo/race_formats.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "res/bytes.h"

namespace z8::demo {
namespace {

// The bits pass through memcpy because reading a float through an integer pointer would break the
// aliasing rules; put_u32 then lays floats out in the same byte order as integers.
void put_f32(std::vector<uint8_t>& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    uint8_t b[4];
    put_u32(b, bits);
    out.insert(out.end(), b, b + 4);
}
void put_i32(std::vector<uint8_t>& out, int32_t v) {
    uint8_t b[4];
    put_u32(b, static_cast<uint32_t>(v));
    out.insert(out.end(), b, b + 4);
}
void put_i16(std::vector<uint8_t>& out, int16_t v) {
    uint8_t b[2];
    put_u16(b, static_cast<uint16_t>(v));
    out.insert(out.end(), b, b + 2);
}

// A vector of zero length, as a triangle with coinciding corners gives, becomes straight up
// instead of dividing by zero and putting NaNs into the model's normals.
Vec3 normalized(Vec3 v) {
    const float len = std::sqrt(dot(v, v));
    return len > 0 ? v * (1.0f / len) : Vec3{0, 1, 0};
}

constexpr float kPi = 3.14159265f;

}  // namespace

// Records are written field by field, not as whole structs, so compiler padding never reaches the
// file. A single quad (4 vertices, 2 triangles) takes 8 + 4 * 33 + 2 * 9 = 158 bytes.
std::vector<uint8_t> write_d3d(const Model& m) {
    std::vector<uint8_t> out;
    out.reserve(8 + 33 * m.vertices.size() + 9 * m.triangles.size());
    put_i32(out, static_cast<int32_t>(m.vertices.size()));
    put_i32(out, static_cast<int32_t>(m.triangles.size()));
    for (const ModelVertex& v : m.vertices) {
        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}) put_f32(out, f);
        out.push_back(v.flag);
    }
    for (const ModelTriangle& t : m.triangles) {
        for (int16_t i : {t.a, t.b, t.c, t.d}) put_i16(out, i);
        out.push_back(t.flag);
    }
    return out;
}

// The starting values show in the result: an empty model keeps minima of 10000 and maxima of 0,
// and a model wholly on the negative side of an axis still reports a maximum of 0 there.
Footprint footprint_of(const Model& m) {
    Footprint f;
    for (const ModelVertex& v : m.vertices) {
        f.min_x = std::min(f.min_x, v.x), f.max_x = std::max(f.max_x, v.x);
        f.min_z = std::min(f.min_z, v.z), f.max_z = std::max(f.max_z, v.z);
    }
    // Only the positive extremes count. A model spanning -10..4 in x and -6..3 in z gets radius 5.
    // StageBuilder relies on this same figure for placements 3 and 4, so changing it moves
    // scenery.
    f.radius = std::sqrt(f.max_x * f.max_x + f.max_z * f.max_z);
    return f;
}

std::vector<uint8_t> write_road(const std::vector<RoadSlice>& slices) {
    std::vector<uint8_t> out;
    put_i32(out, static_cast<int32_t>(slices.size()));
    for (const RoadSlice& s : slices) {
        // The count is written once and serves both sides, so lists of different length would
        // shift everything a reader takes after them. The throw discards the whole buffer, so no
        // partial road is returned.
        if (s.side1.size() != s.side2.size() || s.side1.size() > 64)
            throw std::runtime_error("road slice: both sides need the same count, at most 64");
        put_f32(out, s.x);
        put_f32(out, s.z);
        // This word keeps y at byte 12 of the slice; dropping it would shift y, the count and the
        // codes.
        put_i32(out, 0);
        put_f32(out, s.y);
        put_i32(out, static_cast<int32_t>(s.side1.size()));
        for (uint32_t c : s.side1) put_i32(out, static_cast<int32_t>(c));
        for (uint32_t c : s.side2) put_i32(out, static_cast<int32_t>(c));
    }
    return out;
}

std::vector<uint8_t> write_omp(const std::vector<SceneryRecord>& records) {
    std::vector<uint8_t> out;
    put_i32(out, static_cast<int32_t>(records.size()));
    for (const SceneryRecord& r : records) {
        put_i32(out, r.chunk);
        put_i32(out, r.facing);
        put_i32(out, r.placement);
        put_i32(out, r.kind);
        put_f32(out, r.distance);
    }
    return out;
}

// With x = 0, w = 64 and pw = 256, u runs from 0.5/256 to 63.5/256, the centres of the first and
// last pixels. A region one pixel wide gets u0 equal to u1.
UvRect pixel_rect(int x, int y, int w, int h, int pw, int ph) {
    return {(x + 0.5f) / pw, (y + 0.5f) / ph, (x + w - 0.5f) / pw, (y + h - 0.5f) / ph};
}

// Triangles store vertex numbers as int16_t, so the limit is checked before adding: the highest
// number handed out is 32766.
int16_t ModelBuilder::vertex(Vec3 p, Vec3 n, float u, float v) {
    if (model.vertices.size() >= 32767) throw std::runtime_error("model: too many vertices");
    model.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, u, v, 0});
    return static_cast<int16_t>(model.vertices.size() - 1);
}

// The three corners get vertices of their own with one shared normal, so faces are flat shaded and
// edges stay hard. Only the sign of the dot product with `outward` matters, so callers may pass a
// rough direction of any length.
void ModelBuilder::triangle(const std::array<Vec3, 3>& p,
                            const std::array<std::array<float, 2>, 3>& uv, Vec3 outward) {
    const Vec3 n = cross(p[1] - p[0], p[2] - p[0]);
    const bool keep = dot(n, outward) >= 0;
    const Vec3 normal = normalized(keep ? n : n * -1.0f);
    int16_t i[3];
    for (int k = 0; k < 3; ++k) i[k] = vertex(p[k], normal, uv[k][0], uv[k][1]);
    // Front faces are those whose corners, in order, give a cross product towards the viewer.
    if (keep)
        model.triangles.push_back({i[0], i[1], i[2], 0, 0});
    else
        model.triangles.push_back({i[0], i[2], i[1], 0, 0});
}

// Side and normal come from the first three corners alone, so the four should lie in one plane and
// the first three must not coincide or fall on one line.
void ModelBuilder::quad(const std::array<Vec3, 4>& p, const std::array<std::array<float, 2>, 4>& uv,
                        Vec3 outward) {
    const Vec3 n = cross(p[1] - p[0], p[2] - p[0]);
    const bool keep = dot(n, outward) >= 0;
    const Vec3 normal = normalized(keep ? n : n * -1.0f);
    int16_t i[4];
    for (int k = 0; k < 4; ++k) i[k] = vertex(p[k], normal, uv[k][0], uv[k][1]);
    // Both cases cut along the diagonal from corner 0 to corner 2. Reversing swaps only the vertex
    // numbers, so each corner keeps its texture coordinates and the picture does not move.
    if (keep) {
        model.triangles.push_back({i[0], i[1], i[2], 0, 0});
        model.triangles.push_back({i[0], i[2], i[3], 0, 0});
    } else {
        model.triangles.push_back({i[0], i[2], i[1], 0, 0});
        model.triangles.push_back({i[0], i[3], i[2], 0, 0});
    }
}

void ModelBuilder::panel(Vec3 bl, Vec3 br, Vec3 tr, Vec3 tl, UvRect r, bool both_sides) {
    // Seen from the front, bl -> br -> tr runs counter-clockwise on the screen; the viewer is on
    // the side of cross(br - bl, tl - bl) reversed for a left-handed view.
    const Vec3 front = cross(tl - bl, br - bl);
    // For bl (0,0,0), br (1,0,0), tl (0,1,0), `front` is (0,0,-1), while quad's own cross product
    // gives (0,0,1); quad therefore reverses the corners and stores the normal (0,0,-1).
    quad({bl, br, tr, tl}, {{{r.u0, r.v1}, {r.u1, r.v1}, {r.u1, r.v0}, {r.u0, r.v0}}}, front);
    // Left and right change places for the back face, otherwise its picture would appear mirrored.
    if (both_sides)
        quad({br, bl, tl, tr}, {{{r.u0, r.v1}, {r.u1, r.v1}, {r.u1, r.v0}, {r.u0, r.v0}}},
             front * -1.0f);
}

void ModelBuilder::tiled_panel(Vec3 bl, Vec3 br, Vec3 tr, Vec3 tl, UvRect r, int nu, int nv) {
    // A count below one would skip the loops and lose the face, so it becomes a single tile.
    nu = std::max(nu, 1), nv = std::max(nv, 1);
    auto at = [&](float s, float t) {  // s across, t up; bilinear over the four corners
        Vec3 bottom = bl + (br - bl) * s, top = tl + (tr - tl) * s;
        return bottom + (top - bottom) * t;
    };
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            // Edges are computed from the tile index instead of being summed up, so one tile's
            // right edge is exactly the next one's left edge and no cracks open between them.
            const float s0 = float(i) / nu, s1 = float(i + 1) / nu;
            const float t0 = float(j) / nv, t1 = float(j + 1) / nv;
            panel(at(s0, t0), at(s1, t0), at(s1, t1), at(s0, t1), r);
        }
}

void ModelBuilder::box(Vec3 lo, Vec3 hi, UvRect sides, UvRect top) {
    // Against such huge tiles each wall length rounds to 0 tiles, which tiled_box raises to 1,
    // leaving one panel per wall.
    tiled_box(lo, hi, sides, top, 1e9f, 1e9f);
}

void ModelBuilder::tiled_box(Vec3 lo, Vec3 hi, UvRect sides, UvRect top, float tile_w,
                             float tile_h) {
    const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    // Whole tiles are fitted by stretching them: a wall of 100 with tiles of 30 gets 3 tiles of
    // about 33.3 each.
    auto n_of = [](float len, float tile) { return std::max(1, int(std::lround(len / tile))); };
    const int nx = n_of(x1 - x0, tile_w), nz = n_of(z1 - z0, tile_w), ny = n_of(y1 - y0, tile_h);
    // Each wall as its viewer sees it from outside (x to the viewer's right when looking along +z).
    tiled_panel({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, sides, nx, ny);  // -z
    tiled_panel({x1, y0, z1}, {x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, sides, nx, ny);  // +z
    tiled_panel({x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, sides, nz, ny);  // +x
    tiled_panel({x0, y0, z1}, {x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, sides, nz, ny);  // -x
    quad({Vec3{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}},
         {{{top.u0, top.v1}, {top.u1, top.v1}, {top.u1, top.v0}, {top.u0, top.v0}}}, {0, 1, 0});
}

void ModelBuilder::gable_roof(Vec3 lo, Vec3 hi, float height, bool ridge_x, UvRect roof,
                              UvRect gable) {
    // The roof starts at the top of the box; lo.y is not used.
    const float y = hi.y, top = hi.y + height;
    const std::array<std::array<float, 2>, 4> ruv = {
        {{roof.u0, roof.v1}, {roof.u1, roof.v1}, {roof.u1, roof.v0}, {roof.u0, roof.v0}}};
    const std::array<std::array<float, 2>, 3> guv = {
        {{gable.u0, gable.v1}, {gable.u1, gable.v1}, {(gable.u0 + gable.u1) / 2, gable.v0}}};
    if (ridge_x) {
        const float zm = (lo.z + hi.z) / 2;
        // The direction passed is only a hint; quad works out the true slope. With a half depth of
        // 4 and a height of 3 the normal becomes (0, 0.8, -0.6).
        quad({Vec3{lo.x, y, lo.z}, {hi.x, y, lo.z}, {hi.x, top, zm}, {lo.x, top, zm}}, ruv,
             {0, 1, -1});
        quad({Vec3{hi.x, y, hi.z}, {lo.x, y, hi.z}, {lo.x, top, zm}, {hi.x, top, zm}}, ruv,
             {0, 1, 1});
        triangle({Vec3{lo.x, y, hi.z}, {lo.x, y, lo.z}, {lo.x, top, zm}}, guv, {-1, 0, 0});
        triangle({Vec3{hi.x, y, lo.z}, {hi.x, y, hi.z}, {hi.x, top, zm}}, guv, {1, 0, 0});
    } else {
        const float xm = (lo.x + hi.x) / 2;
        quad({Vec3{hi.x, y, lo.z}, {hi.x, y, hi.z}, {xm, top, hi.z}, {xm, top, lo.z}}, ruv,
             {1, 1, 0});
        quad({Vec3{lo.x, y, hi.z}, {lo.x, y, lo.z}, {xm, top, lo.z}, {xm, top, hi.z}}, ruv,
             {-1, 1, 0});
        triangle({Vec3{lo.x, y, lo.z}, {hi.x, y, lo.z}, {xm, top, lo.z}}, guv, {0, 0, -1});
        triangle({Vec3{hi.x, y, hi.z}, {lo.x, y, hi.z}, {xm, top, hi.z}}, guv, {0, 0, 1});
    }
}

// At least three segments are needed: with two, d0 and d1 are opposite and their sum no longer
// says which way is out. The side picture wraps round once, so with 8 segments each facet shows an
// eighth of it.
void ModelBuilder::cylinder(Vec3 base, float r0, float r1, float height, int segments, UvRect side,
                            UvRect top) {
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
        const Vec3 d0{std::sin(a0), 0, std::cos(a0)}, d1{std::sin(a1), 0, std::cos(a1)};
        const float u0 = side.u0 + (side.u1 - side.u0) * i / segments;
        const float u1 = side.u0 + (side.u1 - side.u0) * (i + 1) / segments;
        const Vec3 b0 = base + d0 * r0, b1 = base + d1 * r0;
        const Vec3 t0 = base + d0 * r1 + Vec3{0, height, 0},
                   t1 = base + d1 * r1 + Vec3{0, height, 0};
        const Vec3 out = d0 + d1;
        if (r1 > 0) {
            quad({b0, b1, t1, t0}, {{{u0, side.v1}, {u1, side.v1}, {u1, side.v0}, {u0, side.v0}}},
                 out);
            // The lid is a fan around the centre, each wedge showing the `top` rectangle's upper
            // edge narrowing to the middle of its lower edge.
            const Vec3 c = base + Vec3{0, height, 0};
            triangle({t0, t1, c},
                     {{{top.u0, top.v0}, {top.u1, top.v0}, {(top.u0 + top.u1) / 2, top.v1}}},
                     {0, 1, 0});
        } else {
            // For a cone t0 and t1 meet at the tip, so one triangle replaces the quad and no lid
            // is added. The height must not be zero, since it divides here.
            triangle({b0, b1, t0}, {{{u0, side.v1}, {u1, side.v1}, {(u0 + u1) / 2, side.v0}}},
                     out + Vec3{0, r0 / height, 0});
        }
    }
}

void ModelBuilder::dome_inside(float radius, float from_deg, int rings, int segments, UvRect r) {
    auto point = [&](int ring, int seg) {
        // Starting at 0 degrees with 3 rings, the edges lie at 0, 30, 60 and 90 degrees; a
        // negative start carries the dome below the horizon.
        const float e = (from_deg + (90.0f - from_deg) * ring / rings) * kPi / 180;
        const float a = 2 * kPi * seg / segments;
        return Vec3{radius * std::cos(e) * std::sin(a), radius * std::sin(e),
                    radius * std::cos(e) * std::cos(a)};
    };
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            const float u0 = r.u0 + (r.u1 - r.u0) * i / segments;
            const float u1 = r.u0 + (r.u1 - r.u0) * (i + 1) / segments;
            const float v0 = r.v1 + (r.v0 - r.v1) * j / rings;
            const float v1 = r.v1 + (r.v0 - r.v1) * (j + 1) / rings;
            const Vec3 p00 = point(j, i), p01 = point(j, i + 1), p10 = point(j + 1, i),
                       p11 = point(j + 1, i + 1);
            // The dome is centred on the origin, so the negated sum of two opposite corners points
            // back to the viewer inside.
            const Vec3 inward = (p00 + p11) * -1.0f;
            if (j + 1 == rings)  // the top ring closes at the zenith
                triangle({p00, p01, p10}, {{{u0, v0}, {u1, v0}, {(u0 + u1) / 2, v1}}}, inward);
            else
                quad({p00, p01, p11, p10}, {{{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}}, inward);
        }
}

// Rings climb from the bottom pole to the top one, so at least two are needed: with one, every
// corner would be a pole and the faces would have no area.
void ModelBuilder::sphere(Vec3 c, float radius, int rings, int segments, UvRect r) {
    auto point = [&](int ring, int seg) {
        const float e = -kPi / 2 + kPi * ring / rings, a = 2 * kPi * seg / segments;
        return c + Vec3{std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)} * radius;
    };
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            const float u0 = r.u0 + (r.u1 - r.u0) * i / segments;
            const float u1 = r.u0 + (r.u1 - r.u0) * (i + 1) / segments;
            const float v0 = r.v1 + (r.v0 - r.v1) * j / rings;
            const float v1 = r.v1 + (r.v0 - r.v1) * (j + 1) / rings;
            const Vec3 p00 = point(j, i), p01 = point(j, i + 1), p10 = point(j + 1, i),
                       p11 = point(j + 1, i + 1);
            // The centre is subtracted because, unlike the dome, the sphere may stand away from
            // the origin.
            const Vec3 out = (p00 + p11) * 0.5f - c;
            // At the bottom p00 and p01 are both the pole, and quad would take its normal from
            // that empty edge; the triangle uses the two corners on the ring above instead.
            if (j == 0)
                triangle({p00, p11, p10}, {{{u0, v0}, {u1, v1}, {u0, v1}}}, out);
            else if (j + 1 == rings)
                triangle({p00, p01, p10}, {{{u0, v0}, {u1, v0}, {u0, v1}}}, out);
            else
                quad({p00, p01, p11, p10}, {{{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}}, out);
        }
}

}  // namespace z8::demo

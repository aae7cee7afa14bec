// Writers of the race's own file formats: .d3d models, road files and scenery (.OMP) files, and a
// builder that assembles models from simple shapes with their faces turned the right way out.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace z8::demo {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// .d3d vertex: position, normal, texture coordinates (v = 0 is the picture's top row), a flag.
struct ModelVertex {
    float x = 0, y = 0, z = 0, nx = 0, ny = 0, nz = 0, u = 0, v = 0;
    uint8_t flag = 0;
};
// .d3d triangle: three vertex numbers within the model, a fourth value kept with them, a flag.
struct ModelTriangle {
    int16_t a = 0, b = 0, c = 0, d = 0;
    uint8_t flag = 0;
};
struct Model {
    std::vector<ModelVertex> vertices;
    std::vector<ModelTriangle> triangles;
};

// V and T as signed 32-bit counts, then 33-byte vertex and 9-byte triangle records.
std::vector<uint8_t> write_d3d(const Model& model);

// Footprint of a model as the race computes it for collisions: the extremes of x and z, the
// maxima starting at 0 and the minima at 10000; radius = length of (max x, max z).
struct Footprint {
    float min_x = 10000, max_x = 0, min_z = 10000, max_z = 0, radius = 0;
};
Footprint footprint_of(const Model& model);

// One cross-section of the road: centre point and the verge tile codes of both sides (same count).
struct RoadSlice {
    float x = 0, z = 0, y = 0;
    std::vector<uint32_t> side1, side2;
};
// Slice count, then per slice x, z, an unused word, y, n, n codes of side 1, n codes of side 2.
std::vector<uint8_t> write_road(const std::vector<RoadSlice>& slices);

struct SceneryRecord {
    int32_t chunk = 0, facing = 0, placement = 0, kind = 0;
    float distance = 0;
};
// Record count, then 20-byte records: chunk, facing, placement, kind, distance (float).
std::vector<uint8_t> write_omp(const std::vector<SceneryRecord>& records);

// A rectangle of a texture: (u0, v0) top-left, (u1, v1) bottom-right.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};
// Rectangle of pixels (x, y, w, h) of a picture of size (pw, ph), inset by half a pixel so that
// linear filtering does not pick up the neighbouring region.
UvRect pixel_rect(int x, int y, int w, int h, int pw, int ph);

// Adds shapes to a model. Every face is given with the direction it faces; the builder orders the
// triangle's corners so that the face is front-facing from that side (the renderer culls the rest).
class ModelBuilder {
  public:
    Model model;

    // A quad of corners in cyclic order with their texture coordinates.
    void quad(const std::array<Vec3, 4>& p, const std::array<std::array<float, 2>, 4>& uv,
              Vec3 outward);
    void triangle(const std::array<Vec3, 3>& p, const std::array<std::array<float, 2>, 3>& uv,
                  Vec3 outward);
    // A rectangle seen from the front: bottom-left, bottom-right, top-right, top-left as the
    // viewer sees them; the picture's top edge along tl-tr. `both_sides` adds the back face with
    // the picture readable from behind too.
    void panel(Vec3 bl, Vec3 br, Vec3 tr, Vec3 tl, UvRect r, bool both_sides = false);
    // The same face cut into nu x nv tiles, each showing the whole rectangle (repeated windows).
    void tiled_panel(Vec3 bl, Vec3 br, Vec3 tr, Vec3 tl, UvRect r, int nu, int nv);
    // An axis-aligned box; `sides` on the four walls, `top` on the lid (no bottom face).
    void box(Vec3 lo, Vec3 hi, UvRect sides, UvRect top);
    // A box whose walls repeat their picture every `tile` units (storeys of a building).
    void tiled_box(Vec3 lo, Vec3 hi, UvRect sides, UvRect top, float tile_w, float tile_h);
    // A gable roof over the box lo..hi (its ridge along x when `ridge_x`), peak `height` above.
    void gable_roof(Vec3 lo, Vec3 hi, float height, bool ridge_x, UvRect roof, UvRect gable);
    // Upright cylinder (or cone when r_top is 0) with `segments` sides, closed on top.
    void cylinder(Vec3 base, float r_bottom, float r_top, float height, int segments, UvRect side,
                  UvRect top);
    // A cap of a sphere seen from inside (a sky dome): rings from `from_deg` to 90 degrees of
    // elevation, texture v from the picture's bottom (horizon) to its top (zenith).
    void dome_inside(float radius, float from_deg, int rings, int segments, UvRect r);
    // A sphere seen from outside.
    void sphere(Vec3 centre, float radius, int rings, int segments, UvRect r);

  private:
    int16_t vertex(Vec3 p, Vec3 n, float u, float v);
};

}  // namespace z8::demo

// Which objects and road chunks are worth drawing: a box of 30-unit cells around the camera,
// longer in the viewing direction, and a wedge in front of it.
#pragma once

#include <cstdint>

namespace z8 {

struct RaceContext;

struct VisibilityBox {
    int32_t low_x = 0, high_x = 0, low_z = 0, high_z = 0;  // world units
};

// The wedge's apex L and side points R1, R2, in whole units.
struct Wedge {
    int32_t lx = 0, lz = 0, r1x = 0, r1z = 0, r2x = 0, r2z = 0;
    // Both cross products negative, in wrapping 32-bit arithmetic.
    bool contains(int32_t px, int32_t pz) const;
};

// The box for a camera at (x, z) looking along (c, s).
VisibilityBox visibility_box(float x, float z, float c, float s);
// The wedge for a camera at (x, z) with heading a and reach factor d.
Wedge visibility_wedge(float x, float z, int32_t a, int32_t d);

// Sets every object's and chunk's visible flag and the draw range from the camera position
// kept in the context, the viewing direction (c, s), the heading a and the reach d.
void update_visibility(RaceContext& ctx, float c, float s, int32_t a, int32_t d);

}  // namespace z8

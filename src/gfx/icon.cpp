// The icon is a function of the unit square, sampled 4x4 times a pixel so that its edges stay
// smooth at 16 pixels as at 256.
#include "gfx/icon.h"

#include <algorithm>
#include <cmath>

namespace z8 {
namespace {

struct Colour {
    float r, g, b, a;
};

constexpr Colour kClear{0, 0, 0, 0};
constexpr Colour kSkyTop{0.16f, 0.36f, 0.78f, 1};
constexpr Colour kSkyLow{0.62f, 0.80f, 0.97f, 1};
constexpr Colour kGrass{0.20f, 0.56f, 0.22f, 1};
constexpr Colour kRoad{0.27f, 0.27f, 0.30f, 1};
constexpr Colour kLine{0.96f, 0.96f, 0.92f, 1};
constexpr Colour kBody{0.86f, 0.11f, 0.10f, 1};
constexpr Colour kBodyDark{0.60f, 0.06f, 0.06f, 1};
constexpr Colour kWindow{0.55f, 0.75f, 0.92f, 1};
constexpr Colour kTyre{0.08f, 0.08f, 0.09f, 1};
constexpr Colour kLamp{1.00f, 0.78f, 0.16f, 1};

constexpr float kHorizon = 0.44f;
constexpr float kCorner = 0.18f;  // radius of the rounded square

Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

bool in_box(float x, float y, float x0, float y0, float x1, float y1) {
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

bool in_rounded_square(float x, float y) {
    const float cx = std::clamp(x, kCorner, 1 - kCorner);
    const float cy = std::clamp(y, kCorner, 1 - kCorner);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= kCorner * kCorner;
}

// The picture at (x, y) of the unit square, y downwards.
Colour sample(float x, float y) {
    if (!in_rounded_square(x, y)) return kClear;

    // The car, from behind, over the near part of the road.
    if (in_box(x, y, 0.25f, 0.80f, 0.37f, 0.92f) || in_box(x, y, 0.63f, 0.80f, 0.75f, 0.92f))
        return kTyre;
    if (in_box(x, y, 0.22f, 0.64f, 0.78f, 0.84f)) {
        if (in_box(x, y, 0.26f, 0.68f, 0.36f, 0.74f) || in_box(x, y, 0.64f, 0.68f, 0.74f, 0.74f))
            return kLamp;
        return y > 0.78f ? kBodyDark : kBody;
    }
    if (y >= 0.50f && y < 0.64f) {
        // The cabin narrows towards its roof.
        const float t = (y - 0.50f) / 0.14f;
        const float half = 0.15f + 0.07f * t;
        if (std::fabs(x - 0.5f) < half) {
            const float inner = half - 0.035f;
            return std::fabs(x - 0.5f) < inner && y > 0.525f ? kWindow : kBody;
        }
    }

    if (y < kHorizon) return mix(kSkyTop, kSkyLow, y / kHorizon);
    // The road narrows to a point a little above the horizon.
    const float depth = (y - kHorizon) / (1 - kHorizon);  // 0 at the horizon, 1 at the bottom
    const float half = 0.02f + 0.44f * depth;
    const float dx = std::fabs(x - 0.5f);
    if (dx > half) return kGrass;
    const float line = 0.008f + 0.03f * depth;
    if (dx > half - line) return kLine;
    // Dashes in the middle, longer towards the viewer.
    const float dash = std::fmod(std::sqrt(depth) * 6.0f, 1.0f);
    if (dx < line * 0.6f && dash < 0.5f) return kLine;
    return kRoad;
}

uint8_t to_byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

}  // namespace

std::vector<uint8_t> draw_icon(int size) {
    if (size < 1) return {};
    constexpr int kSamples = 4;
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            // Colours summed weighted by their coverage, so edges fade into the clear corners.
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float x = (px + (sx + 0.5f) / kSamples) / size;
                    const float y = (py + (sy + 0.5f) / kSamples) / size;
                    Colour c = sample(x, y);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            uint8_t* out = &rgba[(static_cast<size_t>(py) * size + px) * 4];
            const float n = kSamples * kSamples;
            out[0] = a > 0 ? to_byte(r / a) : 0;
            out[1] = a > 0 ? to_byte(g / a) : 0;
            out[2] = a > 0 ? to_byte(b / a) : 0;
            out[3] = to_byte(a / n);
        }
    }
    return rgba;
}

}  // namespace z8

// Made-up test movies: content is chosen per 8x8 tile so that runs of each block kind occur.
#include "demo/smk_patterns.h"

#include <algorithm>
#include <cmath>

namespace z8::demo {

namespace {

// Generates repeatable pictures and sound from a small linear congruential generator. Both
// functions seed their own generator, so a result depends only on the arguments and on the order
// of the draws; adding or moving a draw changes everything after it. pattern_frames paints one
// background and then keeps altering that same frame, storing a copy at each step. pattern_sound
// fills interleaved values from a formula plus noise.
struct Lcg {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

}  // namespace

std::vector<SmkFrame> pattern_frames(uint32_t seed, int width, int height, int count) {
    Lcg rng{seed * 2654435761u + 1};
    SmkFrame frame;
    frame.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (auto& c : frame.palette) c = static_cast<uint8_t>(rng.next());
    auto at = [&](int x, int y) -> uint8_t& {
        return frame.pixels[static_cast<size_t>(y) * width + x];
    };
    // Background: tiles of one colour, two colours in stripes or checks, or noise.
    for (int ty = 0; ty < height; ty += 8) {
        for (int tx = 0; tx < width; tx += 8) {
            // Kind 0 stays solid, 1 is a checkerboard, 2 has bands two rows high, and 3 draws a
            // new value for each pixel.
            const int kind = rng.below(4);
            const auto a = static_cast<uint8_t>(rng.next()), b = static_cast<uint8_t>(rng.next());
            for (int y = ty; y < std::min(ty + 8, height); ++y) {
                for (int x = tx; x < std::min(tx + 8, width); ++x) {
                    uint8_t v = a;
                    if (kind == 1) v = ((x + y) & 1) ? a : b;
                    if (kind == 2) v = (y & 2) ? b : a;
                    if (kind == 3) v = static_cast<uint8_t>(rng.next());
                    at(x, y) = v;
                }
            }
        }
    }
    std::vector<SmkFrame> frames;
    // A third of the shorter side, but at least 4: a 64x48 picture gets a box of 16.
    const int box = std::max(4, std::min(width, height) / 3);
    for (int f = 0; f < count; ++f) {
        if (f > 0) {
            // A noisy box moves; a few pixels change elsewhere.
            const int x0 = (f * 5 + static_cast<int>(seed)) % std::max(1, width - box + 1);
            const int y0 = (f * 3) % std::max(1, height - box + 1);
            for (int y = y0; y < std::min(y0 + box, height); ++y)
                for (int x = x0; x < std::min(x0 + box, width); ++x)
                    at(x, y) = static_cast<uint8_t>(rng.below(4) ? 200 + rng.below(8) : rng.next());
            for (int i = 0; i < 6; ++i) at(rng.below(width), rng.below(height)) = rng.below(256);
            // Palette: entries 16..79 move up by one, two entries get new colours.
            auto& p = frame.palette;
            if (f % 2 == 1) {
                // Runs downwards so that each entry is read before it is overwritten; entry 16
                // keeps its colour.
                for (int i = 79; i > 16; --i)
                    for (int c = 0; c < 3; ++c) p[i * 3 + c] = p[(i - 1) * 3 + c];
            }
            for (int i = 0; i < 2; ++i) p[rng.below(768)] = static_cast<uint8_t>(rng.next());
        }
        // Stores a copy, so the next step starts from this picture and palette.
        frames.push_back(frame);
    }
    return frames;
}

std::vector<int16_t> pattern_sound(uint32_t seed, size_t frames, int channels) {
    Lcg rng{seed + 77};
    std::vector<int16_t> out(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        for (int ch = 0; ch < channels; ++ch) {
            const double t = static_cast<double>(i) / 22050.0;
            // The phase grows with t squared, so the pitch rises: channel 0 starts at 220 Hz and
            // reaches 1020 Hz after one second.
            const double tone = std::sin(2 * 3.14159265 * (220.0 * (ch + 1) + 400.0 * t) * t);
            const double noise = (rng.below(2001) - 1000) / 1000.0;
            // The peak is 12000 + 3000 = 15000, well inside 16 bits.
            out[i * channels + ch] = static_cast<int16_t>(12000 * tone + 3000 * noise);
        }
    }
    // The extremes, so that wrapping deltas are exercised.
    if (!out.empty()) out[0] = 32767;
    // With two or more values this index is at least 1, so the maximum at index 0 survives.
    if (out.size() > 1) out[out.size() / 2] = -32768;
    return out;
}

}  // namespace z8::demo

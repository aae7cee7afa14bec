// The demo disc's three movies (320x200, a few seconds each, with sound): the intro's title
// slides in over a road with moving stripes; the win movie throws confetti; the exit movie fades.
#include <algorithm>
#include <cmath>

#include "demo/bitmap_font.h"
#include "demo/demo.h"
#include "demo/smk_writer.h"

namespace z8::demo {

namespace {

// Builds three SMK films entirely from code and puts them in the root of the demo disc.
// add_movies() calls one builder per film; each draws its frames on fresh canvases, pairs the
// pixels with a palette per frame, synthesises the sound with tones() and hands it all to
// write_smk(). Fades and colour cycling happen in those per-frame palettes, not in the pixels. The
// builders share no state, so their order is free, but all three draw with the indices laid out by
// base_palette().
constexpr int kW = 320, kH = 200;
constexpr double kPi = 3.14159265358979;

// Colours: 1..63 sky, 64..67 road, 68 stripe, 69..71 grass, 200.. text.
std::array<uint8_t, 768> base_palette() {
    std::array<uint8_t, 768> p{};
    auto set = [&](int i, int r, int g, int b) {
        p[i * 3] = static_cast<uint8_t>(r);
        p[i * 3 + 1] = static_cast<uint8_t>(g);
        p[i * 3 + 2] = static_cast<uint8_t>(b);
    };
    for (int i = 1; i < 64; ++i) set(i, 10 + i * 3, 10 + i * 2, 120 - i);
    set(64, 70, 70, 74);
    set(65, 90, 90, 96);
    set(68, 250, 250, 250);
    set(69, 30, 120, 40);
    set(70, 40, 150, 50);
    set(71, 200, 30, 30);
    set(200, 255, 210, 0);
    set(201, 60, 20, 0);
    set(202, 255, 255, 255);
    // Sixteen confetti colours at 210..225. The blue part wraps to stay within a byte: entry 5
    // gives 265 % 256 = 9.
    for (int i = 0; i < 16; ++i) set(210 + i, 80 + i * 10, 255 - i * 12, (i * 53) % 256);
    return p;
}

// Takes the palette by value, so the caller's copy keeps full brightness for the next frame.
// Levels outside 0..1 are clamped: 0 is black, anything above 1 leaves the colours as they are.
std::array<uint8_t, 768> faded(std::array<uint8_t, 768> p, double level) {
    for (auto& c : p) c = static_cast<uint8_t>(c * std::clamp(level, 0.0, 1.0));
    return p;
}

// Sky, grass and a road running to the horizon; the centre stripes move with `phase`.
void draw_road(Canvas& c, int phase) {
    for (int y = 0; y < 100; ++y) c.fill(0, y, kW, 1, static_cast<uint8_t>(1 + y * 62 / 100));
    for (int y = 100; y < kH; ++y) {
        // Half the road's width grows from 8 at row 100 to 156 at row 199, so the widest row spans
        // 312 of the 320 pixels.
        const int half = 8 + (y - 100) * 3 / 2;
        c.fill(0, y, kW, 1, ((y / 8) % 2) ? 69 : 70);
        c.fill(kW / 2 - half, y, 2 * half, 1, 64);
        c.fill(kW / 2 - half, y, 3, 1, 71);
        c.fill(kW / 2 + half - 3, y, 3, 1, 71);
        // The pattern repeats when phase grows by 24: with 6 per frame in intro() that is every 4
        // frames, with 3 in exit_movie() every 8.
        if (((y * y / 40 + phase) / 12) % 2 == 0)
            c.fill(kW / 2 - 1 - (y - 100) / 25, y, 2 + (y - 100) / 12, 1, 68);
    }
}

// Samples are interleaved by channel and always 16 bits wide, also for win(), which sets the audio
// to 8 bits. Notes have no end time; each one dies away by itself.
std::vector<int16_t> tones(int rate, int channels, double seconds,
                           const std::vector<std::pair<double, double>>& notes /* start, hz */) {
    const auto n = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> out(n * channels);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (int ch = 0; ch < channels; ++ch) {
            double v = 0;
            for (size_t k = 0; k < notes.size(); ++k) {
                const auto [start, hz] = notes[k];
                if (t < start) continue;
                const double u = t - start;
                // Stereo: alternate notes lean left and right.
                const double pan = channels == 2 ? ((k + ch) % 2 ? 0.4 : 1.0) : 1.0;
                // A sine plus a weaker octave above it, decaying to about 5% after one second.
                v += pan * std::exp(-3 * u) *
                     (std::sin(2 * kPi * hz * u) + 0.3 * std::sin(4 * kPi * hz * u));
            }
            // Chords add up, so the sum is clamped before the cast; a value beyond int16_t would
            // not convert properly.
            out[i * channels + ch] = static_cast<int16_t>(std::clamp(v * 7000, -32000.0, 32000.0));
        }
    }
    return out;
}

std::vector<uint8_t> intro() {
    const auto palette = base_palette();
    std::vector<SmkFrame> frames;
    for (int f = 0; f < 45; ++f) {
        Canvas c(kW, kH, 0);
        draw_road(c, f * 6);
        // The centre starts at -120, off the left edge, and reaches 160 at frame 20, two frames
        // before the second line appears.
        const int x = std::min(kW / 2, -120 + f * 14);  // the title slides in, then stays
        draw_label_centred(c, x, 45, "Z8 AVIRE", 6, 200, 201);
        if (f >= 22) draw_label_centred(c, kW / 2, 85, "J8 RACING CLUB", 2, 202, 201);
        // Frame 0 is black and full brightness comes at frame 8; later levels exceed 1 and are
        // clamped.
        frames.push_back({std::move(c.pixels), faded(palette, f / 8.0)});
    }
    SmkAudio audio;
    audio.channels = 2;
    audio.rate = 22050;
    audio.samples = tones(22050, 2, 3.0,
                          {{0.0, 220},
                           {0.25, 277},
                           {0.5, 330},
                           {0.75, 440},
                           {1.5, 440},
                           {1.5, 554},
                           {1.5, 659},
                           {2.2, 880}});
    return write_smk({kW, kH, -6667, false}, frames, &audio);
}

std::vector<uint8_t> win() {
    auto palette = base_palette();
    std::vector<SmkFrame> frames;
    // A fixed seed gives the same confetti, and so the same film, on every build.
    uint32_t seed = 7;
    std::vector<std::array<int, 3>> confetti(60);
    for (auto& p : confetti) {
        seed = seed * 1664525u + 1013904223u;
        // Pieces start on rows 0 to -199 and fall 7 rows per frame, so even the highest has
        // reached row 4 by frame 29. Canvas::fill therefore gets rows outside the picture.
        p = {static_cast<int>(seed >> 8) % kW, -static_cast<int>((seed >> 20) % kH),
             210 + static_cast<int>(seed % 16)};
    }
    for (int f = 0; f < 30; ++f) {
        Canvas c(kW, kH, 0);
        draw_road(c, 0);
        for (auto& p : confetti) c.fill(p[0], p[1] + f * 7, 4, 4, static_cast<uint8_t>(p[2]));
        // The movie follows the last stage whatever the place: it may not call anyone champion.
        draw_label_centred(c, kW / 2, 40, "GEFELICITEERD", 3, 200, 201);
        draw_label_centred(c, kW / 2, 75, "ALLE ZES ETAPPES GEREDEN", 2, 202, 201);
        // The confetti colours cycle, so the palette changes every frame.
        for (int i = 0; i < 16; ++i)
            for (int k = 0; k < 3; ++k)
                palette[(210 + i) * 3 + k] = base_palette()[(210 + (i + f) % 16) * 3 + k];
        // The palette is copied, not moved, because the next frame rewrites its confetti entries.
        // Those are taken from a fresh base palette, so the shift is f places and does not pile
        // up.
        frames.push_back({std::move(c.pixels), palette});
    }
    SmkAudio audio;
    audio.channels = 1;
    audio.bits = 8;
    audio.rate = 11025;
    audio.samples =
        tones(11025, 1, 2.0,
              {{0.0, 523}, {0.15, 659}, {0.3, 784}, {0.45, 1047}, {0.9, 784}, {1.05, 1047}});
    return write_smk({kW, kH, 66, false}, frames, &audio);
}

std::vector<uint8_t> exit_movie() {
    const auto palette = base_palette();
    std::vector<SmkFrame> frames;
    for (int f = 0; f < 30; ++f) {
        Canvas c(kW, kH, 0);
        draw_road(c, f * 3);
        draw_label_centred(c, kW / 2, 60, "TOT ZIENS", 5, 200, 201);
        // Full brightness lasts through frame 18 (12 / 12); the last frame still shows 1/12 of it.
        frames.push_back({std::move(c.pixels), faded(palette, (30 - f) / 12.0)});
    }
    SmkAudio audio;
    audio.channels = 1;
    audio.rate = 22050;
    audio.samples = tones(22050, 1, 2.0, {{0.0, 659}, {0.3, 523}, {0.6, 440}, {0.9, 330}});
    return write_smk({kW, kH, 66, false}, frames, &audio);
}

}  // namespace

void add_movies(DemoDisc& disc) {
    disc.add_root("J8INTRO.SMK", intro());
    disc.add_root("J8WIN.SMK", win());
    disc.add_root("J8EXIT.SMK", exit_movie());
}

}  // namespace z8::demo

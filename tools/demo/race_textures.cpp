// The race's palette, painting helpers and the road's pictures: the carriageway, the verge atlas
// with the crash barrier in its top row, and the background picture behind the scene.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "demo/pictures.h"
#include "demo/race_data.h"

namespace z8::demo {

std::array<uint8_t, 768> race_palette() {
    std::array<uint8_t, 768> p{};
    struct Ramp {
        int first, r, g, b;
    };
    constexpr Ramp kRamps[] = {{rc::kGrey, 255, 255, 255},  {rc::kRed, 220, 30, 25},
                               {rc::kGreen, 70, 170, 40},   {rc::kBlue, 30, 70, 200},
                               {rc::kYellow, 250, 210, 20}, {rc::kBrown, 150, 100, 50},
                               {rc::kSky, 90, 160, 235},    {rc::kBrick, 200, 90, 50}};
    for (const Ramp& ramp : kRamps)
        for (int k = 0; k < 32; ++k) {
            double r = ramp.r, g = ramp.g, b = ramp.b;
            if (ramp.first == rc::kGrey) {  // a plain ramp from black to white
                r = g = b = 255.0 * k / 31;
            } else if (k < 24) {
                const double t = (k + 1) / 24.0;
                r *= t, g *= t, b *= t;
            } else {
                const double t = (k - 23) / 9.0;
                r += (255 - r) * t, g += (255 - g) * t, b += (255 - b) * t;
            }
            const int i = ramp.first + k;
            p[3 * i] = static_cast<uint8_t>(std::lround(r));
            p[3 * i + 1] = static_cast<uint8_t>(std::lround(g));
            p[3 * i + 2] = static_cast<uint8_t>(std::lround(b));
        }
    p[3 * 255] = 255, p[3 * 255 + 1] = 0, p[3 * 255 + 2] = 255;  // transparent; never seen
    return p;
}

std::array<uint8_t, 768> overlay_palette() {
    auto p = race_palette();
    // White for the player and amber for civilians stand apart from the racers' light red and
    // the police's green, and all four from the radar's black.
    constexpr struct {
        uint8_t entry, r, g, b;
    } kDots[] = {{radar::kPlayer, 255, 255, 255}, {radar::kCivil, 255, 200, 0}};
    for (const auto& d : kDots) {
        p[3 * d.entry] = d.r;
        p[3 * d.entry + 1] = d.g;
        p[3 * d.entry + 2] = d.b;
    }
    return p;
}

Picture race_picture(const Canvas& c) {
    return to_picture(c, race_palette());
}

int Painter::random(int n) {
    seed = seed * 1103515245u + 12345u;
    return n > 0 ? static_cast<int>((seed >> 16) % static_cast<uint32_t>(n)) : 0;
}

void Painter::frame(int x, int y, int w, int h, int t, uint8_t colour) {
    rect(x, y, w, t, colour);
    rect(x, y + h - t, w, t, colour);
    rect(x, y, t, h, colour);
    rect(x + w - t, y, t, h, colour);
}

void Painter::vgradient(int x, int y, int w, int h, uint8_t ramp, int k_top, int k_bottom) {
    for (int j = 0; j < h; ++j) {
        const int k = k_top + (k_bottom - k_top) * j / std::max(h - 1, 1);
        rect(x, y + j, w, 1, rc::c(ramp, k));
    }
}

void Painter::speckle(int x, int y, int w, int h, uint8_t ramp, int k_lo, int k_hi, int percent) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (random(100) < percent) c.set(i, j, rc::c(ramp, k_lo + random(k_hi - k_lo + 1)));
}

void Painter::disc(int cx, int cy, int r, uint8_t colour) {
    for (int j = -r; j <= r; ++j)
        for (int i = -r; i <= r; ++i)
            if (i * i + j * j <= r * r) c.set(cx + i, cy + j, colour);
}

void Painter::line(int x0, int y0, int x1, int y1, int thick, uint8_t colour) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
    for (int s = 0; s <= steps; ++s) {
        const int x = x0 + (x1 - x0) * s / steps, y = y0 + (y1 - y0) * s / steps;
        rect(x - thick / 2, y - thick / 2, thick, thick, colour);
    }
}

void Painter::text(int cx, int cy, const std::string& s, int scale, uint8_t colour,
                   uint8_t shadow) {
    draw_label_centred(c, cx, cy, s, scale, colour, shadow);
}

Canvas road_texture() {
    // u runs from the central reservation (left) to the road's edge (right), v along the road.
    Canvas c(128, 128, rc::c(rc::kGrey, 9));
    Painter p{c, 7};
    p.speckle(0, 0, 128, 128, rc::kGrey, 8, 10, 35);
    p.rect(0, 0, 6, 128, rc::c(rc::kGrey, 13));    // the strip by the barrier
    p.rect(8, 0, 4, 128, rc::c(rc::kGrey, 29));    // solid line by the reservation
    p.rect(116, 0, 4, 128, rc::c(rc::kGrey, 29));  // solid edge line
    p.rect(122, 0, 6, 128, rc::c(rc::kGrey, 13));
    for (int x : {44, 80}) p.rect(x, 0, 3, 52, rc::c(rc::kGrey, 28));  // dashed lane lines
    // Tyre tracks darken the middle of each lane.
    for (int x : {22, 34, 58, 70, 94, 106}) p.speckle(x, 0, 4, 128, rc::kGrey, 7, 8, 40);
    return c;
}

Canvas verge_atlas() {
    Canvas c(256, 256, rc::c(rc::kGreen, 14));
    Painter p{c, 11};
    // Row 0: the crash barrier over its full width, rail on top, posts below, see-through between.
    p.rect(0, 0, 256, 32, rc::kClear);
    p.vgradient(0, 2, 256, 12, rc::kGrey, 28, 16);
    p.rect(0, 6, 256, 2, rc::c(rc::kGrey, 12));
    p.rect(0, 14, 256, 2, rc::c(rc::kGrey, 8));
    for (int x = 8; x < 256; x += 64) p.rect(x, 14, 8, 18, rc::c(rc::kGrey, 14));
    for (int x = 40; x < 256; x += 64) p.rect(x, 4, 6, 6, rc::c(rc::kRed, 23));  // reflectors
    auto tile = [&](uint32_t code) {
        return std::pair<int, int>{int(code % 8) * 32, int(code / 8) * 32};
    };
    auto fill = [&](uint32_t code, uint8_t ramp, int k, int k_lo, int k_hi, int percent) {
        auto [x, y] = tile(code);
        p.rect(x, y, 32, 32, rc::c(ramp, k));
        p.speckle(x, y, 32, 32, ramp, k_lo, k_hi, percent);
    };
    fill(tile::kGrass, rc::kGreen, 15, 12, 18, 40);
    fill(tile::kGrass2, rc::kGreen, 13, 10, 17, 50);
    fill(tile::kFlowers, rc::kGreen, 15, 12, 18, 40);
    {
        auto [x, y] = tile(tile::kFlowers);
        for (int i = 0; i < 40; ++i)
            c.set(x + p.random(32), y + p.random(32),
                  p.random(2) ? rc::c(rc::kYellow, 27) : rc::c(rc::kGrey, 30));
    }
    fill(tile::kShoulder, rc::kBrown, 17, 14, 22, 50);
    fill(tile::kMown, rc::kGreen, 17, 15, 19, 30);
    for (int code = 13; code < 16; ++code) fill(code, rc::kGreen, 14, 11, 17, 40);
    // Fields in rows along the road; stripes run along u (the road's direction).
    auto stripes = [&](uint32_t code, uint8_t a, int ka, uint8_t b, int kb) {
        auto [x, y] = tile(code);
        for (int j = 0; j < 32; ++j)
            p.rect(x, y + j, 32, 1, (j / 4) % 2 ? rc::c(a, ka) : rc::c(b, kb));
        p.speckle(x, y, 32, 32, a, ka - 3, ka + 2, 15);
    };
    stripes(tile::kField, rc::kBrown, 13, rc::kBrown, 17);
    stripes(tile::kField2, rc::kGreen, 11, rc::kBrown, 15);
    stripes(tile::kTulipRed, rc::kRed, 21, rc::kGreen, 12);
    stripes(tile::kTulipYellow, rc::kYellow, 22, rc::kGreen, 12);
    stripes(tile::kTulipPink, rc::kRed, 27, rc::kGreen, 12);
    stripes(tile::kStubble, rc::kYellow, 15, rc::kBrown, 18);
    for (int code = 22; code < 24; ++code) stripes(code, rc::kGreen, 16, rc::kGreen, 12);
    fill(tile::kWater, rc::kBlue, 14, 12, 18, 30);
    {
        auto [x, y] = tile(tile::kWater);
        for (int i = 0; i < 12; ++i)
            p.rect(x + p.random(28), y + p.random(32), 5, 1, rc::c(rc::kSky, 27));
    }
    fill(tile::kReeds, rc::kGreen, 10, 8, 20, 70);
    fill(tile::kDitch, rc::kGreen, 14, 11, 17, 40);
    {
        auto [x, y] = tile(tile::kDitch);
        p.rect(x, y + 12, 32, 8, rc::c(rc::kBlue, 13));
    }
    for (int code = 27; code < 32; ++code) fill(code, rc::kBlue, 14, 12, 18, 30);
    fill(tile::kPaved, rc::kGrey, 15, 12, 18, 40);
    {
        auto [x, y] = tile(tile::kCobbles);
        p.rect(x, y, 32, 32, rc::c(rc::kGrey, 11));
        for (int j = 0; j < 32; j += 4)
            for (int i = (j / 4) % 2 * 2; i < 32; i += 4)
                p.rect(x + i, y + j, 3, 3, rc::c(rc::kBrick, 12));
        auto [px, py] = tile(tile::kParking);
        p.rect(px, py, 32, 32, rc::c(rc::kGrey, 8));
        for (int i = 2; i < 32; i += 10) p.rect(px + i, py, 1, 32, rc::c(rc::kGrey, 28));
    }
    for (int code = 35; code < 40; ++code) fill(code, rc::kGrey, 14, 12, 17, 40);
    fill(tile::kSand, rc::kYellow, 18, 15, 22, 50);
    fill(tile::kHeath, rc::kRed, 9, 6, 12, 60);
    for (int code = 42; code < 48; ++code) fill(code, rc::kYellow, 18, 15, 22, 50);
    fill(tile::kForest, rc::kGreen, 7, 4, 11, 80);
    fill(tile::kHedge, rc::kGreen, 9, 6, 13, 70);
    for (int code = 50; code < 56; ++code) fill(code, rc::kGreen, 8, 5, 12, 70);
    fill(tile::kBrick, rc::kBrick, 14, 11, 16, 50);
    for (int code = 57; code < 64; ++code) fill(code, rc::kBrick, 14, 11, 16, 50);
    return c;
}

Canvas background_picture() {
    // Behind the scene where no dome is drawn: sky above, flat polder land below the horizon.
    Canvas c(256, 256, 0);
    Painter p{c, 5};
    p.vgradient(0, 0, 256, 120, rc::kSky, 20, 28);
    for (int i = 0; i < 6; ++i) {  // clouds
        const int x = p.random(256), y = 15 + p.random(70);
        for (int k = 0; k < 5; ++k)
            p.disc(x + k * 7 - 14, y + (k % 2) * 3, 7 + p.random(4), rc::c(rc::kGrey, 30));
    }
    // Distant tree line and a church tower on the horizon.
    for (int x = 0; x < 256; ++x) {
        const int h = 3 + (x * 7 % 11 > 6 ? 4 : 1) + (x % 37 < 5 ? 3 : 0);
        p.rect(x, 120 - h, 1, h, rc::c(rc::kGreen, 6));
    }
    p.rect(170, 102, 5, 18, rc::c(rc::kGrey, 8));
    p.line(172, 92, 172, 102, 2, rc::c(rc::kGrey, 8));
    p.vgradient(0, 120, 256, 136, rc::kGreen, 12, 17);
    p.speckle(0, 120, 256, 136, rc::kGreen, 10, 19, 25);
    for (int y = 128; y < 256; y += 10) p.rect(0, y, 256, 1, rc::c(rc::kBlue, 15));  // ditches
    return c;
}

// The demo's racers wait for the player at a speed a good driver beats through the traffic
// and past the police, and chase a passing player a little slower than its top speed; the
// roads are short for the game's 300 units of fuel, so the traffic is lighter than the game's
// defaults, and three patrol cars watch each stage.
std::string j8_ini_text() {
    return "[TWEAK]\r\nRACERRANGE=2\r\nRACERHIGHSPEED=10\r\nRACERLOWSPEED=7\r\nPOLICE0=3\r\n"
           "CIVIL0=100\r\n[RACE]\r\nPOLICESPEED=17\r\nRACERSPEED=13\r\n[BONUS]\r\nTIME=5\r\n"
           "[TRACK]\r\nSTART1=10\r\nSTART2=15\r\nSTART3=20\r\n";
}

void add_race_data(DemoDisc& disc) {
    auto pcx = [](const Canvas& c) { return write_pcx(race_picture(c)); };
    std::vector<RaceAsset> kinds = scenery_assets();
    disc.add_race_file("back.pcx", pcx(background_picture()));
    disc.add_race_file("2baans.pcx", pcx(road_texture()));
    disc.add_race_file("grass2.pcx", pcx(verge_atlas()));
    disc.add_race_file("surscrn.pcx",
                       write_pcx(to_picture(dashboard_picture(), overlay_palette())));
    std::vector<std::string> written;
    auto once = [&](const std::string& name) {
        for (const auto& w : written)
            if (w == name) return false;
        written.push_back(name);
        return true;
    };
    for (const RaceAsset& k : kinds) {
        if (once(k.model_name)) disc.add_race_file(k.model_name, write_d3d(k.model));
        if (once(k.texture_name)) disc.add_race_file(k.texture_name, pcx(k.texture));
    }
    for (const auto& [name, model] : car_models())
        if (once(name)) disc.add_race_file(name, write_d3d(model));
    for (const auto& [name, canvas] : car_textures())
        if (once(name)) disc.add_race_file(name, pcx(canvas));
    for (const StageData& s : stage_data(kinds)) {
        disc.add_root(s.road_name, write_road(s.slices));
        disc.add_root(s.scenery_name, write_omp(s.scenery));
    }
    const std::string ini = j8_ini_text();
    disc.add_root("J8.INI", std::vector<uint8_t>(ini.begin(), ini.end()));
    disc.race_sprites = dashboard_sprites();
}

}  // namespace z8::demo

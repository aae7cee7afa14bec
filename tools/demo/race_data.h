// The race's part of the demo disc: textures, models, roads, scenery files, dashboard sprites.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "demo/bitmap_font.h"
#include "demo/demo.h"
#include "demo/pcx_writer.h"
#include "demo/race_formats.h"

namespace z8::demo {

// Palette of every race picture: eight ramps of 32 entries, each from near black through the full
// colour (entry 23) to almost white (entry 31); 255 is the transparent colour.
namespace rc {
inline constexpr uint8_t kGrey = 0, kRed = 32, kGreen = 64, kBlue = 96, kYellow = 128, kBrown = 160,
                         kSky = 192, kBrick = 224, kClear = 255;
inline constexpr uint8_t kBlack = 0, kWhite = 31;
// Entry `k` (0..31) of a ramp.
constexpr uint8_t c(uint8_t ramp, int k) {
    return static_cast<uint8_t>(ramp + (k < 0 ? 0 : k > 31 ? 31 : k));
}
}  // namespace rc

std::array<uint8_t, 768> race_palette();

// The colours of the HUD's radar dots (race/hud.cpp): the player, civilians, racers, police.
namespace radar {
inline constexpr uint8_t kPlayer = 20, kCivil = 10, kRacer = 60, kPolice = 88;
}

// The overlay's palette ("surscrn.pcx", in which GAMESPR's sprites are drawn too): the race
// palette with the player's and the civilians' radar dots in bright colours of their own (on
// the race palette they are mid and dark grey). No overlay picture uses those two entries.
std::array<uint8_t, 768> overlay_palette();

// Painting helpers over the menus' canvas.
struct Painter {
    Canvas& c;
    uint32_t seed = 1;
    int random(int n);  // 0..n-1
    void rect(int x, int y, int w, int h, uint8_t colour) { c.fill(x, y, w, h, colour); }
    void frame(int x, int y, int w, int h, int t, uint8_t colour);
    void vgradient(int x, int y, int w, int h, uint8_t ramp, int k_top, int k_bottom);
    void speckle(int x, int y, int w, int h, uint8_t ramp, int k_lo, int k_hi, int percent);
    void disc(int cx, int cy, int r, uint8_t colour);
    void line(int x0, int y0, int x1, int y1, int thick, uint8_t colour);
    void text(int cx, int cy, const std::string& s, int scale, uint8_t colour,
              uint8_t shadow = 255);
};

Picture race_picture(const Canvas& c);

// A scenery kind or car model: its file names, its model and its picture.
struct RaceAsset {
    std::string model_name, texture_name;
    Model model;
    Canvas texture{1, 1, 0};
};

// The 48 scenery kinds in table order.
std::vector<RaceAsset> scenery_assets();
// The car models (one per model file) and the 23 body textures by name.
std::vector<std::pair<std::string, Model>> car_models();
std::vector<std::pair<std::string, Canvas>> car_textures();

// Road pictures: the carriageway "2baans.pcx", the verge atlas "grass2.pcx" and "back.pcx".
Canvas road_texture();
Canvas verge_atlas();
Canvas background_picture();

// Tile codes of the verge atlas (row 0 is the crash barrier).
namespace tile {
inline constexpr uint32_t kGrass = 8, kGrass2 = 9, kFlowers = 10, kShoulder = 11, kMown = 12,
                          kField = 16, kField2 = 17, kTulipRed = 18, kTulipYellow = 19,
                          kTulipPink = 20, kStubble = 21, kWater = 24, kReeds = 25, kDitch = 26,
                          kPaved = 32, kCobbles = 33, kParking = 34, kSand = 40, kHeath = 41,
                          kForest = 48, kHedge = 49, kBrick = 56;
}

// One stage's road and scenery, built from a plan of its stretches.
struct StageData {
    std::string road_name, scenery_name;
    std::vector<RoadSlice> slices;
    std::vector<SceneryRecord> scenery;
};
std::vector<StageData> stage_data(const std::vector<RaceAsset>& kinds);

// GAMESPR's sprites (numbered from 1) and the dashboard picture "surscrn.pcx".
std::vector<DemoSprite> dashboard_sprites();
Canvas dashboard_picture();

// The race's tuning file.
std::string j8_ini_text();

// Adds every race file to the disc.
void add_race_data(DemoDisc& disc);

}  // namespace z8::demo

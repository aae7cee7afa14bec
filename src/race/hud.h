// The 2D layer over the race: page 1 of the screen with the dashboard picture, the clock, the
// money, the position and the pictures of the race states; colour 255 shows the 3D view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/screen.h"

namespace z8 {

struct RaceContext;

struct HudState {
    std::vector<uint8_t> overlay = std::vector<uint8_t>(kPageBytes, kTransparentColour);
    Palette overlay_palette{};
    bool radar_on = true;
    std::string bonus_text;  // the last item picked up
};

// Page 1 prepared (dashboard rows or all transparent), then the instruments.
void draw_hud(RaceContext& ctx);
// The picture of the current race state.
void draw_state_message(RaceContext& ctx);

}  // namespace z8

// The 2D layer over the race: page 1 of the screen with the dashboard picture, its gauges, the
// radar, the clock, the money, the position and the pictures of the race states; colour 255
// shows the 3D view.
#pragma once

#include <cstdint>
#include <optional>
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

// Picture numbers within the gauges' tables. The products are single precision on purpose:
// the constants are those of the instruments, and 20 x 2.6666667 must cut to 39, not round.
int32_t speed_gauge_index(float speed);
int32_t fuel_gauge_index(int32_t fuel);
int32_t rev_counter_index(int32_t pitch);
// The steering wheel's picture, none when the position is outside -1..29.
std::optional<int32_t> wheel_picture(int32_t steering);

struct RadarGeometry {
    int32_t x, y;    // top-left of the square on the screen
    int32_t size;    // side in pixels
    int32_t centre;  // the player's dot, from the square's top-left
    int32_t dot;     // side of a dot
    bool solid;      // else every other pixel of every other row is darkened
};
RadarGeometry radar_geometry(bool dashboard);

struct RadarDot {
    int32_t x, y;  // top-left of the dot, from the square's top-left
    bool operator==(const RadarDot&) const = default;
};
// Where a car (dx, dz) from the player shows on the radar when the player faces `heading`;
// none when it falls outside the square's inner part.
std::optional<RadarDot> radar_dot(float dx, float dz, int32_t heading, const RadarGeometry& g);
// The dot colour of a car class: racers, police, the rest.
uint8_t radar_colour(int32_t car_class);

// Page 1 prepared (dashboard rows or all transparent), then the radar and the instruments.
void draw_hud(RaceContext& ctx);
// The picture of the current race state.
void draw_state_message(RaceContext& ctx);

}  // namespace z8

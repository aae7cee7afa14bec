// The overlay: page 1 each tick, the clock, money and position, and the state messages.
#include "race/hud.h"

#include <algorithm>
#include <cstring>

#include "race/race.h"

namespace z8 {
namespace {

constexpr int kLayer = 1;
constexpr int kDashboardTop = 300;
constexpr int kDigits[10] = {31, 22, 23, 24, 25, 26, 27, 28, 29, 30};
constexpr int kFineDigits[10] = {54, 301, 304, 305, 306, 307, 308, 309, 310, 311};
constexpr int kPositions[6] = {248, 237, 238, 239, 240, 241};
constexpr int kStartLights[5] = {52, 44, 45, 46, 47};
constexpr int kFinishPictures[16] = {299, 285, 286, 287, 288, 289, 290, 291,
                                     292, 293, 294, 295, 296, 297, 298, 284};

void draw_clock(int32_t t) {
    draw_sprite(kLayer, 21, 16, 16, 2);
    t = std::max(t, 0);
    if (t / 36000 < 10) draw_sprite(kLayer, kDigits[t / 36000 % 10], 66, 24, 0);
    draw_sprite(kLayer, kDigits[t / 3600 % 10], 86, 24, 0);
    draw_sprite(kLayer, kDigits[t % 3600 / 600], 123, 24, 0);
    draw_sprite(kLayer, kDigits[t % 3600 / 60 % 10], 144, 24, 0);
    draw_sprite(kLayer, kDigits[t % 60 / 10], 179, 24, 0);
    draw_sprite(kLayer, kDigits[t % 10], 200, 24, 0);
}

void draw_money(int32_t m) {
    draw_sprite(kLayer, 326, 16, 46, 2);
    m = std::clamp(m, 0, 9999);
    draw_sprite(kLayer, kDigits[m / 1000], 66, 54, 0);
    draw_sprite(kLayer, kDigits[m % 1000 / 100], 86, 54, 0);
    draw_sprite(kLayer, kDigits[m % 100 / 10], 106, 54, 0);
    draw_sprite(kLayer, kDigits[m % 10], 126, 54, 0);
}

}  // namespace

void draw_hud(RaceContext& ctx) {
    HudState& h = ctx.hud;
    const bool dash = ctx.settings.dashboard;
    {
        auto s = screen().lock();
        Page& page = screen_page(*s, kLayer);
        const size_t top = dash ? static_cast<size_t>(kDashboardTop) * kScreenWidth : page.size();
        std::fill(page.begin(), page.begin() + static_cast<ptrdiff_t>(top), kTransparentColour);
        if (dash) std::memcpy(page.data() + top, h.overlay.data() + top, page.size() - top);
    }
    set_palette(h.overlay_palette);
    if (dash) draw_sprite(kLayer, 1, 0, 267, 2);
    const auto standings = compute_standings(ctx);
    const int32_t place = standings ? std::clamp((*standings)[0] - 1, 0, 5) : 5;
    draw_sprite(kLayer, kPositions[place], 590, 25, 0);
    draw_sprite(kLayer, 242, 508, 15, 2);
    draw_clock(ctx.status.remaining);
    draw_money(ctx.status.money);
}

void draw_state_message(RaceContext& ctx) {
    const RaceStatus& s = ctx.status;
    const bool dash = ctx.settings.dashboard;
    switch (s.state) {
        case RaceState::Countdown:
            if (s.countdown >= 0 && s.countdown <= 4)
                draw_sprite(kLayer, kStartLights[s.countdown], 150, dash ? 160 : 200, 2);
            break;
        case RaceState::Finished:
            draw_sprite(kLayer, kFinishPictures[s.anim % 16], 320, dash ? 160 : 200, 0);
            break;
        case RaceState::Fined: {
            draw_sprite(kLayer, 302, 160, dash ? 60 : 100, 2);
            const int32_t f = std::clamp(s.fine, 0, 9999), y = dash ? 190 : 230;
            if (f >= 1000) draw_sprite(kLayer, kFineDigits[f / 1000], 390, y, 0);
            draw_sprite(kLayer, kFineDigits[f % 1000 / 100], 402, y, 0);
            draw_sprite(kLayer, kFineDigits[f % 100 / 10], 414, y, 0);
            draw_sprite(kLayer, kFineDigits[f % 10], 426, y, 0);
            break;
        }
        case RaceState::TimeUp:
            draw_sprite(kLayer, 329, 320, dash ? 140 : 240, 0);
            break;
        case RaceState::OutOfFuel:
            draw_sprite(kLayer, 330, 320, dash ? 140 : 240, 0);
            break;
        case RaceState::Bankrupt:
            draw_sprite(kLayer, 323, 160, dash ? 60 : 100, 2);
            break;
        case RaceState::Paused:
            draw_sprite(kLayer, 332, 160, dash ? 100 : 140, 2);
            break;
        default:
            break;
    }
}

}  // namespace z8

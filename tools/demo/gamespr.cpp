// The race's sprite archive GAMESPR and the dashboard picture surscrn.pcx, in the race palette:
// the cockpit with its gauges, digits, the position, the start lights, the finish flag and the
// messages of the race states. Sprite numbers are those the HUD draws; unused numbers hold a
// single transparent pixel.
#include <cmath>
#include <map>

#include "demo/race_data.h"

namespace z8::demo {
namespace {

using rc::c;
constexpr double kPi = 3.14159265358979;

DemoSprite to_sprite(const Canvas& cv, int ref_x = 0, int ref_y = 0) {
    return {static_cast<uint16_t>(cv.width), static_cast<uint16_t>(cv.height),
            static_cast<uint16_t>(ref_x), static_cast<uint16_t>(ref_y), cv.pixels};
}

// A round dial with ticks from `from_deg` to `to_deg` (0 = up, clockwise) and its needle at `t`.
Canvas dial(int size, double from_deg, double to_deg, double t, int ticks, uint8_t face,
            uint8_t needle, const char* caption) {
    Canvas cv(size, size, rc::kClear);
    Painter p{cv, 1};
    const int r = size / 2 - 1, cx = size / 2, cy = size / 2;
    p.disc(cx, cy, r, c(rc::kGrey, 18));
    p.disc(cx, cy, r - 3, face);
    for (int k = 0; k <= ticks; ++k) {
        const double a = (from_deg + (to_deg - from_deg) * k / ticks) * kPi / 180;
        const int inner = k % 2 ? r - 8 : r - 11;
        p.line(cx + int(inner * std::sin(a)), cy - int(inner * std::cos(a)),
               cx + int((r - 4) * std::sin(a)), cy - int((r - 4) * std::cos(a)), 2,
               c(rc::kGrey, 30));
    }
    if (caption[0]) draw_label_centred(cv, cx, cy + r / 2, caption, 1, c(rc::kGrey, 26));
    const double a = (from_deg + (to_deg - from_deg) * t) * kPi / 180;
    p.line(cx, cy, cx + int((r - 7) * std::sin(a)), cy - int((r - 7) * std::cos(a)), 3, needle);
    p.disc(cx, cy, 4, c(rc::kGrey, 8));
    return cv;
}

Canvas wheel(int size, double turn_deg) {
    Canvas cv(size, size, rc::kClear);
    Painter p{cv, 1};
    const int r = size / 2 - 2, cx = size / 2, cy = size / 2;
    p.disc(cx, cy, r, c(rc::kGrey, 1));
    p.disc(cx, cy, r - 2, c(rc::kGrey, 11));
    p.disc(cx, cy, r - 8, c(rc::kGrey, 1));
    p.disc(cx, cy, r - 9, rc::kClear);
    for (double spoke : {90.0, 270.0, 180.0}) {
        const double a = (spoke + turn_deg) * kPi / 180;
        p.line(cx, cy, cx + int((r - 4) * std::sin(a)), cy - int((r - 4) * std::cos(a)), 7,
               c(rc::kGrey, 9));
    }
    p.disc(cx, cy, 11, c(rc::kGrey, 13));
    const double a = turn_deg * kPi / 180;  // the top mark shows the turn
    p.disc(cx + int((r - 4) * std::sin(a)), cy - int((r - 4) * std::cos(a)), 4, c(rc::kYellow, 24));
    return cv;
}

Canvas digit(int w, int h, char ch, uint8_t colour, uint8_t back) {
    Canvas cv(w, h, back);
    const int scale = std::max(1, std::min(w / 6, h / 8));
    draw_label_centred(cv, w / 2, h / 2, std::string(1, ch), scale, colour);
    return cv;
}

Canvas panel(int w, int h, uint8_t ramp) {
    Canvas cv(w, h, c(ramp, 6));
    Painter p{cv, 1};
    p.frame(0, 0, w, h, 2, c(ramp, 18));
    return cv;
}

Canvas message(int w, int h, uint8_t ramp, const std::string& title, const std::string& line) {
    Canvas cv = panel(w, h, ramp);
    draw_label_centred(cv, w / 2, h / 3, title, 4, c(rc::kGrey, 31), c(rc::kGrey, 0));
    if (!line.empty()) draw_label_centred(cv, w / 2, h * 2 / 3, line, 2, c(rc::kYellow, 26));
    return cv;
}

Canvas lights(int lit) {
    Canvas cv = panel(340, 100, rc::kGrey);
    Painter p{cv, 1};
    for (int k = 0; k < 4; ++k) {
        const uint8_t colour = lit == 4  ? c(rc::kGreen, 23)
                               : k < lit ? c(rc::kRed, 23)
                                         : c(rc::kRed, 5);
        p.disc(55 + k * 77, 50, 30, c(rc::kGrey, 2));
        p.disc(55 + k * 77, 50, 26, colour);
    }
    return cv;
}

Canvas finish_flag(int frame) {
    Canvas cv(240, 150, rc::kClear);
    Painter p{cv, 1};
    p.rect(18, 10, 6, 140, c(rc::kGrey, 20));
    for (int x = 0; x < 180; ++x) {
        const int wave = int(8 * std::sin((x / 30.0 - frame / 16.0 * 2) * kPi));
        for (int y = 0; y < 96; ++y) {
            const bool black = ((x / 20) + (y / 20)) % 2;
            cv.set(24 + x, 14 + y + wave * x / 180, black ? c(rc::kGrey, 2) : c(rc::kGrey, 31));
        }
    }
    draw_label_centred(cv, 120, 135, "FINISH!", 3, c(rc::kYellow, 26), c(rc::kGrey, 0));
    return cv;
}

// The overlay palette gives the radar's player and civilian entries colours of their own: the
// pictures drawn in it take the next grey instead, which looks the same.
void leave_radar_entries(std::vector<uint8_t>& pixels) {
    for (uint8_t& v : pixels)
        if (v == radar::kPlayer || v == radar::kCivil) ++v;
}

}  // namespace

Canvas dashboard_picture() {
    // Rows 300 to 479 are the dashboard behind the cockpit sprite; the rest is never shown.
    Canvas cv(640, 480, rc::kClear);
    Painter p{cv, 2};
    p.vgradient(0, 300, 640, 180, rc::kGrey, 7, 3);
    p.speckle(0, 300, 640, 180, rc::kGrey, 3, 6, 30);
    // The radar's screen, seen through the cockpit while the radar is off.
    p.rect(486, 377, 58, 58, c(rc::kGreen, 2));
    leave_radar_entries(cv.pixels);
    return cv;
}

std::vector<DemoSprite> dashboard_sprites() {
    std::map<int, DemoSprite> s;
    // Cockpit: the dash top over the last rows of the 3D view, bezels where the gauges go.
    {
        Canvas cv(640, 213, rc::kClear);
        Painter p{cv, 3};
        for (int x = 0; x < 640; ++x) {
            const int top = 20 + int(12 * std::pow((x - 320) / 320.0, 2));
            p.rect(x, 33 - top + 20, 1, 213, c(rc::kGrey, 5));
        }
        p.speckle(0, 30, 640, 183, rc::kGrey, 3, 7, 25);
        const int y0 = 267;
        for (auto [x, y, r] : {std::tuple{171, 355, 39}, {251, 356, 39}, {320, 356, 31}})
            p.disc(x, y - y0, r, c(rc::kGrey, 14)), p.disc(x, y - y0, r - 3, c(rc::kGrey, 2));
        // The radar's frame with a hole: the radar is drawn before the cockpit.
        p.rect(483, 374 - y0, 64, 64, c(rc::kGrey, 14));
        p.rect(486, 377 - y0, 58, 58, rc::kClear);
        draw_label_centred(cv, 515, 448 - y0, "RADAR", 1, c(rc::kGrey, 22));
        draw_label_centred(cv, 380, 420 - y0, "J8 RACING CLUB", 1, c(rc::kYellow, 20));
        s[1] = to_sprite(cv);
    }
    // Clock and money panels with their labels; the digits are drawn over them.
    {
        Canvas cv = panel(206, 26, rc::kBlue);
        draw_label(cv, 2, 6, "TIJD", 2, c(rc::kGrey, 31));
        for (int x : {113 - 16, 170 - 16}) draw_label_centred(cv, x, 13, ":", 2, c(rc::kGrey, 31));
        s[21] = to_sprite(cv);
        Canvas money = panel(134, 26, rc::kGreen);
        draw_label(money, 2, 6, "GELD", 2, c(rc::kGrey, 31));
        s[326] = to_sprite(money);
        // The position digit is drawn before its label, so the label leaves a window for it.
        Canvas pos = panel(124, 44, rc::kRed);
        draw_label(pos, 8, 16, "POS", 2, c(rc::kGrey, 31));
        pos.fill(82, 1, 38, 38, rc::kClear);
        s[242] = to_sprite(pos);
    }
    const int kDigits[10] = {31, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    const int kFineDigits[10] = {54, 301, 304, 305, 306, 307, 308, 309, 310, 311};
    for (int d = 0; d < 10; ++d) {
        s[kDigits[d]] =
            to_sprite(digit(18, 22, char('0' + d), c(rc::kYellow, 27), rc::kClear), 0, 7);
        s[kFineDigits[d]] =
            to_sprite(digit(12, 16, char('0' + d), c(rc::kYellow, 27), rc::kClear), 0, 8);
    }
    const int kPositions[6] = {248, 237, 238, 239, 240, 241};
    for (int k = 0; k < 6; ++k) {
        Canvas cv(38, 38, c(rc::kRed, 6));
        draw_label_centred(cv, 14, 19, std::string(1, char('1' + k)), 4, c(rc::kGrey, 31));
        draw_label(cv, 27, 8, "E", 1, c(rc::kGrey, 31));
        s[kPositions[k]] = to_sprite(cv, 0, 9);
    }
    // Gauges of the dashboard and of the view without it.
    for (int i = 0; i < 40; ++i) {
        const double t = i / 39.0;
        s[i < 20 ? 56 + i : 217 + i - 20] =
            to_sprite(dial(72, -135, 135, t, 12, c(rc::kGrey, 2), c(rc::kRed, 24), "KM/H"));
        s[i < 20 ? 116 + i : 197 + i - 20] =
            to_sprite(dial(118, -135, 135, t, 16, c(rc::kBlue, 4), c(rc::kYellow, 25), "KM/H"));
    }
    for (int i = 0; i < 20; ++i) {
        const double t = i / 19.0;
        s[91 + i] =
            to_sprite(dial(72, -135, 100, t, 10, c(rc::kGrey, 2), c(rc::kBrick, 26), "TPM"));
        s[249 + i] =
            to_sprite(dial(56, -60, 60, t, 4, c(rc::kGrey, 2), c(rc::kYellow, 25), "E  F"));
        Canvas bar = panel(48, 72, rc::kGrey);
        Painter p{bar, 1};
        const int h = (i + 1) * 54 / 20;
        p.rect(14, 68 - h, 20, h, i < 4 ? c(rc::kRed, 22) : c(rc::kGreen, 20));
        draw_label_centred(bar, 24, 7, "BENZ", 1, c(rc::kGrey, 26));
        s[177 + i] = to_sprite(bar);
    }
    for (int i = 0; i < 15; ++i) s[76 + i] = to_sprite(wheel(88, (i - 7) * 90.0 / 7));
    const int kLights[5] = {52, 44, 45, 46, 47};
    for (int k = 0; k < 5; ++k) s[kLights[k]] = to_sprite(lights(k));
    const int kFinish[16] = {299, 285, 286, 287, 288, 289, 290, 291,
                             292, 293, 294, 295, 296, 297, 298, 284};
    for (int f = 0; f < 16; ++f) s[kFinish[f]] = to_sprite(finish_flag(f), 120, 75);
    {
        Canvas fine = message(320, 160, rc::kBlue, "POLITIE!", "");
        draw_label_centred(fine, 160, 90, "BEKEURING", 2, c(rc::kGrey, 31));
        draw_label(fine, 150, 124, "BOETE F", 2, c(rc::kYellow, 26));
        s[302] = to_sprite(fine);
    }
    s[323] = to_sprite(message(320, 160, rc::kRed, "FAILLIET!", "GEEN GELD MEER"));
    s[332] = to_sprite(message(320, 100, rc::kGrey, "PAUZE", "DRUK OP P"));
    s[329] = to_sprite(message(360, 100, rc::kRed, "TIJD OP!", "DE TIJD IS VOORBIJ"), 180, 50);
    s[330] = to_sprite(message(360, 100, rc::kBrick, "BENZINE OP!", "DE TANK IS LEEG"), 180, 50);

    const int last = s.rbegin()->first;
    std::vector<DemoSprite> out(static_cast<size_t>(last));
    for (int n = 1; n <= last; ++n) {
        auto it = s.find(n);
        out[n - 1] = it != s.end() ? it->second : DemoSprite{1, 1, 0, 0, {rc::kClear}};
        leave_radar_entries(out[n - 1].pixels);
    }
    return out;
}

}  // namespace z8::demo

// Backgrounds and sprites of the controls, options and score screens, drawn to the positions at
// which those screens place them: device pictures with their tabs and key boxes, the key panel,
// the display choice, option labels, markers, volume bars, score tabs and column headers.
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "demo/pictures.h"

namespace z8::demo {
namespace {

using namespace colour;

void frame_box(Canvas& c, int x, int y, int w, int h, uint8_t light, uint8_t dark) {
    c.fill(x, y, w, 1, light);
    c.fill(x, y, 1, h, light);
    c.fill(x, y + h - 1, w, 1, dark);
    c.fill(x + w - 1, y, 1, h, dark);
}

// A plate with a bevel: light edge top-left, dark edge bottom-right.
void plate(Canvas& c, int x, int y, int w, int h, uint8_t face, bool raised = true) {
    c.fill(x, y, w, h, face);
    frame_box(c, x, y, w, h, raised ? kWhite : kBlack, raised ? kBlack : kGrey + 20);
}

// Puts `from` into `to` with its top-left corner at (x, y); transparent pixels are skipped.
void paste(Canvas& to, const Canvas& from, int x, int y) {
    for (int j = 0; j < from.height; ++j)
        for (int i = 0; i < from.width; ++i) {
            uint8_t p = from.pixels[size_t(j) * from.width + i];
            if (p != kTransparent) to.set(x + i, y + j, p);
        }
}

DemoSprite to_sprite(Canvas c) {
    DemoSprite s;
    s.width = static_cast<uint16_t>(c.width);
    s.height = static_cast<uint16_t>(c.height);
    // These pictures are placed by their top-left corner; a centred reference point keeps them
    // in line with the other menu sprites.
    s.x = static_cast<uint16_t>(c.width / 2);
    s.y = static_cast<uint16_t>(c.height / 2);
    s.pixels = std::move(c.pixels);
    return s;
}

// The common look of a menu background: a gradient, speed stripes, a title bar.
Canvas backdrop(const char* title, uint8_t ramp) {
    Canvas c(640, 480, kBlack);
    for (int y = 0; y < 480; ++y)
        c.fill(0, y, 640, 1, static_cast<uint8_t>(ramp + 4 + y * 14 / 480));
    for (int k = 0; k < 12; ++k)
        for (int y = 90; y < 480; ++y)
            c.fill(k * 70 + (480 - y) / 2 - 60, y, 6, 1, static_cast<uint8_t>(ramp + 10));
    c.fill(0, 0, 640, 86, static_cast<uint8_t>(ramp + 2));
    c.fill(0, 84, 640, 3, kYellow + 31);
    draw_title(c, title);
    return c;
}

// ---- Controls screen ------------------------------------------------------------------------

constexpr int kDeviceX = 306, kDeviceY = 125, kDeviceW = 292, kDeviceH = 248;
constexpr int kPanelW = 248, kPanelH = 106;
// The four key boxes as the screen draws them (box corner minus 8), relative to the picture.
constexpr struct {
    int x, y;
    const char* label;
} kKeyBoxes[] = {
    {359, 181, "< LINKS"}, {492, 181, "RECHTS >"}, {492, 291, "GAS +"}, {359, 291, "REM -"}};
constexpr int kKeyBoxW = 112, kKeyBoxH = 50;

// Frame f of the device picture: 0 keyboard, 1 joypad, 2 wheel, 3 keyboard without a joystick.
Canvas device_picture(int f) {
    Canvas c(kDeviceW, kDeviceH, kTransparent);
    plate(c, 0, 0, kDeviceW, kDeviceH, kCyan + 4);
    // Tabs over the screen's three device areas.
    const struct {
        int x, w;
        const char* text;
    } tabs[] = {{7, 114, "TOETSENBORD"}, {123, 71, "JOYPAD"}, {196, 58, "STUUR"}};
    const int chosen = f == 3 ? 0 : f;
    for (int t = 0; t < 3; ++t) {
        const bool off = f == 3 && t > 0;
        const uint8_t face = t == chosen ? kYellow + 28 : off ? kGrey + 6 : kBlue + 14;
        const uint8_t ink = t == chosen ? kBlack : off ? kGrey + 12 : kWhite;
        plate(c, tabs[t].x, 7, tabs[t].w, 23, face, t != chosen);
        draw_label_centred(c, tabs[t].x + tabs[t].w / 2, 18, tabs[t].text, 1, ink);
    }
    if (f == 0 || f == 3) {
        // Room for the key boxes, their names, and a car seen from above between the rows.
        for (const auto& b : kKeyBoxes) {
            const int x = b.x - 8 - kDeviceX, y = b.y - 8 - kDeviceY;
            c.fill(x - 2, y - 2, kKeyBoxW + 4, kKeyBoxH + 4, kCyan + 1);
            const bool top = b.y < 250;
            draw_label_centred(c, x + kKeyBoxW / 2, top ? y + kKeyBoxH + 10 : y - 10, b.label, 2,
                               kWhite, kBlack);
        }
        c.fill(154, 110, 20, 34, kRed + 22);
        c.fill(157, 114, 14, 8, kSky + 28);
        c.fill(150, 114, 4, 8, kBlack), c.fill(174, 114, 4, 8, kBlack);
        c.fill(150, 134, 4, 8, kBlack), c.fill(174, 134, 4, 8, kBlack);
        draw_label_centred(c, kDeviceW / 2, kDeviceH - 20,
                           f == 3 ? "GEEN JOYSTICK: TOETSENBORD" : "TOETSEN VOOR DE AUTO", 1,
                           kYellow + 31);
    } else if (f == 1) {
        // A joypad: body, cross and two buttons.
        plate(c, 66, 80, 160, 90, kGrey + 10);
        c.fill(88, 115, 42, 14, kBlack), c.fill(102, 101, 14, 42, kBlack);
        for (int k = 0; k < 2; ++k) {
            const int cx = 172 + k * 26, cy = 130 - k * 14;
            for (int y = -8; y <= 8; ++y)
                for (int x = -8; x <= 8; ++x)
                    if (x * x + y * y <= 64) c.set(cx + x, cy + y, k ? kRed + 24 : kGreen + 24);
        }
        draw_label_centred(c, kDeviceW / 2, 200, "JOYPAD 1", 3, kWhite, kBlack);
    } else {
        // A steering wheel: a ring with three spokes.
        const int cx = kDeviceW / 2, cy = 128;
        for (int y = -62; y <= 62; ++y)
            for (int x = -62; x <= 62; ++x) {
                const int d = x * x + y * y;
                if (d <= 62 * 62 && d >= 50 * 50) c.set(cx + x, cy + y, kGrey + 8);
                if (d <= 14 * 14) c.set(cx + x, cy + y, kYellow + 24);
            }
        c.fill(cx - 52, cy - 4, 104, 8, kGrey + 8);
        c.fill(cx - 4, cy, 8, 52, kGrey + 8);
        draw_label_centred(c, kDeviceW / 2, 218, "STUUR", 3, kWhite, kBlack);
    }
    return c;
}

// One key box: a dark slot with a yellow rim; the screen writes the key's name into it.
Canvas key_box() {
    Canvas c(kKeyBoxW, kKeyBoxH, kTransparent);
    plate(c, 0, 0, kKeyBoxW, kKeyBoxH, kBlue + 10);
    c.fill(6, 6, kKeyBoxW - 12, kKeyBoxH - 12, kYellow + 20);
    c.fill(8, 8, kKeyBoxW - 16, kKeyBoxH - 16, kBlack);
    return c;
}

// The key panel opening in eight steps: a slatted shutter (frame 0) slides apart from the middle
// to show the light panel the screen writes its questions on (frame 7).
Canvas key_panel(int f) {
    Canvas c(kPanelW, kPanelH, kGrey + 4);
    for (int y = 0; y < kPanelH; y += 6) c.fill(0, y, kPanelW, 2, kGrey + 9);
    const int open = kPanelH * f / 7;
    const int top = (kPanelH - open) / 2;
    c.fill(0, top, kPanelW, open, kGrey + 28);
    frame_box(c, 0, 0, kPanelW, kPanelH, kYellow + 31, kYellow + 12);
    frame_box(c, 1, 1, kPanelW - 2, kPanelH - 2, kYellow + 31, kYellow + 12);
    return c;
}

Canvas controls_background() {
    Canvas c = backdrop("BEDIENING", kCyan);
    draw_label(c, 23, 100, "TOETSEN INSTELLEN", 2, kWhite);
    paste(c, key_panel(0), 23, 121);
    return c;
}

// ---- Options screen -------------------------------------------------------------------------

// The display choice over the screen's three areas (the left part stays free for the volume panel).
Canvas display_choice(int mode) {
    Canvas c(600, 40, kTransparent);
    c.fill(222, 4, 364, 34, kPurple + 3);
    frame_box(c, 222, 4, 364, 34, kGrey + 20, kBlack);
    const struct {
        int x, w;
        const char* text;
    } areas[] = {{226, 142, "3D ACCELERATOR"}, {370, 103, "320 X 200"}, {475, 105, "640 X 480"}};
    for (int k = 0; k < 3; ++k) {
        plate(c, areas[k].x, 8, areas[k].w, 25, k == mode ? kYellow + 28 : kBlue + 12, k != mode);
        draw_label_centred(c, areas[k].x + areas[k].w / 2, 20, areas[k].text, 1,
                           k == mode ? kBlack : kWhite);
    }
    return c;
}

// The volume panel: frame 1 with the music and effects bars and their buttons, frame 0 silent.
Canvas volume_panel(int f) {
    Canvas c(205, 140, kTransparent);
    plate(c, 0, 0, 205, 140, f ? kPurple + 6 : kGrey + 5);
    const uint8_t ink = f ? kWhite : kGrey + 12;
    const struct {
        int y;
        const char* text;
    } bars[] = {{35, "MUZIEK"}, {105, "EFFECTEN"}};
    for (const auto& b : bars) {
        draw_label(c, 18, b.y - 17, b.text, 2, ink);
        plate(c, 18, b.y, 23, 22, f ? kBlue + 14 : kGrey + 7);
        plate(c, 173, b.y, 23, 22, f ? kBlue + 14 : kGrey + 7);
        draw_label_centred(c, 29, b.y + 11, "-", 2, ink);
        draw_label_centred(c, 184, b.y + 11, "+", 2, ink);
        c.fill(44, b.y + 2, 128, 22, kBlack);
    }
    if (!f) draw_label_centred(c, 102, 80, "GELUID UIT", 2, kYellow + 31, kBlack);
    return c;
}

// Bar segments: lit (green, the last one orange) and unlit.
Canvas segment(bool lit, bool last) {
    Canvas c(22, 18, kTransparent);
    plate(c, 0, 0, 22, 18, lit ? (last ? kSky + 28 : kGreen + 24) : kGrey + 6, lit);
    return c;
}

Canvas marker(bool chosen) {
    Canvas c(18, 18, kTransparent);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x) {
            const int d = (2 * x - 17) * (2 * x - 17) + (2 * y - 17) * (2 * y - 17);
            if (d <= 17 * 17) c.set(x, y, kGrey + 20);
            if (d <= 13 * 13) c.set(x, y, kBlack);
            if (chosen && d <= 8 * 8) c.set(x, y, kYellow + 31);
        }
    return c;
}

Canvas option_label(int w, const char* text, bool title) {
    Canvas c(w, 20, kTransparent);
    c.fill(0, 0, w, 20, title ? kPurple + 14 : kPurple + 3);
    const int scale = text_width(text, 2) <= w - 4 ? 2 : 1;
    if (title)
        draw_label_centred(c, w / 2, 10, text, scale, kYellow + 31, kBlack);
    else
        draw_label(c, 3, (20 - 7 * scale) / 2, text, scale, kWhite);
    return c;
}

Canvas options_background() {
    Canvas c = backdrop("OPTIES", kPurple);
    draw_label(c, 226, 95, "BEELDSCHERM", 2, kWhite);
    draw_label(c, 4, 100, "VOLUME", 2, kWhite);
    c.fill(226, 156, 406, 252, kPurple + 2);
    frame_box(c, 226, 156, 406, 252, kGrey + 20, kBlack);
    return c;
}

// ---- Score screen ---------------------------------------------------------------------------

// The table tabs, frame f (0-5 a stage, 6 overall) showing its own tab raised in yellow.
Canvas score_title(int f) {
    Canvas c(640, 40, kTransparent);
    c.fill(30, 4, 580, 34, kGreen + 3);
    constexpr int xs[] = {38, 116, 197, 279, 360, 442, 522};
    const int chosen = f == 6 ? 0 : f + 1;
    for (int t = 0; t < 7; ++t) {
        const int w = t == 0 ? 76 : 79;
        const std::string text = t == 0 ? "TOTAAL" : "ETAPPE " + std::to_string(t);
        plate(c, xs[t], 8, w - 2, 24, t == chosen ? kYellow + 28 : kGreen + 12, t != chosen);
        draw_label_centred(c, xs[t] + w / 2 - 1, 20, text, 1, t == chosen ? kBlack : kWhite);
    }
    return c;
}

// Column headers over the rows: frame 0 for the overall table, frame 1 for a stage table.
Canvas score_header(int f) {
    Canvas c(640, 24, kTransparent);
    c.fill(40, 0, 568, 24, kGreen + 6);
    c.fill(40, 22, 568, 2, kYellow + 31);
    draw_label(c, 44, 5, "NR", 2, kYellow + 31);
    draw_label(c, 82, 5, "NAAM", 2, kYellow + 31);
    if (f == 0) draw_label(c, 224, 5, "ETAPPE", 2, kYellow + 31);
    draw_label(c, f == 0 ? 370 : 290, 5, "GELD", 2, kYellow + 31);
    draw_label(c, 484, 5, "TIJD", 2, kYellow + 31);
    return c;
}

Canvas score_background() {
    Canvas c = backdrop("BESTE TIJDEN", kGreen);
    c.fill(40, 177, 568, 234, kGreen + 9);
    frame_box(c, 40, 177, 568, 234, kGrey + 20, kBlack);
    for (int r = 1; r < 10; ++r) c.fill(42, 177 + 23 * r - 1, 564, 1, kGreen + 11);
    return c;
}

// ---- Screens after a race --------------------------------------------------------------------

// A list of `rows` rows of `step` pixels from y 155 with the column names above it.
Canvas result_background(const char* title, uint8_t ramp, int rows, int step,
                         std::initializer_list<std::pair<int, const char*>> columns) {
    Canvas c = backdrop(title, ramp);
    const int top = 150, height = rows * step + 8;
    c.fill(36, top - 26, 592, 24, static_cast<uint8_t>(ramp + 6));
    c.fill(36, top - 4, 592, 2, kYellow + 31);
    for (const auto& [x, text] : columns) draw_label(c, x, top - 21, text, 2, kYellow + 31);
    c.fill(36, top, 592, height, static_cast<uint8_t>(ramp + 9));
    frame_box(c, 36, top, 592, height, kGrey + 20, kBlack);
    for (int r = 1; r < rows; ++r)
        c.fill(38, 155 + step * r - 2, 588, 1, static_cast<uint8_t>(ramp + 11));
    return c;
}

Canvas one_button(bool focused) {
    Canvas c(200, 40, kTransparent);
    plate(c, 0, 0, 200, 40, focused ? kRed + 20 : kBlue + 12);
    draw_label_centred(c, 100, 20, "VERDER", 2, focused ? kYellow + 31 : kWhite, kBlack);
    return c;
}

void replace_menu_file(DemoDisc& disc, const std::string& name, std::vector<uint8_t> data) {
    for (auto& f : disc.menu_files)
        if (f.name == name) {
            f.data = std::move(data);
            return;
        }
    disc.add_menu_file(name, std::move(data));
}

}  // namespace

void add_screen_pictures(DemoDisc& disc) {
    const auto palette = menu_palette();
    replace_menu_file(disc, "bedien.pcx", write_pcx(to_picture(controls_background(), palette)));
    replace_menu_file(disc, "Opties.pcx", write_pcx(to_picture(options_background(), palette)));
    replace_menu_file(disc, "Score.pcx", write_pcx(to_picture(score_background(), palette)));

    for (int stage = 1; stage <= 6; ++stage) {
        const std::string title = "UITSLAG ETAPPE " + std::to_string(stage);
        replace_menu_file(
            disc, "Etappe" + std::to_string(stage) + ".pcx",
            write_pcx(to_picture(result_background(title.c_str(), kSky, 6, 25,
                                                   {{44, "NR"}, {82, "NAAM"}, {484, "TIJD"}}),
                                 palette)));
    }
    replace_menu_file(
        disc, "TStand.pcx",
        write_pcx(to_picture(result_background("TUSSENSTAND", kRed, 6, 25,
                                               {{44, "NR"}, {82, "NAAM"}, {484, "TOTAAL"}}),
                             palette)));
    replace_menu_file(
        disc, "TStand2.pcx",
        write_pcx(to_picture(result_background("EINDSTAND", kYellow, 6, 25,
                                               {{44, "NR"}, {82, "NAAM"}, {484, "TOTAAL"}}),
                             palette)));
    replace_menu_file(
        disc, "Score2.pcx",
        write_pcx(
            to_picture(result_background("NIEUWE ETAPPETIJD", kGreen, 10, 25,
                                         {{44, "NR"}, {82, "NAAM"}, {290, "GELD"}, {484, "TIJD"}}),
                       palette)));
    replace_menu_file(
        disc, "Score3.pcx",
        write_pcx(to_picture(
            result_background("NIEUWE TOTAALTIJD", kGreen, 10, 25,
                              {{44, "NR"}, {82, "NAAM"}, {224, "ETAPPE"}, {484, "TIJD"}}),
            palette)));

    auto& sprites = disc.menu_sprites;
    auto put = [&](int n, Canvas c) {
        if (sprites.size() < size_t(n)) sprites.resize(size_t(n));
        sprites[size_t(n) - 1] = to_sprite(std::move(c));
    };
    // Controls screen: device pictures (animation 51), key box (52), key panel (39).
    const int devices[] = {193, 191, 192, 237};
    for (int f = 0; f < 4; ++f) put(devices[f], device_picture(f));
    put(230, key_box());
    for (int f = 0; f < 8; ++f) put(222 + f, key_panel(f));
    // Options screen: display choice (53), volume panel (54), segments (55, 56), markers (59),
    // sound labels (67), horizon (68), detail (69) and dashboard (70) labels.
    for (int f = 0; f < 3; ++f) put(297 + f, display_choice(f));
    put(318, volume_panel(0));
    put(319, volume_panel(1));
    put(320, segment(true, false));
    put(322, segment(true, true));
    put(321, segment(false, false));
    put(323, segment(false, true));
    put(300, marker(false));
    put(301, marker(true));
    put(302, option_label(60, "GELUID", true));
    put(303, option_label(100, "EFFECTEN", false));
    put(304, option_label(100, "MUZIEK", false));
    put(305, option_label(100, "ALLES", false));
    put(306, option_label(100, "GEEN", false));
    put(307, option_label(72, "HORIZON", true));
    put(308, option_label(80, "AAN", false));
    put(309, option_label(80, "UIT", false));
    put(310, option_label(56, "DETAIL", true));
    put(311, option_label(80, "AAN", false));
    put(312, option_label(80, "UIT", false));
    put(313, option_label(96, "DASHBORD", true));
    // The one button of the screens after a race: its normal and armed look, and the look it has
    // with the focus (the disabled state never occurs on these forms).
    put(329, one_button(false));
    put(328, one_button(true));
    put(251, one_button(false));
    put(250, one_button(true));
    // Score screen: table tabs (80; frames 0-5 are sprites 242-247, frame 6 is 241) and the
    // column headers (81).
    for (int f = 0; f < 6; ++f) put(242 + f, score_title(f));
    put(241, score_title(6));
    put(248, score_header(0));
    put(249, score_header(1));
}

}  // namespace z8::demo

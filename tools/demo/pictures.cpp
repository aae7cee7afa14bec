// Menu backgrounds with their screen's title, and a labelled sprite for every sprite number the
// menus draw: buttons in their four states, focus and entry animations, list rows, panels.
#include "demo/pictures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace z8::demo {

// Draws all the menu art from tables and stores it on the demo disc. add_menu_pictures() is the
// way in: it turns each entry of backgrounds() into a PCX file, then walks kLooks, finds each
// animation's sprite numbers in frame_lists() and has make_sprite() paint those not yet made.
// Everything is drawn in indices of the one palette built here, so the ramps must stay in step
// with the constants in colour. An animation is described in two tables joined by its number, and
// the order of kLooks decides which look a shared sprite gets.
std::array<uint8_t, 768> menu_palette() {
    std::array<uint8_t, 768> p{};
    auto set = [&](int i, int r, int g, int b) {
        p[3 * i] = static_cast<uint8_t>(r), p[3 * i + 1] = static_cast<uint8_t>(g),
              p[3 * i + 2] = static_cast<uint8_t>(b);
    };
    // Ramps of 32 entries from dark to full colour; the greys end in pure white.
    struct Ramp {
        int first, r, g, b;
    };
    // Each ramp's first entry is the matching constant in colour, except that kGrey (16) points to
    // the middle of the first ramp. The ramp at 224, named kSky, is orange.
    const Ramp ramps[] = {{0, 255, 255, 255},  {32, 40, 110, 255},  {64, 255, 15, 10},
                          {96, 40, 220, 60},   {128, 255, 250, 10}, {160, 170, 60, 230},
                          {192, 30, 220, 230}, {224, 255, 140, 40}};
    // The eight ramps fill all 256 entries; 0 and 255 are then overwritten, so this has to run
    // first. The last ramp thus ends at 254, just short of full colour.
    for (const auto& ramp : ramps)
        for (int k = 0; k < 32; ++k) {
            // Steps run from 1/32 to 1, so no ramp starts at black. Halfway up the blue ramp, k =
            // 15 gives t = 0.5 and entry 47 becomes 20, 55, 128.
            double t = (k + 1) / 32.0;
            set(ramp.first + k, static_cast<int>(std::lround(ramp.r * t)),
                static_cast<int>(std::lround(ramp.g * t)),
                static_cast<int>(std::lround(ramp.b * t)));
        }
    set(0, 0, 0, 0);
    set(255, 255, 0, 255);  // sprites' transparent colour; never visible
    return p;
}

// The canvas must hold exactly width times height pixels, or write_pcx() throws.
Picture to_picture(const Canvas& c, const std::array<uint8_t, 768>& palette) {
    Picture p;
    p.width = static_cast<uint16_t>(c.width);
    p.height = static_cast<uint16_t>(c.height);
    p.pixels = c.pixels;
    p.palette = palette;
    return p;
}

void draw_title(Canvas& c, std::string_view title) {
    // The room is 400 pixels wide. The loop stops at scale 1 even if the title is still too wide,
    // so a very long title would run past the room.
    int scale = 5;
    // The shadow adds a pixel on the right.
    while (scale > 1 && text_width(title, scale) + 1 > kTitleRoomRight - kTitleRoomLeft) --scale;
    draw_label_centred(c, (kTitleRoomLeft + kTitleRoomRight) / 2, 44, title, scale,
                       colour::kYellow + 31, colour::kBlack);
}

namespace {

using namespace colour;

// The border is 2 pixels thick and lies inside the box. Dark edges are drawn last and win the
// corners they share with the light ones. Light above and dark below looks raised; swapping the
// two colours makes the box look pressed in.
void frame_box(Canvas& c, int x, int y, int w, int h, uint8_t light, uint8_t dark) {
    c.fill(x, y, w, 2, light);
    c.fill(x, y, 2, h, light);
    c.fill(x, y + h - 2, w, 2, dark);
    c.fill(x + w - 2, y, 2, h, dark);
}

// Background: a vertical gradient of one ramp, a title bar and optional dark panels.
struct Panel {
    int x = 0, y = 0, w = 0, h = 0;
};
struct Background {
    const char* name;
    const char* title;
    // First index of a 32-entry ramp; draw_background() adds 1 to 17 to it.
    uint8_t ramp;
    std::vector<Panel> panels;
    // Only x and y of the Panel are used here; the table leaves its width and height at 0.
    std::vector<std::pair<Panel, const char*>> labels;  // text at a panel's top-left
};

// Paints from back to front: gradient, stripes, title bar, panels, labels. Each layer covers the
// ones before it, so the order matters.
Canvas draw_background(const Background& b) {
    Canvas c(640, 480, kBlack);
    // The shade climbs from ramp + 4 at the top to ramp + 17 at the bottom; row 240 gets ramp +
    // 11.
    for (int y = 0; y < 480; ++y)
        c.fill(0, y, 640, 1, static_cast<uint8_t>(b.ramp + 4 + y * 14 / 480));
    // Diagonal speed stripes give the screens some life.
    for (int k = 0; k < 12; ++k)
        for (int y = 90; y < 480; ++y) {
            // Each stripe moves one pixel left for every two rows down. The first runs from x =
            // 135 at row 90 to x = -60 at the bottom, so fill() is handed negative positions.
            int x = k * 70 + (480 - y) / 2 - 60;
            c.fill(x, y, 6, 1, static_cast<uint8_t>(b.ramp + 10));
        }
    c.fill(0, 0, 640, 86, static_cast<uint8_t>(b.ramp + 2));
    // Rows 84 to 86: the line covers the bar's last two rows and one row of the gradient.
    c.fill(0, 84, 640, 3, kYellow + 31);
    draw_title(c, b.title);
    for (const auto& p : b.panels) {
        c.fill(p.x, p.y, p.w, p.h, static_cast<uint8_t>(b.ramp + 1));
        // The frame is drawn 2 pixels outside the panel, so the panel's own area stays whole.
        frame_box(c, p.x - 2, p.y - 2, p.w + 4, p.h + 4, kGrey + 8, kBlack);
    }
    for (const auto& [p, text] : b.labels) draw_label(c, p.x, p.y, text, 2, kWhite);
    return c;
}

std::vector<Background> backgrounds() {
    // Shared by the two screens with a player list, so that their rows sit in the same place.
    const Panel list{66, 141, 505, 240};
    return {
        {"LOGO256.PCX",
         "Z8 AVIRE",
         kRed,
         {{120, 180, 400, 160}},
         {{{150, 230}, "DE RACE DOOR NEDERLAND"}}},
        {"NSPEL_1.PCX",
         "KIES JE SPELER",
         kBlue,
         {list},
         {{{76, 118}, "NAAM          ETAPPE   GELD     TIJD"}}},
        {"NSPEL_2.PCX",
         "SPELERS",
         kPurple,
         {list},
         {{{76, 118}, "NAAM          ETAPPE   GELD     TIJD"}}},
        {"hoofd.pcx", "HOOFDMENU", kBlue, {{510, 130, 126, 100}, {349, 245, 160, 120}}, {}},
        {"Score.pcx", "BESTE TIJDEN", kGreen, {{44, 177, 560, 230}}, {}},
        {"Score2.pcx", "NIEUWE ETAPPETIJD", kGreen, {{44, 155, 580, 250}}, {}},
        {"Score3.pcx", "NIEUWE TOTAALTIJD", kGreen, {{44, 155, 580, 250}}, {}},
        {"bedien.pcx",
         "BEDIENING",
         kCyan,
         {{306, 125, 260, 180}},
         {{{313, 110}, "TOETSEN JOYPAD STUUR"}}},
        {"Opties.pcx",
         "OPTIES",
         kPurple,
         {{226, 118, 360, 30}, {0, 120, 200, 180}, {230, 160, 200, 170}},
         {}},
        {"Etappe1.pcx", "UITSLAG ETAPPE 1", kSky, {{60, 150, 520, 220}}, {}},
        {"Etappe2.pcx", "UITSLAG ETAPPE 2", kSky, {{60, 150, 520, 220}}, {}},
        {"Etappe3.pcx", "UITSLAG ETAPPE 3", kSky, {{60, 150, 520, 220}}, {}},
        {"Etappe4.pcx", "UITSLAG ETAPPE 4", kSky, {{60, 150, 520, 220}}, {}},
        {"Etappe5.pcx", "UITSLAG ETAPPE 5", kSky, {{60, 150, 520, 220}}, {}},
        {"Etappe6.pcx", "UITSLAG ETAPPE 6", kSky, {{60, 150, 520, 220}}, {}},
        {"TStand.pcx", "TUSSENSTAND", kRed, {{60, 150, 520, 220}}, {}},
        {"TStand2.pcx", "EINDSTAND", kYellow, {{60, 150, 520, 220}}, {}},
    };
}

// How an animation's frames look. Four-frame button animations run normal, armed, disabled,
// focused; other animations get their caption with the frame number where that helps.
enum class Style { Button, Focus, Cascade, Row, Panel, Picture, Marker, Segment, Title };

struct AnimLook {
    // Key into frame_lists(). frame_caption() and make_sprite() also test it for animations with
    // special drawing, so renumbering a row means changing those too.
    int anim;
    const char* caption;
    // Size in pixels of each frame of the animation.
    int w, h;
    Style style;
};

// Where two animations share a sprite number, the row that comes first here draws it. Sprite 141
// is the focused frame of button 20 and also the first frame of focus animation 32; row 20 comes
// first, so it gets the button's look. Each row needs an entry in frame_lists(), or the lookup
// throws.
constexpr AnimLook kLooks[] = {
    {0, "", 505, 24, Style::Row},
    {5, "", 505, 24, Style::Row},
    {1, "SELECTEER", 140, 40, Style::Button},
    {2, "VERWIJDER", 140, 40, Style::Button},
    {3, "HELP", 100, 40, Style::Button},
    {4, "ANNULEER", 140, 40, Style::Button},
    {6, "START", 140, 40, Style::Button},
    {7, "VERWIJDER", 140, 40, Style::Button},
    {8, "EINDE", 100, 40, Style::Button},
    {9, "HELP", 100, 40, Style::Button},
    {10, "OK", 110, 36, Style::Button},
    {11, "ANNULEER", 110, 36, Style::Button},
    {12, "", 338, 250, Style::Panel},
    {13, "JA", 110, 36, Style::Button},
    {14, "NEE", 110, 36, Style::Button},
    {15, "", 338, 250, Style::Panel},
    {16, "OK", 110, 36, Style::Button},
    {17, "", 338, 250, Style::Panel},
    {18, "HELP", 100, 40, Style::Button},
    {19, "EINDE", 100, 40, Style::Button},
    {20, "START RACE", 210, 46, Style::Button},
    {21, "BEDIENING", 210, 46, Style::Button},
    {22, "OPTIES", 210, 46, Style::Button},
    {23, "OPNIEUW", 210, 46, Style::Button},
    {24, "SCORES", 210, 46, Style::Button},
    {25, "SPELERS", 210, 46, Style::Button},
    {26, "START RACE", 210, 46, Style::Cascade},
    {27, "BEDIENING", 210, 46, Style::Cascade},
    {28, "OPTIES", 210, 46, Style::Cascade},
    {29, "OPNIEUW", 210, 46, Style::Cascade},
    {30, "SCORES", 210, 46, Style::Cascade},
    {31, "SPELERS", 210, 46, Style::Cascade},
    {32, "START RACE", 210, 46, Style::Focus},
    {33, "BEDIENING", 210, 46, Style::Focus},
    {34, "OPTIES", 210, 46, Style::Focus},
    {35, "OPNIEUW", 210, 46, Style::Focus},
    {36, "SCORES", 210, 46, Style::Focus},
    {37, "SPELERS", 210, 46, Style::Focus},
    {38, "ETAPPE", 160, 120, Style::Picture},
    {39, "", 248, 106, Style::Panel},
    {40, "OK", 210, 46, Style::Button},
    {41, "ANNULEER", 210, 46, Style::Button},
    {42, "OK", 210, 46, Style::Cascade},
    {43, "ANNULEER", 210, 46, Style::Cascade},
    {44, "OK", 210, 46, Style::Focus},
    {45, "ANNULEER", 210, 46, Style::Focus},
    {46, "TOETS", 60, 30, Style::Marker},
    {47, "TOETS", 60, 30, Style::Marker},
    {48, "TOETS", 60, 30, Style::Marker},
    {49, "INSTELLEN", 140, 40, Style::Button},
    {50, "HELP", 100, 40, Style::Button},
    {51, "APPARAAT", 260, 180, Style::Picture},
    {52, "", 120, 30, Style::Marker},
    {53, "BEELD", 640, 40, Style::Title},
    {54, "VOLUME", 200, 150, Style::Picture},
    {55, "", 22, 30, Style::Segment},
    {56, "", 22, 30, Style::Segment},
    {57, "", 20, 20, Style::Marker},
    {58, "", 20, 20, Style::Marker},
    {59, "", 20, 20, Style::Marker},
    {60, "OK", 210, 46, Style::Button},
    {61, "ANNULEER", 210, 46, Style::Button},
    {62, "HELP", 100, 40, Style::Button},
    {63, "OK", 210, 46, Style::Cascade},
    {64, "ANNULEER", 210, 46, Style::Cascade},
    {65, "OK", 210, 46, Style::Focus},
    {66, "ANNULEER", 210, 46, Style::Focus},
    {67, "GELUID", 80, 20, Style::Title},
    {68, "HORIZON", 80, 20, Style::Title},
    {69, "DETAIL", 80, 20, Style::Title},
    {70, "DASHBORD", 80, 20, Style::Title},
    {71, "", 80, 60, Style::Picture},
    {72, "", 80, 60, Style::Picture},
    {73, "", 80, 60, Style::Picture},
    {74, "", 80, 60, Style::Picture},
    {75, "VERDER", 200, 40, Style::Button},
    {76, "VERDER", 200, 40, Style::Button},
    {77, "VERDER", 200, 40, Style::Button},
    {78, "TERUG", 200, 40, Style::Button},
    {79, "HELP", 100, 40, Style::Button},
    {80, "", 640, 40, Style::Title},
    {81, "", 640, 22, Style::Title},
};

// The frame lists, as sprite numbers; a-b ranges expanded.
std::vector<int> range(int a, int b) {
    // Both ends are included; b below a gives an empty list.
    std::vector<int> v;
    for (int i = a; i <= b; ++i) v.push_back(i);
    return v;
}
// The first list is taken by value and extended, so the caller's lists are left alone.
std::vector<int> cat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A number's place in its list is the frame index that make_sprite() gets, and so picks its look.
// In {253, 254, 253, 252}, 253 is painted as the normal button, 254 as armed and 252 as focused;
// the second 253 reuses the picture already made. Cascades end on the normal button's sprite, such
// as 157 for animation 26.
std::map<int, std::vector<int>> frame_lists() {
    return {
        {0, {268, 267}},
        {1, {253, 254, 253, 252}},
        {2, {256, 257, 256, 255}},
        {3, {265, 266, 265, 264}},
        {4, {259, 260, 259, 258}},
        {5, {268, 267}},
        {6, {253, 254, 253, 252}},
        {7, {256, 257, 256, 255}},
        {8, {262, 263, 262, 261}},
        {9, {265, 266, 265, 264}},
        {10, {279, 280, 279, 278}},
        {11, {276, 277, 276, 275}},
        {12, {282}},
        {13, {270, 271, 270, 269}},
        {14, {273, 274, 273, 272}},
        {15, {282}},
        {16, {279, 280, 279, 278}},
        {17, {281}},
        {18, {39, 40, 39, 38}},
        {19, {36, 37, 36, 35}},
        {20, {157, 158, 157, 141}},
        {21, {26, 27, 26, 10}},
        {22, {82, 83, 82, 66}},
        {23, {57, 58, 57, 41}},
        {24, {107, 108, 107, 91}},
        {25, {132, 133, 132, 116}},
        {26, cat(range(159, 165), {157})},
        {27, cat(range(28, 34), {26})},
        {28, cat(range(84, 90), {82})},
        {29, cat(range(59, 65), {57})},
        {30, cat(range(109, 115), {107})},
        {31, cat(range(134, 140), {132})},
        {32, cat(range(141, 148), {147})},
        {33, cat(range(10, 17), {16})},
        {34, cat(range(66, 73), {72})},
        {35, cat(range(41, 48), {47})},
        {36, cat(range(91, 98), {97})},
        {37, cat(range(116, 123), {122})},
        {38, range(1, 6)},
        {39, range(222, 229)},
        {40, {213, 214, 213, 197}},
        {41, {182, 183, 182, 166}},
        {42, cat(range(215, 221), {213})},
        {43, cat(range(184, 190), {182})},
        {44, cat(range(197, 204), {203})},
        {45, cat(range(166, 173), {172})},
        {46, {231, 231, 231, 231, 231}},
        {47, {232, 232, 232, 232, 232}},
        {48, {233, 233, 233, 233, 233}},
        {49, {195, 196, 195, 194}},
        {50, {39, 40, 39, 38}},
        {51, {193, 191, 192, 237}},
        {52, {230}},
        {53, {297, 298, 299}},
        {54, {318, 319}},
        {55, {320, 320, 320, 320, 322}},
        {56, {321, 321, 321, 321, 323}},
        {57, {324, 325, 324, 324}},
        {58, {326, 327, 326, 326}},
        {59, {300, 301}},
        {60, {213, 214, 213, 197}},
        {61, {182, 183, 182, 166}},
        {62, {39, 40, 39, 38}},
        {63, cat(range(215, 221), {213})},
        {64, cat(range(184, 190), {182})},
        {65, cat(range(197, 204), {203})},
        {66, cat(range(166, 173), {172})},
        {67, range(302, 306)},
        {68, {307, 308, 309}},
        {69, {310, 311, 312}},
        {70, {313, 311, 312}},
        {71, {317, 316, 314, 315}},
        {72, {285, 283, 286, 284}},
        {73, {294, 291, 295, 292, 296, 293}},
        {74, {289, 287, 290, 288}},
        {75, {251, 251, 250, 250}},
        {76, {329, 329, 328, 328}},
        {77, {329, 329, 328, 328}},
        {78, {239, 240, 239, 238}},
        {79, {39, 40, 39, 38}},
        {80, cat(range(242, 247), {241})},
        {81, {248, 249}},
    };
}

// Most animations have one fixed caption; the cases here are those whose text depends on the
// frame.
std::string frame_caption(const AnimLook& look, int frame) {
    switch (look.anim) {
        case 38:
            return frame < 6 ? "ETAPPE " + std::to_string(frame + 1) : "KLAAR";
        case 51: {
            static const char* kDevices[] = {"TOETSENBORD", "JOYPAD", "STUUR", "TOETSENBORD"};
            // The mask keeps the index within the four names whatever the frame number.
            return kDevices[frame & 3];
        }
        case 53: {
            static const char* kModes[] = {"3D ACCELERATOR", "320 X 200", "640 X 480"};
            return kModes[frame % 3];
        }
        case 54:
            return frame ? "VOLUME" : "GEEN GELUID";
        case 67: {
            static const char* kSound[] = {"GELUID", "EFFECTEN", "MUZIEK", "ALLES", "UIT"};
            return kSound[frame % 5];
        }
        case 68:
        case 69:
        case 70:
            // Frame 0 is the heading, the next two the settings. Animations 69 and 70 share
            // sprites 311 and 312, which works because both would draw the same two words there.
            return frame == 0 ? look.caption : frame == 1 ? "AAN" : "UIT";
        case 80:
            // The list for animation 80 holds 242 to 247 and then 241, so the seventh frame,
            // sprite 241, carries the total.
            return frame < 6 ? "ETAPPE " + std::to_string(frame + 1) : "TOTAALSTAND";
        case 81:
            // The runs of spaces place the column headings; changing a word's length shifts the
            // headings after it.
            return frame ? "  NAAM              GELD            TIJD"
                         : "  NAAM         ETAPPE     GELD      TIJD";
        case 39:
            return frame == 7 ? "" : "";
        default:
            return look.caption;
    }
}

DemoSprite make_sprite(const AnimLook& look, int frame, int count) {
    // Starts fully transparent, so whatever a style leaves unpainted does not show.
    Canvas c(look.w, look.h, kTransparent);
    std::string text = frame_caption(look, frame);
    const int cx = look.w / 2, cy = look.h / 2;
    // Shared by the Button and Focus styles. Passing false for raised swaps the border colours,
    // which makes the button look pushed in.
    auto button = [&](uint8_t face, uint8_t ink, bool raised) {
        c.fill(0, 0, look.w, look.h, face);
        frame_box(c, 0, 0, look.w, look.h, raised ? kWhite : kBlack, raised ? kBlack : kWhite);
        // Double size needs a height of at least 30 and 6 pixels free on either side of the
        // caption; otherwise it drops to single size.
        int scale = (look.h >= 30 && text_width(text, 2) <= look.w - 12) ? 2 : 1;
        draw_label_centred(c, cx, cy, text, scale, ink, kBlack);
    };
    switch (look.style) {
        case Style::Button: {
            static const uint8_t kFace[] = {kBlue + 12, kBlue + 20, kGrey + 6, kRed + 20};
            static const uint8_t kInk[] = {kWhite, kYellow + 31, kGrey + 14, kYellow + 31};
            // Only the armed frame, number 1, is drawn pressed in.
            button(kFace[frame & 3], kInk[frame & 3], frame != 1);
            break;
        }
        case Style::Focus:  // a glow that rises and falls while the button has the focus
            // Over nine frames the step goes 0, 1, 2, 3, 4, 3, 2, 1, 0. The peak is kRed + 30 =
            // 94, still inside the red ramp, which ends at 95; a larger step would spill into
            // green.
            button(static_cast<uint8_t>(kRed + 14 + (frame < 4 ? frame : 8 - frame) * 4),
                   kYellow + 31, true);
            break;
        case Style::Cascade: {  // the item slides in from the left
            c.fill(0, 0, look.w, look.h, kTransparent);
            // With 8 frames of 210 pixels, frame 0 shows 26 columns, frame 3 shows 105 and frame 7
            // all 210. The max() guards against dividing by a count of 0.
            int shown = look.w * (frame + 1) / std::max(count, 1);
            Canvas full(look.w, look.h, kBlue + 12);
            frame_box(full, 0, 0, look.w, look.h, kWhite, kBlack);
            draw_label_centred(full, cx, cy, text, 2, kWhite, kBlack);
            // Copies the rightmost columns of the finished button to the left edge, so its right
            // end comes in first. At frame 0, columns 184 to 209 land on 0 to 25; the rest stays
            // transparent.
            for (int y = 0; y < look.h; ++y)
                for (int x = 0; x < shown; ++x)
                    c.set(x, y, full.pixels[size_t(y) * look.w + (x + look.w - shown)]);
            break;
        }
        case Style::Row:
            c.fill(0, 0, look.w, look.h, frame ? kBlue + 18 : kBlue + 4);
            // A black bottom line keeps rows apart when they are stacked.
            c.fill(0, look.h - 1, look.w, 1, kBlack);
            break;
        case Style::Panel:
            c.fill(0, 0, look.w, look.h, kBlue + 6);
            frame_box(c, 0, 0, look.w, look.h, kYellow + 31, kYellow + 12);
            // A bar along the top edge grows by 31 pixels per frame and fills the width of 248 at
            // the eighth. It is drawn after the frame, so it covers the top border.
            if (look.anim == 39) c.fill(0, 0, look.w * (frame + 1) / 8, 4, kYellow + 31);
            // Requesters: a sign left of the message, which starts 110 pixels in.
            if (look.anim == 12 || look.anim == 15 || look.anim == 17) {
                // The sign covers columns 24 to 87, clear of the message.
                c.fill(24, 26, 64, 64, kYellow + 28);
                frame_box(c, 24, 26, 64, 64, kWhite, kYellow + 8);
                // The point 56, 58 is the middle of the 64-pixel sign. Animations 12 and 15 share
                // sprite 282 and both want the question mark, so one picture serves them.
                draw_label_centred(c, 56, 58, look.anim == 17 ? "!" : "?", 6, kBlue + 4);
            }
            break;
        case Style::Picture:
            if (look.anim == 38) {  // the stage: a road running into the distance
                // At a height of 120 the horizon lies at row 48, leaving 72 rows for the road.
                const int horizon = look.h * 2 / 5;
                for (int y = 0; y < horizon; ++y)
                    c.fill(0, y, look.w, 1, static_cast<uint8_t>(kBlue + 26 - y * 10 / horizon));
                for (int y = horizon; y < look.h; ++y) {
                    // For the 160 by 120 picture this comes to half = 4 + d, so the road widens
                    // from 8 pixels at the horizon to 150 on the bottom row.
                    const int d = y - horizon, half = 4 + d * (look.w / 2 - 8) / (look.h - horizon);
                    // The grass gets lighter with each stage and towards the viewer. The sixth
                    // stage reaches kGreen + 26 at most, inside its ramp.
                    c.fill(0, y, look.w, 1, static_cast<uint8_t>(kGreen + 8 + frame * 2 + d / 8));
                    c.fill(look.w / 2 - half, y, 2 * half, 1, static_cast<uint8_t>(kGrey + 4 + d / 12));
                    // Dashes and gaps are 6 rows each; a dash is 2 pixels wide at the horizon and
                    // 6 at the bottom.
                    if ((d / 6) % 2 == 0) c.fill(look.w / 2 - 1 - d / 30, y, 2 + d / 15, 1, kYellow + 31);
                }
                frame_box(c, 0, 0, look.w, look.h, kWhite, kBlack);
                draw_label_centred(c, cx, 18, text, 2, kYellow + 31, kBlack);
                break;
            }
            // Frames without a caption differ by shade alone. The longest list has six frames, so
            // the highest index is 245, below the transparent 255; much longer lists would run
            // into it.
            c.fill(0, 0, look.w, look.h, static_cast<uint8_t>(kSky + 6 + frame * 3));
            frame_box(c, 0, 0, look.w, look.h, kWhite, kBlack);
            draw_label_centred(c, cx, cy, text, text_width(text, 2) <= look.w - 8 ? 2 : 1, kWhite,
                               kBlack);
            break;
        case Style::Marker:
            c.fill(0, 0, look.w, look.h, frame ? kYellow + 31 : kGrey + 10);
            frame_box(c, 0, 0, look.w, look.h, kWhite, kBlack);
            break;
        case Style::Segment:
            // Animation 55 brightens with its frame: sprite 320 is made at frame 0 with kGreen +
            // 20, sprite 322 at frame 4 with kGreen + 28. Animation 56 stays grey.
            c.fill(0, 0, look.w, look.h, look.anim == 55 ? kGreen + 20 + frame * 2 : kGrey + 6);
            frame_box(c, 0, 0, look.w, look.h, kWhite, kBlack);
            break;
        case Style::Title:
            c.fill(0, 0, look.w, look.h, kBlack);
            // Centres the line vertically, counting 7 rows per letter times the scale. A 40-pixel
            // strip uses scale 3 and starts at row 9; a 20-pixel one uses scale 2 and starts at
            // row 3.
            draw_label(c, 8, (look.h - 7 * (look.h >= 30 ? 3 : 2)) / 2, text, look.h >= 30 ? 3 : 2,
                       kYellow + 31);
            break;
    }
    DemoSprite s;
    s.width = static_cast<uint16_t>(look.w);
    s.height = static_cast<uint16_t>(look.h);
    // Buttons are drawn centred on their area; the reference point is the sprite's middle.
    s.x = static_cast<uint16_t>(look.w / 2);
    s.y = static_cast<uint16_t>(look.h / 2);
    s.pixels = std::move(c.pixels);
    return s;
}

}  // namespace

void add_menu_pictures(DemoDisc& disc) {
    const auto palette = menu_palette();
    for (const auto& b : backgrounds())
        disc.add_menu_file(b.name, write_pcx(to_picture(draw_background(b), palette)));

    constexpr int kSpriteCount = 340;
    // Sprite n is kept at index n - 1, since the numbers start at 1.
    std::vector<DemoSprite> sprites(kSpriteCount);
    std::vector<bool> made(kSpriteCount, false);
    auto lists = frame_lists();
    for (const auto& look : kLooks) {
        // at() throws for an animation that has no frame list, so a forgotten entry stops the
        // build of the disc instead of leaving sprites out.
        const auto& frames = lists.at(look.anim);
        for (size_t f = 0; f < frames.size(); ++f) {
            int n = frames[f];
            // Skips numbers outside 1..340 and those already painted, so the first use of a sprite
            // settles its look.
            if (n < 1 || n > kSpriteCount || made[n - 1]) continue;
            sprites[n - 1] =
                make_sprite(look, static_cast<int>(f), static_cast<int>(frames.size()));
            made[n - 1] = true;
        }
    }
    // Numbers no menu table names still get a small tile, so nothing shows up blank.
    for (int n = 1; n <= kSpriteCount; ++n) {
        if (made[n - 1]) continue;
        // The number -1 matches none of the special cases, which leaves a plain picture.
        AnimLook tile{-1, "", 40, 16, Style::Picture};
        // Called for the size and reference point; the pixels are replaced below. The canvas there
        // must stay 40 by 16 like the tile, or the pixels would no longer fit the stored width and
        // height.
        DemoSprite s = make_sprite(tile, 0, 1);
        Canvas c(40, 16, kGrey + 4);
        draw_label_centred(c, 20, 8, std::to_string(n), 1, kWhite);
        s.pixels = std::move(c.pixels);
        sprites[n - 1] = std::move(s);
    }
    // Replaces the disc's whole sprite list, so anything put there earlier is lost.
    disc.menu_sprites = std::move(sprites);
}

}  // namespace z8::demo

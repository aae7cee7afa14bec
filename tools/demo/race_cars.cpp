// The car models (nose along +z, right side along +x, wheels on y = 0) and the 23 body textures,
// all painted on one layout: sides, front, rear, roof and bonnet, glass and tyres.
#include <cmath>

#include "demo/race_data.h"

namespace z8::demo {
namespace {

using rc::c;

constexpr int kTex = 256;
UvRect R(int x, int y, int w, int h) {
    return pixel_rect(x, y, w, h, kTex, kTex);
}

// Regions of every body texture.
const UvRect kSide = R(0, 0, 256, 64), kFront = R(0, 64, 128, 64), kRear = R(128, 64, 128, 64),
             kTop = R(0, 128, 128, 64), kGlass = R(128, 128, 128, 64), kTyre = R(0, 192, 64, 64),
             kBonnet = R(64, 192, 192, 64), kLightBar = R(128, 128, 32, 16);

struct Shape {
    float length, width, body_h, cabin_h;  // body from y 2 (above the wheels' bottom)
    float cabin_from, cabin_to;            // fractions of the length from the rear
    float slope_front, slope_rear;         // how far the cabin's top is drawn in
    bool truck = false;                    // a cab and a box behind it
    bool light_bar = false;
};

void wheels(ModelBuilder& b, float half_w, std::initializer_list<float> zs, float r) {
    for (float z : zs)
        for (float sx : {-1.f, 1.f}) {
            const float x0 = sx < 0 ? -half_w - 0.5f : half_w - 2.5f, x1 = x0 + 3;
            b.box({x0, 0, z - r}, {x1, 2 * r, z + r}, kTyre, kTyre);
        }
}

// Body: a box with the side picture, front and rear pictures, the bonnet on top.
void body(ModelBuilder& b, float x0, float x1, float y0, float y1, float z0, float z1) {
    b.panel({x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, kSide);  // right
    // The left side shows the picture unmirrored: the side picture is symmetric but for its
    // lettering, which so reads right on both sides.
    b.panel({x0, y0, z1}, {x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, kSide);
    b.panel({x1, y0, z1}, {x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, kFront);
    b.panel({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, kRear);
    b.quad({Vec3{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}},
           {{{kBonnet.u0, kBonnet.v1},
             {kBonnet.u0, kBonnet.v0},
             {kBonnet.u1, kBonnet.v0},
             {kBonnet.u1, kBonnet.v1}}},
           {0, 1, 0});
}

// Cabin: glass all round, a roof on top, drawn in at the top by the slopes.
void cabin(ModelBuilder& b, float hw, float y0, float y1, float z0, float z1, float sf, float sr) {
    const float tw = hw * 0.85f, bz0 = z0, bz1 = z1, tz0 = z0 + sr, tz1 = z1 - sf;
    const Vec3 bl0{-hw, y0, bz0}, br0{hw, y0, bz0}, bl1{-hw, y0, bz1}, br1{hw, y0, bz1};
    const Vec3 tl0{-tw, y1, tz0}, tr0{tw, y1, tz0}, tl1{-tw, y1, tz1}, tr1{tw, y1, tz1};
    b.panel(br1, bl1, tl1, tr1, kGlass);  // windscreen
    b.panel(bl0, br0, tr0, tl0, kGlass);  // rear window
    b.panel(br0, br1, tr1, tr0, kGlass);  // right
    b.panel(bl1, bl0, tl0, tl1, kGlass);  // left
    b.quad({tl0, tr0, tr1, tl1},
           {{{kTop.u0, kTop.v1}, {kTop.u1, kTop.v1}, {kTop.u1, kTop.v0}, {kTop.u0, kTop.v0}}},
           {0, 1, 0});
}

Model car(const Shape& s) {
    ModelBuilder b;
    const float hw = s.width / 2, z0 = -s.length / 2, z1 = s.length / 2;
    const float y0 = 1.5f, y1 = y0 + s.body_h;
    if (!s.truck) {
        body(b, -hw, hw, y0, y1, z0, z1);
        cabin(b, hw * 0.92f, y1, y1 + s.cabin_h, z0 + s.length * s.cabin_from,
              z0 + s.length * s.cabin_to, s.slope_front, s.slope_rear);
        wheels(b, hw, {z0 + s.length * 0.2f, z1 - s.length * 0.2f}, 2.4f);
    } else {
        // Cab in front, a box trailer behind it, the trailer taller and as wide.
        const float cab_len = 14, gap = 2;
        body(b, -hw, hw, y0, y1 + s.cabin_h, z1 - cab_len, z1);
        cabin(b, hw * 0.95f, y1 + s.cabin_h, y1 + s.cabin_h + 4, z1 - cab_len, z1 - 2, 2, 0);
        b.box({-hw, y0 + 2, z0}, {hw, y1 + s.cabin_h + 6, z1 - cab_len - gap}, kSide, kTop);
        wheels(b, hw, {z1 - 5, z0 + 6, z0 + 13}, 3);
    }
    if (s.light_bar) {
        const float y = y1 + s.cabin_h, zc = z0 + s.length * (s.cabin_from + s.cabin_to) / 2;
        b.box({-4, y, zc - 1.5f}, {4, y + 1.8f, zc + 1.5f}, kLightBar, kLightBar);
    }
    return std::move(b.model);
}

struct Livery {
    const char* texture;
    uint8_t ramp;
    int shade;
    uint8_t stripe_ramp;
    int stripe_shade;
    const char* label;  // on the doors: a racing number, POLITIE, a firm's name
};

Canvas paint(const Livery& l) {
    Canvas t(kTex, kTex, c(l.ramp, l.shade));
    Painter p{t, 9};
    const uint8_t paint_c = c(l.ramp, l.shade), dark = c(l.ramp, l.shade - 8);
    const uint8_t stripe = c(l.stripe_ramp, l.stripe_shade);
    // Side: door lines, wheel arches, a stripe and the label.
    p.rect(0, 0, 256, 64, paint_c);
    p.rect(0, 0, 256, 4, dark);
    p.rect(0, 30, 256, 8, stripe);
    for (int x : {92, 150}) p.rect(x, 4, 2, 50, dark);
    for (int x : {51, 205}) {
        p.disc(x, 64, 22, c(rc::kGrey, 3));
    }
    p.rect(0, 58, 256, 6, c(rc::kGrey, 5));
    if (l.label[0]) {
        const bool number =
            l.label[1] == 0 || (l.label[2] == 0 && l.label[0] >= '0' && l.label[0] <= '9');
        if (number) {
            p.disc(122, 26, 16, c(rc::kGrey, 31));
            p.text(122, 27, l.label, 3, c(rc::kGrey, 2));
        } else {
            p.text(122, 20, l.label, 2, c(rc::kGrey, 31), c(rc::kGrey, 2));
        }
    }
    // Front: grille between headlights; rear: tail lights and the number plate.
    p.rect(0, 64, 128, 64, paint_c);
    p.rect(30, 88, 68, 22, c(rc::kGrey, 5));
    for (int y = 90; y < 108; y += 4) p.rect(32, y, 64, 1, c(rc::kGrey, 14));
    p.rect(4, 86, 22, 14, c(rc::kYellow, 29));
    p.rect(102, 86, 22, 14, c(rc::kYellow, 29));
    p.rect(0, 116, 128, 12, c(rc::kGrey, 6));
    p.rect(128, 64, 128, 64, paint_c);
    p.rect(132, 84, 26, 14, c(rc::kRed, 21));
    p.rect(226, 84, 26, 14, c(rc::kRed, 21));
    p.rect(166, 92, 52, 14, c(rc::kYellow, 23));
    p.text(192, 99, "J8-RC", 1, c(rc::kGrey, 2));
    p.rect(128, 116, 128, 12, c(rc::kGrey, 6));
    // Roof, glass with a reflection, tyres, bonnet with the stripe running along.
    p.rect(0, 128, 128, 64, paint_c);
    p.rect(128, 128, 128, 64, c(rc::kSky, 6));
    p.line(150, 180, 190, 136, 6, c(rc::kSky, 14));
    p.rect(0, 192, 64, 64, c(rc::kGrey, 3));
    p.rect(16, 208, 32, 32, c(rc::kGrey, 16));
    p.rect(64, 192, 192, 64, paint_c);
    p.rect(64, 214, 192, 20, stripe);
    return t;
}

Canvas police_paint() {
    Canvas t = paint({"", rc::kGrey, 30, rc::kRed, 21, "POLITIE"});
    Painter p{t, 4};
    p.rect(0, 40, 256, 8, c(rc::kBlue, 17));     // the blue band under the red one
    p.rect(128, 128, 16, 16, c(rc::kBlue, 22));  // light bar: blue and red
    p.rect(144, 128, 16, 16, c(rc::kRed, 22));
    return t;
}

}  // namespace

std::vector<std::pair<std::string, Model>> car_models() {
    //        length width body cabin  from  to   slopes
    return {
        {"porche.d3d", car({30, 15, 4.5f, 4.0f, 0.25f, 0.62f, 4, 6})},
        {"interl.d3d", car({44, 17, 6, 8, 0, 0, 0, 0, true})},
        {"camaro.d3d", car({33, 16, 5, 4.0f, 0.25f, 0.6f, 4, 4})},
        {"golf.d3d", car({27, 15, 5, 5.0f, 0.05f, 0.62f, 4, 1})},
        {"bmw.d3d", car({31, 15, 5, 4.5f, 0.22f, 0.65f, 4, 3})},
        {"van.d3d", car({32, 16, 6, 8.0f, 0.02f, 0.8f, 4, 0})},
        {"lotus.d3d", car({29, 15, 4, 3.5f, 0.3f, 0.62f, 4, 4})},
        {"viper.d3d", car({32, 16, 4.5f, 3.5f, 0.22f, 0.55f, 4, 3})},
        {"panda.d3d", car({24, 14, 5, 5.5f, 0.08f, 0.7f, 2, 1})},
        {"merceds.d3d", car({34, 16, 5, 5.0f, 0.25f, 0.68f, 4, 3})},
        {"vracht.d3d", car({50, 18, 7, 9, 0, 0, 0, 0, true})},
        {"police.d3d", car({31, 15, 5, 4.5f, 0.22f, 0.65f, 4, 3, false, true})},
        {"cx.d3d", car({32, 15, 5, 4.5f, 0.2f, 0.65f, 5, 5})},
        {"jaguar.d3d", car({34, 15, 4.5f, 4.0f, 0.25f, 0.6f, 4, 4})},
        {"volvo.d3d", car({33, 16, 5.5f, 5.0f, 0.1f, 0.7f, 3, 0.5f})},
    };
}

std::vector<std::pair<std::string, Canvas>> car_textures() {
    constexpr Livery kLiveries[] = {
        {"k_porche.pcx", rc::kRed, 21, rc::kGrey, 30, ""},
        {"k_il.pcx", rc::kBlue, 16, rc::kGrey, 30, "TRANSPORT"},
        {"k_camaro.pcx", rc::kYellow, 22, rc::kGrey, 3, ""},
        {"k_golf.pcx", rc::kGreen, 15, rc::kGreen, 9, ""},
        {"k_bmw.pcx", rc::kGrey, 27, rc::kBlue, 16, ""},
        {"k_vanmap.pcx", rc::kGrey, 29, rc::kBrick, 20, "BAKKER"},
        {"k_lotus.pcx", rc::kGreen, 12, rc::kYellow, 22, ""},
        {"k_viper.pcx", rc::kBlue, 18, rc::kGrey, 30, ""},
        {"k_panda.pcx", rc::kSky, 18, rc::kGrey, 30, ""},
        {"k_merced.pcx", rc::kGrey, 12, rc::kGrey, 20, ""},
        {"k_merce2.pcx", rc::kBrown, 14, rc::kBrown, 8, ""},
        {"k_vracht.pcx", rc::kBrick, 16, rc::kGrey, 30, "VRACHT"},
        {"", 0, 0, 0, 0, ""},  // police: painted separately
        {"k_cx.pcx", rc::kBrown, 20, rc::kGrey, 24, ""},
        {"k_jaguar.pcx", rc::kGreen, 8, rc::kYellow, 20, ""},
        {"k_volvo.pcx", rc::kRed, 12, rc::kGrey, 24, ""},
        {"r_porche.pcx", rc::kGrey, 30, rc::kRed, 21, "3"},
        {"r_camaro.pcx", rc::kYellow, 23, rc::kGrey, 2, "2"},
        {"r_bmw.pcx", rc::kBlue, 18, rc::kGrey, 30, "8"},
        {"r_jaguar.pcx", rc::kGreen, 13, rc::kGrey, 30, "5"},
        {"r_lotus.pcx", rc::kBrick, 23, rc::kGrey, 2, "1"},
        {"r_viper.pcx", rc::kRed, 20, rc::kGrey, 30, "4"},
    };
    std::vector<std::pair<std::string, Canvas>> out;
    for (const Livery& l : kLiveries) {
        if (l.texture[0] == 0)
            out.emplace_back("k_police.pcx", police_paint());
        else
            out.emplace_back(l.texture, paint(l));
    }
    return out;
}

}  // namespace z8::demo

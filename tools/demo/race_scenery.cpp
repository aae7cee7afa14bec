// The 48 scenery kinds: a model of simple shapes and its picture for each. Sizes are in world
// units (a car is 32 long, a lane about 25 wide, a storey about 21 high). Models stand on y = 0
// and are centred on their origin; signs and boards show their picture on both sides so that they
// read right whichever way the placement turns them.
#include <cmath>
#include <functional>

#include "demo/race_data.h"

namespace z8::demo {
namespace {

using rc::c;

// Every kind paints one square canvas of this size, and R divides by the same value, so pixel
// positions used for painting and for mapping agree.
constexpr int kTex = 256;
// Turns a pixel area of the canvas into texture coordinates, so a model can name the very numbers
// its picture was painted with.
UvRect R(int x, int y, int w, int h) {
    return pixel_rect(x, y, w, h, kTex, kTex);
}

// Working state of one kind. The painter p draws into the canvas t, so t has to be declared before
// p. finish_asset moves b's model and t out at the end.
struct Asset {
    ModelBuilder b;
    // Anything a kind leaves unpainted stays this grey. A see-through area has to be painted with
    // kClear explicitly.
    Canvas t{kTex, kTex, rc::c(rc::kGrey, 16)};
    Painter p{t, 3};
};

// A facade region: wall colour with a grid of windows.
void windows(Painter& p, int x, int y, int w, int h, uint8_t wall, uint8_t glass, int cols,
             int rows, int margin = 3) {
    // The wall goes down first because the panes are drawn on top of it.
    p.rect(x, y, w, h, wall);
    // Whole-pixel division: cols and rows must not be zero, and leftover pixels stay wall colour
    // at the right and bottom. The petrol station's 256 pixels in 6 columns give cells of 42,
    // panes of 42 - 10 = 32, and 4 pixels over.
    const int cw = w / cols, ch = h / rows;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            p.rect(x + i * cw + margin, y + j * ch + margin, cw - 2 * margin, ch - 2 * margin,
                   glass);
            // Two dark rows over the top of the pane, so this has to come after the glass.
            p.rect(x + i * cw + margin, y + j * ch + margin, cw - 2 * margin, 2,
                   rc::c(rc::kGrey, 6));
        }
}

// A board on one or two posts with a picture readable from both sides, facing along z.
void sign(ModelBuilder& b, float w, float h, float bottom, UvRect face, UvRect post, int posts) {
    // The board hangs from bottom to bottom + h, centred on x, so callers give the clearance under
    // it and not its middle.
    const float x0 = -w / 2, x1 = w / 2, y0 = bottom, y1 = bottom + h;
    b.panel({x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, face, true);
    for (int k = 0; k < posts; ++k) {
        // A single post stands in the centre. With two, each is set in by 15% of the width: a
        // board 90 wide has them at -31.5 and 31.5.
        const float px = posts == 1 ? 0 : (k == 0 ? x0 + w * 0.15f : x1 - w * 0.15f);
        // The post begins half a unit behind the board's plane, so the two surfaces do not
        // coincide, and it ends halfway up the board.
        b.box({px - 1, 0, 0.5f}, {px + 1, y0 + h * 0.5f, 2.5f}, post, post);
    }
}

// Paints a ring, a white disc and the text into a square, leaving the corners clear so that a
// square panel looks round. For size 128 the ring has radius 63, the white 63 - 14 = 49, and the
// text scale is 128 / 22 = 5. Below size 22 that scale would drop to 0.
void round_sign_picture(Painter& p, int x, int y, int size, const std::string& text, uint8_t ring) {
    p.rect(x, y, size, size, rc::kClear);
    p.disc(x + size / 2, y + size / 2, size / 2 - 1, ring);
    p.disc(x + size / 2, y + size / 2, size / 2 - 1 - size / 9, rc::c(rc::kGrey, 31));
    p.text(x + size / 2, y + size / 2, text, size / 22, rc::c(rc::kGrey, 2));
}

// Moves the model and the picture out of a, so this has to be the last use of the Asset.
RaceAsset finish_asset(const char* model, const char* texture, Asset& a) {
    return {model, texture, std::move(a.b.model), std::move(a.t)};
}

// ---- kinds ----------------------------------------------------------------------------------

RaceAsset sky() {
    Asset a;
    Painter& p = a.p;
    // v from zenith (top) to 10 degrees below the horizon (bottom); the horizon is at row 230.
    p.vgradient(0, 0, 256, 230, rc::kSky, 14, 29);
    // Each cloud is a row of n puffs, 8 pixels apart and shifted left by n * 4 to centre them on
    // x. Odd puffs sit 3 pixels lower. Clouds lower in the picture get bigger puffs: at y = 150
    // the radius grows by (150 - 60) / 40 = 2.
    for (int i = 0; i < 14; ++i) {
        const int x = p.random(256), y = 60 + p.random(140), n = 3 + p.random(4);
        for (int k = 0; k < n; ++k)
            p.disc(x + k * 8 - n * 4, y + (k % 2) * 3, 5 + p.random(5) + (y - 60) / 40,
                   rc::c(rc::kGrey, 29 + p.random(3)));
    }
    // Low clouds a few degrees over the horizon, where the race's camera looks: flat bands.
    for (int i = 0; i < 10; ++i) {
        // The four slabs are w / 4 apart but at least about w / 2 wide, so they overlap into one
        // band. Rows above the middle are lighter than the rest.
        const int x = p.random(256), y = 190 + p.random(28), w = 14 + p.random(22);
        for (int k = 0; k < 4; ++k)
            for (int j = -2; j <= 2; ++j)
                p.rect(x + k * w / 4 - w / 2 - 2 * std::abs(j), y + j,
                       w / 2 + 4 * (2 - std::abs(j)), 1, rc::c(rc::kGrey, j < 0 ? 31 : 29));
    }
    // Ground colour fills the last 26 rows, the 10 degrees below the horizon: 100 degrees over 256
    // rows puts the horizon at 0.9 * 256, about row 230.
    p.vgradient(0, 230, 256, 26, rc::kGreen, 12, 15);
    // The far horizon, a degree or two high: tree lines, a church and two windmills.
    for (int x = 0; x < 256; ++x) {
        // Two sine waves of different length keep the tree line from looking regular. The sum lies
        // between -0.2 and 3.2, and the cast cuts towards zero, so h runs from 1 to 4 and the line
        // never breaks.
        const int h = 1 + int(1.5 + std::sin(x * 0.21) + 0.7 * std::sin(x * 0.57 + 1));
        p.rect(x, 230 - h, 1, h, c(rc::kGreen, 6));
    }
    // The church and the mills end at row 229, right on top of the ground. They come after the
    // tree line so that they stand in front of it.
    p.rect(60, 223, 3, 7, c(rc::kGrey, 9));
    p.rect(61, 218, 1, 5, c(rc::kGrey, 9));
    for (int mx : {150, 210}) {
        p.rect(mx - 1, 225, 3, 5, c(rc::kBrown, 6));
        p.line(mx - 3, 222, mx + 3, 228, 1, c(rc::kGrey, 6));
        p.line(mx + 3, 222, mx - 3, 228, 1, c(rc::kGrey, 6));
    }
    // The u range of 0 to 4 repeats the picture four times round the dome, a quarter turn each, so
    // the church shows up four times. The v range stays about three quarters of a pixel inside the
    // top and bottom edges.
    a.b.dome_inside(6000, -10, 8, 24, {0, 0.003f, 4, 0.997f});
    return finish_asset("sky.d3d", "sky.pcx", a);
}

// The picture takes the top left quarter and a small grey patch beside it colours the post. The
// post's area is set 2 pixels inside that patch, which keeps neighbouring colours off it.
RaceAsset speed_sign(const char* model, const char* texture, const std::string& text) {
    Asset a;
    round_sign_picture(a.p, 0, 0, 128, text, rc::c(rc::kRed, 22));
    a.p.rect(128, 0, 16, 16, rc::c(rc::kGrey, 20));
    sign(a.b, 12, 12, 22, R(0, 0, 128, 128), R(130, 2, 12, 12), 1);
    return finish_asset(model, texture, a);
}

// The upper half of the canvas is the outer wall and the lower half the pitch. The pitch is used
// as the top face of one wide cylinder, so it is a flat lid at height 90 and not a hollow bowl.
RaceAsset arena() {
    Asset a;
    Painter& p = a.p;
    p.rect(0, 0, 256, 128, rc::c(rc::kGrey, 22));
    for (int x = 0; x < 256; x += 16) p.rect(x + 3, 40, 10, 70, rc::c(rc::kGrey, 8));  // arches
    p.rect(0, 10, 256, 20, rc::c(rc::kRed, 20));
    p.text(128, 20, "J8 ARENA", 2, rc::c(rc::kGrey, 31));
    p.rect(0, 128, 256, 128, rc::c(rc::kGreen, 14));  // pitch
    p.frame(20, 148, 216, 88, 2, rc::c(rc::kGrey, 30));
    p.rect(127, 148, 2, 88, rc::c(rc::kGrey, 30));
    a.b.cylinder({0, 0, 0}, 230, 215, 90, 20, R(0, 0, 256, 128), R(0, 128, 256, 128));
    return finish_asset("arena.d3d", "arena.pcx", a);
}

RaceAsset viaduct() {
    Asset a;
    Painter& p = a.p;
    p.rect(0, 0, 256, 256, rc::c(rc::kGrey, 17));
    p.speckle(0, 0, 256, 128, rc::kGrey, 14, 20, 30);
    p.rect(0, 0, 256, 24, rc::c(rc::kGrey, 24));  // parapet
    for (int x = 0; x < 256; x += 32) p.rect(x, 24, 2, 104, rc::c(rc::kGrey, 12));
    p.rect(0, 128, 128, 128, rc::c(rc::kGrey, 10));    // deck surface
    p.rect(128, 128, 128, 128, rc::c(rc::kGrey, 20));  // pillar
    // The wall strip has the parapet in its top rows, so one repeat has to cover the full 20 units
    // of deck height for the parapet to lie along the upper edge. Over 840 units a repeat of 120
    // fits exactly seven times.
    const UvRect side = R(0, 0, 256, 128), deck = R(0, 128, 128, 128),
                 pillar = R(128, 128, 128, 128);
    // Across the road (x), deck 20 units thick at 60 units, pillars beside and between the lanes.
    a.b.tiled_box({-420, 60, -22}, {420, 80, 22}, side, deck, 120, 20);
    // The pillars rise to 60, where the deck's underside begins. With a road 240 wide, the inner
    // faces of the pair at 140 lie at 134, which is 14 units clear of the road's edge.
    for (float x : {-300.f, -140.f, -3.f, 140.f, 300.f})
        a.b.box({x - 6, 0, -12}, {x + 6, 60, 12}, pillar, pillar);
    // Low blocks on top of the deck close off both ends.
    a.b.box({-420, 80, -22}, {-405, 88, 22}, pillar, pillar);
    a.b.box({405, 80, -22}, {420, 88, 22}, pillar, pillar);
    return finish_asset("viaduct.d3d", "viaduct.pcx", a);
}

RaceAsset windmill() {
    Asset a;
    Painter& p = a.p;
    p.rect(0, 0, 128, 256, rc::c(rc::kBrown, 10));  // thatched body
    for (int y = 0; y < 256; y += 6) p.rect(0, y, 128, 2, rc::c(rc::kBrown, 7));
    p.rect(50, 200, 28, 56, rc::c(rc::kGreen, 9));  // door
    p.rect(40, 90, 16, 20, rc::c(rc::kGrey, 27));
    p.rect(128, 0, 128, 64, rc::c(rc::kBrown, 5));  // cap
    // The sail area is cleared first, so only the slats and the spar painted next are solid and
    // the sky shows between them.
    p.rect(128, 64, 128, 192, rc::kClear);          // sail lattice
    for (int y = 64; y < 256; y += 12) p.rect(140, y, 104, 3, rc::c(rc::kBrown, 14));
    for (int x = 140; x < 248; x += 20) p.rect(x, 64, 3, 192, rc::c(rc::kBrown, 14));
    // The darker spar runs down the middle of the sail area, columns 140 to 243, and is drawn last
    // so that it crosses over the slats.
    p.rect(186, 64, 8, 192, rc::c(rc::kBrown, 8));
    // The body narrows from 34 to 20 over 130 units. The cap starts at that height with radius 24,
    // so it overhangs the body, and runs to a point.
    a.b.cylinder({0, 0, 0}, 34, 20, 130, 8, R(0, 0, 128, 256), R(128, 0, 128, 64));
    a.b.cylinder({0, 130, 0}, 24, 0, 26, 8, R(128, 0, 128, 64), R(128, 0, 128, 64));
    // Four sails in a cross in front of the cap, turned 30 degrees.
    const Vec3 hub{0, 138, -26};
    for (int k = 0; k < 4; ++k) {
        const float ang = 0.52f + k * 1.5708f, cs = std::cos(ang), sn = std::sin(ang);
        // Gives a point on the sail, measured outwards from the hub and sideways from the spar,
        // rotated in the plane z = -26.
        auto at = [&](float along, float across) {
            return hub + Vec3{cs * along - sn * across, sn * along + cs * across, 0};
        };
        // The first edge is the one near the hub, so the bottom of the picture lies there and the
        // spar points outwards. Sails run from 8 to 110 units from the hub; the lowest corner, on
        // the fourth sail, is about 38 units above the ground.
        a.b.panel(at(8, -9), at(8, 9), at(110, 9), at(110, -9), R(140, 64, 104, 192), true);
    }
    a.b.box({-3, 135, -28}, {3, 141, -18}, R(128, 0, 64, 64), R(128, 0, 64, 64));
    return finish_asset("molent.d3d", "molen.pcx", a);
}

RaceAsset petrol_station() {
    Asset a;
    Painter& p = a.p;
    p.rect(0, 0, 256, 64, rc::c(rc::kYellow, 22));  // canopy edge
    p.rect(0, 44, 256, 20, rc::c(rc::kRed, 21));
    p.text(128, 24, "TANKSTATION", 3, rc::c(rc::kRed, 18));
    windows(p, 0, 64, 256, 64, rc::c(rc::kGrey, 28), rc::c(rc::kSky, 12), 6, 1, 5);
    p.rect(0, 128, 128, 128, rc::c(rc::kGrey, 26));  // posts, roofs
    p.rect(128, 128, 128, 128, rc::c(rc::kYellow, 22));
    p.disc(192, 192, 50, rc::c(rc::kRed, 21));
    p.text(192, 192, "J8", 5, rc::c(rc::kYellow, 26));
    // The plain and logo areas lie a few pixels inside their painted blocks, so the colours next
    // to them do not show at the edges of posts and board.
    const UvRect edge = R(0, 0, 256, 64), shop = R(0, 64, 256, 64), plain = R(4, 132, 120, 120),
                 logo = R(130, 130, 124, 124);
    // The canopy's sides carry the lettered strip. Its underside is at 40, exactly the height of
    // the four posts below it.
    a.b.box({-70, 40, -40}, {70, 48, 40}, edge, plain);
    for (float x : {-55.f, 55.f})
        for (float z : {-25.f, 25.f}) a.b.box({x - 2, 0, z - 2}, {x + 2, 40, z + 2}, plain, plain);
    for (float x : {-20.f, 20.f}) a.b.box({x - 6, 0, -4}, {x + 6, 14, 4}, shop, plain);  // pumps
    a.b.box({80, 0, -30}, {150, 30, 30}, shop, plain);
    a.b.box({-100, 0, -2}, {-96, 60, 2}, plain, plain);
    // The square logo board starts at 60, where the mast ends, and is centred on the mast at x =
    // -98.
    a.b.panel({-110, 60, 0}, {-86, 60, 0}, {-86, 84, 0}, {-110, 84, 0}, logo, true);
    return finish_asset("shell.d3d", "shell.pcx", a);
}

// The lettering is painted on a 2 to 1 area whatever the board's size, so w and h should stay near
// that ratio or the letters stretch. The two uses, 70 by 36 and 40 by 22, are slightly narrower
// than that.
RaceAsset direction_sign(const char* model, const char* texture, const std::string& line1,
                         const std::string& line2, float w, float h) {
    Asset a;
    Painter& p = a.p;
    p.rect(0, 0, 256, 128, rc::c(rc::kBlue, 17));
    p.frame(3, 3, 250, 122, 4, rc::c(rc::kGrey, 31));
    p.text(128, 40, line1, 4, rc::c(rc::kGrey, 31));
    p.text(128, 90, line2, 4, rc::c(rc::kGrey, 31));
    p.rect(0, 128, 32, 32, rc::c(rc::kGrey, 20));
    sign(a.b, w, h, 30, R(0, 0, 256, 128), R(2, 130, 28, 28), 2);
    return finish_asset(model, texture, a);
}

// Builds one of two bridges along z: straight girder walls 400 long, or a pair of arches 640 long.
// Both keep their steelwork at x = -135 and 135, outside a road 240 wide.
RaceAsset truss_bridge(const char* model, const char* texture, bool arch) {
    Asset a;
    Painter& p = a.p;
    const uint8_t steel = arch ? c(rc::kGreen, 9) : c(rc::kSky, 10);
    p.rect(0, 0, 256, 256, rc::kClear);
    // A girder wall: top and bottom chords with diagonals, see-through between.
    p.rect(0, 0, 256, 14, steel);
    p.rect(0, 242, 256, 14, steel);
    for (int x = 0; x < 256; x += 64) {
        p.line(x, 0, x + 64, 255, 8, steel);
        p.rect(x, 0, 8, 256, steel);
    }
    if (arch) {
        p.rect(0, 0, 256, 256, rc::kClear);
        for (int x = 0; x < 256; x += 32) p.rect(x, 0, 4, 256, steel);  // hangers
    }
    // This has to follow the clearing above, which would wipe it out. The beam area lies inside
    // the patch, so solid beams never pick up see-through pixels.
    p.rect(0, 0, 16, 16, steel);  // a solid patch for beams
    const UvRect wall = R(0, 0, 256, 256), beam = R(2, 2, 10, 10);
    const float half = 135, len = arch ? 320 : 200;
    if (!arch) {
        for (float x : {-half, half}) {
            a.b.panel({x, 0, -len}, {x, 0, len}, {x, 70, len}, {x, 70, -len}, wall, true);
            for (float z = -len; z < len; z += 100)
                a.b.panel({x, 0, z}, {x, 0, z + 100}, {x, 70, z + 100}, {x, 70, z}, wall, true);
        }
        // The end value is included, so there are nine crossbeams, from -200 to 200. At 66 and
        // higher they leave the road free and tie the two walls together.
        for (float z = -len; z <= len; z += 50)
            a.b.box({-half, 66, z - 2}, {half, 72, z + 2}, beam, beam);
        for (float x : {-half, half}) a.b.box({x - 3, 66, -len}, {x + 3, 74, len}, beam, beam);
    } else {
        // Two arches of beam segments over the road, hangers down to the deck edges.
        const int n = 12;
        for (float x : {-half, half}) {
            for (int i = 0; i < n; ++i) {
                // A parabola over t from -1 to 1: height 0 at both ends, 97.5 at t = -0.5 or 0.5,
                // and 130 in the middle.
                auto y_at = [&](float t) { return 130.0f * (1 - t * t); };
                // The twelve segments split t evenly, so one ends where the next begins. The first
                // runs from t = -1 to -0.833, climbing from 0 to about 39.7.
                const float t0 = -1 + 2.0f * i / n, t1 = -1 + 2.0f * (i + 1) / n;
                const Vec3 p0{x, y_at(t0), t0 * len}, p1{x, y_at(t1), t1 * len};
                // Each segment is a beam 8 wide and 8 high made of four quads: two sides, top and
                // bottom. The corners are offset straight up and not square to the slope, so
                // neighbouring segments share their corners without a gap and need no end faces.
                a.b.quad({p0 + Vec3{-4, 0, 0}, p1 + Vec3{-4, 0, 0}, p1 + Vec3{-4, 8, 0},
                          p0 + Vec3{-4, 8, 0}},
                         {{{beam.u0, beam.v1},
                           {beam.u1, beam.v1},
                           {beam.u1, beam.v0},
                           {beam.u0, beam.v0}}},
                         {-1, 0, 0});
                a.b.quad({p0 + Vec3{4, 0, 0}, p1 + Vec3{4, 0, 0}, p1 + Vec3{4, 8, 0},
                          p0 + Vec3{4, 8, 0}},
                         {{{beam.u0, beam.v1},
                           {beam.u1, beam.v1},
                           {beam.u1, beam.v0},
                           {beam.u0, beam.v0}}},
                         {1, 0, 0});
                a.b.quad({p0 + Vec3{-4, 8, 0}, p1 + Vec3{-4, 8, 0}, p1 + Vec3{4, 8, 0},
                          p0 + Vec3{4, 8, 0}},
                         {{{beam.u0, beam.v1},
                           {beam.u1, beam.v1},
                           {beam.u1, beam.v0},
                           {beam.u0, beam.v0}}},
                         {0, 1, 0});
                a.b.quad({p0 + Vec3{-4, 0, 0}, p1 + Vec3{-4, 0, 0}, p1 + Vec3{4, 0, 0},
                          p0 + Vec3{4, 0, 0}},
                         {{{beam.u0, beam.v1},
                           {beam.u1, beam.v1},
                           {beam.u1, beam.v0},
                           {beam.u0, beam.v0}}},
                         {0, -1, 0});
                // One hanger per segment, at its middle. The curve there is about 0.9 above the
                // straight beam's lower edge, so the hanger's top ends hidden inside the beam,
                // which is 8 high.
                const float zm = (t0 + t1) / 2 * len;
                a.b.box({x - 1, 0, zm - 1}, {x + 1, y_at((t0 + t1) / 2), zm + 1}, beam, beam);
            }
            // A beam along the ground under each arch gives the hangers something to stand on.
            a.b.box({x - 5, 0, -len}, {x + 5, 10, len}, beam, beam);
        }
        // Three cross braces join the arches, using the same parabola as y_at, which is out of
        // scope here. For t = -0.5 the brace is at z = -160, from 95.5 to 101.5 high.
        for (float t : {-0.5f, 0.f, 0.5f})
            a.b.box({-half, 130 * (1 - t * t) - 2, t * len - 3},
                    {half, 130 * (1 - t * t) + 4, t * len + 3}, beam, beam);
    }
    return finish_asset(model, texture, a);
}

// The facade picture holds cols by rows windows and is repeated over the walls, so a tall building
// needs no more picture than a low one. One repeat is rows storeys high.
RaceAsset office(const char* model, const char* texture, Vec3 size, uint8_t wall, uint8_t glass,
                 int cols, int rows, float storey) {
    Asset a;
    Painter& p = a.p;
    windows(p, 0, 0, 256, 128, wall, glass, cols, rows, 4);
    p.rect(0, 128, 256, 128, c(rc::kGrey, 12));
    p.frame(0, 128, 256, 128, 10, wall);
    // Picks the repeat width nearest to the wanted proportions that fits the front a whole number
    // of times, so no window is cut at the corner. For 110 wide, storey 21 and 4 by 3 windows, the
    // wanted width is 44.8; 110 / 44.8 rounds to 2, giving 55. The minimum of 1 prevents a
    // division by zero on narrow fronts. The sides use the same width without such a fit.
    const float tile_w =
        size.x / std::max(1.0f, std::round(size.x / (storey * 1.6f * cols / rows)));
    a.b.tiled_box({-size.x / 2, 0, -size.z / 2}, {size.x / 2, size.y, size.z / 2},
                  R(0, 0, 256, 128), R(0, 128, 256, 128), tile_w, storey * rows);
    return finish_asset(model, texture, a);
}

RaceAsset trees() {
    Asset a;
    Painter& p = a.p;
    p.rect(0, 0, 64, 256, c(rc::kBrown, 8));
    for (int x = 0; x < 64; x += 8) p.rect(x, 0, 2, 256, c(rc::kBrown, 5));
    p.rect(64, 0, 192, 256, c(rc::kGreen, 10));
    p.speckle(64, 0, 192, 256, rc::kGreen, 5, 17, 60);
    const UvRect bark = R(0, 0, 64, 256), leaves = R(64, 0, 192, 256);
    // Position, size and shape of one tree. Here h sets the trunk and crown but is not the total
    // height.
    struct T {
        float x, z, h, r;
        bool poplar;
    };
    for (T t : {T{0, 0, 40, 26, false}, T{45, 20, 34, 20, false}, T{-40, 25, 70, 12, true},
                T{25, -40, 30, 22, false}}) {
        // The trunk is 0.6 of h. A round crown is centred 0.6 of its radius above the trunk's top,
        // so it always swallows the end: for the first tree the trunk stops at 24 and the crown
        // starts at 39.6 - 26 = 13.6. The poplar's cone starts at 21 and is 70 high, so it ends at
        // 91.
        a.b.cylinder({t.x, 0, t.z}, 3, 2.5f, t.h * 0.6f, 6, bark, bark);
        if (t.poplar)
            a.b.cylinder({t.x, t.h * 0.3f, t.z}, t.r, 0, t.h, 7, leaves, leaves);
        else
            a.b.sphere({t.x, t.h * 0.6f + t.r * 0.6f, t.z}, t.r, 5, 8, leaves);
    }
    return finish_asset("trees.d3d", "trees.pcx", a);
}

RaceAsset restaurant() {
    Asset a;
    Painter& p = a.p;
    windows(p, 0, 0, 256, 96, c(rc::kBrick, 16), c(rc::kYellow, 27), 8, 1, 5);
    p.rect(0, 96, 256, 64, c(rc::kBlue, 14));
    p.text(128, 128, "WEGRESTAURANT", 3, c(rc::kGrey, 31));
    p.rect(0, 160, 256, 96, c(rc::kRed, 12));
    for (int y = 160; y < 256; y += 8) p.rect(0, y, 256, 2, c(rc::kRed, 8));
    const UvRect wall = R(0, 0, 256, 96), banner = R(0, 96, 256, 64), roof = R(0, 160, 256, 96);
    // A repeat of 90 by 28 puts the window row exactly twice along the 180 units of front and once
    // in height.
    a.b.tiled_box({-90, 0, -40}, {90, 28, 40}, wall, roof, 90, 28);
    // The roof sticks out 2 units beyond the walls on all four sides and begins at 28, their top.
    a.b.gable_roof({-92, 0, -42}, {92, 28, 42}, 18, true, roof, wall);
    // The pole runs from the ground up through the building and ends at 55, where the banner
    // starts.
    a.b.box({-2, 0, -2}, {2, 55, 2}, roof, roof);
    a.b.panel({-60, 55, 0}, {60, 55, 0}, {60, 85, 0}, {-60, 85, 0}, banner, true);
    return finish_asset("wegresg2.d3d", "wegresg2.pcx", a);
}

RaceAsset power_pylon() {
    Asset a;
    Painter& p = a.p;
    p.rect(0, 0, 256, 256, rc::kClear);
    const uint8_t steel = c(rc::kGrey, 18);
    p.rect(0, 0, 10, 256, steel);
    p.rect(246, 0, 10, 256, steel);
    // Four crossed fields, each closed by a horizontal bar, between the two uprights. The fields
    // between the bars stay see-through.
    for (int y = 0; y < 256; y += 64) {
        p.line(0, y, 255, y + 63, 5, steel);
        p.line(255, y, 0, y + 63, 5, steel);
        p.rect(0, y, 256, 5, steel);
    }
    // The solid area lies within the left upright, 10 pixels wide, so arms and insulators show
    // plain steel.
    const UvRect lattice = R(0, 0, 256, 256), solid = R(1, 1, 8, 8);
    const float h = 260;
    // Half the tower's width at height y, falling evenly from 24 at the ground to 8 at the top.
    auto leg = [](float y, float h_) { return 24 - 16 * y / h_; };
    for (int side = 0; side < 4; ++side) {
        for (int seg = 0; seg < 4; ++seg) {
            // Four stacked segments of 65 units, with half widths 24, 20, 16, 12 and 8 at their
            // edges. Each shows the whole lattice picture, which therefore gets narrower towards
            // the top.
            const float y0 = h * seg / 4, y1 = h * (seg + 1) / 4, w0 = leg(y0, h), w1 = leg(y1, h);
            std::array<Vec3, 4> q;
            // The cases are the faces at -z, +z, +x and -x. Each lists its corners as two at the
            // bottom, then two at the top in reverse order, as panel is given them elsewhere, so
            // the picture stands upright. Neighbouring faces share their corner points, which
            // closes the tower.
            switch (side) {
                case 0:
                    q = {Vec3{-w0, y0, -w0}, {w0, y0, -w0}, {w1, y1, -w1}, {-w1, y1, -w1}};
                    break;
                case 1:
                    q = {Vec3{w0, y0, w0}, {-w0, y0, w0}, {-w1, y1, w1}, {w1, y1, w1}};
                    break;
                case 2:
                    q = {Vec3{w0, y0, -w0}, {w0, y0, w0}, {w1, y1, w1}, {w1, y1, -w1}};
                    break;
                default:
                    q = {Vec3{-w0, y0, w0}, {-w0, y0, -w0}, {-w1, y1, -w1}, {-w1, y1, w1}};
                    break;
            }
            a.b.panel(q[0], q[1], q[2], q[3], lattice, true);
        }
    }
    for (float y : {170.f, 215.f}) a.b.box({-90, y, -3}, {90, y + 6, 3}, solid, solid);
    // The insulators hang 20 units down from each arm, 5 units in from its ends.
    for (float x : {-85.f, 85.f})
        for (float y : {170.f, 215.f}) a.b.box({x - 1, y - 20, -1}, {x + 1, y, 1}, solid, solid);
    return finish_asset("elek4.d3d", "elek4.pcx", a);
}

// Paints the wall in the upper half and the roof in the lower half, the layout both house kinds
// map. The mortar lines come before the windows and the door, which would otherwise be striped.
void house_picture(Painter& p, uint8_t brick, uint8_t roof, uint8_t door) {
    p.rect(0, 0, 256, 128, brick);
    for (int y = 0; y < 128; y += 6) p.rect(0, y, 256, 1, c(rc::kBrick, 9));
    for (int i = 0; i < 4; ++i) {  // windows with white frames, one door
        // Four bays of 62 pixels, starting at 10. The second bay, at 72, holds the door, which
        // runs down to row 127 so that it reaches the ground.
        const int x = 10 + i * 62;
        if (i == 1) {
            p.rect(x + 10, 50, 30, 78, c(rc::kGrey, 30));
            p.rect(x + 14, 54, 22, 74, door);
        } else {
            p.rect(x, 40, 50, 50, c(rc::kGrey, 30));
            p.rect(x + 4, 44, 19, 42, c(rc::kSky, 10));
            p.rect(x + 27, 44, 19, 42, c(rc::kSky, 10));
        }
    }
    p.rect(0, 128, 256, 128, roof);
    for (int y = 128; y < 256; y += 8) p.rect(0, y, 256, 2, c(rc::kGrey, 6));
    // Every other joint row is shifted by 8 pixels: at y = 128 the joints start at 0, at y = 144
    // they start at 8.
    for (int y = 128; y < 256; y += 16)
        for (int x = (y / 16) % 2 * 8; x < 256; x += 16) p.rect(x, y, 1, 8, c(rc::kGrey, 6));
}

RaceAsset small_house() {
    Asset a;
    house_picture(a.p, c(rc::kBrick, 18), c(rc::kRed, 15), c(rc::kGreen, 10));
    const UvRect wall = R(0, 0, 256, 128), roof = R(0, 128, 256, 128);
    a.b.box({-35, 0, -25}, {35, 30, 25}, wall, roof);
    // The gable ends use the top left corner of the wall picture, where there is only brick, since
    // the windows start at row 40.
    a.b.gable_roof({-38, 0, -28}, {38, 30, 28}, 24, true, roof, R(0, 0, 60, 30));
    a.b.box({18, 40, -4}, {26, 62, 4}, R(0, 0, 8, 8), R(0, 0, 8, 8));  // chimney
    return finish_asset("huisje.d3d", "huisje.pcx", a);
}

RaceAsset row_houses() {
    Asset a;
    house_picture(a.p, c(rc::kBrick, 14), c(rc::kGrey, 9), c(rc::kBlue, 14));
    const UvRect wall = R(0, 0, 256, 128), roof = R(0, 128, 256, 128);
    // A repeat of 60 divides 300 into five equal houses, each with its own door. The height of 40
    // is one repeat, so the doors stay on the ground.
    a.b.tiled_box({-150, 0, -28}, {150, 40, 28}, wall, roof, 60, 40);
    a.b.gable_roof({-152, 0, -31}, {152, 40, 31}, 26, true, roof, R(0, 0, 60, 30));
    return finish_asset("rijtjes.d3d", "rijtjes.pcx", a);
}

RaceAsset roadworks_sign() {
    Asset a;
    Painter& p = a.p;
    p.rect(0, 0, 128, 128, rc::kClear);
    for (int y = 0; y < 120; ++y) {  // red triangle, white inside
        // Half the triangle's width grows by one pixel every two rows. The white is 9 pixels
        // narrower on each side: at y = 60 red spans 60 pixels and white 42. From y = 110 the
        // inner part is red too, forming the bottom edge.
        const int half = y / 2;
        p.rect(64 - half, y + 4, 2 * half, 1, c(rc::kRed, 21));
        if (y > 16)
            p.rect(64 - (half - 9), y + 4, 2 * (half - 9), 1,
                   y < 110 ? c(rc::kGrey, 31) : c(rc::kRed, 21));
    }
    // The figure is painted after the triangle, as the white rows would cover it.
    p.disc(64, 60, 5, c(rc::kGrey, 2));  // a worker with a spade
    p.line(64, 66, 60, 90, 4, c(rc::kGrey, 2));
    p.line(62, 75, 76, 82, 3, c(rc::kGrey, 2));
    p.line(60, 90, 52, 104, 3, c(rc::kGrey, 2));
    p.line(60, 90, 68, 104, 3, c(rc::kGrey, 2));
    p.rect(78, 96, 12, 8, c(rc::kGrey, 2));
    p.rect(128, 0, 16, 16, c(rc::kGrey, 18));
    sign(a.b, 16, 14, 10, R(0, 0, 128, 128), R(130, 2, 12, 12), 1);
    return finish_asset("werkweg.d3d", "werkweg.pcx", a);
}

RaceAsset roadworks_barrier() {
    // Also car model 16: a barrier standing in a lane, about a car's width.
    Asset a;
    Painter& p = a.p;
    for (int x = 0; x < 256; x += 32) {
        p.rect(x, 0, 16, 64, c(rc::kRed, 21));
        p.rect(x + 16, 0, 16, 64, c(rc::kGrey, 31));
    }
    p.rect(0, 64, 64, 64, c(rc::kBrick, 23));  // cones
    // A white band across the cone colour; wrapped round the cylinder that tapers to a point, it
    // becomes the cone's ring.
    p.rect(0, 84, 64, 12, c(rc::kGrey, 31));
    p.rect(64, 64, 64, 64, c(rc::kYellow, 26));  // lamp
    p.rect(128, 64, 64, 64, c(rc::kGrey, 8));
    const UvRect stripes = R(0, 0, 256, 64), cone = R(0, 64, 64, 64), lamp = R(64, 64, 64, 64),
                 foot = R(128, 64, 64, 64);
    a.b.box({-12, 5, -1}, {12, 11, 1}, stripes, stripes);
    for (float x : {-10.f, 10.f}) a.b.box({x - 1, 0, -3}, {x + 1, 11, 3}, foot, foot);
    // The lamp stands on the board's top edge at 11. The cones are placed beside the board and a
    // little in front of or behind it, depending on the turn, at z = 4.
    a.b.box({-2, 11, -1.5f}, {2, 14, 1.5f}, lamp, lamp);
    for (float x : {-16.f, 16.f}) a.b.cylinder({x, 0, 4}, 3, 0, 9, 6, cone, cone);
    return finish_asset("werkweg2.d3d", "werkweg2.pcx", a);
}

RaceAsset speed_camera() {
    Asset a;
    Painter& p = a.p;
    p.rect(0, 0, 128, 128, c(rc::kGrey, 13));
    // Yellow covers only the upper half of the dark block. The lower half stays plain and serves
    // as the housing's top, so the lens appears on the sides alone.
    p.rect(0, 0, 128, 64, c(rc::kYellow, 22));
    p.disc(64, 32, 20, c(rc::kGrey, 3));
    p.disc(64, 32, 10, c(rc::kSky, 18));
    p.rect(128, 0, 128, 128, c(rc::kGrey, 19));
    a.b.box({-1.5f, 0, -1.5f}, {1.5f, 22, 1.5f}, R(130, 2, 124, 124), R(130, 2, 124, 124));
    a.b.box({-4, 22, -5}, {4, 30, 5}, R(0, 0, 128, 64), R(0, 64, 128, 64));
    return finish_asset("flits.d3d", "flits.pcx", a);
}

RaceAsset emergency_phone() {
    Asset a;
    Painter& p = a.p;
    p.rect(0, 0, 128, 128, c(rc::kYellow, 21));
    p.rect(20, 20, 88, 40, c(rc::kGrey, 3));
    p.text(64, 40, "SOS", 4, c(rc::kYellow, 26));
    p.rect(40, 80, 48, 30, c(rc::kGrey, 5));
    // The top face takes the picture's corner of 16 by 16 pixels, which is plain yellow because
    // the first marking starts at 20.
    a.b.box({-3, 0, -2}, {3, 16, 2}, R(0, 0, 128, 128), R(0, 0, 16, 16));
    return finish_asset("praatp.d3d", "praatp.pcx", a);
}

RaceAsset gantry(const char* model, const char* texture, const std::string& text, uint8_t colour) {
    // Spans both carriageways (the road is 240 wide); the banner faces along the road.
    Asset a;
    Painter& p = a.p;
    p.rect(0, 0, 256, 48, colour);
    // Two rows of dark marks, every second one 3 pixels lower. The lower row ends at 42 + 3 + 3 =
    // 48, exactly the banner's height.
    for (int x = 0; x < 256; x += 8)
        for (int y : {0, 42}) p.rect(x, y + ((x / 8) % 2) * 3, 4, 3, c(rc::kGrey, 2));
    p.text(128, 24, text, 4, c(rc::kGrey, 31), c(rc::kGrey, 2));
    for (int y = 96; y < 256; y += 16)  // chequered posts
        for (int x = 0; x < 256; x += 16)
            p.rect(x, y, 16, 16, ((x + y) / 16) % 2 ? c(rc::kGrey, 31) : c(rc::kGrey, 3));
    const UvRect banner = R(0, 0, 256, 48), post = R(0, 96, 256, 160);
    // The posts' inner faces are at 134, outside the road's edge at 120. The banner reaches their
    // outer faces at 146 and leaves 50 units of headroom.
    for (float x : {-140.f, 140.f})
        a.b.tiled_box({x - 6, 0, -6}, {x + 6, 90, 6}, post, post, 12, 12);
    a.b.panel({-146, 50, 0}, {146, 50, 0}, {146, 90, 0}, {-146, 90, 0}, banner, true);
    a.b.box({-146, 90, -3}, {146, 93, 3}, post, post);
    return finish_asset(model, texture, a);
}

RaceAsset money_bonus() {
    Asset a;
    Painter& p = a.p;
    p.rect(0, 0, 128, 128, rc::kClear);
    p.disc(64, 64, 62, c(rc::kYellow, 18));
    p.disc(64, 64, 52, c(rc::kYellow, 24));
    p.text(64, 64, "F", 8, c(rc::kBrown, 12));
    p.rect(128, 0, 32, 32, c(rc::kYellow, 18));
    // A flat square floating 4 units above the ground; the clear corners of the picture make it
    // look like a round coin.
    a.b.panel({-8, 4, 0}, {8, 4, 0}, {8, 20, 0}, {-8, 20, 0}, R(0, 0, 128, 128), true);
    return finish_asset("geld.d3d", "geld.pcx", a);
}

RaceAsset fuel_bonus() {
    Asset a;
    Painter& p = a.p;
    p.rect(0, 0, 256, 128, c(rc::kRed, 20));
    p.frame(0, 0, 256, 128, 8, c(rc::kRed, 12));
    p.text(128, 64, "BENZINE", 4, c(rc::kGrey, 31));
    p.rect(0, 128, 64, 64, c(rc::kGrey, 6));
    a.b.box({-7, 4, -2.5f}, {7, 18, 2.5f}, R(0, 0, 256, 128), R(0, 0, 64, 64));
    // A small cap on top of the can, which ends at 18.
    a.b.box({-4, 18, -1}, {4, 21, 1}, R(0, 128, 64, 64), R(0, 128, 64, 64));
    return finish_asset("benzine.d3d", "benzine.pcx", a);
}

RaceAsset time_bonus() {
    Asset a;
    Painter& p = a.p;
    p.rect(0, 0, 128, 128, rc::kClear);
    p.disc(64, 64, 62, c(rc::kBlue, 16));
    p.disc(64, 64, 54, c(rc::kGrey, 31));
    for (int k = 0; k < 12; ++k) {
        const double ang = k * 3.14159 / 6;
        // Sine gives the column and minus cosine the row, because rows count downwards. So k = 0
        // lands at column 64, row 18, the twelve o'clock mark, and the rest follow clockwise.
        p.disc(64 + int(46 * std::sin(ang)), 64 - int(46 * std::cos(ang)), 3, c(rc::kGrey, 3));
    }
    // The long hand points up and the short one right, so the clock reads three.
    p.line(64, 64, 64, 24, 5, c(rc::kGrey, 3));
    p.line(64, 64, 92, 64, 5, c(rc::kGrey, 3));
    a.b.panel({-8, 4, 0}, {8, 4, 0}, {8, 20, 0}, {-8, 20, 0}, R(0, 0, 128, 128), true);
    return finish_asset("tijd.d3d", "tijd.pcx", a);
}

RaceAsset street_lamp() {
    Asset a;
    Painter& p = a.p;
    p.rect(0, 0, 128, 128, c(rc::kGrey, 14));
    p.rect(128, 0, 128, 128, c(rc::kYellow, 29));
    const UvRect pole = R(0, 0, 128, 128), light = R(128, 0, 128, 128);
    a.b.box({-1, 0, -1}, {1, 48, 1}, pole, pole);
    // The arm reaches out towards +x only, so the way the model is turned decides which side the
    // light hangs over. The light sits right below the arm.
    a.b.box({-1, 46, -1}, {14, 48, 1}, pole, pole);
    a.b.box({8, 44, -2}, {16, 46, 2}, light, pole);
    return finish_asset("lantaarn.d3d", "lantaarn.pcx", a);
}

RaceAsset city_sign(const char* model, const char* texture, const std::string& name) {
    // The place-name board at a town's edge: white letters on blue, on two posts.
    Asset a;
    Painter& p = a.p;
    p.rect(0, 0, 256, 96, c(rc::kBlue, 16));
    p.frame(2, 2, 252, 92, 4, c(rc::kGrey, 31));
    // Names of more than 10 characters get half the letter size to fit the board. MAASTRICHT, with
    // exactly 10, still gets the large letters; 'S-HERTOGENBOSCH, with 16, gets the small ones.
    const int scale = name.size() > 10 ? 2 : 4;
    p.text(128, 36, name, scale, c(rc::kGrey, 31));
    p.text(128, 72, "GEMEENTE", 2, c(rc::kGrey, 28));
    p.rect(0, 96, 32, 32, c(rc::kGrey, 20));
    sign(a.b, 90, 34, 12, R(0, 0, 256, 96), R(2, 98, 28, 28), 2);
    return finish_asset(model, texture, a);
}

RaceAsset skyline(const char* model, const char* texture, int style) {
    // A cluster of town buildings with the town's landmark, seen from afar.
    Asset a;
    Painter& p = a.p;
    // Indexed directly by style, which therefore has to be from 0 to 4.
    const uint8_t walls[5] = {c(rc::kBrick, 15), c(rc::kGrey, 22), c(rc::kBrown, 16),
                              c(rc::kYellow, 18), c(rc::kGrey, 18)};
    windows(p, 0, 0, 128, 128, walls[style], c(rc::kSky, 9), 4, 4, 4);
    windows(p, 128, 0, 128, 128, c(rc::kBrick, 11), c(rc::kYellow, 26), 3, 3, 6);
    p.rect(0, 128, 128, 128, c(rc::kGreen, 9));  // copper roofs and spires
    p.rect(128, 128, 128, 128, c(rc::kGrey, 20));
    const UvRect facade = R(0, 0, 128, 128), old = R(128, 0, 128, 128), spire = R(0, 128, 128, 128),
                 roof = R(128, 128, 128, 128);
    // One building: its centre on the ground, width, depth and wall height. An old_style building
    // gets the brick facade and a gable roof 20 units on top of h, so the third one is 55 + 20 =
    // 75 high.
    struct B {
        float x, z, w, d, h;
        bool old_style;
    };
    const B blocks[] = {{-120, 0, 60, 50, 70, false},
                        {-40, 30, 50, 40, 110, false},
                        {40, -10, 70, 50, 55, true},
                        {120, 20, 50, 50, 90, false},
                        {0, -60, 80, 30, 40, true}};
    for (const B& bl : blocks) {
        // All blocks use the same repeat of 28 units, so windows have the same size on each
        // building and a wall may end partway through a repeat.
        a.b.tiled_box({bl.x - bl.w / 2, 0, bl.z - bl.d / 2},
                      {bl.x + bl.w / 2, bl.h, bl.z + bl.d / 2}, bl.old_style ? old : facade, roof,
                      28, 28);
        if (bl.old_style)
            a.b.gable_roof({bl.x - bl.w / 2, 0, bl.z - bl.d / 2},
                           {bl.x + bl.w / 2, bl.h, bl.z + bl.d / 2}, 20, false, roof, old);
    }
    // The landmark: a tall church tower (style 0, 2, 4), or a modern tower with a light (1, 3).
    if (style % 2 == 0) {
        // The tower is 150 high with a spire of 70, centred on it at x = 75, z = 65, for 220 in
        // all.
        a.b.tiled_box({60, 0, 50}, {90, 150, 80}, old, roof, 30, 30);
        a.b.cylinder({75, 150, 65}, 16, 0, 70, 8, spire, spire);
    } else {
        a.b.cylinder({70, 0, 60}, 20, 16, 170, 10, facade, roof);
        // The ball's centre at 182 with radius 14 puts its underside at 168, so it sinks 2 units
        // into the tower's top at 170 and leaves no gap.
        a.b.sphere({70, 182, 60}, 14, 5, 8, spire);
    }
    return finish_asset(model, texture, a);
}

// Builds the digit from one box per lit segment. n has to be from 1 to 6, since it indexes all the
// tables below without a check.
RaceAsset number(int n) {
    // A seven-segment digit floating over a car, readable from every side.
    static constexpr uint8_t kSegments[6] = {0x30, 0x6D, 0x79,
                                             0x33, 0x5B, 0x5F};  // bits a..g = 6..0
    static constexpr uint8_t kRamps[6] = {rc::kYellow, rc::kGrey,  rc::kBrick,
                                          rc::kBlue,   rc::kGreen, rc::kRed};
    Asset a;
    Painter& p = a.p;
    p.vgradient(0, 0, 256, 256, kRamps[n - 1], 28, 16);
    p.frame(0, 0, 256, 256, 12, c(kRamps[n - 1], 8));
    // Starts inside the 12-pixel frame, so the segments show only the colour gradient.
    const UvRect r = R(16, 16, 224, 224);
    const uint8_t bits = kSegments[n - 1];
    const float w = 6, h = 12, t = 1.6f, y0 = 4;  // digit 6 wide, 12 tall
    // One segment: its bit in the mask and its rectangle, measured from the digit's lower left
    // corner.
    struct Seg {
        int bit;
        float x0, y0_, x1, y1;
    };
    // Listed from the top bar (bit 6) clockwise to the upper left (bit 1), then the middle bar.
    // For n = 1 the mask 0x30 has bits 5 and 4 set, which are the two right-hand strokes.
    const Seg segs[7] = {{6, 0, h - t, w, h},
                         {5, w - t, h / 2, w, h},
                         {4, w - t, 0, w, h / 2},
                         {3, 0, 0, w, t},
                         {2, 0, 0, t, h / 2},
                         {1, 0, h / 2, t, h},
                         {0, 0, h / 2 - t / 2, w, h / 2 + t / 2}};
    for (const Seg& s : segs)
        if (bits & (1 << s.bit))
            a.b.box({s.x0 - w / 2, y0 + s.y0_, -t / 2}, {s.x1 - w / 2, y0 + s.y1, t / 2}, r, r);
    const std::string names[] = {"number1", "number2", "number3", "number4", "number5", "number6"};
    // Built directly and not through finish_asset, which takes plain character pointers, while the
    // names here are joined strings.
    RaceAsset out{names[n - 1] + ".d3d", names[n - 1] + ".pcx", std::move(a.b.model),
                  std::move(a.t)};
    return out;
}

RaceAsset fence() {
    Asset a;
    Painter& p = a.p;
    p.rect(0, 0, 256, 128, rc::kClear);
    // Posts stand only at the start of each 64-pixel field, none at the far end, so fences of 240
    // units laid end to end keep an even spacing of 60.
    for (int x = 0; x < 256; x += 64) p.rect(x, 0, 8, 128, c(rc::kBrown, 12));
    for (int y : {10, 50, 90}) p.rect(0, y, 256, 8, c(rc::kGrey, 29));
    // Runs along z, unlike the signs, so it stands parallel to the road without being turned.
    a.b.panel({0, 0, -120}, {0, 0, 120}, {0, 14, 120}, {0, 14, -120}, R(0, 0, 256, 128), true);
    return finish_asset("hek.d3d", "hek.pcx", a);
}

RaceAsset cow() {
    Asset a;
    Painter& p = a.p;
    p.rect(0, 0, 256, 256, c(rc::kGrey, 30));
    for (int i = 0; i < 9; ++i)
        p.disc(p.random(256), p.random(160), 14 + p.random(16), c(rc::kGrey, 3));
    // Nose and hooves are painted after the spots, so that no spot can reach into their patches.
    p.rect(0, 192, 64, 64, c(rc::kRed, 27));   // nose
    p.rect(64, 192, 64, 64, c(rc::kGrey, 4));  // hooves
    const UvRect hide = R(0, 0, 256, 160), nose = R(0, 192, 64, 64), hoof = R(64, 192, 64, 64);
    a.b.box({-4, 5, -8}, {4, 12, 8}, hide, hide);
    a.b.box({-2.5f, 8, 8}, {2.5f, 13, 13}, hide, hide);
    a.b.box({-2, 8, 13}, {2, 11, 14}, nose, nose);
    // The legs are 5 high, up to the belly, and lie within the body's outline. The head is at +z,
    // so that is the way the cow faces.
    for (float x : {-3.f, 2.f})
        for (float z : {-7.f, 6.f}) a.b.box({x, 0, z}, {x + 1, 5, z + 1}, hoof, hoof);
    return finish_asset("koe.d3d", "koe.pcx", a);
}

RaceAsset billboard() {
    Asset a;
    Painter& p = a.p;
    p.vgradient(0, 0, 256, 128, rc::kSky, 26, 18);
    p.rect(0, 96, 256, 32, c(rc::kRed, 20));
    p.text(128, 112, "J8 RACING CLUB", 2, c(rc::kGrey, 31));
    // A smiling driver waving a chequered flag.
    p.disc(70, 38, 16, c(rc::kBrick, 27));
    p.disc(70, 26, 14, c(rc::kBrown, 8));
    p.rect(54, 54, 32, 42, c(rc::kRed, 18));
    p.disc(64, 36, 2, c(rc::kGrey, 2));
    p.disc(76, 36, 2, c(rc::kGrey, 2));
    p.line(63, 45, 77, 45, 2, c(rc::kRed, 14));
    p.line(86, 60, 110, 30, 4, c(rc::kBrick, 27));
    for (int y = 10; y < 40; y += 6)
        for (int x = 108; x < 150; x += 6)
            p.rect(x, y, 6, 6, ((x + y) / 6) % 2 ? c(rc::kGrey, 2) : c(rc::kGrey, 31));
    p.text(200, 50, "WORD LID!", 2, c(rc::kBlue, 10));
    p.rect(0, 128, 32, 32, c(rc::kGrey, 12));
    sign(a.b, 100, 50, 20, R(0, 0, 256, 128), R(2, 130, 28, 28), 2);
    return finish_asset("babe.d3d", "babe.pcx", a);
}

}  // namespace

// Builds all the models and pictures anew on each call and hands them over by value. An entry's
// place in the vector is the only number it gets here, so inserting one in the middle shifts all
// the later ones.
std::vector<RaceAsset> scenery_assets() {
    std::vector<RaceAsset> k;
    k.push_back(sky());
    k.push_back(speed_sign("bovw.d3d", "50.pcx", "50"));
    k.push_back(arena());
    k.push_back(viaduct());
    k.push_back(windmill());
    k.push_back(petrol_station());
    k.push_back(direction_sign("roadsgn.d3d", "roadsgn.pcx", "A2", "ZUID", 70, 36));
    k.push_back(direction_sign("uit.d3d", "uit.pcx", "UIT", "AFRIT", 40, 22));
    k.push_back(truss_bridge("zaltboml.d3d", "zaltboml.pcx", false));
    k.push_back(truss_bridge("lekbrug.d3d", "lekbrug.pcx", true));
    k.push_back(office("gebouwg.d3d", "gebouw.pcx", {110, 150, 80}, c(rc::kGrey, 24),
                       c(rc::kSky, 13), 4, 3, 21));
    k.push_back(office("gebouw2g.d3d", "tile.pcx", {70, 300, 70}, c(rc::kBlue, 8), c(rc::kSky, 20),
                       4, 4, 20));
    k.push_back(office("gebouw3g.d3d", "tile2.pcx", {220, 120, 50}, c(rc::kBrown, 20),
                       c(rc::kGrey, 10), 6, 2, 20));
    k.push_back(trees());
    k.push_back(restaurant());
    k.push_back(power_pylon());
    k.push_back(small_house());
    k.push_back(row_houses());
    k.push_back(roadworks_sign());
    k.push_back(roadworks_barrier());
    k.push_back(speed_camera());
    k.push_back(emergency_phone());
    k.push_back(gantry("start.d3d", "start.pcx", "START", c(rc::kGreen, 16)));
    k.push_back(gantry("finish.d3d", "finish.pcx", "FINISH", c(rc::kRed, 19)));
    k.push_back(money_bonus());
    k.push_back(fuel_bonus());
    k.push_back(time_bonus());
    k.push_back(street_lamp());
    k.push_back(city_sign("eindh.d3d", "eindh.pcx", "EINDHOVEN"));
    k.push_back(city_sign("amsterd.d3d", "amsterd.pcx", "AMSTERDAM"));
    k.push_back(city_sign("denbosch.d3d", "denbosch.pcx", "'S-HERTOGENBOSCH"));
    k.push_back(city_sign("maastr.d3d", "maastr.pcx", "MAASTRICHT"));
    k.push_back(city_sign("utrecht.d3d", "utrecht.pcx", "UTRECHT"));
    // The last argument picks both wall colour and landmark: 0, 2 and 4 give a church, 1 and 3 a
    // modern tower.
    k.push_back(skyline("s_maastr.d3d", "s_maastr.pcx", 0));
    k.push_back(skyline("s_utr.d3d", "s_utr.pcx", 2));
    k.push_back(skyline("s_denb.d3d", "s_denb.pcx", 4));
    k.push_back(skyline("s_adam.d3d", "s_adam.pcx", 1));
    k.push_back(skyline("s_eindho.d3d", "s_eindho.pcx", 3));
    // Counts from 1 because number expects the digit itself.
    for (int n = 1; n <= 6; ++n) k.push_back(number(n));
    k.push_back(fence());
    k.push_back(cow());
    k.push_back(speed_sign("100.d3d", "100.pcx", "100"));
    k.push_back(billboard());
    return k;
}

}  // namespace z8::demo

// The demo disc's race data: the writers' byte layouts, the shapes' faces, and the generated
// archive, roads, scenery files and sprites against the race's own readers and placement.
#include "demo/race_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "demo/archive_writer.h"
#include "race/hud.h"
#include "race/object3d.h"
#include "race/opponent.h"
#include "race/race.h"
#include "race/statobj.h"
#include "race/weg.h"
#include "res/archive.h"
#include "res/pcx.h"
#include "xvga/ini_text.h"

namespace z8 {
namespace {

float f32_at(const std::vector<uint8_t>& b, size_t at) {
    float f;
    std::memcpy(&f, &b[at], 4);
    return f;
}
int32_t i32_at(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                (static_cast<uint32_t>(b[at + 3]) << 24));
}

TEST(RaceFormats, D3dLayoutAndReader) {
    demo::Model m;
    m.vertices = {{1, 2, 3, 0, 1, 0, 0.25f, 0.75f, 9},
                  {4, 5, 6, 0, 0, 1, 1, 0, 0},
                  {7, 8, 9, 1, 0, 0, 0.5f, 0.5f, 0}};
    m.triangles = {{0, 2, 1, -1, 5}};
    const auto b = demo::write_d3d(m);
    ASSERT_EQ(b.size(), 8u + 3 * 33 + 9);
    EXPECT_EQ(i32_at(b, 0), 3);
    EXPECT_EQ(i32_at(b, 4), 1);
    EXPECT_EQ(f32_at(b, 8), 1.0f);           // first vertex x
    EXPECT_EQ(f32_at(b, 8 + 24), 0.25f);     // its u
    EXPECT_EQ(f32_at(b, 8 + 28), 0.75f);     // its v
    EXPECT_EQ(b[8 + 32], 9);                 // its flag
    EXPECT_EQ(f32_at(b, 8 + 33 + 8), 6.0f);  // second vertex z
    const size_t t = 8 + 3 * 33;
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + t, b.end()),
              (std::vector<uint8_t>{0, 0, 2, 0, 1, 0, 0xFF, 0xFF, 5}));

    D3dRead read = read_d3d(b, "t.d3d");
    ASSERT_TRUE(read.model) << read.error;
    ASSERT_EQ(read.model->vertices.size(), 3u);
    ASSERT_EQ(read.model->triangles.size(), 1u);
}

TEST(RaceFormats, RoadAndSceneryLayouts) {
    const std::vector<demo::RoadSlice> slices = {{100, 200, 5, {8, 9, 10, 11}, {12, 13, 14, 15}},
                                                 {160, 200, 6, {8, 8, 8, 8}, {9, 9, 9, 9}}};
    const auto road = demo::write_road(slices);
    ASSERT_EQ(road.size(), 4u + 2 * (20 + 8 * 4));
    EXPECT_EQ(i32_at(road, 0), 2);
    EXPECT_EQ(f32_at(road, 4), 100.0f);    // x
    EXPECT_EQ(f32_at(road, 8), 200.0f);    // z
    EXPECT_EQ(i32_at(road, 12), 0);        // the unread word
    EXPECT_EQ(f32_at(road, 16), 5.0f);     // y
    EXPECT_EQ(i32_at(road, 20), 4);        // n
    EXPECT_EQ(i32_at(road, 24), 8);        // first code of side 1
    EXPECT_EQ(i32_at(road, 24 + 16), 12);  // first code of side 2
    EXPECT_EQ(f32_at(road, 56), 160.0f);   // the second slice's x
    EXPECT_THROW(demo::write_road({{0, 0, 0, {1, 2}, {1}}}), std::runtime_error);

    RaceContext ctx("", std::make_shared<RcsArchive>());
    create_pools(ctx, 10, 10, 10);
    ASSERT_TRUE(build_road(ctx.road, ctx.pools, road, "t.trk", 0, 1));
    EXPECT_EQ(ctx.road.chunk_count, 1);
    EXPECT_EQ(ctx.road.centre(0).y, 5.0f);

    const auto omp = demo::write_omp({{7, 1, 2, 13, 60.5f}, {-1, 0, 3, 47, 0}});
    ASSERT_EQ(omp.size(), 4u + 2 * 20);
    EXPECT_EQ(i32_at(omp, 0), 2);
    EXPECT_EQ(i32_at(omp, 4), 7);
    EXPECT_EQ(i32_at(omp, 8), 1);
    EXPECT_EQ(i32_at(omp, 12), 2);
    EXPECT_EQ(i32_at(omp, 16), 13);
    EXPECT_EQ(f32_at(omp, 20), 60.5f);
    auto records = read_omp(omp);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].distance, 60);
    EXPECT_EQ((*records)[1].chunk, -1);
}

// Which way a triangle faces: the side of cross(b - a, c - a), the side the renderer shows.
demo::Vec3 face_normal(const demo::Model& m, const demo::ModelTriangle& t) {
    auto p = [&](int16_t i) {
        const auto& v = m.vertices[static_cast<size_t>(i)];
        return demo::Vec3{v.x, v.y, v.z};
    };
    return demo::cross(p(t.b) - p(t.a), p(t.c) - p(t.a));
}
demo::Vec3 centroid(const demo::Model& m, const demo::ModelTriangle& t) {
    demo::Vec3 s;
    for (int16_t i : {t.a, t.b, t.c}) {
        const auto& v = m.vertices[static_cast<size_t>(i)];
        s = s + demo::Vec3{v.x, v.y, v.z} * (1.0f / 3);
    }
    return s;
}

TEST(RaceFormats, ShapesFaceTheirViewers) {
    const demo::Vec3 centre{5, 5, 5};
    struct Case {
        const char* shape;
        float sign;  // +1: every face looks away from the centre; -1: towards it (a dome)
    } cases[] = {{"box", 1},  {"tiled box", 1}, {"cylinder", 1},
                 {"cone", 1}, {"sphere", 1},    {"dome", -1}};
    for (const Case& c : cases) {
        demo::ModelBuilder b;
        const std::string s = c.shape;
        if (s == "box") b.box({0, 0, 0}, {10, 10, 10}, {}, {});
        if (s == "tiled box") b.tiled_box({0, 0, 0}, {10, 10, 10}, {}, {}, 3, 4);
        if (s == "cylinder") b.cylinder({5, 0, 5}, 4, 3, 10, 7, {}, {});
        if (s == "cone") b.cylinder({5, 0, 5}, 4, 0, 10, 7, {}, {});
        if (s == "sphere") b.sphere(centre, 4, 5, 8, {});
        if (s == "dome") b.dome_inside(1000, -10, 4, 12, {});
        ASSERT_FALSE(b.model.triangles.empty()) << s;
        const demo::Vec3 from = s == "dome" ? demo::Vec3{0, 0, 0} : centre;
        for (const auto& t : b.model.triangles) {
            const float d = demo::dot(face_normal(b.model, t), centroid(b.model, t) - from);
            EXPECT_GT(d * c.sign, 0) << s;
        }
    }
    // A panel seen from the front (x to the viewer's right when looking along +z) faces -z;
    // with both sides it adds the opposite face.
    demo::ModelBuilder b;
    b.panel({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {}, true);
    ASSERT_EQ(b.model.triangles.size(), 4u);
    EXPECT_LT(face_normal(b.model, b.model.triangles[0]).z, 0);
    EXPECT_GT(face_normal(b.model, b.model.triangles[2]).z, 0);
    // The picture's top row (v0) is at the panel's top on both faces.
    for (const auto& v : b.model.vertices) EXPECT_EQ(v.v, v.y > 0.5f ? 0.0f : 1.0f);
}

// The race files of the demo disc, as the race finds them.
struct RaceDisc {
    RaceDisc() {
        demo::add_sounds(disc);
        demo::add_race_data(disc);
        const auto pair = demo::write_file_archive(disc.race_files);
        archive = std::make_shared<RcsArchive>(*parse_rcs_archive(pair.index, pair.data));
        const auto sprites = demo::write_sprite_archive(disc.race_sprites);
        sprite_archive = parse_sprite_archive(sprites.index, sprites.data);
        for (const auto& f : disc.root) root[f.name] = f.data;
    }
    demo::DemoDisc disc;
    std::shared_ptr<RcsArchive> archive;
    std::optional<SpriteArchive> sprite_archive;
    std::map<std::string, std::vector<uint8_t>> root;
};
const RaceDisc& race_disc() {
    static const RaceDisc d;
    return d;
}

// Model file and body texture of the 23 car models.
constexpr std::pair<const char*, const char*> kCars[23] = {
    {"porche.d3d", "k_porche.pcx"},   {"interl.d3d", "k_il.pcx"},
    {"camaro.d3d", "k_camaro.pcx"},   {"golf.d3d", "k_golf.pcx"},
    {"bmw.d3d", "k_bmw.pcx"},         {"van.d3d", "k_vanmap.pcx"},
    {"lotus.d3d", "k_lotus.pcx"},     {"viper.d3d", "k_viper.pcx"},
    {"panda.d3d", "k_panda.pcx"},     {"merceds.d3d", "k_merced.pcx"},
    {"merceds.d3d", "k_merce2.pcx"},  {"vracht.d3d", "k_vracht.pcx"},
    {"police.d3d", "k_police.pcx"},   {"cx.d3d", "k_cx.pcx"},
    {"jaguar.d3d", "k_jaguar.pcx"},   {"volvo.d3d", "k_volvo.pcx"},
    {"werkweg2.d3d", "werkweg2.pcx"}, {"porche.d3d", "r_porche.pcx"},
    {"camaro.d3d", "r_camaro.pcx"},   {"bmw.d3d", "r_bmw.pcx"},
    {"jaguar.d3d", "r_jaguar.pcx"},   {"lotus.d3d", "r_lotus.pcx"},
    {"viper.d3d", "r_viper.pcx"},
};

TEST(DemoRaceData, EveryFileTheRaceLoadsIsInTheArchiveAndReads) {
    const RcsArchive& rcs = *race_disc().archive;
    std::set<std::string> textures = {"back.pcx", "2baans.pcx", "grass2.pcx"};
    std::set<std::string> models;
    for (const auto& k : kSceneryKinds) textures.insert(k.texture), models.insert(k.model);
    for (const auto& [model, texture] : kCars) textures.insert(texture), models.insert(model);
    // The race's textures all fit in its set of 80 at once.
    EXPECT_LE(textures.size(), 80u);
    for (const std::string& name : textures) {
        auto file = rcs.get(name);
        ASSERT_TRUE(file) << name;
        auto pcx = decode_pcx(*file);
        ASSERT_TRUE(pcx) << name;
        EXPECT_GE(pcx->width, 64u) << name;
    }
    auto surscrn = rcs.get("SURSCRN.PCX");
    ASSERT_TRUE(surscrn);
    auto dash = decode_pcx(*surscrn);
    ASSERT_TRUE(dash);
    EXPECT_EQ(dash->width, 640u);
    EXPECT_EQ(dash->height, 480u);
    for (const std::string& name : models) {
        auto file = rcs.get(name);
        ASSERT_TRUE(file) << name;
        D3dRead read = read_d3d(*file, name);
        ASSERT_TRUE(read.model) << read.error;
        const auto& m = *read.model;
        EXPECT_FALSE(m.triangles.empty()) << name;
        for (const auto& t : m.triangles)
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(t.v[k] >= 0 && t.v[k] < int(m.vertices.size())) << name;
    }
    for (const char* sound :
         {"speed.wav", "energy.wav", "jammin.wav",  "moody.wav",   "disco.wav",   "rock.wav",
          "motor.wav", "motor1.wav", "gearup.wav",  "geardwn.wav", "bump.wav",    "bump2.wav",
          "bump3.wav", "motor2.wav", "truck01.wav", "truck02.wav", "truck06.wav", "sirene.wav",
          "set.wav",   "go.wav",     "sp_b1.wav",   "sp_b2.wav",   "sp_b3.wav",   "sp_p5.wav",
          "sp_p7.wav", "sp_p8.wav",  "sp_p9.wav",   "sp_r3.wav",   "finish.wav"})
        EXPECT_TRUE(rcs.get(sound)) << sound;
}

TEST(DemoRaceData, TuningFile) {
    const auto& ini = race_disc().root.at("J8.INI");
    const std::string text(ini.begin(), ini.end());
    struct Case {
        const char *section, *key;
        int64_t value;
    } cases[] = {{"TWEAK", "RACERRANGE", 2},    {"TWEAK", "RACERHIGHSPEED", 10},
                 {"TWEAK", "RACERLOWSPEED", 7}, {"TWEAK", "POLICE0", 3},
                 {"TWEAK", "CIVIL0", 100},      {"RACE", "POLICESPEED", 17},
                 {"RACE", "RACERSPEED", 13},    {"BONUS", "TIME", 5},
                 {"TRACK", "START1", 10},        {"TRACK", "START2", 15},
                 {"TRACK", "START3", 20}};
    for (const Case& c : cases) EXPECT_EQ(ini_read_value(text, c.section, c.key), c.value) << c.key;
}

// Distance from (x, z) to the road's centre line.
float distance_to_road(const Road& road, float x, float z) {
    float best = 1e30f;
    for (int32_t i = 0; i < road.chunk_count; ++i) {
        const Vec3 a = road.centre(i), b = road.centre(i + 1);
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float t =
            std::clamp(((x - a.x) * dx + (z - a.z) * dz) / (dx * dx + dz * dz), 0.0f, 1.0f);
        best = std::min(best, std::hypot(a.x + t * dx - x, a.z + t * dz - z));
    }
    return best;
}

class DemoStage : public testing::TestWithParam<int> {};

TEST_P(DemoStage, RoadIsLongSmoothPositiveAndNeverMeetsItself) {
    const char* name = kStageTable[static_cast<size_t>(GetParam())].road_file;
    const auto& file = race_disc().root.at(name);
    RaceContext ctx("", race_disc().archive);
    create_pools(ctx, 10, 10, 10);
    ASSERT_TRUE(build_road(ctx.road, ctx.pools, file, name, 0, 1));
    const Road& road = ctx.road;
    const int32_t c = road.chunk_count;
    EXPECT_GT(c, 90);  // traffic placement needs more than 90 chunks
    EXPECT_LT(c, 400);
    for (int32_t i = 0; i <= c; ++i) {
        const Vec3 p = road.elements[static_cast<size_t>(i)].p;
        ASSERT_GE(p.x, 1000) << i;  // positive, with room for the scenery around it
        ASSERT_GE(p.z, 1000) << i;
        ASSERT_GE(p.y, 0) << i;
        ASSERT_LE(road.elements[static_cast<size_t>(i)].verge[0].size(), 20u);
    }
    for (int32_t i = 0; i < c; ++i) {
        const Vec3 a = road.centre(i), b = road.centre(i + 1);
        const float len = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                                    (b.z - a.z) * (b.z - a.z));
        EXPECT_NEAR(len, 60, 3) << i;
        if (i > 0) {
            const int32_t turn = ((road.angle(i) - road.angle(i - 1)) % 1024 + 1536) % 1024 - 512;
            EXPECT_LE(std::abs(turn), 16) << "a sharp bend at chunk " << i;
        }
        // The gantries stand across the road where it runs along +x (w points along the road).
        if (i < 20 || i >= c - 20) {
            EXPECT_EQ(road.angle(i), 0) << i;
        }
    }
    // Verges (600 units a side) of distant parts of the road never overlap.
    for (int32_t i = 0; i <= c; i += 2)
        for (int32_t j = i + 40; j <= c; j += 2) {
            const Vec3 a = road.centre(i), b = road.centre(j);
            ASSERT_GT(std::hypot(a.x - b.x, a.z - b.z), 1300) << i << " " << j;
        }
}

TEST_P(DemoStage, SceneryStandsBesideTheRoadAndFitsThePools) {
    const int stage = GetParam();
    const auto& root = race_disc().root;
    const char* road_name = kStageTable[static_cast<size_t>(stage)].road_file;
    auto records = read_omp(root.at(stage_scenery_file(stage)));
    ASSERT_TRUE(records);
    // The race's object pool (police + civil + 556) also holds about 250 cars, pylons, bonus
    // items and numbers.
    EXPECT_LE(records->size(), 400u);
    RaceContext ctx("", race_disc().archive);
    create_pools(ctx, 800, 2000, 4000);  // the race view's pools
    create_car_table(ctx);
    for (int k = 0; k < kSceneryKindCount; ++k) ctx.kind_texture[k] = k;
    ASSERT_TRUE(build_road(ctx.road, ctx.pools, root.at(road_name), road_name, 0, 1));
    std::map<int32_t, int> by_kind;
    for (const OmpRecord& r : *records) {
        ASSERT_TRUE(omp_record_usable(r, ctx.road.chunk_count));
        const Object3d& o =
            ctx.pools
                .objects[place_scenery(ctx, r.kind, r.chunk, r.placement, r.facing, r.distance)];
        ++by_kind[r.kind];
        EXPECT_GT(o.x, 0);
        EXPECT_GT(o.z, 0);
        const float d = distance_to_road(ctx.road, o.x, o.z);
        const bool spans_road = r.kind == 3 || r.kind == 8 || r.kind == 9;  // viaduct, bridges
        if (spans_road)
            EXPECT_LT(d, 1) << "kind " << r.kind << " at chunk " << r.chunk;
        else
            EXPECT_GT(d, 124) << "kind " << r.kind << " at chunk " << r.chunk;
    }
    // Buildings, trees, a bridge, signs and town names line every road.
    auto count = [&](std::initializer_list<int> kinds) {
        int n = 0;
        for (int k : kinds) n += by_kind[k];
        return n;
    };
    EXPECT_GE(count({10, 11, 12, 16, 17}), 10);
    EXPECT_GE(count({13}), 20);
    EXPECT_GE(count({8, 9}), 1);
    EXPECT_GE(count({3}), 1);
    EXPECT_GE(count({1, 6, 7, 46}), 3);
    EXPECT_GE(count({28, 29, 30, 31, 32}), 2);
    EXPECT_GE(count({4}), 5);
}

INSTANTIATE_TEST_SUITE_P(Roads, DemoStage, testing::Values(0, 1, 2));

TEST(DemoRaceData, DashboardSpritesTheHudDraws) {
    const auto& sprites = race_disc().sprite_archive;
    ASSERT_TRUE(sprites);
    auto sprite = [&](int number) { return sprites->at(static_cast<size_t>(number - 1)); };
    // Pictures drawn with their top-left corner at a fixed place must stay on the screen.
    struct Placed {
        int first, last, x, y;
    } placed[] = {{1, 1, 0, 267},       {56, 75, 215, 320},   {217, 236, 215, 320},
                  {91, 110, 135, 319},  {249, 268, 292, 328}, {76, 90, 44, 348},
                  {116, 135, 484, 358}, {197, 216, 484, 358}, {177, 196, 432, 403},
                  {52, 52, 150, 200},   {44, 47, 150, 200},   {21, 21, 16, 16},
                  {326, 326, 16, 46},   {242, 242, 508, 15},  {302, 302, 160, 100},
                  {323, 323, 160, 100}, {332, 332, 160, 140}};
    for (const Placed& p : placed)
        for (int n = p.first; n <= p.last; ++n) {
            const Sprite* s = sprite(n);
            ASSERT_TRUE(s && s->width > 1) << n;
            EXPECT_LE(p.x + int(s->width), 640) << n;
            EXPECT_LE(p.y + int(s->height), 480) << n;
        }
    // Pictures drawn by their reference point: digits, positions, finish frames, messages.
    for (int n :
         {22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  54,  301, 304, 305, 306, 307, 308,
          309, 310, 311, 237, 238, 239, 240, 241, 248, 329, 330, 284, 285, 290, 298, 299}) {
        const Sprite* s = sprite(n);
        ASSERT_TRUE(s && s->width > 1) << n;
        EXPECT_LT(s->x, s->width) << n;
        EXPECT_LT(s->y, s->height) << n;
    }
    // The cockpit fills the screen's width; its upper rows let the 3D view show through.
    EXPECT_EQ(sprite(1)->width, 640u);
    EXPECT_EQ(sprite(1)->pixels[0], 255);
    // The radar is drawn before the cockpit and the position before its label: both leave
    // a window for them.
    auto clear = [&](int n, int x0, int y0, int w, int h) {
        const Sprite* s = sprite(n);
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (s->pixels[size_t(y) * s->width + size_t(x)] != 255) return false;
        return true;
    };
    EXPECT_TRUE(clear(1, 486, 377 - 267, 58, 58));
    const Sprite* place = sprite(248);
    EXPECT_TRUE(
        clear(242, 590 - 508, 25 - int(place->y) - 15, int(place->width), int(place->height)));
    // Gauge needles move: neighbouring pictures of a gauge differ.
    EXPECT_NE(sprite(56)->pixels, sprite(75)->pixels);
    EXPECT_NE(sprite(76)->pixels, sprite(90)->pixels);
}

// Every kind of radar dot stands out against the radar's black and from the other kinds, on
// the palette the overlay is shown with.
TEST(DemoRaceData, RadarDotsAreClearlyVisibleOnTheOverlayPalette) {
    auto surscrn = race_disc().archive->get("SURSCRN.PCX");
    ASSERT_TRUE(surscrn);
    auto dash = decode_pcx(*surscrn);
    ASSERT_TRUE(dash);
    struct Rgb {
        double r, g, b;
    };
    auto rgb = [&](uint8_t i) {
        return Rgb{double(dash->palette[3 * i]), double(dash->palette[3 * i + 1]),
                   double(dash->palette[3 * i + 2])};
    };
    // WCAG's relative luminance and contrast ratio.
    auto luminance = [](Rgb c) {
        auto lin = [](double v) {
            v /= 255;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
    };
    auto contrast = [&](Rgb a, Rgb b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    auto distance = [](Rgb a, Rgb b) { return std::hypot(a.r - b.r, a.g - b.g, a.b - b.b); };
    constexpr uint8_t kBackground = 0, kPlayer = 20;  // race/hud.cpp's
    const struct {
        const char* dot;
        uint8_t entry;
    } dots[] = {{"player", kPlayer},
                {"civilian", radar_colour(kClassCivil)},
                {"racer", radar_colour(kClassRacer)},
                {"police", radar_colour(kClassPolice)}};
    for (const auto& d : dots) {
        EXPECT_GE(contrast(rgb(d.entry), rgb(kBackground)), 4.5) << d.dot;
        for (const auto& other : dots) {
            if (&other >= &d) continue;
            EXPECT_GE(distance(rgb(d.entry), rgb(other.entry)), 100.0)
                << d.dot << " and " << other.dot;
        }
    }
}

}  // namespace
}  // namespace z8

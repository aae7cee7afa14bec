// The race's 2D layer: the gauges' index rules and the radar's geometry as tables, and page 1
// after draw_hud and draw_state_message in known race states on the demo disc, compared byte for
// byte with a page composed here from the disc's GAMESPR sprites at the instruments' places.
#include "race/hud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_disc.h"
#include "gfx/png.h"
#include "gfx/screen.h"
#include "platform/clock.h"
#include "race/mod.h"
#include "race/race.h"
#include "res/pcx.h"
#include "support/temp_dir.h"
#include "xvga/fileio.h"
#include "xvga/inifile.h"

namespace z8 {
namespace {

namespace fs = std::filesystem;

// Checks the index and radar functions on their own first, then whole pages drawn from a race
// context. HudPage holds one race, the dashboard picture and a save directory for all cases of a
// suite; a page test writes the state it needs into a race, composes the expected page with
// square() and put(), lets the drawing code fill page 1 and hands the expected page to
// expect_layer(). Since the context is shared, a case has to set each field its picture depends
// on. The ticked test runs a race of its own and takes only sprites and picture from the fixture.
TEST(HudGauges, IndexRules) {
    // The rows fit one picture for each 0.375 of speed, with the sign dropped and the end at 39:
    // -3 gives 3 / 0.375 = 8, and 20 would give 53 but stops at the last picture.
    struct SpeedCase {
        float speed;
        int32_t index;
    } speeds[] = {{0.0f, 0}, {20.0f, 39}, {-3.0f, 8}, {14.9125f, 39}, {0.3f, 0}, {0.375f, 1}};
    for (const auto& c : speeds) EXPECT_EQ(speed_gauge_index(c.speed), c.index) << c.speed;
    // Both gauges end at 19. Fuel fits steps of 15 with the sign dropped, so -45 gives 3 and 300
    // gives 20, held to 19. The rev counter fits steps of 3.5: 35 gives 10, and 79 would give 22.
    struct IntCase {
        int32_t value, index;
    };
    for (const auto& c : {IntCase{300, 19}, {14, 0}, {15, 1}, {0, 0}, {-45, 3}})
        EXPECT_EQ(fuel_gauge_index(c.value), c.index) << c.value;
    for (const auto& c : {IntCase{0, 0}, {35, 10}, {79, 19}, {3, 0}, {4, 1}})
        EXPECT_EQ(rev_counter_index(c.value), c.index) << c.value;
    // Steering is halved towards zero and must land on 0 to 14. So -1 still gives 0 and 29 gives
    // 14, while -2 gives -1 and 30 gives 15, which have no picture.
    struct WheelCase {
        int32_t steering;
        std::optional<int32_t> picture;
    } wheels[] = {{28, 14},           {14, 7},           {0, 0}, {-1, 0}, {29, 14},
                  {-2, std::nullopt}, {30, std::nullopt}};
    for (const auto& c : wheels) EXPECT_EQ(wheel_picture(c.steering), c.picture) << c.steering;
}

TEST(HudRadar, OffsetsScaleAndCutOff) {
    const RadarGeometry dash = radar_geometry(true), bare = radar_geometry(false);
    EXPECT_EQ(dash.size, 58);
    EXPECT_EQ(bare.size, 116);
    // A dot is the centre plus the distance over 12, cut to a whole pixel, with z counted upwards.
    // On the small square 299 to the right gives 29 + 24.9, so 53, the last place inside; 300
    // gives 54, which is size - 4 and is dropped.
    struct Case {
        bool dashboard;
        float dx, dz;
        int32_t heading;
        std::optional<RadarDot> dot;
    } cases[] = {
        // 120 units are 10 pixels in both sizes: ahead is up, +x is right.
        {true, 0, 120, 0, RadarDot{29, 19}},
        {true, 120, 0, 0, RadarDot{39, 29}},
        {false, 0, 120, 0, RadarDot{58, 48}},
        {false, 120, 0, 0, RadarDot{68, 58}},
        {false, -120, -120, 0, RadarDot{48, 68}},
        // Turned half round, ahead in z is behind the player.
        {true, 0, 120, 512, RadarDot{29, 39}},
        // The inner limit: 0 < X < size - 4, dropped rather than clamped.
        {true, 299, 0, 0, RadarDot{53, 29}},
        {true, 300, 0, 0, std::nullopt},
        {true, -336, 0, 0, RadarDot{1, 29}},
        {true, -347, 0, 0, std::nullopt},  // -28.9 + 29 truncates to 0
        {true, 0, 347, 0, std::nullopt},
        {false, 0, -647, 0, RadarDot{58, 111}},
        {false, 0, -648, 0, std::nullopt},
        // The distances are truncated to whole units before the scale.
        {true, 11.9f, -11.9f, 0, RadarDot{29, 29}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(radar_dot(c.dx, c.dz, c.heading, c.dashboard ? dash : bare), c.dot)
            << c.dx << "," << c.dz << " heading " << c.heading << " dash " << c.dashboard;
    }
    // The page tests below use these same colour numbers for their dots, and 20 for the player's
    // own.
    EXPECT_EQ(radar_colour(kClassRacer), 60);
    EXPECT_EQ(radar_colour(kClassPolice), 88);
    EXPECT_EQ(radar_colour(kClassCivil), 10);
}

// ---- Page 1 against a page composed from the disc's sprites ----

struct Put {
    // The sprite number counts from 1. With bit 2 in flags, x and y are the picture's top left
    // corner; without it they are where the sprite's reference point goes.
    int sprite, x, y, flags;
};

class HudPage : public testing::Test {
  protected:
    // Runs once for each suite built on this fixture, paired with the teardown. The save directory
    // must be set before the race record is written, because the race set-up reads that record
    // back.
    static void SetUpTestSuite() {
        save_ = new test::TempDir;
        set_save_dir(save_->path());
        SteppedClock clock{0, 1000000};
        ScopedClock scoped(clock);
        RaceInfo info = race_info_defaults();
        save_race_info(info);
        auto rcs = open_rcs_archive(test::demo_disc(), "RCS");
        // The static pointer takes over ownership here, and TearDownTestSuite deletes the context.
        ctx_ = set_up_headless_race(test::demo_disc(), info, 5, "fast", nullptr, rcs).release();
        ASSERT_TRUE(ctx_);
        auto file = rcs->get("surscrn.pcx");
        ASSERT_TRUE(file);
        auto pcx = decode_pcx(*file);
        // base_page() copies by row offsets of 640 up to row 479, so a picture of another size
        // would be read at the wrong places or past its end.
        ASSERT_TRUE(pcx && pcx->width == 640 && pcx->height == 480);
        surscrn_ = new PcxImage(*pcx);
    }
    static void TearDownTestSuite() {
        delete ctx_;
        delete surscrn_;
        delete save_;
    }
    RaceContext& ctx() { return *ctx_; }

    // A page of colour 255, or with the dashboard the picture's rows 300 to 479 below.
    static Page base_page(bool dashboard) {
        Page p;
        p.fill(kTransparentColour);
        if (dashboard)
            std::copy(surscrn_->pixels.begin() + 300 * 640, surscrn_->pixels.begin() + 480 * 640,
                      p.begin() + 300 * 640);
        return p;
    }

    // The sprite drawn as the screen should: flags 0 by its reference point, 255 transparent,
    // clipped to the page.
    void put(Page& p, const Put& s) {
        const Sprite* sp = ctx_->sprites->at(static_cast<size_t>(s.sprite - 1));
        // A failed assertion leaves only put(), so the caller goes on composing the page without
        // this sprite.
        ASSERT_TRUE(sp && !sp->pixels.empty()) << "sprite " << s.sprite;
        const int x0 = s.flags & 2 ? s.x : s.x - int(sp->x);
        const int y0 = s.flags & 2 ? s.y : s.y - int(sp->y);
        for (int r = 0; r < int(sp->height); ++r)
            for (int c = 0; c < int(sp->width); ++c) {
                const int x = x0 + c, y = y0 + r;
                const uint8_t v = sp->pixels[size_t(r) * sp->width + size_t(c)];
                // The test on x and y comes before the index is formed: a sprite may begin left of
                // or above the page, and a negative value turned into size_t would be huge.
                if (x >= 0 && x < 640 && y >= 0 && y < 480 && v != kTransparentColour)
                    p[size_t(y) * 640 + size_t(x)] = v;
            }
    }
    // Does no clipping, so callers must stay on the page. Radar dots do, because radar_dot() drops
    // those that would leave the square.
    static void square(Page& p, int x, int y, int size, uint8_t colour) {
        for (int r = 0; r < size; ++r)
            for (int c = 0; c < size; ++c) p[size_t(y + r) * 640 + size_t(x + c)] = colour;
    }

    // Compares page 1 with `expected`, reporting the first differing pixel, and writes both
    // as PNG pictures to look at.
    void expect_layer(const Page& expected, const std::string& name) {
        Page actual;
        {
            // The page is copied in a block of its own so that the lock is gone before the slow
            // writing of files.
            auto s = screen().lock();
            actual = screen_page(*s, 1);
        }
        const fs::path dir = fs::path(Z8_BINARY_DIR) / "test-output";
        fs::create_directories(dir);
        const auto& pal = surscrn_->palette;
        write_png((dir / ("hud_" + name + ".png")).string(), actual, 640, 480, 1, pal);
        if (actual != expected) {
            write_png((dir / ("hud_" + name + "_expected.png")).string(), expected, 640, 480, 1,
                      pal);
            // Only the first difference is reported, as one misplaced sprite would otherwise fill
            // the log. Index 1290, for example, is named as (10, 2).
            for (size_t i = 0; i < actual.size(); ++i)
                if (actual[i] != expected[i]) {
                    ADD_FAILURE() << name << ": first difference at (" << i % 640 << ", " << i / 640
                                  << "): " << int(actual[i]) << " instead of " << int(expected[i]);
                    break;
                }
        }
    }

    static test::TempDir* save_;
    static RaceContext* ctx_;
    static PcxImage* surscrn_;
};
test::TempDir* HudPage::save_ = nullptr;
RaceContext* HudPage::ctx_ = nullptr;
PcxImage* HudPage::surscrn_ = nullptr;

// Digit pictures of the clock and money, 0 first.
constexpr int kDigit[10] = {31, 22, 23, 24, 25, 26, 27, 28, 29, 30};

// Remaining time is in seconds and shown as hours, minutes and seconds: 754 is 12 minutes 34, so
// "001234". Cases without the dashboard name two gauges; the other two entries are zero and are
// not read.
struct HudCase {
    const char* name;
    bool dashboard, radar;
    int32_t remaining, money, fuel;
    float speed;
    int32_t pitch, steering;
    const char* clock;  // the six digits shown
    const char* money_digits;
    // Dashboard: wheel, fuel, speedometer and rev counter pictures; without: speed and fuel.
    std::array<int, 4> gauges;
};

class HudInstruments : public HudPage, public testing::WithParamInterface<HudCase> {};

TEST_P(HudInstruments, PageOneIsTheDashboardAndTheInstruments) {
    const HudCase& k = GetParam();
    RaceContext& c = ctx();
    c.settings.dashboard = k.dashboard;
    c.hud.radar_on = k.radar;
    c.status.remaining = k.remaining;
    c.status.money = k.money;
    c.status.fuel = k.fuel;
    c.player.controls.speed = k.speed;
    c.player.controls.pitch = k.pitch;
    c.player.controls.steering = k.steering;

    // Cars around the player facing along z: a racer 120 to the right, a police car 120
    // ahead, a civilian behind on the left, a racer too far right for the square and a police
    // car close by but outside the chunks the radar looks at.
    Car& me = c.cars[0];
    me.heading = 0;
    const int32_t here = me.chunk;
    // The farthest car behind goes 11 chunks back, and a negative chunk would index far outside
    // the grid.
    ASSERT_GE(here, 12);
    // Empties the cells, with -1 for no car, so that the race's own traffic adds no dots to those
    // expected below.
    std::fill(c.traffic.grid.begin(), c.traffic.grid.end(), -1);
    int32_t civil = -1;
    for (size_t i = 6; i < c.cars.size() && civil < 0; ++i)
        if (c.cars[i].in_use && c.cars[i].car_class == kClassCivil) civil = int32_t(i);
    ASSERT_GT(civil, 0);
    ASSERT_EQ(c.cars[1].car_class, kClassRacer);
    ASSERT_EQ(c.cars[2].car_class, kClassRacer);
    ASSERT_EQ(c.cars[kFirstPolice].car_class, kClassPolice);
    ASSERT_EQ(c.cars[kFirstPolice + 1].car_class, kClassPolice);
    // The radar finds cars through the grid cell but places them by x and z, so both are set. It
    // looks from 10 chunks behind to 9 ahead: here - 11 is just outside although the car is 24
    // units away, and here + 9 is inside, but 700 units are 58 pixels, too far for either square.
    struct Placed {
        int32_t car, chunk, lane;
        float dx, dz;
    } placed[] = {{1, here, 2, 120, 0},
                  {kFirstPolice, here + 1, 3, 0, 120},
                  {civil, here - 1, 8, -120, -120},
                  {2, here + 9, 10, 700, 0},
                  {kFirstPolice + 1, here - 11, 0, 24, 24}};
    for (const Placed& p : placed) {
        Car& car = c.cars[size_t(p.car)];
        car.x = me.x + p.dx;
        car.z = me.z + p.dz;
        c.traffic.grid[size_t(p.chunk) * kGridCells + size_t(p.lane)] = p.car;
    }
    const auto standings = compute_standings(c);
    ASSERT_TRUE(standings);
    // Indexed by the player's place less one: first place shows sprite 248, second 237.
    const int kPosition[6] = {248, 237, 238, 239, 240, 241};

    Page expected = base_page(k.dashboard);
    if (k.radar) {
        if (k.dashboard) {
            square(expected, 486, 377, 58, 0);
            // The player's dot is at the centre, 486 + 29 and 377 + 29. The other dots lie 10
            // pixels off it, for 120 units.
            square(expected, 515, 406, 2, 20);
            square(expected, 486 + 39, 377 + 29, 2, 60);
            square(expected, 486 + 29, 377 + 19, 2, 88);
            square(expected, 486 + 19, 377 + 39, 2, 10);
        } else {
            // Without the dashboard the square is only dimmed: every second pixel of every second
            // row turns 0 and the rest keep the page's colour.
            for (int r = 1; r < 116; r += 2)
                for (int col = 0; col < 116; col += 2)
                    expected[size_t(358 + r) * 640 + 6 + col] = 0;
            square(expected, 64, 416, 4, 20);
            square(expected, 6 + 68, 358 + 58, 4, 60);
            square(expected, 6 + 58, 358 + 48, 4, 88);
            square(expected, 6 + 48, 358 + 68, 4, 10);
        }
    }
    // Order counts where pictures overlap: the radar is already on the page, and each sprite
    // covers what was put before it.
    std::vector<Put> puts;
    if (k.dashboard) {
        puts = {{1, 0, 267, 2},
                {k.gauges[0], 44, 348, 2},
                {k.gauges[1], 292, 328, 2},
                {k.gauges[2], 215, 320, 2},
                {k.gauges[3], 135, 319, 2}};
    } else {
        puts = {{k.gauges[0], 484, 358, 2}, {k.gauges[1], 432, 403, 2}};
    }
    puts.push_back({kPosition[(*standings)[0] - 1], 590, 25, 0});
    puts.push_back({242, 508, 15, 2});
    puts.push_back({21, 16, 16, 2});
    const int clock_x[6] = {66, 86, 123, 144, 179, 200};
    for (int d = 0; d < 6; ++d) puts.push_back({kDigit[k.clock[d] - '0'], clock_x[d], 24, 0});
    puts.push_back({326, 16, 46, 2});
    for (int d = 0; d < 4; ++d)
        puts.push_back({kDigit[k.money_digits[d] - '0'], 66 + 20 * d, 54, 0});
    for (const Put& p : puts) put(expected, p);

    // Colour 77 is not the 255 expected on untouched pixels, so a spot that draw_hud() fails to
    // clear shows as a difference.
    clear_page(screen().lock()->pages[1], 77);  // whatever was drawn before is gone
    draw_hud(c);
    expect_layer(expected, k.name);
    EXPECT_EQ(palette().rgb, surscrn_->palette);
}

// The first case takes each gauge near its end. Steering 28 gives wheel 76 + 14 = 90, fuel 300
// gives 249 + 19 = 268, pitch 35 gives 91 + 10 = 101, and speed 20 has index 39, which gives 56 +
// 39 + 141 = 236. Negative speed is covered by the second case: -3 has index 8, so 64.
INSTANTIATE_TEST_SUITE_P(
    States, HudInstruments,
    testing::Values(
        HudCase{"dash_radar",
                true,
                true,
                754,
                250,
                300,
                20.0f,
                35,
                28,
                "001234",
                "0250",
                {90, 268, 236, 101}},
        HudCase{"dash_no_radar",
                true,
                false,
                600,
                9999,
                14,
                -3.0f,
                79,
                14,
                "001000",
                "9999",
                {83, 249, 64, 110}},
        HudCase{
            "bare_radar", false, true, 754, 250, 300, 20.0f, 35, 28, "001234", "0250", {216, 196}},
        HudCase{"bare_no_radar",
                false,
                false,
                13 * 3600 + 59 * 60 + 7,
                0,
                0,
                0.0f,
                0,
                0,
                "135907",
                "0000",
                {116, 177}}),
    [](const auto& info) { return std::string(info.param.name); });

// A race of the demo disc ticked on a stepped clock with the autopilot into the countdown and
// on into the race: page 1 shows what the race context holds at that moment.
TEST_F(HudPage, FollowsATickedRace) {
    SteppedClock clock{0, 2000000};
    ScopedClock scoped(clock);
    RaceInfo info = race_info_defaults();
    info.dashboard = 1;
    info.display_mode = 0;
    save_race_info(info);  // the set-up reads the record back
    auto race = set_up_headless_race(test::demo_disc(), info, 11, "fast");
    ASSERT_TRUE(race);
    RaceContext& c = *race;
    ASSERT_TRUE(c.settings.dashboard);
    // The limit of 2000 ticks ends a race that never reaches the state. The assertion then returns
    // from the lambda only, so the check after it still runs and may fail as well.
    auto run_until = [&](auto done) {
        for (int i = 0; i < 2000 && !done(); ++i) headless_tick(c, clock);
        ASSERT_TRUE(done());
    };
    auto check = [&](const std::string& name) {
        Page expected = base_page(true);
        square(expected, 486, 377, 58, 0);
        square(expected, 515, 406, 2, 20);
        const RadarGeometry g = radar_geometry(true);
        const Car& me = c.cars[0];
        int dots = 0;
        // The lower end is held to chunk 0, since at the start of the road fewer than 10 chunks
        // lie behind the player.
        for (int32_t ch = std::max(me.chunk - 10, 0); ch <= me.chunk + 9; ++ch)
            for (int32_t lane = 0; lane <= 10; ++lane) {
                const int32_t n = c.traffic.cell_at(ch, lane);
                // Skips empty cells, which hold -1, and car 0, the player, whose dot is already
                // drawn at the centre.
                if (n <= 0) continue;
                const Car& car = c.cars[size_t(n)];
                if (auto d = radar_dot(car.x - me.x, car.z - me.z, me.heading, g)) {
                    square(expected, 486 + d->x, 377 + d->y, 2, radar_colour(car.car_class));
                    ++dots;
                }
            }
        EXPECT_GE(dots, 1) << name << ": racers near the player";
        const PlayerControls& pc = c.player.controls;
        // Speedometer pictures lie in two runs: index 19 is sprite 75, and from index 20 on 141 is
        // added, so 20 is sprite 217.
        std::vector<Put> puts = {
            {1, 0, 267, 2},
            {76 + pc.steering / 2, 44, 348, 2},
            {249 + fuel_gauge_index(c.status.fuel), 292, 328, 2},
            {56 + speed_gauge_index(pc.speed) + (speed_gauge_index(pc.speed) >= 20 ? 141 : 0), 215,
             320, 2},
            {91 + rev_counter_index(pc.pitch), 135, 319, 2}};
        const int kPosition[6] = {248, 237, 238, 239, 240, 241};
        puts.push_back({kPosition[(*compute_standings(c))[0] - 1], 590, 25, 0});
        puts.push_back({242, 508, 15, 2});
        const int32_t t = c.status.remaining;
        char clock_text[16], money_text[16];
        std::snprintf(clock_text, sizeof clock_text, "%02d%02d%02d", t / 3600, t / 60 % 60, t % 60);
        std::snprintf(money_text, sizeof money_text, "%04d", c.status.money);
        puts.push_back({21, 16, 16, 2});
        const int clock_x[6] = {66, 86, 123, 144, 179, 200};
        for (int d = 0; d < 6; ++d)
            puts.push_back({kDigit[clock_text[d] - '0'], clock_x[d], 24, 0});
        puts.push_back({326, 16, 46, 2});
        for (int d = 0; d < 4; ++d)
            puts.push_back({kDigit[money_text[d] - '0'], 66 + 20 * d, 54, 0});
        if (c.status.state == RaceState::Countdown)
            puts.push_back(
                {std::array{52, 44, 45, 46, 47}[size_t(c.status.countdown)], 150, 160, 2});
        for (const Put& p : puts) put(expected, p);
        draw_hud(c);
        draw_state_message(c);
        expect_layer(expected, name);
    };
    run_until([&] { return c.status.state == RaceState::Countdown && c.status.countdown == 2; });
    check("ticked_countdown");
    run_until([&] { return c.status.state == RaceState::Racing && c.player.controls.speed > 8; });
    // Shows that the clock has run since the start, so the second page is compared with values
    // that changed and not with the first ones.
    EXPECT_LT(c.status.remaining, c.stages[0].time_limit);
    EXPECT_GT(c.player.controls.pitch, 0);
    check("ticked_racing");
}

struct MessageCase {
    const char* name;
    RaceState state;
    int32_t counter;  // countdown, finish frame or fine
    std::vector<Put> dash, bare;
};

class HudMessages : public HudPage, public testing::WithParamInterface<MessageCase> {};

TEST_P(HudMessages, StatePicturesAtTheirPlaces) {
    const MessageCase& k = GetParam();
    for (bool dashboard : {true, false}) {
        RaceContext& c = ctx();
        c.settings.dashboard = dashboard;
        c.status.state = k.state;
        // One counter goes into all three fields, and the state decides which of them is drawn.
        c.status.countdown = c.status.anim = c.status.fine = k.counter;
        Page expected;
        expected.fill(kTransparentColour);
        for (const Put& p : dashboard ? k.dash : k.bare) put(expected, p);
        clear_page(screen().lock()->pages[1], kTransparentColour);
        draw_state_message(c);
        expect_layer(expected, std::string(k.name) + (dashboard ? "_dash" : "_bare"));
    }
}

// Most messages sit 40 pixels lower without the dashboard, time up and out of fuel 100 lower.
// Countdown 5 lies past the last light and draws nothing. Finish frame 3 shows 287 and frame 15 is
// back at 284, so the pictures repeat.
INSTANTIATE_TEST_SUITE_P(
    States, HudMessages,
    testing::Values(
        MessageCase{"lights_0", RaceState::Countdown, 0, {{52, 150, 160, 2}}, {{52, 150, 200, 2}}},
        MessageCase{"lights_4", RaceState::Countdown, 4, {{47, 150, 160, 2}}, {{47, 150, 200, 2}}},
        MessageCase{"lights_none", RaceState::Countdown, 5, {}, {}},
        MessageCase{"finish_3", RaceState::Finished, 3, {{287, 320, 160, 0}}, {{287, 320, 200, 0}}},
        MessageCase{
            "finish_15", RaceState::Finished, 15, {{284, 320, 160, 0}}, {{284, 320, 200, 0}}},
        // Three fine digits from x 402; a fourth at 390 from 1000 on.
        MessageCase{"fine_800",
                    RaceState::Fined,
                    800,
                    {{302, 160, 60, 2}, {310, 402, 190, 0}, {54, 414, 190, 0}, {54, 426, 190, 0}},
                    {{302, 160, 100, 2}, {310, 402, 230, 0}, {54, 414, 230, 0}, {54, 426, 230, 0}}},
        MessageCase{"fine_1200",
                    RaceState::Fined,
                    1200,
                    {{302, 160, 60, 2},
                     {301, 390, 190, 0},
                     {304, 402, 190, 0},
                     {54, 414, 190, 0},
                     {54, 426, 190, 0}},
                    {{302, 160, 100, 2},
                     {301, 390, 230, 0},
                     {304, 402, 230, 0},
                     {54, 414, 230, 0},
                     {54, 426, 230, 0}}},
        MessageCase{"time_up", RaceState::TimeUp, 0, {{329, 320, 140, 0}}, {{329, 320, 240, 0}}},
        MessageCase{
            "out_of_fuel", RaceState::OutOfFuel, 0, {{330, 320, 140, 0}}, {{330, 320, 240, 0}}},
        MessageCase{"bankrupt", RaceState::Bankrupt, 0, {{323, 160, 60, 2}}, {{323, 160, 100, 2}}},
        MessageCase{"paused", RaceState::Paused, 0, {{332, 160, 100, 2}}, {{332, 160, 140, 2}}},
        MessageCase{"racing", RaceState::Racing, 0, {}, {}},
        MessageCase{"intro", RaceState::Intro, 0, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace z8

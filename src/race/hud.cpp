// The overlay: page 1 each tick, the radar, the gauges, the clock, money and position, and the
// state messages.
#include "race/hud.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "race/opponent.h"
#include "race/player.h"
#include "race/race.h"
#include "race/race_state.h"
#include "race/weg.h"
#include "race/world.h"

namespace z8 {
namespace {

constexpr int kLayer = 1;
// First row of the cockpit area. With the dashboard on, draw_hud clears the rows above it and
// refills those from it down out of the stored overlay.
constexpr int kDashboardTop = 300;

// Sprite numbers of GAMESPR, 1-based.
template <size_t N>
using Sprites = std::array<int, N>;

// `N` consecutive numbers from `first`.
template <size_t N>
constexpr Sprites<N> run(int first) {
    Sprites<N> s{};
    for (size_t i = 0; i < N; ++i) s[i] = first + static_cast<int>(i);
    return s;
}
// A run of `A` numbers from `first_a` followed by a run of `B` from `first_b`.
template <size_t A, size_t B>
constexpr Sprites<A + B> two_runs(int first_a, int first_b) {
    Sprites<A + B> s{};
    for (size_t i = 0; i < A; ++i) s[i] = first_a + static_cast<int>(i);
    for (size_t i = 0; i < B; ++i) s[A + i] = first_b + static_cast<int>(i);
    return s;
}

// Indexed by the digit itself; the picture of 0 is number 31, apart from 1 to 9 at 22 to 30.
constexpr Sprites<10> kDigits = {31, 22, 23, 24, 25, 26, 27, 28, 29, 30};
constexpr Sprites<10> kFineDigits = {54, 301, 304, 305, 306, 307, 308, 309, 310, 311};
// Indexed by place minus one, so first place is 248 and sixth is 241.
constexpr Sprites<6> kPositions = {248, 237, 238, 239, 240, 241};
// The forty pictures lie in two separate runs, 56..75 and 217..236, joined here so that the gauge
// index can go straight from 0 to 39.
constexpr Sprites<40> kSpeedometer = two_runs<20, 20>(56, 217);
constexpr Sprites<20> kRevCounter = run<20>(91);
constexpr Sprites<20> kFuelGauge = run<20>(249);
constexpr Sprites<15> kSteeringWheel = run<15>(76);
constexpr Sprites<40> kSpeedGaugeBare = two_runs<20, 20>(116, 197);
constexpr Sprites<20> kFuelGaugeBare = run<20>(177);
constexpr Sprites<5> kStartLights = {52, 44, 45, 46, 47};
constexpr Sprites<16> kFinishPictures = {299, 285, 286, 287, 288, 289, 290, 291,
                                         292, 293, 294, 295, 296, 297, 298, 284};
constexpr int kCockpit = 1, kClockLabel = 21, kMoneyLabel = 326, kPositionLabel = 242;
constexpr int kFineMessage = 302, kBankruptMessage = 323, kPauseMessage = 332;
constexpr int kTimeUpMessage = 329, kOutOfFuelMessage = 330;

constexpr RadarGeometry kRadarDashboard{486, 377, 58, 29, 2, true};
constexpr RadarGeometry kRadarBare{6, 358, 116, 58, 4, false};
// World units per radar pixel: the dashboard radar reaches 29 * 12 = 348 units from its centre,
// the larger one 58 * 12 = 696.
constexpr float kRadarScale = 12.0f;
constexpr int32_t kRadarChunksBehind = 10, kRadarChunksAhead = 9;
constexpr uint8_t kRadarBackground = 0, kRadarPlayer = 20;

// min(|trunc(product)|, last); the product in single precision.
int32_t gauge(float product, int32_t last) {
    // Widened to 64 bits before the sign is changed, since the negative of the smallest 32-bit
    // value does not fit in 32 bits. A negative product shows the same picture as its positive
    // counterpart.
    const int64_t i = trunc_i32(product);
    return static_cast<int32_t>(std::min<int64_t>(i < 0 ? -i : i, last));
}

// Page 1 and the race's sprites (GAMESPR), which all of the overlay is drawn with.
struct Overlay {
    // Refers into the locked screen, so an Overlay must not outlive the lock it was made under.
    Page& page;
    const SpriteArchive& sprites;
    void sprite(int n, int x, int y, int flags) const {
        draw_sprite(page, sprites, n, x, y, flags);
    }
};

// There is no clipping: the square must lie wholly inside the page.
void fill_square(Page& page, int x, int y, int size, uint8_t colour) {
    for (int r = 0; r < size; ++r)
        std::memset(page.data() + static_cast<ptrdiff_t>(y + r) * kScreenW + x, colour,
                    static_cast<size_t>(size));
}

void draw_radar(const RaceContext& ctx, Page& page) {
    const RadarGeometry g = radar_geometry(ctx.settings.dashboard);
    if (g.solid) {
        fill_square(page, g.x, g.y, g.size, kRadarBackground);
    } else {
        // Every second pixel of every second row is darkened, a quarter of the area, and the rest
        // keeps the transparent colour, so the road shows through.
        for (int r = 1; r < g.size; r += 2) {
            uint8_t* row = page.data() + static_cast<ptrdiff_t>(g.y + r) * kScreenW + g.x;
            for (int c = 0; c < g.size; c += 2) row[c] = kRadarBackground;
        }
    }
    fill_square(page, g.x + g.centre, g.y + g.centre, g.dot, kRadarPlayer);
    if (ctx.cars.empty()) return;
    const Car& me = ctx.cars[0];
    const Traffic& t = ctx.traffic;
    // Bounds the chunks for both the road and the traffic grid. The radar does not wrap round: a
    // player at chunk 4 sees chunks 0 to 13, and -6 to -1 are skipped.
    const int32_t last = std::min(ctx.road.chunk_count - 2, t.chunk_count - 1);
    for (int32_t c = me.chunk - kRadarChunksBehind; c <= me.chunk + kRadarChunksAhead; ++c) {
        if (c < 0 || c > last) continue;
        for (int32_t lane = 0; lane <= 10; ++lane) {
            const int32_t n = t.cell_at(c, lane);
            // Car 0 is the player, whose dot is already drawn in the centre; negative cells are
            // empty.
            if (n == 0 || n < 0 || static_cast<size_t>(n) >= ctx.cars.size()) continue;
            const Car& car = ctx.cars[static_cast<size_t>(n)];
            const auto dot = radar_dot(car.x - me.x, car.z - me.z, me.heading, g);
            if (dot)
                fill_square(page, g.x + dot->x, g.y + dot->y, g.dot, radar_colour(car.car_class));
        }
    }
}

void draw_instruments(const RaceContext& ctx, const Overlay& o) {
    const PlayerControls& pc = ctx.player.controls;
    const int32_t fuel = fuel_gauge_index(ctx.status.fuel);
    const int32_t speed = speed_gauge_index(pc.speed);
    if (!ctx.settings.dashboard) {
        o.sprite(kSpeedGaugeBare[static_cast<size_t>(speed)], 484, 358, kSpriteTopLeft);
        o.sprite(kFuelGaugeBare[static_cast<size_t>(fuel)], 432, 403, kSpriteTopLeft);
        return;
    }
    // The cockpit goes first because the wheel and gauges are drawn over it.
    o.sprite(kCockpit, 0, 267, kSpriteTopLeft);
    if (const auto wheel = wheel_picture(pc.steering))
        o.sprite(kSteeringWheel[static_cast<size_t>(*wheel)], 44, 348, kSpriteTopLeft);
    o.sprite(kFuelGauge[static_cast<size_t>(fuel)], 292, 328, kSpriteTopLeft);
    o.sprite(kSpeedometer[static_cast<size_t>(speed)], 215, 320, kSpriteTopLeft);
    o.sprite(kRevCounter[static_cast<size_t>(rev_counter_index(pc.pitch))], 135, 319,
             kSpriteTopLeft);
}

// The time counts sixtieths of a second. 5025 gives 1 minute, 23 seconds and 45 sixtieths, shown
// as 01 23 45, so the last pair runs from 0 to 59. Negative time shows as zero.
void draw_clock(const Overlay& o, int32_t t) {
    o.sprite(kClockLabel, 16, 16, kSpriteTopLeft);
    t = std::max(t, 0);
    // From 360000, a hundred minutes, the tens of minutes no longer fit one digit and are left
    // out.
    if (t / 36000 < 10) o.sprite(kDigits[t / 36000 % 10], 66, 24, 0);
    o.sprite(kDigits[t / 3600 % 10], 86, 24, 0);
    o.sprite(kDigits[t % 3600 / 600], 123, 24, 0);
    o.sprite(kDigits[t % 3600 / 60 % 10], 144, 24, 0);
    o.sprite(kDigits[t % 60 / 10], 179, 24, 0);
    o.sprite(kDigits[t % 10], 200, 24, 0);
}

void draw_money(const Overlay& o, int32_t m) {
    o.sprite(kMoneyLabel, 16, 46, kSpriteTopLeft);
    // Four digits are drawn with leading zeros, so 75 reads 0075; debt reads 0000 and larger sums
    // stop at 9999.
    m = std::clamp(m, 0, 9999);
    o.sprite(kDigits[m / 1000], 66, 54, 0);
    o.sprite(kDigits[m % 1000 / 100], 86, 54, 0);
    o.sprite(kDigits[m % 100 / 10], 106, 54, 0);
    o.sprite(kDigits[m % 10], 126, 54, 0);
}

}  // namespace

int32_t speed_gauge_index(float speed) {
    // Speed 10 gives 26.67 and so picture 26; from 15 on the product reaches 40 and the last
    // picture, 39, stays.
    return speed == 0 ? 0 : gauge(speed * 2.6666667f, 39);
}

int32_t fuel_gauge_index(int32_t fuel) {
    // One picture per 15 units of fuel: 160 gives 10, and 300 would give 20 and is held at 19.
    return fuel == 0 ? 0 : gauge(static_cast<float>(fuel) * 0.06666667f, 19);
}

int32_t rev_counter_index(int32_t pitch) {
    // Two pictures per 7 units of pitch: 40 gives 11, and from 70 on the limit of 19 holds.
    return pitch == 0 ? 0 : gauge(static_cast<float>(pitch) * 0.2857143f, 19);
}

std::optional<int32_t> wheel_picture(int32_t steering) {
    if (steering < -1 || steering > 29) return std::nullopt;
    // Division truncates towards zero, so -1 gives 0 and 29 gives 14, exactly the range of the
    // fifteen wheel pictures.
    return steering / 2;
}

RadarGeometry radar_geometry(bool dashboard) {
    return dashboard ? kRadarDashboard : kRadarBare;
}

// Turns the offset by the player's heading so that the direction of travel points up. Where the
// cosine is 1 and the sine 0, an offset of 120, 240 on the dashboard radar becomes 10, 20 pixels
// and lands at 29 + 10 = 39, 29 - 20 = 9; z is subtracted because rows count downwards.
std::optional<RadarDot> radar_dot(float dx, float dz, int32_t heading, const RadarGeometry& g) {
    const float x = static_cast<float>(trunc_i32(dx)) / kRadarScale;
    const float z = static_cast<float>(trunc_i32(dz)) / kRadarScale;
    const float c = cos_at(-heading), s = sin_at(-heading);
    const auto off = static_cast<float>(g.centre);
    const int32_t sx = trunc_i32(c * x - s * z + off);
    const int32_t sy = trunc_i32(off - (c * z + s * x));
    // The margin of 4 leaves room for the larger dot size, so draw_radar can fill the square
    // without leaving the panel.
    if (sx <= 0 || sx >= g.size - 4 || sy <= 0 || sy >= g.size - 4) return std::nullopt;
    return RadarDot{sx, sy};
}

uint8_t radar_colour(int32_t car_class) {
    switch (car_class) {
        case kClassRacer:
            return 60;
        case kClassPolice:
            return 88;
        default:
            return 10;
    }
}

void draw_hud(RaceContext& ctx) {
    HudState& h = ctx.hud;
    const bool dash = ctx.settings.dashboard;
    // Held until the function returns, because the page and the Overlay below both refer into the
    // locked screen.
    auto s = screen().lock();
    Page& page = screen_page(*s, kLayer);
    const size_t top = dash ? static_cast<size_t>(kDashboardTop) * kScreenW : page.size();
    // Wipes the last tick's drawing, including any state message, so draw_state_message has to
    // come after draw_hud.
    std::fill(page.begin(), page.begin() + static_cast<ptrdiff_t>(top), kTransparentColour);
    if (dash) std::memcpy(page.data() + top, h.overlay.data() + top, page.size() - top);
    if (h.radar_on) draw_radar(ctx, page);
    s->palette = h.overlay_palette;
    if (!ctx.sprites) return;
    const Overlay o{page, *ctx.sprites};
    draw_instruments(ctx, o);
    const auto standings = compute_standings(ctx);
    // Entry 0 is the player's place, counted from 1. Without standings the sixth place is shown.
    const int32_t place = standings ? std::clamp((*standings)[0] - 1, 0, 5) : 5;
    o.sprite(kPositions[static_cast<size_t>(place)], 590, 25, 0);
    o.sprite(kPositionLabel, 508, 15, kSpriteTopLeft);
    draw_clock(o, ctx.status.remaining);
    draw_money(o, ctx.status.money);
}

void draw_state_message(RaceContext& ctx) {
    if (!ctx.sprites) return;
    auto screen_lock = screen().lock();
    const Overlay o{screen_page(*screen_lock, kLayer), *ctx.sprites};
    const RaceStatus& s = ctx.status;
    const bool dash = ctx.settings.dashboard;
    switch (s.state) {
        case RaceState::Countdown:
            if (s.countdown >= 0 && s.countdown <= 4)
                o.sprite(kStartLights[static_cast<size_t>(s.countdown)], 150, dash ? 160 : 200, 2);
            break;
        case RaceState::Finished:
            // Cycles through the sixteen pictures; anim must not be negative, as its remainder
            // would then index outside the array.
            o.sprite(kFinishPictures[static_cast<size_t>(s.anim % 16)], 320, dash ? 160 : 200, 0);
            break;
        case RaceState::Fined: {
            o.sprite(kFineMessage, 160, dash ? 60 : 100, kSpriteTopLeft);
            const int32_t f = std::clamp(s.fine, 0, 9999), y = dash ? 190 : 230;
            // Only the thousands are dropped when zero: a fine of 250 shows 250, one of 75 shows
            // 075.
            if (f >= 1000) o.sprite(kFineDigits[f / 1000], 390, y, 0);
            o.sprite(kFineDigits[f % 1000 / 100], 402, y, 0);
            o.sprite(kFineDigits[f % 100 / 10], 414, y, 0);
            o.sprite(kFineDigits[f % 10], 426, y, 0);
            break;
        }
        case RaceState::TimeUp:
            o.sprite(kTimeUpMessage, 320, dash ? 140 : 240, 0);
            break;
        case RaceState::OutOfFuel:
            o.sprite(kOutOfFuelMessage, 320, dash ? 140 : 240, 0);
            break;
        case RaceState::Bankrupt:
            o.sprite(kBankruptMessage, 160, dash ? 60 : 100, kSpriteTopLeft);
            break;
        case RaceState::Paused:
            o.sprite(kPauseMessage, 160, dash ? 100 : 140, kSpriteTopLeft);
            break;
        default:
            break;
    }
}

}  // namespace z8

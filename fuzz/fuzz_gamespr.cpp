// Fuzzes GAMESPR, the race's sprite archive, through the HUD: the input is the index's length in
// two bytes, the index and the data file (as fuzz_archive takes them); the archive it makes
// replaces the demo disc's in a headless race, whose dashboard, gauges, radar, clock, money,
// position and state pictures are drawn on page 1 in each race state, with and without the
// dashboard and the radar.
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "race/hud.h"
#include "race/race_state.h"
#include "race_fixture.h"

namespace {

z8::RaceContext& race() {
    static const std::unique_ptr<z8::RaceContext> ctx = [] {
        z8::RaceInfo info = z8::race_info_defaults();
        auto c = z8::fuzz::headless_race(info, 5, "fast");
        if (!c) std::abort();
        // Into the race, so the cars are spread over the road and the gauges move.
        for (int k = 0; k < 300; ++k) z8::fuzz::tick(*c);
        return c;
    }();
    return *ctx;
}

// Countdown lights, finish frames and fines of one to four digits.
constexpr int32_t kCounters[] = {0, 3, 4, 5, 15, 250, 1000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t index_size = std::min<size_t>(data[0] | size_t{data[1]} << 8, size - 2);
    auto sprites = z8::parse_sprite_archive(
        z8::Bytes(data + 2, index_size), z8::Bytes(data + 2 + index_size, size - 2 - index_size));
    if (!sprites) return 0;
    z8::RaceContext& c = race();
    const auto saved = c.sprites;
    const z8::RaceStatus status = c.status;
    c.sprites = std::make_shared<const z8::SpriteArchive>(std::move(*sprites));
    size_t counter = 0;
    for (int32_t state = 0; state <= static_cast<int32_t>(z8::RaceState::Paused); ++state) {
        for (int variant = 0; variant < 4; ++variant) {
            c.settings.dashboard = variant & 1;
            c.hud.radar_on = variant & 2;
            c.status.state = static_cast<z8::RaceState>(state);
            c.status.countdown = c.status.anim = c.status.fine =
                kCounters[counter++ % std::size(kCounters)];
            z8::draw_hud(c);
            z8::draw_state_message(c);
        }
    }
    c.status = status;
    c.sprites = saved;
    return 0;
}

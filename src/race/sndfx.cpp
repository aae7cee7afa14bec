// Race sounds through the sound layer; every event is silent when its setting is off.
#include "race/sndfx.h"

#include <algorithm>
#include <cmath>

#include "platform/sys.h"
#include "race/race.h"
#include "race/saturate.h"
#include "race/settings.h"
#include "race/world.h"
#include "xvga/sound.h"

namespace z8 {
namespace {

// Distances of 500 and more are out of hearing. The volume formula covers 0 to 499, so the
// quietest sound still heard has a distance volume of -500 - 7 * 499 = -3993.
constexpr int32_t kHearing = 500;

// Volumes are attenuations: 0 is the loudest and -10000 the floor, so attenuation settings added
// on top cannot leave that range.
int32_t clamp_volume(int32_t v) {
    return std::clamp(v, -10000, 0);
}

struct EngineEntry {
    int32_t frequency, volume;
};
// The two halves meet at k = 35: the frequency goes from 11059 at 34 to 11060 at 35, then climbs
// 400 a step to 28660 at 79. The volume rises from -2000 to -470 at 34 and stays at -515 from
// there on.
EngineEntry engine_entry(int32_t k) {
    return k < 35 ? EngineEntry{11025 + k, -2000 + 45 * k} : EngineEntry{400 * k - 2940, -515};
}
EngineEntry idle_entry(int32_t k) {
    // Fades as the engine sound grows: -100 at k = 0, -1528 at 34, then a flat -5000. The
    // frequency stays the same throughout.
    return k < 35 ? EngineEntry{5500, -100 - 42 * k} : EngineEntry{5500, -5000};
}

// A distance that is not a number (cars on a road of huge coordinates) is out of hearing.
bool heard(float d) {
    return d < kHearing;
}

// The hearing test must come before the cast, since converting a float that is not a number or is
// too large for an integer is undefined. With no extra and no attenuation, d = 100 plays at -500 -
// 700 = -1200.
void play_knock(RaceContext& ctx, const char* name, float d, int32_t extra) {
    if (!ctx.settings.effects_on || !heard(d)) return;
    const int32_t i = std::clamp(static_cast<int32_t>(d), 0, kHearing - 1);
    play_sound(name, 0, true, clamp_volume(distance_volume(i) - extra - ctx.settings.fx_att), true);
}

}  // namespace

int32_t distance_volume(int32_t d) {
    return -500 - 7 * std::clamp(d, 0, kHearing - 1);
}

void announce(RaceContext& ctx, std::string_view name) {
    if (!ctx.settings.effects_on) return;
    const int32_t v = clamp_volume(-ctx.settings.fx_att - 100);
    const int h = play_sound(name, 0, true, v, true);
    set_sound_volume(h, v);
}

void start_music(RaceContext& ctx) {
    if (!ctx.settings.music_on) return;
    // The stage is used as an index without a check, so it must already be a valid entry of the
    // stage table.
    const char* name = ctx.stages[static_cast<size_t>(ctx.stage)].music;
    ctx.sound.music_voice = play_sound(name, kSoundLoop, false, 0, true);
    set_sound_volume(ctx.sound.music_voice, -ctx.settings.music_att - 100);
}

void stop_race_sounds(RaceContext& ctx) {
    stop_all_sounds();
    ctx.sound.music_voice = -1;
}

void start_engine_sound(RaceContext& ctx) {
    RaceSound& s = ctx.sound;
    const RaceSettings& set = ctx.settings;
    if (set.effects_on) {
        s.engine_voice = play_sound("motor1.wav", kSoundPin, false, 0, false);
        restart_sound(s.engine_voice, true);
        s.idle_voice = play_sound("motor.wav", kSoundPin, false, 0, false);
        restart_sound(s.idle_voice, true);
    }
    // These are the values update_engine_sound sets for pitch 0 under load: frequency 11025 + 6000
    // = 17025 and volume -2000 + 300 = -1700, less the two attenuations.
    set_sound_buffer_freq(s.engine_voice, engine_entry(0).frequency + 6000);
    set_sound_volume(s.engine_voice, engine_entry(0).volume - set.fx_att2 - set.fx_att + 300);
    set_sound_volume(s.idle_voice, idle_entry(0).volume - set.fx_att2 - set.fx_att);
    set_sound_buffer_freq(s.idle_voice, idle_entry(0).frequency);
}

void update_engine_sound(RaceContext& ctx) {
    if (!ctx.status.running) return;
    update_engine_sound(ctx, ctx.player.controls.pitch, ctx.player.controls.engine_load);
}

// Only retunes the two voices that start_engine_sound stored, so that call has to come first.
// Pitch is cut to 0..79; at 79 under load the engine runs at 28660 + 6000 = 34660 with volume -515
// + 300 = -215 before attenuation, while the idle voice has sunk to -5000.
void update_engine_sound(RaceContext& ctx, int32_t pitch, bool engine_load) {
    if (!ctx.settings.effects_on) return;
    const RaceSettings& set = ctx.settings;
    const int32_t k = std::clamp(pitch, 0, 79);
    const int32_t f = engine_load ? 6000 : 0, v = engine_load ? 300 : 0;
    set_sound_buffer_freq(ctx.sound.engine_voice, engine_entry(k).frequency + f);
    set_sound_volume(ctx.sound.engine_voice, v + engine_entry(k).volume - set.fx_att2 - set.fx_att);
    set_sound_buffer_freq(ctx.sound.idle_voice, idle_entry(k).frequency);
    set_sound_volume(ctx.sound.idle_voice, idle_entry(k).volume - set.fx_att2 - set.fx_att);
}

void gear_change_sound(RaceContext& ctx, bool up) {
    if (!ctx.settings.effects_on) return;
    // Bound by reference so that the new voice lands in the field for its direction. Like the
    // engine, gear changes take both attenuations; knocks, announcements and other cars take only
    // fx_att.
    int32_t& voice = up ? ctx.sound.gear_up_voice : ctx.sound.gear_down_voice;
    voice = play_sound(up ? "gearup.wav" : "geardwn.wav", 0, false, 0, true);
    set_sound_volume(voice, -ctx.settings.fx_att - ctx.settings.fx_att2 - 100);
}

void pylon_sound(RaceContext& ctx, float d) {
    play_knock(ctx, "bump.wav", d, 0);
}

void collision_sound(RaceContext& ctx, float d, float speed) {
    // Past +-20000 the volume is at its limit whatever the distance and attenuation.
    play_knock(ctx, "bump2.wav", d, std::clamp(sat_i32(25.0 * speed), -20000, 20000));
}

void edge_sound(RaceContext& ctx, float d) {
    play_knock(ctx, "bump3.wav", d, 0);
}

// Works on the size of the speed, not its sign: 2.4 or less gives 0.2, 8 gives about 0.67, and 12
// or more gives 1. The test for not-a-number is needed because std::clamp would pass such a value
// on to the integer casts in rumble_knock.
float rumble_strength(float speed) {
    // A touch is still felt; top speed (about 15) is the strongest knock. A speed that is not a
    // number (a wrecked road's) is a touch.
    if (std::isnan(speed)) return 0.2f;
    return std::clamp(std::fabs(speed) / 12.0f, 0.2f, 1.0f);
}

// Full strength gives 65535 and half of it for the two motors, with a length of 400; the weakest
// touch gives 13107, 6553 and 176.
void rumble_knock(float speed) {
    const float strength = rumble_strength(speed);
    const auto high = static_cast<uint16_t>(strength * 65535);
    rumble_pad(high / 2, high, static_cast<uint32_t>(120 + 280 * strength));
}

void car_sound(RaceContext& ctx, int32_t ci) {
    const Car& car = ctx.cars[static_cast<size_t>(ci)];
    car_sound(ctx, ci, distance_to_player(ctx, car.x, car.y, car.z));
}

// Ties a looping voice to a car's body through one of six slots. A car out of hearing gives its
// slot back, a car that holds one only has its volume changed, and a newly heard car takes the
// first free slot. When the six are taken the car stays silent, and the next call for it tries
// again.
void car_sound(RaceContext& ctx, int32_t ci, float d) {
    const Car& car = ctx.cars[static_cast<size_t>(ci)];
    RaceSound& s = ctx.sound;
    const bool fx = ctx.settings.effects_on;
    CarSoundSlot* held = nullptr;
    // Free slots hold object -1, so the second test keeps a car without a body from matching one
    // of them.
    for (CarSoundSlot& slot : s.slots)
        if (slot.object == car.object && slot.object >= 0) held = &slot;
    if (!heard(d)) {
        if (held && fx) {
            stop_sound(held->voice);
            *held = CarSoundSlot{};
        }
        return;
    }
    const int32_t v = distance_volume(static_cast<int32_t>(d)) - ctx.settings.fx_att;
    if (held) {
        if (fx) set_sound_volume(held->voice, v);
        return;
    }
    if (!fx) return;
    for (CarSoundSlot& slot : s.slots) {
        if (slot.voice != -1 || slot.object != -1) continue;
        slot.voice = play_sound(car_sound_name(car.model), kSoundLoop, true, clamp_volume(v), true);
        set_sound_volume(slot.voice, v);
        slot.object = car.object;
        return;
    }
}

void play_events(RaceContext& ctx) {
    using Kind = RaceEvent::Kind;
    // Events are handled in list order, so an engine_start has to stand before the engine events
    // that tune its voices. A message makes no sound; it only sets the HUD text.
    for (const RaceEvent& e : ctx.events) {
        switch (e.kind) {
            case Kind::announce:
                announce(ctx, e.name);
                break;
            case Kind::message:
                ctx.hud.bonus_text = e.name;
                break;
            case Kind::engine_start:
                start_engine_sound(ctx);
                break;
            case Kind::engine:
                update_engine_sound(ctx, e.pitch, e.engine_load);
                break;
            case Kind::gear_up:
            case Kind::gear_down:
                gear_change_sound(ctx, e.kind == Kind::gear_up);
                break;
            case Kind::pylon:
                pylon_sound(ctx, e.distance);
                break;
            case Kind::collision:
                collision_sound(ctx, e.distance, e.speed);
                break;
            case Kind::edge:
                edge_sound(ctx, e.distance);
                break;
            case Kind::car:
                car_sound(ctx, e.car, e.distance);
                break;
            case Kind::knock:
                rumble_knock(e.speed);
                break;
        }
    }
    // Emptied only after the loop, because e refers into the list; this also keeps an event from
    // being played again on the next call.
    ctx.events.clear();
}

}  // namespace z8

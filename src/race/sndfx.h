// Race sounds: the stage's music, announcements, the engine, gear changes, knocks and the cars
// near the player, each as loud as it is near.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace z8 {

struct RaceContext;

struct CarSoundSlot {
    int32_t voice = -1;
    int32_t object = -1;  // the car's body
};

struct RaceSound {
    int32_t music_voice = -1;
    int32_t engine_voice = -1, idle_voice = -1;
    int32_t gear_up_voice = -1, gear_down_voice = -1;
    std::array<CarSoundSlot, 6> slots{};
};

// Loudness by distance from the player (sum of the coordinate differences), 0..499.
int32_t distance_volume(int32_t d);

// A voice announcement (when effects are on).
void announce(RaceContext& ctx, std::string_view name);
// The stage's music, looping, when music is on.
void start_music(RaceContext& ctx);
// The end of a race: every voice stopped, the music forgotten.
void stop_race_sounds(RaceContext& ctx);

void start_engine_sound(RaceContext& ctx);
// The engine by the player's controls now (nothing before the race runs), or by `pitch` and
// `engine_load`.
void update_engine_sound(RaceContext& ctx);
void update_engine_sound(RaceContext& ctx, int32_t pitch, bool engine_load);
void gear_change_sound(RaceContext& ctx, bool up);

// A knock at distance d from the player: "bump.wav" (pylon), "bump2.wav" (two cars, softer for
// a slower car), "bump3.wav" (the road's edge).
void pylon_sound(RaceContext& ctx, float d);
void collision_sound(RaceContext& ctx, float d, float speed);
void edge_sound(RaceContext& ctx, float d);

// A knock the player's car took at `speed` (world units a tick), felt on the pad: stronger and
// longer the harder it was; `kStopRumbleSpeed` for the police stopping the car.
void rumble_knock(float speed);
// The knock's strength, 0.2 (a touch) to 1 (top speed or more).
float rumble_strength(float speed);
inline constexpr float kStopRumbleSpeed = 8.0f;

// The engine, truck or siren of a car near the player, started, faded and stopped by its
// distance (now, or `distance`).
void car_sound(RaceContext& ctx, int32_t car);
void car_sound(RaceContext& ctx, int32_t car, float distance);

// The tick's events heard and felt, and the text of an item picked up for the HUD; the list
// is emptied.
void play_events(RaceContext& ctx);

}  // namespace z8

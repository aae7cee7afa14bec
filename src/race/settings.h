// What a race takes from J8.INI (tuning) and from INFIO.INI (stage, grid, money, options), with
// every value kept inside the range the race's tables and divisions can take.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "xvga/race_info.h"

namespace z8 {

struct Tweaks {
    int32_t racer_range = 2;
    float racer_high_speed = 16.0f;
    float racer_low_speed = 13.0f;
    int32_t police_count = 8;
    int32_t civil_count = 150;
    float police_speed = 17.0f;
    float racer_speed = 16.0f;
    int32_t bonus_time = 300;                               // seconds
    std::array<int32_t, 3> time_limits = {600, 900, 1200};  // START1..START3, seconds
};

// Limits of hand-edited values. Car counts size the car table and the object pools; a speed
// above a chunk's length a tick would skip chunks; minutes times 60 must fit 32 bits.
inline constexpr int32_t kMaxCivilCount = 2000;
inline constexpr int32_t kMaxPoliceCount = 500;
inline constexpr float kMaxTweakSpeed = 40.0f;
inline constexpr int64_t kMaxMinutes = 5999;

// Reads J8.INI at `path`. Every key the file lacks reads as
// 0, except the two car counts, which fall back to 8 and 150. Out-of-range values are kept in
// range with one line on stderr each.
Tweaks read_tweaks(const std::filesystem::path& path);

// The stage a record asks for: ETAPPE above 5, and below 0, drive stage 0.
int32_t stage_of(int16_t etappe);
// Stages 0..2 run in increasing chunk order, 3..5 the same roads backwards.
bool stage_forward(int32_t stage);
// The time limit of a stage: START1 for 0 and 5, START2 for 1 and 4, START3 for 2 and 3.
int32_t stage_time_limit(const Tweaks& t, int32_t stage);

enum class ControlMethod { keyboard = 1, joypad = 2, wheel = 3 };

struct RaceSettings {
    int32_t stage = 0;
    bool forward = true;
    int32_t money = 1000;
    std::array<int32_t, 6> grid = {6, 1, 2, 3, 4, 5};  // player, racers 1..5
    bool effects_on = false, music_on = false;
    int32_t fx_att = 0, fx_att2 = 0, music_att = 0;
    bool dashboard = false;
    bool linear_filter = false;
    bool horizon = false, detail = false;
    ControlMethod control = ControlMethod::keyboard;
    std::array<int32_t, 4> keys = {37, 39, 38, 40};  // left, right, accelerate, brake
};

// The race's reading of the hand-off record: invalid grids, stages and money take the game's
// defaults.
RaceSettings settings_from_race_info(const RaceInfo& info);

// A set-up that the traffic, police and bonus placement cannot serve; the message when refused.
std::optional<std::string> check_road_for_race(int32_t chunk_count, const Tweaks& t);

}  // namespace z8

// J8.INI and INFIO.INI as the race reads them.
#include "race/settings.h"

#include <algorithm>

#include "platform/log.h"
#include "xvga/inifile.h"

namespace z8 {
namespace {

// Turns the INI file's numbers and the hand-off record into values the race can use, replacing
// those out of range. read_tweaks sends each setting through clamped, which logs a correction,
// while settings_from_race_info silently falls back to defaults for a bad stage, money or grid.
// check_road_for_race then tests the tweaks against the length of the road.
int64_t clamped(const std::filesystem::path& file, std::string_view section, std::string_view key,
                int64_t lo, int64_t hi) {
    const int64_t v = read_ini_setting(file, section, key);
    if (v >= lo && v <= hi) return v;
    const int64_t kept = std::clamp(v, lo, hi);
    log_line("race: J8.INI " + std::string(section) + "/" + std::string(key) + " = " +
             std::to_string(v) + " is out of range, using " + std::to_string(kept));
    return kept;
}

float speed(const std::filesystem::path& file, std::string_view section, std::string_view key) {
    return static_cast<float>(clamped(file, section, key, 0, static_cast<int64_t>(kMaxTweakSpeed)));
}

int32_t seconds(const std::filesystem::path& file, std::string_view section, std::string_view key) {
    // The limit applies to the minutes, before the conversion: 3 in the file gives 180 seconds.
    return static_cast<int32_t>(clamped(file, section, key, 0, kMaxMinutes) * 60);
}

}  // namespace

Tweaks read_tweaks(const std::filesystem::path& path) {
    Tweaks t;
    t.racer_range = static_cast<int32_t>(clamped(path, "TWEAK", "RACERRANGE", -100000, 100000));
    t.racer_high_speed = speed(path, "TWEAK", "RACERHIGHSPEED");
    t.racer_low_speed = speed(path, "TWEAK", "RACERLOWSPEED");
    t.police_count = static_cast<int32_t>(clamped(path, "TWEAK", "POLICE0", 0, kMaxPoliceCount));
    // Zero stands for the default count, and so does a negative number, which clamped has already
    // raised to 0.
    if (t.police_count == 0) t.police_count = 8;
    t.civil_count = static_cast<int32_t>(clamped(path, "TWEAK", "CIVIL0", 0, kMaxCivilCount));
    if (t.civil_count == 0) t.civil_count = 150;
    t.police_speed = speed(path, "RACE", "POLICESPEED");
    t.racer_speed = speed(path, "RACE", "RACERSPEED");
    t.bonus_time = seconds(path, "BONUS", "TIME");
    t.time_limits = {seconds(path, "TRACK", "START1"), seconds(path, "TRACK", "START2"),
                     seconds(path, "TRACK", "START3")};
    return t;
}

int32_t stage_of(int16_t etappe) {
    // A stage out of range becomes 0 instead of the nearest one: 7 gives 0, not 5.
    return etappe >= 0 && etappe <= 5 ? etappe : 0;
}

bool stage_forward(int32_t stage) {
    return stage < 3;
}

int32_t stage_time_limit(const Tweaks& t, int32_t stage) {
    // Stages pair up from both ends: 0 and 5 use START1, 1 and 4 START2, 2 and 3 START3.
    constexpr int kLimitOf[6] = {0, 1, 2, 2, 1, 0};
    return t.time_limits[static_cast<size_t>(kLimitOf[std::clamp(stage, 0, 5)])];
}

RaceSettings settings_from_race_info(const RaceInfo& info) {
    RaceSettings s;
    s.stage = stage_of(info.stage);
    s.forward = stage_forward(s.stage);
    // Money out of range is not clamped: both 0 and 10000 give 1000.
    s.money = info.money >= 1 && info.money <= 9999 ? info.money : 1000;

    std::array<int32_t, 6> grid = {info.position};
    for (size_t k = 0; k < 5; ++k) grid[k + 1] = info.racer_position[k];
    bool seen[7] = {};
    bool valid = true;
    for (int32_t p : grid) {
        // The range test must come before seen[p], which has entries only up to 6. Six places in
        // 1..6 without a repeat are a full grid.
        if (p < 1 || p > 6 || seen[p]) {
            valid = false;
            break;
        }
        seen[p] = true;
    }
    // The grid is taken whole or not at all: 6 1 2 3 4 4 leaves the one RaceSettings starts with.
    if (valid) s.grid = grid;

    switch (info.sound) {
        case 0:
            s.effects_on = s.music_on = true;
            break;
        case 1:
            s.effects_on = true;
            break;
        case 3:
            s.music_on = true;
            break;
        default:
            break;  // 2 and anything else: both off
    }
    // A higher volume gives a lower attenuation: volume 2 makes 1000 here and 900 for fx_att2.
    s.fx_att = 2000 - 500 * info.effects_volume;
    s.fx_att2 = 1500 - 300 * info.effects_volume;
    s.music_att = 2000 - 500 * info.music_volume;
    s.dashboard = info.dashboard == 1 && info.display_mode != 1;
    s.linear_filter = info.display_mode == 0;
    s.horizon = info.horizon == 1;
    s.detail = info.detail == 1;
    // Any device number other than 1 or 2 means the keyboard.
    s.control = info.control_device == 1   ? ControlMethod::joypad
                : info.control_device == 2 ? ControlMethod::wheel
                                           : ControlMethod::keyboard;
    s.keys = {info.key_left, info.key_right, info.key_gas, info.key_brake};
    return s;
}

// Returns the reason the race cannot start, or nothing when it can. The half is rounded down, so
// the shortest road allowed, 91 chunks, takes 45 police cars.
std::optional<std::string> check_road_for_race(int32_t chunk_count, const Tweaks& t) {
    const std::string c = std::to_string(chunk_count);
    if (chunk_count <= 90) return "race: the road has " + c + " chunks; a race needs more than 90";
    if (t.police_count > chunk_count / 2)
        return "race: " + std::to_string(t.police_count) + " police cars do not fit on a road of " +
               c + " chunks (at most " + std::to_string(chunk_count / 2) + ")";
    return std::nullopt;
}

}  // namespace z8

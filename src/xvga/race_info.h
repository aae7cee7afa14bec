// The hand-off record between menus and race, kept in INFIO.INI. Plain data: menus and race
// include it without anything else.
#pragma once

#include <array>
#include <cstdint>

namespace z8 {

inline constexpr int kRacerCount = 5;
inline constexpr int kStageCount = 6;  // stages of a championship

struct RaceInfo {
    uint8_t race_done = 0;  // GAME/RACE_KLAAR: 1 for a race driven to the end
    int32_t time = 0;       // GAME/TIJD, seconds
    std::array<int32_t, kRacerCount> racer_time{};  // GAME/TIJD_1..5, computer drivers 1-5
    int16_t active_slot = 0;                        // GAME/ACTIVE_SLOT
    int32_t money = 0;                              // GAME/GELD
    int16_t stage = 0;                              // GAME/ETAPPE: stages done before this race
    int16_t ended_by = 0;  // GAME/EINDE_DOOR: 0 aborted, 1 fuel, 2 money, 3 time
    int16_t position = 0;  // GAME/POSITIE
    std::array<int16_t, kRacerCount> racer_position{};  // GAME/RACER_1..5
    int16_t final = 0;                                  // GAME/FINALE
    int16_t control_device = 0;  // CONTROL/BEDIENING: 0 keyboard, 1 joypad, 2 wheel
    int16_t key_left = 0;        // CONTROL/KEY_LINKS
    int16_t key_right = 0;       // CONTROL/KEY_RECHTS
    int16_t key_gas = 0;         // CONTROL/KEY_GAS
    int16_t key_brake = 0;       // CONTROL/KEY_REM
    int16_t key_action1 = 0;     // CONTROL/KEY_ACTIE1
    int16_t key_action2 = 0;     // CONTROL/KEY_ACTIE2
    int16_t sound = 0;           // OPTION/GELUID: 2 = sound off
    int16_t resolution = 0;      // OPTION/RESOLUTIE
    int16_t view = 0;            // OPTION/VIEW
    int16_t display_mode = 0;    // OPTION/DISPLAY_MODE
    int16_t horizon = 0;         // OPTION/HORIZON
    int16_t dashboard = 0;       // OPTION/DASHBORD
    int16_t detail = 0;          // OPTION/DETAIL
    int16_t camera = 0;          // OPTION/CAMERA
    int16_t music_volume = 0;    // OPTION/VMUZIEK: volume = level x 500 - 2100
    int16_t effects_volume = 0;  // OPTION/VEFFECT

    bool operator==(const RaceInfo&) const = default;
};

// What a missing INFIO.INI is created with.
constexpr RaceInfo race_info_defaults() {
    RaceInfo r;
    r.key_left = 37;
    r.key_right = 39;
    r.key_gas = 38;
    r.key_brake = 40;
    r.key_action1 = 32;
    r.key_action2 = 13;
    r.display_mode = 1;
    r.detail = 1;
    r.position = 6;
    r.racer_position = {1, 2, 3, 4, 5};
    r.music_volume = 3;
    r.effects_volume = 4;
    return r;
}

}  // namespace z8

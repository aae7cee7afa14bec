// The long-lived menu state: created once at start-up and handed to every screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "menu/j8types.h"
#include "xvga/race_info.h"

namespace z8 {

// Key codes that end spoken help and other waits; a short fixed list.
class StopKeys {
  public:
    static constexpr size_t kCapacity = 8;
    // Appends `code` while the list holds fewer than kCapacity codes.
    void add(int32_t code) {
        if (count_ < kCapacity) codes_[count_++] = code;
    }
    void clear() { count_ = 0; }
    size_t size() const { return count_; }
    std::span<const int32_t> codes() const { return {codes_.data(), count_}; }

  private:
    std::array<int32_t, kCapacity> codes_{};
    size_t count_ = 0;
};

struct Menu {
    // Fresh state: score tables from the built-in defaults, everything else zero, no music.
    static std::unique_ptr<Menu> create();

    StopKeys stop_keys;

    // Save data of the current pass (loaded and saved by the top level around each pass).
    SlotTable slots{};
    ScoreTables scores{};
    OptionsRecord options{};
    ControlsRecord controls{};

    int32_t active_slot = 0;      // 0-9
    int32_t no_sound_device = 0;  // 1 when the sound output could not be opened
    int32_t music_channel = -1;   // voice of the menu music, -1 = none
    uint8_t joystick_available = 0;
    uint8_t slots_loaded = 0;

    // Save files that existed but could not be read in this run: never written over until the
    // program ends, so a passing read error cannot cost the player the file.
    std::vector<std::string> kept_files;
};

// Before each pass through the menus (the screen clearing is the caller's): loads options,
// controls, slots, scores and INFIO.INI; makes the newest player current; adds Enter, Space
// and Escape to the stop keys.
void reset_game_state(Menu& menu, RaceInfo& info);

// After a pass: saves options, controls, the active slot's options, slots, scores and
// INFIO.INI, then empties the stop keys.
void save_game_state(Menu& menu, const RaceInfo& info);

}  // namespace z8

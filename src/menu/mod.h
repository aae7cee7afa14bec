// The long-lived menu state: created once at start-up and handed to every screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "menu/forms.h"
#include "menu/j8types.h"
#include "platform/sys.h"
#include "xvga/race_info.h"
#include "xvga/sound.h"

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

struct RcsArchive;
struct SpriteArchive;

// The compiled-in definitions, copied into the menu state: button sizes are filled from the
// sprites and focus frames count up while forms run.
struct MenuData {
    std::array<std::vector<ButtonDef>, kButtonSetCount> buttons;
    std::array<std::vector<AreaButtonDef>, kAreaButtonSetCount> areas;
    std::array<std::vector<EditBoxDef>, kEditBoxSetCount> edit_boxes;
    std::array<Anim, kAnimCount> anims{};
    std::array<FrameList, kAnimCount> frame_lists{};
    // The ten list rows of the start and players screens.
    std::array<std::array<int32_t, 2>, kSlotCount> start_rows{};
    std::array<std::array<int32_t, 2>, kSlotCount> player_rows{};

    static MenuData build();
    ButtonDef& button(ControlId id);
    const ButtonDef& button(ControlId id) const;
    AreaButtonDef& area(ControlId id);
    const AreaButtonDef& area(ControlId id) const;
    const EditBoxDef& edit_box(ControlId id) const;
};

struct Menu {
    // Fresh state: score tables from the built-in defaults, everything else zero, no music.
    static std::unique_ptr<Menu> create();

    MenuData data;
    StopKeys stop_keys;
    FormState form;
    // The menus' file archive (J8MRCS): backgrounds; set by the top level.
    std::shared_ptr<const RcsArchive> archive;
    // The menus' sprites (J8MRC): buttons, titles and animations; set by the top level.
    std::shared_ptr<const SpriteArchive> sprites;
    // The snapshot of the last poll (menu_poll / poll).
    InputSnapshot input;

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
    uint8_t scores_loaded = 0;
    // The last race's result could not be written to the save folder: the main menu says so.
    // It stays in memory and goes out with every later save.
    bool unsaved_result = false;

    // Save files that existed but could not be read in this run: never written over until the
    // program ends, so a passing read error cannot cost the player the file.
    std::vector<std::string> kept_files;
};

// ---- The menu frame ---------------------------------------------------------------------

inline constexpr int kPictureAndPalette = 31;
inline constexpr int kPictureOnly = 25;
inline constexpr int kLoadOk = 0;
inline constexpr int kLoadFailed = 1000;
inline constexpr int kWipeType = 3;

// Draws the PCX picture `name` of the menu archive into page 0-2; with flag bits 1 and 2 also
// takes its palette. kLoadFailed (and one log line) when it is missing or cannot be decoded.
int load_pcx_file(Menu& menu, int page, std::string_view name, int flags);

// The sound options every menu sound call gets.
MenuSoundOptions sound_view(const Menu& menu);
// Plays a one-shot sample (clicks, voices) on `channel`.
void play_click(const Menu& menu, int& channel, std::string_view name);

// Polls into menu.input; true on a quit request.
bool poll(Menu& menu);

// Waits (polling and presenting every 5 ms) until the sample on `channel` ends or a quit; then
// stops it and clears the channel. Returns at once without a channel or with sound mode 2.
void wait_sound(Menu& menu, int& channel);
// One step of a fade-out; false once the sample is stopped and the channel cleared.
bool fade_step(Menu& menu, int& channel);
// Waits, presenting, until the mouse button, Enter and Space are all up (or a quit).
void wait_released(Menu& menu);
// Waits until more than 32 ms have passed since start_ms.
void wait_frame(Menu& menu, uint32_t start_ms);
// Wipes a cleared page in.
void fade_to_black();
// The background `name` into page 2 and wiped onto page 0.
void show_background(Menu& menu, std::string_view name, int flags);

// Music of the main menu, chosen by the stage level 0-5; empty above.
std::string_view stage_music(int stage_level);
// Starts the active slot's stage music when the sound mode plays music (0 or 3).
void start_stage_music(Menu& menu);
// The music at volume level `level` (0-4, may be halved) through the volume formula.
void set_music_level(Menu& menu, int level);
// Lowers the music for spoken help, and back.
void duck_music(Menu& menu);
void restore_music(Menu& menu);
void stop_music(Menu& menu);

// Before each pass through the menus (the screen clearing is the caller's): loads options,
// controls, slots, scores and INFIO.INI; makes the newest player current; adds Enter, Space
// and Escape to the stop keys. Slots and scores are read from disk once: later passes keep the
// tables in memory, which hold every result since, also those a failed save could not write.
void reset_game_state(Menu& menu, RaceInfo& info);

// Right after a race's result was booked: slots, scores and INFIO.INI. False when any of them
// could not be written; `unsaved_result` then tells the main menu to say so.
bool save_race_result(Menu& menu, const RaceInfo& info);

// After a pass: saves options, controls, the active slot's options, slots, scores and
// INFIO.INI, then empties the stop keys.
void save_game_state(Menu& menu, const RaceInfo& info);

}  // namespace z8

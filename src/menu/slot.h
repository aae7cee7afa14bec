// The ten player slots, the current options and controls, and their save files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "menu/j8types.h"
#include "menu/mod.h"
#include "xvga/joystick.h"

namespace z8 {

inline constexpr std::string_view kOptionsFile = "OPTIE.J8R";
inline constexpr std::string_view kControlsFile = "BEDIEN.J8R";
inline constexpr std::string_view kSlotFile = "SLOT.J8R";
// Copies written while a screen runs; they are never read back.
inline constexpr std::string_view kOptionsTempFile = "Opties.TMP";
inline constexpr std::string_view kControlsTempFile = "BEDIEN.TMP";
inline constexpr std::string_view kSlotTempFile = "OPSTART.TMP";

inline constexpr int32_t kStartMoney = 1000;
inline constexpr std::string_view kEmptySlotName = "L E G E";
inline constexpr std::string_view kEmptySlotTime = "--u--m--s";

// A slot number outside 0-9 or a stage level outside 0-6 is a fatal error.
void slot_check_index(int slot);
void slot_check_level(int level);
SlotRecord& slot_at(Menu& menu, int slot);
const SlotRecord& slot_at(const Menu& menu, int slot);
bool holds_player(const SlotRecord& s);

// Each load falls back to the defaults (and writes them) when the file is missing or short. A
// file that exists but cannot be read gives the defaults in memory and is never written over in
// this run; out-of-range values that the menus would stop on are reset (savefile.h). Saves write
// `name` (the .J8R file or the screen's .TMP copy) and log one line on failure.
void load_options(Menu& menu);
bool save_options(const Menu& menu, std::string_view name = kOptionsFile);
// Asks `query` (joystick 0) first whether a joystick is available.
void load_controls(Menu& menu, JoystickReading (*query)(int) = read_joystick);
bool save_controls(const Menu& menu, std::string_view name = kControlsFile);
void load_slots(Menu& menu);
bool save_slots(const Menu& menu, std::string_view name = kSlotFile);

// If the active slot holds a player, its options become a copy of the current options.
void store_options_in_active_slot(Menu& menu);

// The used slot with the greatest stamp (lowest number on a tie); 0 when there is none or the
// slots are not loaded.
int find_active_slot(const Menu& menu);
void create_player(Menu& menu, int slot, std::string_view name);
void delete_player(Menu& menu, int slot);
void reset_championship(Menu& menu, int slot);
// Copies the slot's options and controls into the current ones and makes it active.
void make_current(Menu& menu, int slot);

std::string slot_name(const Menu& menu, int slot);
int32_t slot_total_seconds(const Menu& menu, int slot);
std::string slot_total_time_text(const Menu& menu, int slot);

}  // namespace z8

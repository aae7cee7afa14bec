// Player slots and the options and controls files. A file that is missing or too short is
// replaced by the defaults at once, so the next start finds a valid one.
#include "menu/slot.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "menu/savefile.h"
#include "menu/score.h"
#include "platform/fatal.h"
#include "platform/log.h"
#include "platform/sys.h"
#include "xvga/fileio.h"

namespace z8 {
namespace {

// The start grid: the player last, driver n in place n.
void set_start_grid(SlotRecord& s) {
    s.position.fill(6);
    for (int d = 0; d < kDriverCount; ++d) s.racer_position[d].fill(static_cast<int16_t>(d + 1));
}

void clear_times(SlotRecord& s) {
    s.time.fill(0);
    for (auto& driver : s.racer_time) driver.fill(0);
}

}  // namespace

void slot_check_index(int slot) {
    if (slot < 0 || slot >= kSlotCount)
        fatal("slot_check_index: unknown slot " + std::to_string(slot));
}

void slot_check_level(int level) {
    if (level < 0 || level > kStageCount) {
        fatal("slot_check_level: unknown stage " + std::to_string(level));
    }
}

SlotRecord& slot_at(Menu& menu, int slot) {
    slot_check_index(slot);
    return menu.slots[static_cast<size_t>(slot)];
}

const SlotRecord& slot_at(const Menu& menu, int slot) {
    slot_check_index(slot);
    return menu.slots[static_cast<size_t>(slot)];
}

bool holds_player(const SlotRecord& s) {
    return s.in_use == 1;
}

// The short file is not deleted first: the save replaces it atomically, and if that fails the
// next start simply tries again. A file that exists but cannot be read is kept (savefile.h).
void load_options(Menu& menu) {
    std::array<uint8_t, kOptionsBytes> buffer;
    switch (read_save_file(menu, kOptionsFile, buffer, "load_optie")) {
        case SaveLoad::read:
            menu.options = *parse_options(buffer);
            report_repairs("load_optie", kOptionsFile, repair_options(menu.options));
            return;
        case SaveLoad::replace:
            menu.options = kDefaultOptions;
            save_options(menu);
            return;
        case SaveLoad::first_unreadable:
            menu.options = kDefaultOptions;
            return;
        case SaveLoad::unreadable_again:
            return;
    }
}

bool save_options(const Menu& menu, std::string_view name) {
    return write_save_file(menu, name, to_bytes(menu.options), "save_optie");
}

void load_controls(Menu& menu, JoystickReading (*query)(int)) {
    // A game controller is no joystick to the joystick back end, but the joystick methods read it.
    menu.joystick_available = query(0).status == 1 || read_pad().present ? 1 : 0;
    std::array<uint8_t, kControlsBytes> buffer;
    switch (read_save_file(menu, kControlsFile, buffer, "load_bedien")) {
        case SaveLoad::read:
            menu.controls = *parse_controls(buffer);
            report_repairs("load_bedien", kControlsFile, repair_controls(menu.controls));
            return;
        case SaveLoad::replace:
            menu.controls = kDefaultControls;
            save_controls(menu);
            return;
        case SaveLoad::first_unreadable:
            menu.controls = kDefaultControls;
            return;
        case SaveLoad::unreadable_again:
            return;
    }
}

bool save_controls(const Menu& menu, std::string_view name) {
    return write_save_file(menu, name, to_bytes(menu.controls), "save_bedien");
}

void load_slots(Menu& menu) {
    const bool loaded_before = menu.slots_loaded != 0;
    menu.slots_loaded = 1;
    std::vector<uint8_t> buffer(kSlotTableBytes);
    const SaveLoad how = read_save_file(menu, kSlotFile, buffer, "load_slotdbase");
    if (loaded_before) {
        // Once loaded, the table in memory is the truth: it holds every race since, also those a
        // failed save could not write. A file damaged since never replaces it by defaults.
        if (how == SaveLoad::replace) {
            log_line("load_slotdbase: " + save_path(kSlotFile).string() +
                     " is missing or cut short; keeping the players in memory");
            save_slots(menu);
        }
        return;
    }
    switch (how) {
        case SaveLoad::read:
            menu.slots = *parse_slot_table(buffer);
            report_repairs("load_slotdbase", kSlotFile, repair_slots(menu.slots));
            return;
        case SaveLoad::unreadable_again:
            return;
        case SaveLoad::replace:
        case SaveLoad::first_unreadable:
            break;
    }
    // Empty slots that carry the current options and controls.
    for (auto& s : menu.slots) {
        s = SlotRecord{};
        s.options = menu.options;
        s.controls = menu.controls;
    }
    save_slots(menu);  // does nothing for a kept file
}

bool save_slots(const Menu& menu, std::string_view name) {
    return write_save_file(menu, name, to_bytes(menu.slots), "save_slotdbase");
}

void store_options_in_active_slot(Menu& menu) {
    SlotRecord& s = slot_at(menu, menu.active_slot);
    if (holds_player(s)) s.options = menu.options;
}

int find_active_slot(const Menu& menu) {
    if (!menu.slots_loaded) return 0;
    int best = -1;
    for (int i = 0; i < kSlotCount; ++i) {
        const SlotRecord& s = menu.slots[static_cast<size_t>(i)];
        if (holds_player(s) && (best < 0 || s.stamp > menu.slots[static_cast<size_t>(best)].stamp))
            best = i;
    }
    return best < 0 ? 0 : best;
}

void create_player(Menu& menu, int slot, std::string_view name) {
    SlotRecord& s = slot_at(menu, slot);
    uint8_t highest = 0;
    for (int i = 0; i < kSlotCount; ++i)
        if (i != slot) highest = std::max(highest, menu.slots[static_cast<size_t>(i)].stamp);
    // A stamp is one byte in the file; past 255 it wraps as it always has.
    s.stamp = static_cast<uint8_t>(highest + 1);
    s.name = make_name({reinterpret_cast<const uint8_t*>(name.data()), name.size()});
    s.stage_level = 0;
    s.in_use = 1;
    s.money = kStartMoney;
    s.options = menu.options;
    s.controls = menu.controls;
    clear_times(s);
    set_start_grid(s);
    menu.slots_loaded = 1;
}

void delete_player(Menu& menu, int slot) {
    SlotRecord& s = slot_at(menu, slot);
    // Later players move down one, so the stamps stay dense and the next newest becomes active.
    for (auto& other : menu.slots)
        if (other.stamp > s.stamp) --other.stamp;
    s.in_use = 0;
    s.stamp = 0;
    s.money = 0;
    clear_times(s);
    set_start_grid(s);
}

void reset_championship(Menu& menu, int slot) {
    SlotRecord& s = slot_at(menu, slot);
    s.stamp = 0;
    s.stage_level = 0;
    s.money = kStartMoney;
    s.options = menu.options;
    s.controls = menu.controls;
    clear_times(s);
    set_start_grid(s);
}

void make_current(Menu& menu, int slot) {
    const SlotRecord& s = slot_at(menu, slot);
    if (!holds_player(s)) fatal("set_active_slot: slot " + std::to_string(slot) + " is not in use");
    menu.options = s.options;
    menu.controls = s.controls;
    menu.active_slot = slot;
}

std::string slot_name(const Menu& menu, int slot) {
    const SlotRecord& s = slot_at(menu, slot);
    if (!holds_player(s)) return std::string(kEmptySlotName);
    auto end = std::find(s.name.begin(), s.name.end(), uint8_t{0});
    return std::string(s.name.begin(), end);
}

int32_t slot_total_seconds(const Menu& menu, int slot) {
    const SlotRecord& s = slot_at(menu, slot);
    if (!holds_player(s) || s.stage_level == 0) return 0;
    slot_check_level(s.stage_level);
    // Summed wide: times come from a file and may be anything; the total wraps like the field.
    int64_t total = 0;
    for (int i = 0; i < s.stage_level; ++i) total += s.time[static_cast<size_t>(i)];
    return static_cast<int32_t>(total);
}

std::string slot_total_time_text(const Menu& menu, int slot) {
    if (!holds_player(slot_at(menu, slot))) return std::string(kEmptySlotTime);
    return time_text(slot_total_seconds(menu, slot));
}

}  // namespace z8

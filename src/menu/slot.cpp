// Player slots and the options and controls files. A file that is missing or too short is
// replaced by the defaults at once, so the next start finds a valid one.
#include "menu/slot.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "menu/score.h"
#include "platform/fatal.h"
#include "xvga/fileio.h"

namespace z8 {
namespace {

template <size_t N>
bool read_leading(std::string_view name, std::array<uint8_t, N>& buffer) {
    return file_exists(name) && read_exact(name, buffer);
}

bool save_bytes(std::string_view name, const std::vector<uint8_t>& bytes, const char* operation) {
    if (write_file(name, bytes)) return true;
    std::fprintf(stderr, "%s: cannot write %s\n", operation, save_path(name).string().c_str());
    return false;
}

// The start grid: the player last, driver n in place n.
void set_start_grid(SlotRecord& s) {
    s.position.fill(6);
    for (int d = 0; d < kDriverCount; ++d) s.racer_position[d].fill(static_cast<int16_t>(d + 1));
}

void clear_times(SlotRecord& s) {
    s.time.fill(0);
    for (auto& driver : s.racer_time) driver.fill(0);
}

// Values another program or a damaged disk may have left: a field outside the range the menus
// and the race work with is set back to its default, so such a file never stops the game.
bool repair_options(OptionsRecord& o) {
    bool repaired = false;
    auto fix = [&](int16_t& field, int lo, int hi, int16_t value) {
        if (field < lo || field > hi) {
            field = value;
            repaired = true;
        }
    };
    fix(o.sound, 0, 3, kDefaultOptions.sound);
    fix(o.display_mode, 0, 2, kDefaultOptions.display_mode);
    fix(o.horizon, 0, 1, kDefaultOptions.horizon);
    fix(o.dashboard, 0, 1, kDefaultOptions.dashboard);
    fix(o.detail, 0, 1, kDefaultOptions.detail);
    fix(o.music_volume, 0, 4, kDefaultOptions.music_volume);
    fix(o.effects_volume, 0, 4, kDefaultOptions.effects_volume);
    return repaired;
}

bool repair_controls(ControlsRecord& c) {
    if (c.control_device >= 0 && c.control_device <= 2) return false;
    c.control_device = kDefaultControls.control_device;
    return true;
}

void report_repair(const char* operation, std::string_view file, const std::string& what) {
    std::fprintf(stderr, "%s: %.*s: %s\n", operation, static_cast<int>(file.size()), file.data(),
                 what.c_str());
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

void load_options(Menu& menu) {
    std::array<uint8_t, kOptionsBytes> buffer;
    if (read_leading(kOptionsFile, buffer)) {
        menu.options = *parse_options(buffer);
        if (repair_options(menu.options))
            report_repair("load_optie", kOptionsFile, "values out of range set to their defaults");
        return;
    }
    // The short or unreadable file is not deleted first: the save replaces it atomically, and
    // if that fails the next start simply tries again.
    menu.options = kDefaultOptions;
    save_options(menu);
}

bool save_options(const Menu& menu, std::string_view name) {
    return save_bytes(name, to_bytes(menu.options), "save_optie");
}

void load_controls(Menu& menu, JoystickReading (*query)(int)) {
    menu.joystick_available = query(0).status == 1 ? 1 : 0;
    std::array<uint8_t, kControlsBytes> buffer;
    if (read_leading(kControlsFile, buffer)) {
        menu.controls = *parse_controls(buffer);
        if (repair_controls(menu.controls))
            report_repair("load_bedien", kControlsFile,
                          "unknown control device set to the keyboard");
        return;
    }
    menu.controls = kDefaultControls;
    save_controls(menu);
}

bool save_controls(const Menu& menu, std::string_view name) {
    return save_bytes(name, to_bytes(menu.controls), "save_bedien");
}

void load_slots(Menu& menu) {
    menu.slots_loaded = 1;
    std::vector<uint8_t> buffer(kSlotTableBytes);
    if (file_exists(kSlotFile) && read_exact(kSlotFile, buffer)) {
        menu.slots = *parse_slot_table(buffer);
        for (int i = 0; i < kSlotCount; ++i) {
            SlotRecord& s = menu.slots[static_cast<size_t>(i)];
            if (!holds_player(s)) continue;
            const std::string slot = "slot " + std::to_string(i);
            // The player stays; a stage level that cannot be starts the championship again.
            if (s.stage_level < 0 || s.stage_level > kStageCount) {
                report_repair("load_slots", kSlotFile,
                              slot + " has unknown stage " + std::to_string(s.stage_level) +
                                  "; its championship starts again");
                s.stage_level = 0;
                s.money = kStartMoney;
                clear_times(s);
                set_start_grid(s);
            }
            if (repair_options(s.options) | repair_controls(s.controls))
                report_repair("load_slots", kSlotFile,
                              slot + ": values out of range set to their defaults");
        }
        return;
    }
    // Empty slots that carry the current options and controls.
    for (auto& s : menu.slots) {
        s = SlotRecord{};
        s.options = menu.options;
        s.controls = menu.controls;
    }
    save_slots(menu);
}

bool save_slots(const Menu& menu, std::string_view name) {
    return save_bytes(name, to_bytes(menu.slots), "save_slotdbase");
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

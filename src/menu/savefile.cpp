// Save files that cannot be read are kept; out-of-range values are reset at load, so a save
// folder written by another program or damaged on disk never stops the game.
#include "menu/savefile.h"

#include <algorithm>
#include <cstdio>

#include "platform/log.h"
#include "xvga/fileio.h"

namespace z8 {
namespace {

constexpr int16_t kMaxDisplayMode = 2;
constexpr int16_t kMaxStageValue = 9;  // stage texts 0-9

}  // namespace

// Names are compared byte for byte, so every caller has to spell a file the same way for its kept
// state to be found.
bool is_kept_file(const Menu& menu, std::string_view name) {
    return std::find(menu.kept_files.begin(), menu.kept_files.end(), name) != menu.kept_files.end();
}

// A missing and a short file count alike. Either one may be replaced only while its name is not in
// kept_files, which makes `replace` the one result that tells callers to write defaults at once.
SaveLoad read_save_file(Menu& menu, std::string_view name, std::span<uint8_t> buffer,
                        const char* operation) {
    switch (read_leading(name, buffer)) {
        case ReadResult::ok:
            return SaveLoad::read;
        case ReadResult::missing:
        case ReadResult::too_short:
            if (!is_kept_file(menu, name)) return SaveLoad::replace;
            // Gone or cut since it was kept: still not ours to replace in this run.
            return SaveLoad::unreadable_again;
        case ReadResult::unreadable:
            break;
    }
    // Checked before the name is added, so a name enters the list once and the log line below
    // appears once, however many passes meet the same failure.
    if (is_kept_file(menu, name)) return SaveLoad::unreadable_again;
    menu.kept_files.emplace_back(name);
    log_line(std::string(operation) + ": cannot read " + save_path(name).string() +
             "; using the defaults and leaving the file as it is");
    return SaveLoad::first_unreadable;
}

bool write_save_file(const Menu& menu, std::string_view name, std::span<const uint8_t> bytes,
                     const char* operation) {
    // Refused without a log line, since read_save_file already logged when it put the name in the
    // list.
    if (is_kept_file(menu, name)) return false;
    if (write_file(name, bytes)) return true;
    log_line(std::string(operation) + ": cannot write " + save_path(name).string());
    return false;
}

// `where` goes in front of each text: empty for the current options, "slot 3 " when repair_slots
// passes the options of slot 3.
std::vector<std::string> repair_options(OptionsRecord& options, const std::string& where) {
    std::vector<std::string> changes;
    // Fields the menus and the race use as indexes or modes; others are kept as read.
    auto fix = [&](int16_t& field, const char* what, int16_t hi, int16_t value) {
        if (field >= 0 && field <= hi) return;
        // The text is built before the field is overwritten because it quotes the bad value. A
        // music volume of 7 in slot 3 gives "slot 3 music volume 7 reset to " and then the
        // default.
        changes.push_back(where + what + " " + std::to_string(field) + " reset to " +
                          std::to_string(value));
        field = value;
    };
    fix(options.sound, "sound mode", 3, kDefaultOptions.sound);
    fix(options.display_mode, "display mode", kMaxDisplayMode, kDefaultOptions.display_mode);
    fix(options.horizon, "horizon", 1, kDefaultOptions.horizon);
    fix(options.dashboard, "dashboard", 1, kDefaultOptions.dashboard);
    fix(options.detail, "detail", 1, kDefaultOptions.detail);
    fix(options.music_volume, "music volume", 4, kDefaultOptions.music_volume);
    fix(options.effects_volume, "effects volume", 4, kDefaultOptions.effects_volume);
    return changes;
}

std::vector<std::string> repair_controls(ControlsRecord& controls, const std::string& where) {
    if (controls.control_device >= 0 && controls.control_device <= 2) return {};
    std::vector<std::string> changes{where + "control device " +
                                     std::to_string(controls.control_device) +
                                     " reset to the keyboard"};
    controls.control_device = 0;
    return changes;
}

std::vector<std::string> repair_slots(SlotTable& slots) {
    std::vector<std::string> changes;
    for (size_t i = 0; i < slots.size(); ++i) {
        SlotRecord& s = slots[i];
        const std::string where = "slot " + std::to_string(i) + " ";
        // Handled before the level check, so a slot emptied here keeps its stage level and gets no
        // second message about it.
        if (s.in_use > 1) {
            changes.push_back(where + "in-use flag " + std::to_string(s.in_use) +
                              " treated as empty");
            s.in_use = 0;
        }
        // Only a player's level is ever used; an empty slot keeps whatever it holds.
        if (s.in_use == 1 && (s.stage_level < 0 || s.stage_level > kStageCount)) {
            // kStageCount itself is in range: it means that all stages are driven, and
            // slot_total_seconds then sums that many times. Anything beyond would end in the fatal
            // error of slot_check_level.
            changes.push_back(where + "stage level " + std::to_string(s.stage_level) +
                              " reset to 0");
            s.stage_level = 0;
        }
        // Empty slots are repaired too, so the options and controls of all slots are in range
        // after this, whether or not a player is in them.
        for (std::string& c : repair_options(s.options, where)) changes.push_back(std::move(c));
        for (std::string& c : repair_controls(s.controls, where)) changes.push_back(std::move(c));
    }
    return changes;
}

std::vector<std::string> repair_scores(ScoreTables& scores) {
    // Bad values are only counted, so a badly damaged file gives one short text, such as "3 stage
    // values out of range reset to 0".
    int count = 0;
    for (auto& table : scores)
        for (auto& entry : table)
            if (entry.stage_value < 0 || entry.stage_value > kMaxStageValue) {
                // Left alone, a large bad value would also outrank real results, because
                // goes_before in score.cpp compares the stage value first.
                entry.stage_value = 0;
                ++count;
            }
    if (count == 0) return {};
    return {std::to_string(count) + " stage value" + (count == 1 ? "" : "s") +
            " out of range reset to 0"};
}

void report_repairs(const char* operation, std::string_view name,
                    const std::vector<std::string>& changes) {
    // Callers pass the result of a repair straight in; a file with nothing to repair leaves no
    // line in the log.
    if (changes.empty()) return;
    std::string line;
    for (const std::string& c : changes) line += (line.empty() ? "" : "; ") + c;
    log_line(std::string(operation) + ": " + save_path(name).string() + ": " + line);
}

}  // namespace z8

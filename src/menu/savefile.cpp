// Save files that cannot be read are kept; out-of-range values are reset at load, so a save
// folder written by another program or damaged on disk never stops the game.
#include "menu/savefile.h"

#include <algorithm>
#include <cstdio>

#include "xvga/fileio.h"

namespace z8 {
namespace {

constexpr int16_t kMaxDisplayMode = 2;
constexpr int16_t kMaxStageValue = 9;  // stage texts 0-9

}  // namespace

bool is_kept_file(const Menu& menu, std::string_view name) {
    return std::find(menu.kept_files.begin(), menu.kept_files.end(), name) != menu.kept_files.end();
}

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
    if (is_kept_file(menu, name)) return SaveLoad::unreadable_again;
    menu.kept_files.emplace_back(name);
    std::fprintf(stderr, "%s: cannot read %s; using the defaults and leaving the file as it is\n",
                 operation, save_path(name).string().c_str());
    return SaveLoad::first_unreadable;
}

bool write_save_file(const Menu& menu, std::string_view name, std::span<const uint8_t> bytes,
                     const char* operation) {
    if (is_kept_file(menu, name)) return false;
    if (write_file(name, bytes)) return true;
    std::fprintf(stderr, "%s: cannot write %s\n", operation, save_path(name).string().c_str());
    return false;
}

std::vector<std::string> repair_options(OptionsRecord& options, const std::string& where) {
    std::vector<std::string> changes;
    if (options.display_mode < 0 || options.display_mode > kMaxDisplayMode) {
        changes.push_back(where + "display mode " + std::to_string(options.display_mode) +
                          " reset to " + std::to_string(kDefaultOptions.display_mode));
        options.display_mode = kDefaultOptions.display_mode;
    }
    return changes;
}

std::vector<std::string> repair_slots(SlotTable& slots) {
    std::vector<std::string> changes;
    for (size_t i = 0; i < slots.size(); ++i) {
        SlotRecord& s = slots[i];
        const std::string where = "slot " + std::to_string(i) + " ";
        if (s.in_use > 1) {
            changes.push_back(where + "in-use flag " + std::to_string(s.in_use) +
                              " treated as empty");
            s.in_use = 0;
        }
        // Only a player's level is ever used; an empty slot keeps whatever it holds.
        if (s.in_use == 1 && (s.stage_level < 0 || s.stage_level > kStageCount)) {
            changes.push_back(where + "stage level " + std::to_string(s.stage_level) +
                              " reset to 0");
            s.stage_level = 0;
        }
        for (std::string& c : repair_options(s.options, where)) changes.push_back(std::move(c));
    }
    return changes;
}

std::vector<std::string> repair_scores(ScoreTables& scores) {
    int count = 0;
    for (auto& table : scores)
        for (auto& entry : table)
            if (entry.stage_value < 0 || entry.stage_value > kMaxStageValue) {
                entry.stage_value = 0;
                ++count;
            }
    if (count == 0) return {};
    return {std::to_string(count) + " stage value" + (count == 1 ? "" : "s") +
            " out of range reset to 0"};
}

void report_repairs(const char* operation, std::string_view name,
                    const std::vector<std::string>& changes) {
    if (changes.empty()) return;
    std::string line;
    for (const std::string& c : changes) line += (line.empty() ? "" : "; ") + c;
    std::fprintf(stderr, "%s: %s: %s\n", operation, save_path(name).string().c_str(), line.c_str());
}

}  // namespace z8

// Reading and writing the four save files with what a damaged or foreign save folder needs: a
// file that exists but cannot be read is kept (never written over in this run), and values that
// no save of ours holds and that the menus could not show are reset at load.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "menu/j8types.h"
#include "menu/mod.h"

namespace z8 {

enum class SaveLoad {
    read,              // the buffer holds the file's leading bytes
    replace,           // missing or short: build the defaults and save them at once
    first_unreadable,  // exists but cannot be read: defaults in memory, the file is kept (said
                       // once)
    unreadable_again,  // still kept from an earlier pass: memory keeps what it holds
};

// Reads the leading buffer.size() bytes of `name`. On the first failure to read an existing
// file, logs "{operation}: cannot read {path}; ..." and keeps the file for the rest of the run.
SaveLoad read_save_file(Menu& menu, std::string_view name, std::span<uint8_t> buffer,
                        const char* operation);

bool is_kept_file(const Menu& menu, std::string_view name);

// Replaces `name` with `bytes` unless it is kept; false when kept or when the write fails (then
// "{operation}: cannot write {path}" is logged).
bool write_save_file(const Menu& menu, std::string_view name, std::span<const uint8_t> bytes,
                     const char* operation);

// Repairs of loaded records. Each returns what it changed, one short text per change, empty
// when everything was in range.
//  - options: `display_mode` outside 0-2 (it picks the options screen's form), `sound` outside
//    0-3, the volumes outside 0-4 and horizon, dashboard and detail outside 0-1 get their
//    defaults.
//  - controls: a `control_device` outside 0-2 becomes the keyboard.
//  - slots: an `in_use` other than 0 and 1 makes the slot empty; a player's `stage_level`
//    outside 0-6 becomes 0 (the player is kept and starts the championship again); the
//    options and controls of every slot as above.
//  - scores: a `stage_value` outside 0-9 (the stage texts) becomes 0.
std::vector<std::string> repair_options(OptionsRecord& options, const std::string& where = {});
std::vector<std::string> repair_controls(ControlsRecord& controls, const std::string& where = {});
std::vector<std::string> repair_slots(SlotTable& slots);
std::vector<std::string> repair_scores(ScoreTables& scores);

// One line "{operation}: {path}: change; change; ..." when there are changes.
void report_repairs(const char* operation, std::string_view name,
                    const std::vector<std::string>& changes);

}  // namespace z8

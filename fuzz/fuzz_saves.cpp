// Save-file parsers and the slot and score operations on whatever a damaged file holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "menu/j8types.h"
#include "menu/mod.h"
#include "menu/savefile.h"
#include "menu/score.h"
#include "menu/slot.h"

namespace {

// Parsing and writing back gives the leading bytes unchanged.
template <typename T>
void round_trip(std::span<const uint8_t> bytes, std::optional<T> parsed, size_t size) {
    if (bytes.size() < size) {
        if (parsed) std::abort();
        return;
    }
    if (!parsed) std::abort();
    auto out = z8::to_bytes(*parsed);
    if (out.size() != size || !std::equal(out.begin(), out.end(), bytes.begin())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    round_trip(bytes, z8::parse_options(bytes), z8::kOptionsBytes);
    round_trip(bytes, z8::parse_controls(bytes), z8::kControlsBytes);
    round_trip(bytes, z8::parse_slot_table(bytes), z8::kSlotTableBytes);
    round_trip(bytes, z8::parse_score_tables(bytes), z8::kScoreFileBytes);

    // Slot queries on a table read from the input (the input repeated to fill it).
    std::vector<uint8_t> filled(z8::kSlotTableBytes + z8::kScoreFileBytes);
    for (size_t i = 0; size > 0 && i < filled.size(); ++i) filled[i] = data[i % size];
    auto menu = z8::Menu::create();
    menu->slots = *z8::parse_slot_table(filled);
    menu->scores = *z8::parse_score_tables(std::span(filled).subspan(z8::kSlotTableBytes));
    menu->options = *z8::parse_options(filled);
    menu->slots_loaded = 1;
    // As loading does: whatever the file held, every slot can be shown afterwards.
    z8::repair_options(menu->options);
    z8::repair_slots(menu->slots);
    z8::repair_scores(menu->scores);
    if (menu->options.display_mode < 0 || menu->options.display_mode > 2) std::abort();
    for (const auto& table : menu->scores)
        for (const auto& entry : table)
            if (entry.stage_value < 0 || entry.stage_value > 9) std::abort();
    int active = z8::find_active_slot(*menu);
    if (active < 0 || active >= z8::kSlotCount) std::abort();
    for (int s = 0; s < z8::kSlotCount; ++s) {
        z8::slot_name(*menu, s);
        z8::slot_total_time_text(*menu, s);
    }
    if (z8::holds_player(menu->slots[static_cast<size_t>(active)])) z8::make_current(*menu, active);
    std::string name(reinterpret_cast<const char*>(data), std::min<size_t>(size, 40));
    for (auto& table : menu->scores) {
        z8::insert_score(table, name, static_cast<int32_t>(size), static_cast<int16_t>(size % 8),
                         0);
    }
    z8::delete_player(*menu, active);
    z8::create_player(*menu, active, name);
    return 0;
}

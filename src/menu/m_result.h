// The screens after a race: the stage result, the championship standings and the score view of
// a new best time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "menu/mod.h"

namespace z8 {

// The five computer drivers, in the order of the hand-off record's racer fields.
inline constexpr std::array<std::string_view, 5> kDriverNames{
    "Velmar Tusk", "Orin Kastel", "Hendo Vrask", "Larik Monde", "Pim Zorvel"};

struct StandingsEntry {
    std::string name;
    int32_t total = 0;  // seconds over the stages driven
    bool player = false;
};

// The player and the five drivers by their totals over stages 1..stages, smallest first; equal
// totals by name (bytewise, a prefix first), and otherwise in the order player, drivers 1-5.
std::vector<StandingsEntry> championship_standings(const SlotRecord& slot, std::string_view player,
                                                   int stages);

// Stage 1-6 just driven, from the active slot: places 1-6 with names and stage times.
void run_stage_result_screen(Menu& menu, int stage);
// The standings after `stages` stages (TStand.pcx, or TStand2.pcx after the sixth).
void run_standings_screen(Menu& menu, int stages);
// Score table 0 (overall) or 1-6 (a stage) with its new entry.
void run_result_score_view(Menu& menu, int table);

}  // namespace z8

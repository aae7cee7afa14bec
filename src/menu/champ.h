// The championship's two meeting points with the race: filling the hand-off record before a
// race and taking its result afterwards.
#pragma once

#include "menu/mod.h"
#include "xvga/race_info.h"

namespace z8 {

// Fills `info` for the active slot: stage, money, start grid, options and keys.
void prepare_race(Menu& menu, RaceInfo& info);

// Takes a driven race's result; true: go on to the main menu, false: to the start screen.
bool process_race_result(Menu& menu, RaceInfo& info);

// Enters the active player's total so far into the overall table (stage level 1 or more).
void enter_total_in_overall_table(Menu& menu);

}  // namespace z8

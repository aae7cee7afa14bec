// The players screen: choose, create or delete a player from the main menu.
#pragma once

#include "menu/mod.h"

namespace z8 {

// Cancel (or Escape, or a quit) restores the slot table as it was on entry.
void run_players_screen(Menu& menu);

}  // namespace z8

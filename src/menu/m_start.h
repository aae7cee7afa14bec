// The start screen: pick or create the player when the game starts.
#pragma once

#include "menu/mod.h"

namespace z8 {

// False when the player chose to end the game.
bool run_start_screen(Menu& menu, bool first);

// The player list of the start and players screens: ten rows with `selected` highlighted,
// drawn into `page`. row_anim 5 (start screen) or 0 (players screen); stage_fit 250 or 128.
void draw_player_rows(Menu& menu, Page& page, const Palette& palette, int selected, int row_anim,
                      int stage_fit);
// One row (slot k) in its normal or selected look.
void draw_player_row(Menu& menu, Page& page, const Palette& palette, int slot, bool selected,
                     int row_anim, int stage_fit);

// Moves the list's selection to `to` with a click, redrawing the two rows on `page`.
void select_row(Menu& menu, int page, int& selected, int to, int row_anim, int stage_fit);

// The delete question for the player in `slot` (voice "MNS_02.wav"); afterwards the active slot
// is recomputed and returned.
int ask_delete_player(Menu& menu, int slot, int& click, int& voice);

// The slot's options and controls become the current ones; the slot becomes active.
void make_player_current(Menu& menu, int slot);

}  // namespace z8

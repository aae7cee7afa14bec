// The main menu: the player panel and the dispatcher to every other screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "menu/mod.h"

namespace z8 {

inline constexpr int32_t kRaceWanted = 40;
inline constexpr int32_t kEndGame = 255;

// Shown on entering the main menu after a race whose result could not be saved.
inline constexpr std::string_view kUnsavedResultText =
    "Je uitslag kon niet worden bewaard: de map met de spelgegevens is vol of alleen-lezen. "
    "Het spel onthoudt hem en bewaart hem zodra het weer kan.";

// kRaceWanted or kEndGame.
int32_t run_main_menu(Menu& menu, RaceInfo& info);

// Background, player panel, entry cascade, stage picture, form Mm, presented. from_outside:
// the background's palette is taken too (entering the main menu rather than returning to it).
void draw_main_menu(Menu& menu, bool from_outside);
void draw_player_panel(Menu& menu);

// Texts of the player panel.
std::string_view device_name(int32_t control_device);
std::string_view display_mode_name(int32_t display_mode);

}  // namespace z8

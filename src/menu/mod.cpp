// Creation of the menu state and the load/save steps around each pass through the menus.
#include "menu/mod.h"

#include "menu/score.h"
#include "menu/slot.h"
#include "xvga/inifile.h"

namespace z8 {

std::unique_ptr<Menu> Menu::create() {
    auto menu = std::make_unique<Menu>();
    menu->scores = default_score_tables();
    return menu;
}

void reset_game_state(Menu& menu, RaceInfo& info) {
    load_options(menu);
    load_controls(menu);
    load_slots(menu);
    load_scores(menu);
    load_race_info(info);
    int newest = find_active_slot(menu);
    if (holds_player(slot_at(menu, newest))) make_current(menu, newest);
    for (int32_t key : {13, 32, 27}) menu.stop_keys.add(key);
}

void save_game_state(Menu& menu, const RaceInfo& info) {
    save_options(menu);
    save_controls(menu);
    store_options_in_active_slot(menu);
    save_slots(menu);
    save_scores(menu);
    save_race_info(info);
    menu.stop_keys.clear();
}

}  // namespace z8

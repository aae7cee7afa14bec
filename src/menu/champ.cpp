// The championship's meeting points with the race.
#include "menu/champ.h"

#include "menu/score.h"
#include "menu/slot.h"

namespace z8 {

void prepare_race(Menu& menu, RaceInfo& info) {
    const int s = menu.active_slot;
    const SlotRecord& slot = slot_at(menu, s);
    info.race_done = 0;
    info.money = slot.money;
    info.active_slot = static_cast<int16_t>(s);
    const OptionsRecord& o = menu.options;
    info.sound = o.sound;
    info.resolution = o.resolution;
    info.view = o.view;
    info.display_mode = o.display_mode;
    info.horizon = o.horizon;
    info.dashboard = o.dashboard;
    info.detail = o.detail;
    info.camera = o.camera;
    info.music_volume = o.music_volume;
    info.effects_volume = o.effects_volume;
    const ControlsRecord& c = menu.controls;
    info.control_device = static_cast<int16_t>(c.control_device);
    info.key_left = static_cast<int16_t>(c.key_left);
    info.key_right = static_cast<int16_t>(c.key_right);
    info.key_gas = static_cast<int16_t>(c.key_gas);
    info.key_brake = static_cast<int16_t>(c.key_brake);
    info.key_action1 = static_cast<int16_t>(c.key_action1);
    info.key_action2 = static_cast<int16_t>(c.key_action2);
    const int level = slot.stage_level;
    slot_check_level(level);
    info.stage = static_cast<int16_t>(level);
    if (level == 0) {
        info.position = 6;
        info.racer_position = {1, 2, 3, 4, 5};
    } else {
        const size_t stage = static_cast<size_t>(level - 1);
        info.position = slot.position[stage];
        for (size_t d = 0; d < kRacerCount; ++d)
            info.racer_position[d] = slot.racer_position[d][stage];
    }
    info.final = 0;
    info.ended_by = 0;
    info.time = 0;
    info.racer_time = {};
}

bool process_race_result(Menu& menu, RaceInfo& info) {
    // The result screens and the standings come with the championship; until a race can be
    // driven to the end nothing is recorded.
    menu.active_slot = info.active_slot;
    slot_check_index(menu.active_slot);
    return true;
}

void enter_total_in_overall_table(Menu& menu) {
    const int s = menu.active_slot;
    const SlotRecord& slot = slot_at(menu, s);
    if (slot.stage_level < 1) return;
    insert_score(menu.scores[0], slot_name(menu, s), slot_total_seconds(menu, s),
                 static_cast<int16_t>(slot.stage_level - 1), slot.money);
}

}  // namespace z8

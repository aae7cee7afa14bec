// The championship's meeting points with the race.
#include "menu/champ.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "gfx/screen.h"
#include "menu/m_result.h"
#include "menu/score.h"
#include "menu/slot.h"
#include "platform/fatal.h"
#include "platform/log.h"

namespace z8 {

// Copies championship state into the hand-off record before a race and books the outcome into the
// player's slot afterwards. prepare_race clears race_done, and process_race_result books only when
// it is set, clearing it again so that a result counts once. The slot's stage_level is the number
// of stages already driven: while booking it is the array index of the stage just finished, and
// while preparing, one less is the index of the stage before. After the last stage the total
// enters the overall table and the slot is freed.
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
    // The first race has no earlier result, so the player starts last behind the other five. Later
    // grids repeat the finish of the stage before: level 2 reads index 1, the result of stage 2.
    if (level == 0) {
        info.position = 6;
        info.racer_position = {1, 2, 3, 4, 5};
    } else {
        const size_t stage = static_cast<size_t>(level - 1);
        info.position = slot.position[stage];
        for (size_t d = 0; d < kRacerCount; ++d)
            info.racer_position[d] = slot.racer_position[d][stage];
    }
    // Emptied so that nothing from an earlier race can be taken for this one's result.
    info.final = 0;
    info.ended_by = 0;
    info.time = 0;
    info.racer_time = {};
}

bool process_race_result(Menu& menu, RaceInfo& info) {
    // Taken over even when no race was driven, so the menu goes on with the slot named in the
    // record.
    menu.active_slot = info.active_slot;
    if (info.race_done == 0) return true;
    info.race_done = 0;
    SlotRecord& slot = slot_at(menu, menu.active_slot);
    if (!holds_player(slot)) {
        // Booked into an empty slot it would show up under "L E G E" with a stale stage.
        log_line("champ: the race result for slot " + std::to_string(menu.active_slot) +
                 " is dropped: the slot holds no player");
        return true;
    }
    const int level = slot.stage_level;
    // The level is about to index the per-stage arrays, so kStageCount itself is already too high:
    // a finished championship has no stage left to book.
    if (level < 0 || level > kStageCount - 1)
        fatal("slot_check_level: unknown stage " + std::to_string(level));

    // The stage just driven is stage level + 1.
    const size_t k = static_cast<size_t>(level);
    slot.time[k] = info.time;
    slot.position[k] = info.position;
    for (size_t d = 0; d < kRacerCount; ++d) {
        slot.racer_time[d][k] = info.racer_time[d];
        slot.racer_position[d][k] = info.racer_position[d];
    }
    slot.money = info.money;
    // With level 2 on entry, the result went to index 2, the level becomes 3, and the screens and
    // the score table below use stage 3. Table 0 is the overall one, so stage tables are counted
    // from 1.
    slot.stage_level = static_cast<int16_t>(level + 1);
    const int stage = level + 1;

    play_music(sound_view(menu), menu.music_channel, "rock.wav");
    run_stage_result_screen(menu, stage);
    run_standings_screen(menu, stage);
    ScoreTable& best = menu.scores[static_cast<size_t>(stage)];
    insert_score(best, slot_name(menu, menu.active_slot), info.time, 0, slot.money);
    // The score view appears only when the table holds an entry marked as new.
    if (std::any_of(best.begin(), best.end(), [](const ScoreEntry& e) { return e.is_new; }))
        run_result_score_view(menu, stage);
    // Each call is one step of the fade; the loop ends when fade_step reports that nothing is left
    // to do.
    while (fade_step(menu, menu.music_channel)) {
    }
    if (stage < kStageCount) return true;

    // The championship is over: the player's total enters the overall table and the slot is freed.
    {
        // The block lets go of the screen lock before the score view below runs.
        auto s = screen().lock();
        for (Page& page : s->pages) clear_page(page, 0);
    }
    ScoreTable& overall = menu.scores[0];
    // Has to come before delete_player: the name, the total and the money are still read from the
    // slot.
    insert_score(overall, slot_name(menu, menu.active_slot),
                 slot_total_seconds(menu, menu.active_slot), kStageCount, slot.money);
    if (std::any_of(overall.begin(), overall.end(), [](const ScoreEntry& e) { return e.is_new; }))
        run_result_score_view(menu, 0);
    delete_player(menu, menu.active_slot);
    menu.active_slot = find_active_slot(menu);
    return false;
}

void enter_total_in_overall_table(Menu& menu) {
    const int s = menu.active_slot;
    const SlotRecord& slot = slot_at(menu, s);
    // At level 0 no stage has been driven, so there is no total to enter.
    if (slot.stage_level < 1) return;
    insert_score(menu.scores[0], slot_name(menu, s), slot_total_seconds(menu, s),
                 static_cast<int16_t>(slot.stage_level - 1), slot.money);
}

}  // namespace z8

// The championship without a window: the standings order and a race that was not completed.
#include "menu/champ.h"

#include <gtest/gtest.h>

#include "menu/m_result.h"
#include "menu/slot.h"

namespace z8 {
namespace {

// Ranks hand-filled stage times through championship_standings, and feeds process_race_result two
// results that must leave the records alone. The standings tests need only a SlotRecord, a player
// name and the number of stages driven. The race tests copy a fresh menu's slot and score tables,
// make the call and compare, so each copy has to come after the setup and before the call.
TEST(Standings, TotalsOrderTheDriversAndEqualTotalsGoByName) {
    struct Case {
        const char* what;
        std::array<int32_t, 6> totals;  // stage 1 times: player, drivers 1-5
        std::string player;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"by total",
         {300, 250, 260, 270, 280, 290},
         "Eva",
         {"Velmar Tusk", "Orin Kastel", "Hendo Vrask", "Larik Monde", "Pim Zorvel", "Eva"}},
        {"equal totals by name",
         {250, 250, 250, 250, 250, 250},
         "Eva",
         {"Eva", "Hendo Vrask", "Larik Monde", "Orin Kastel", "Pim Zorvel", "Velmar Tusk"}},
        {"a prefix first",
         {250, 300, 300, 300, 300, 250},
         "Pim Zorvel Jr",
         {"Pim Zorvel", "Pim Zorvel Jr", "Hendo Vrask", "Larik Monde", "Orin Kastel",
          "Velmar Tusk"}},
        {"bytes, not letters",
         {250, 250, 300, 300, 300, 300},
         "velmar",
         {"Velmar Tusk", "velmar", "Hendo Vrask", "Larik Monde", "Orin Kastel", "Pim Zorvel"}},
    };
    for (const auto& c : cases) {
        SlotRecord slot{};
        slot.time[0] = c.totals[0];
        for (int d = 0; d < 5; ++d) slot.racer_time[d][0] = c.totals[d + 1];
        // With one stage driven this time must be ignored: if it counted, Eva in the equal-totals
        // case would have 10249 instead of 250 and drop from first to last.
        slot.time[1] = 9999;  // a stage not yet driven does not count
        const auto standings = championship_standings(slot, c.player, 1);
        // Fatal on purpose, since the loop below indexes six entries.
        ASSERT_EQ(standings.size(), 6u) << c.what;
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(standings[i].name, c.order[i]) << c.what << " place " << i + 1;
            // Comparing names suffices because no case gives the player a driver's name.
            EXPECT_EQ(standings[i].player, standings[i].name == c.player) << c.what;
        }
    }
}

TEST(Standings, TotalsAddTheStagesDriven) {
    SlotRecord slot{};
    slot.time = {100, 200, 300, 400, 500, 600};
    for (int d = 0; d < 5; ++d) slot.racer_time[d] = {1000, 1, 1, 1, 1, 1};
    // Eva has 100 + 200 + 300 = 600 against 1002 for each driver, so she is in front.
    EXPECT_EQ(championship_standings(slot, "Eva", 3).front().total, 600);
    // Over six stages the drivers reach only 1005 and Eva's 2100 puts her last.
    EXPECT_EQ(championship_standings(slot, "Eva", 6).back().total, 2100);
}

// A finished race whose slot holds no player (its file was damaged, say) books nothing, so no
// "L E G E" appears as a stage winner.
TEST(RaceResult, AResultForAnEmptySlotIsDroppedWithALogLine) {
    auto menu = Menu::create();
    menu->slots_loaded = 1;
    const SlotTable before = menu->slots;
    const ScoreTables scores = menu->scores;
    RaceInfo info = race_info_defaults();
    info.active_slot = 4;
    info.race_done = 1;
    info.time = 100;
    info.position = 1;
    testing::internal::CaptureStderr();
    // True does not mean that something was booked: a dropped result returns it too.
    EXPECT_TRUE(process_race_result(*menu, info));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "champ: the race result for slot 4 is dropped: the slot holds no player\n");
    EXPECT_EQ(menu->slots, before);
    EXPECT_EQ(menu->scores, scores);
}

TEST(RaceResult, ARaceNotCompletedRecordsNothing) {
    auto menu = Menu::create();
    menu->slots_loaded = 1;
    // Slot 3 gets a player so that race_done alone decides the outcome.
    create_player(*menu, 3, "Eva");
    const SlotTable before = menu->slots;
    const ScoreTables scores = menu->scores;
    RaceInfo info = race_info_defaults();
    info.active_slot = 3;
    info.race_done = 0;
    info.time = 100;
    info.position = 1;
    info.money = 99999;
    EXPECT_TRUE(process_race_result(*menu, info));
    // The race's slot is the active one even though nothing is recorded.
    EXPECT_EQ(menu->active_slot, 3);
    EXPECT_EQ(menu->slots, before);
    EXPECT_EQ(menu->scores, scores);
}

}  // namespace
}  // namespace z8

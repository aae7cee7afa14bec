// A whole championship in the real game with --fake-race 2 on the demo disc: six races through
// the main menu, every result, standings and score view answered, the winner's movie, the start
// screen after it; the save files afterwards, computed here from the rules of the game.
#include <gtest/gtest.h>

#include "menu/game_run.h"

namespace z8 {
namespace {

constexpr uint32_t kPlayerColour = 0x0A0FFF, kOtherColour = 0x0AFAFF;

// Score entries as the file stores them, written by hand.
void put_entry(std::vector<uint8_t>& out, const std::string& name, int32_t time, int16_t stage,
               int16_t is_new, int32_t money) {
    std::string n = name;
    n.resize(32, '\0');
    out.insert(out.end(), n.begin(), n.end());
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(time >> (8 * b)));
    for (int b = 0; b < 2; ++b) out.push_back(static_cast<uint8_t>(stage >> (8 * b)));
    for (int b = 0; b < 2; ++b) out.push_back(static_cast<uint8_t>(is_new >> (8 * b)));
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(money >> (8 * b)));
}

class Championship : public test::GameRun {
  protected:
    struct Row {
        std::string name;
        int32_t time;
        bool player;
    };
    // A list of six rows as the result and standings screens draw them.
    void check_list(const std::string& shot_name, const std::string& picture,
                    const std::vector<Row>& rows) {
        const test::Shot s = shot(shot_name);
        expect_background(s, picture);
        select_font(2);
        for (int offset : {2, 1, 0})
            for (size_t i = 0; i < rows.size(); ++i) {
                const uint32_t colour = offset ? 0 : rows[i].player ? kPlayerColour : kOtherColour;
                set_font_colours(2, colour, colour);
                const int y = 155 + 25 * static_cast<int>(i) + offset;
                draw_text(2, 44 + offset, y, std::to_string(i + 1));
                draw_text(2, 82 + offset, y, rows[i].name);
                const int t = rows[i].time;
                char text[32];
                std::snprintf(text, sizeof text, "%02du%02dm%02ds", t / 3600, t / 60 % 60, t % 60);
                draw_text(2, 484 + offset, y, text);
            }
        EXPECT_EQ(differences(s, 36, 124, 628, 310), 0) << shot_name;
    }
};

TEST_F(Championship, SixFakeRacesEndWithTheSlotFreeAndThePlayerInTheBestTimes) {
    seed_player("Eva", kDefaultOptions, kDefaultControls);
    auto script = to_main_menu();
    for (int stage = 1; stage <= 6; ++stage) {
        const std::string k = std::to_string(stage);
        // The race, then (after the sixth) the winner's movie.
        append(script, {"key enter", stage == 6 ? "wait 7000" : "wait 3500"});
        append(script, {"shot " + shot_path("result" + k), "key enter", "wait 2500"});
        append(script, {"shot " + shot_path("standings" + k), "key enter", "wait 2500"});
        append(script, {"key enter", "wait 3000"});                  // a new best stage time
        if (stage == 6) append(script, {"key enter", "wait 3000"});  // a new overall entry
    }
    // The start screen asks for a new player: cancelled, then Escape ends the game.
    append(script, {"key escape", "wait 2000", "key escape", "wait 3000", "quit"});
    run_game(script, "--fake-race 2");

    // Fake position 2: the drivers take places 1, 3, 4, 5, 6; a place p takes 240 + 7p seconds.
    check_list("result1", "Etappe1.pcx",
               {{"Velmar Tusk", 247, false},
                {"Eva", 254, true},
                {"Orin Kastel", 261, false},
                {"Hendo Vrask", 268, false},
                {"Larik Monde", 275, false},
                {"Pim Zorvel", 282, false}});
    check_list("standings1", "TStand.pcx",
               {{"Velmar Tusk", 247, false},
                {"Eva", 254, true},
                {"Orin Kastel", 261, false},
                {"Hendo Vrask", 268, false},
                {"Larik Monde", 275, false},
                {"Pim Zorvel", 282, false}});
    check_list("standings6", "TStand2.pcx",
               {{"Velmar Tusk", 6 * 247, false},
                {"Eva", 6 * 254, true},
                {"Orin Kastel", 6 * 261, false},
                {"Hendo Vrask", 6 * 268, false},
                {"Larik Monde", 6 * 275, false},
                {"Pim Zorvel", 6 * 282, false}});

    // The slot is free again.
    const auto slots = save_file("SLOT.J8R");
    ASSERT_EQ(slots.size(), kSlotTableBytes);
    EXPECT_EQ(slots[0], 0) << "in use";
    EXPECT_EQ(slots[1], 0) << "stamp";

    // Best times: the player first in every table with 254 s a stage (1524 s, "Uitgereden",
    // overall) and the money after each race (1000 + 500 a race); the entries of the last pass
    // are still marked new in the file.
    const char* overall[] = {"Velmar", "Tobrin", "Calvex", "Dormel", "Hendo",
                             "Larik",  "Pim",    "Orin",   "Feskar"};
    const int overall_time[] = {2600, 2700, 2800, 2900, 3000, 3100, 3200, 3400, 3500};
    const int16_t overall_stage[] = {6, 6, 5, 5, 4, 4, 3, 3, 2};
    const char* stages[6][9] = {
        {"Ansfeld", "Pralo", "Calvex", "Velmar", "Jusk", "Larik", "Hendo", "Stavlo", "Hermo"},
        {"Kalvi", "Joster", "Tobrin", "Pim", "Hendo", "Dormel", "Stevira", "Rondel", "Hasko"},
        {"Ilvo", "Gerdo", "Lumo", "Sonvi", "Patrel", "Larik", "Pim", "Evira", "Feskar"},
        {"Sandel", "Hendo", "Hermo", "Dormel", "Hendo", "Larik", "Pim", "Hasko", "Davro"},
        {"Kesk", "Velmar", "Marvo", "Annik", "Palvo", "Jorp", "Frevo", "Biora", "Ingra"},
        {"Velmar", "Tobrin", "Calvex", "Dormel", "Hendo", "Larik", "Pim", "Orin", "Feskar"},
    };
    const int stage_time[] = {600, 700, 800, 900, 1000, 1100, 1200, 1400, 1500};
    std::vector<uint8_t> expected;
    put_entry(expected, "Eva", 6 * 254, 6, 1, 4000);
    for (int r = 0; r < 9; ++r)
        put_entry(expected, overall[r], overall_time[r], overall_stage[r], 0, 0);
    for (int s = 0; s < 6; ++s) {
        put_entry(expected, "Eva", 254, 0, s == 5 ? 1 : 0, 1000 + 500 * (s + 1));
        for (int r = 0; r < 9; ++r) put_entry(expected, stages[s][r], stage_time[r], 0, 0, 0);
    }
    EXPECT_EQ(save_file("SCORE.J8R"), expected);
}

}  // namespace
}  // namespace z8

// The score screen reached from the main menu in the real game on the demo disc: the active
// player's stage table first, all seven tables by their tabs, the player's total shown in the
// overall table only while the screen runs.
#include <gtest/gtest.h>

#include "demo/demo.h"
#include "menu/game_run.h"
#include "menu/score.h"
#include "menu/txttool.h"

namespace z8 {
namespace {

constexpr int kTitleSprites[7] = {242, 243, 244, 245, 246, 247, 241};  // animation 80
constexpr int kHeaderSprites[2] = {248, 249};                          // animation 81

class Scores : public test::GameRun {
  protected:
    // Table -1 (overall) or a stage 0-5 of `tables`, as the screen draws it.
    void check_table(const std::string& name, const ScoreTables& tables, int stage) {
        const test::Shot s = shot(name);
        const bool overall = stage < 0;
        expect_background(s, "Score.pcx");
        expect_drawn([&](Page& page, const Palette& palette) {
            for (int offset : {2, 1, 0})
                draw_score_rows(
                    page, palette, {2, 0, 0, kFontTransparent}, tables[overall ? 0 : stage + 1],
                    overall ? kScoreScreenOverall : kScoreScreenStage, offset, offset != 0);
        });
        expect_sprite(kTitleSprites[overall ? 6 : stage], 0, 112);
        expect_sprite(kHeaderSprites[overall ? 0 : 1], 0, 153);
        EXPECT_EQ(differences(s, 0, 112, 640, 407), 0) << name;
    }
};

TEST_F(Scores, AllSevenTablesShowAndTheTemporaryOverallEntryIsGoneAfterwards) {
    // A player after five stages of 100 seconds: a total of 500 enters the overall table as
    // "Etappe 5" ahead of the default entries of that stage value.
    SlotRecord p = seed_player("Dirk", kDefaultOptions, kDefaultControls, 5);
    {
        SlotTable slots = *parse_slot_table(save_file("SLOT.J8R"));
        for (int k = 0; k < 5; ++k) slots[0].time[k] = 100;
        put_save_file("SLOT.J8R", to_bytes(slots));
    }
    const ScoreTables defaults = default_score_tables();
    const auto score_file = to_bytes(defaults);
    put_save_file("SCORE.J8R", score_file);

    auto script = to_main_menu();
    append(script, {"key alt+c", "wait 2500"});
    script.push_back("shot " + shot_path("first"));
    for (int t = 0; t <= 6; ++t) {
        script.push_back("key alt+" + std::to_string(t));
        script.push_back("wait 600");
        script.push_back("shot " + shot_path("tab" + std::to_string(t)));
    }
    append(script, {"key alt+t", "wait 2500"});
    for (const auto& line : end_game()) script.push_back(line);
    run_game(script);

    ScoreTables shown = defaults;
    insert_score(shown[0], "Dirk", 500, 4, p.money);
    ASSERT_EQ(shown[0][4].is_new, 1);
    check_table("first", shown, 4);  // the last stage driven
    check_table("tab0", shown, -1);
    for (int t = 1; t <= 6; ++t) check_table("tab" + std::to_string(t), shown, t - 1);

    EXPECT_EQ(save_file("SCORE.J8R"), score_file);
    EXPECT_FALSE(std::filesystem::exists(save_ / "SCORE.TMP"));
}

}  // namespace
}  // namespace z8

// The championship in the real game with --fake-race on the demo disc: six races through the
// main menu with every result, standings and score view, the winner's movie and the start screen
// after it; a stage time that makes no best-time table; the main menu's restart question. The
// save files are checked against bytes computed here from the rules of the game.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "menu/game_run.h"
#include "res/smacker.h"

namespace z8 {
namespace {

constexpr uint32_t kPlayerColour = 0x0A0FFF, kOtherColour = 0x0AFAFF;
// The one button of the result and standings screens, and of the score view.
using Rect = std::array<int, 4>;  // x0, y0, x1, y1
constexpr Rect kListButton = {213, 391, 413, 431};
constexpr Rect kScoreButton = {217, 433, 417, 473};
constexpr Rect kScoreRows = {44, 155, 624, 405};

// The default best-time tables, written out here.
const char* const kOverallNames[10] = {"Velmar", "Tobrin", "Calvex", "Dormel", "Hendo",
                                       "Larik",  "Pim",    "Orin",   "Feskar", "Gorlan"};
constexpr int32_t kOverallTimes[10] = {2600, 2700, 2800, 2900, 3000, 3100, 3200, 3400, 3500, 3600};
constexpr int16_t kOverallStages[10] = {6, 6, 5, 5, 4, 4, 3, 3, 2, 2};
const char* const kStageNames[6][10] = {
    {"Ansfeld", "Pralo", "Calvex", "Velmar", "Jusk", "Larik", "Hendo", "Stavlo", "Hermo", "Cobbe"},
    {"Kalvi", "Joster", "Tobrin", "Pim", "Hendo", "Dormel", "Stevira", "Rondel", "Hasko", "Velmar"},
    {"Ilvo", "Gerdo", "Lumo", "Sonvi", "Patrel", "Larik", "Pim", "Evira", "Feskar", "Rudmo"},
    {"Sandel", "Hendo", "Hermo", "Dormel", "Hendo", "Larik", "Pim", "Hasko", "Davro", "Jelk"},
    {"Kesk", "Velmar", "Marvo", "Annik", "Palvo", "Jorp", "Frevo", "Biora", "Ingra", "Wilvo"},
    {"Velmar", "Tobrin", "Calvex", "Dormel", "Hendo", "Larik", "Pim", "Orin", "Feskar", "Gorlan"},
};
constexpr int32_t kStageTimes[10] = {600, 700, 800, 900, 1000, 1100, 1200, 1400, 1500, 1600};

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

void put_default_stage_tables(std::vector<uint8_t>& out) {
    for (const auto& names : kStageNames)
        for (int r = 0; r < 10; ++r) put_entry(out, names[r], kStageTimes[r], 0, 0, 0);
}

class Championship : public test::GameRun {
  protected:
    struct Row {
        std::string name;
        int32_t time;
        bool player;
    };

    // The pixels of the shot in the rectangle drawn in `colour`.
    static int pixels_in(const test::Shot& s, uint32_t colour, int x0, int y0, int x1, int y1) {
        const uint8_t index = nearest_colour(s.palette, colour);
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += s.pixels[y * 640 + x] == index;
        return n;
    }
    static int differences_in(const test::Shot& s, const Rect& r) {
        return differences(s, r[0], r[1], r[2], r[3]);
    }
    // Differences from the expected picture over the whole screen but some rectangles apart.
    static int differences_except(const test::Shot& s, std::initializer_list<Rect> apart) {
        int n = differences(s, 0, 0, 640, 480);
        for (const Rect& r : apart) n -= differences_in(s, r);
        return n;
    }

    // A result or standings screen: the whole picture as it must be, but for its button.
    void check_list(const std::string& shot_name, const std::string& picture,
                    const std::vector<Row>& rows) {
        const test::Shot s = shot(shot_name);
        expect_background(s, picture);
        expect_drawn([&](Page& page, const Palette& palette) {
            for (int offset : {2, 1, 0})
                for (size_t i = 0; i < rows.size(); ++i) {
                    const uint32_t colour = offset           ? 0
                                            : rows[i].player ? kPlayerColour
                                                             : kOtherColour;
                    const TextStyle style{2, colour, colour, kFontTransparent};
                    const int y = 155 + 25 * static_cast<int>(i) + offset;
                    draw_text(page, palette, style, 44 + offset, y, std::to_string(i + 1));
                    draw_text(page, palette, style, 82 + offset, y, rows[i].name);
                    const int t = rows[i].time;
                    char text[32];
                    std::snprintf(text, sizeof text, "%02du%02dm%02ds", t / 3600, t / 60 % 60,
                                  t % 60);
                    draw_text(page, palette, style, 484 + offset, y, text);
                }
        });
        EXPECT_EQ(differences_except(s, {kListButton}), 0) << shot_name;
        EXPECT_GT(differences_in(s, kListButton), 0) << shot_name << ": the button";
    }

    // A score view: the picture outside the ten rows and the button; in the rows, the new entry
    // (row `marked`) in the player's colour and the others in the list colour.
    void check_score_view(const std::string& shot_name, const std::string& picture, int marked) {
        const test::Shot s = shot(shot_name);
        expect_background(s, picture);
        EXPECT_EQ(differences_except(s, {kScoreRows, kScoreButton}), 0) << shot_name;
        EXPECT_GT(differences_in(s, kScoreButton), 0) << shot_name << ": the button";
        for (int r = 0; r < 10; ++r) {
            const int y = 155 + 25 * r;
            const int own = pixels_in(s, kPlayerColour, kScoreRows[0], y, kScoreRows[2], y + 25);
            const int other = pixels_in(s, kOtherColour, kScoreRows[0], y, kScoreRows[2], y + 25);
            if (r == marked) {
                EXPECT_GT(own, 200) << shot_name << " row " << r + 1;
                EXPECT_EQ(other, 0) << shot_name << " row " << r + 1;
            } else {
                EXPECT_EQ(own, 0) << shot_name << " row " << r + 1;
                EXPECT_GT(other, 200) << shot_name << " row " << r + 1;
            }
        }
    }

    // Whether the shot is one of the movie's frames, scaled to the screen, with its palette.
    bool shows_movie_frame(const std::string& shot_name, const std::string& movie_file) {
        const test::Shot s = shot(shot_name);
        auto movie = open_smacker(test::read_bytes(disc_ / movie_file));
        EXPECT_TRUE(movie) << movie_file;
        if (!movie) return false;
        while (decode_next_frame(*movie)) {
            bool same = movie->palette == s.palette.rgb;
            for (int y = 0; same && y < 480; ++y)
                for (int x = 0; same && x < 640; ++x)
                    same = s.pixels[y * 640 + x] ==
                           movie->frame[static_cast<size_t>(y * movie->height / 480 * movie->width +
                                                            x * movie->width / 640)];
            if (same) return true;
        }
        return false;
    }

    // A piece of the named picture, unchanged, shows which screen is up.
    void check_screen(const std::string& shot_name, const std::string& picture, int x0, int y0,
                      int x1, int y1) {
        const test::Shot s = shot(shot_name);
        expect_background(s, picture);
        EXPECT_EQ(differences(s, x0, y0, x1, y1), 0) << shot_name << " is not " << picture;
    }
};

TEST_F(Championship, SixFakeRacesEndWithTheSlotFreeAndThePlayerInTheBestTimes) {
    // A first start: the logo, then the start screen asks for the new player's name.
    std::vector<std::string> script = {"wait 1500", "key escape", "wait 1500",
                                       "key space", "wait 3500",  "text Eva",
                                       "wait 200",  "key enter",  "wait 3000"};
    for (int stage = 1; stage <= 6; ++stage) {
        const std::string k = std::to_string(stage);
        if (stage < 6) {
            append(script, {"key enter", "wait 3500"});
        } else {  // the race, then the winner's movie
            append(script, {"key enter", "wait 1200", "shot " + shot_path("movie1"), "wait 700",
                            "shot " + shot_path("movie2"), "wait 5000"});
        }
        append(script, {"shot " + shot_path("result" + k), "key enter", "wait 2500"});
        append(script, {"shot " + shot_path("standings" + k), "key enter", "wait 2500"});
        // A new best stage time, and after the sixth a new overall entry.
        append(script, {"shot " + shot_path("best" + k), "key enter", "wait 3000"});
        if (stage == 6) append(script, {"shot " + shot_path("overall"), "key enter", "wait 3000"});
    }
    // The start screen asks for a new player: cancelled, then Escape ends the game.
    append(script, {"key escape", "wait 2000", "shot " + shot_path("start"), "key escape",
                    "wait 3000", "quit"});
    run_game(script, "--fake-race 2");

    // Fake position 2: the drivers take places 1, 3, 4, 5, 6; a place p takes 240 + 7p seconds.
    const std::vector<Row> stage_rows = {{"Velmar Tusk", 247, false}, {"Eva", 254, true},
                                         {"Orin Kastel", 261, false}, {"Hendo Vrask", 268, false},
                                         {"Larik Monde", 275, false}, {"Pim Zorvel", 282, false}};
    check_list("result1", "Etappe1.pcx", stage_rows);
    check_list("result6", "Etappe6.pcx", stage_rows);
    check_list("standings1", "TStand.pcx", stage_rows);
    std::vector<Row> final_rows = stage_rows;
    for (auto& r : final_rows) r.time *= 6;
    check_list("standings6", "TStand2.pcx", final_rows);
    check_score_view("best1", "Score2.pcx", 0);
    check_score_view("overall", "Score3.pcx", 0);
    EXPECT_TRUE(shows_movie_frame("movie1", "J8WIN.SMK") ||
                shows_movie_frame("movie2", "J8WIN.SMK"))
        << "the winner's movie";
    check_screen("start", "NSPEL_1.PCX", 120, 0, 520, 88);

    // The slot is free again.
    const auto slots = save_file("SLOT.J8R");
    ASSERT_EQ(slots.size(), kSlotTableBytes);
    EXPECT_EQ(slots[0], 0) << "in use";
    EXPECT_EQ(slots[1], 0) << "stamp";

    // Best times: the player first in every table with 254 s a stage (1524 s, "Uitgereden",
    // overall) and the money after each race (1000 + 500 a race); the entries of the last pass
    // are still marked new in the file.
    std::vector<uint8_t> expected;
    put_entry(expected, "Eva", 6 * 254, 6, 1, 4000);
    for (int r = 0; r < 9; ++r)
        put_entry(expected, kOverallNames[r], kOverallTimes[r], kOverallStages[r], 0, 0);
    for (int s = 0; s < 6; ++s) {
        put_entry(expected, "Eva", 254, 0, s == 5 ? 1 : 0, 1000 + 500 * (s + 1));
        for (int r = 0; r < 9; ++r) put_entry(expected, kStageNames[s][r], kStageTimes[r], 0, 0, 0);
    }
    EXPECT_EQ(save_file("SCORE.J8R"), expected);
}

TEST_F(Championship, AStageTimeWorseThanTheTenthShowsNoScoreViewAndKeepsTheTable) {
    seed_player("Eva", kDefaultOptions, kDefaultControls);
    // Stage 1's tenth entry is one second better than the 282 s of sixth place.
    std::vector<uint8_t> scores;
    for (int r = 0; r < 10; ++r)
        put_entry(scores, kOverallNames[r], kOverallTimes[r], kOverallStages[r], 0, 0);
    for (int r = 0; r < 10; ++r) put_entry(scores, kStageNames[0][r], 272 + r, 0, 0, 0);
    std::vector<uint8_t> other_stages;
    put_default_stage_tables(other_stages);
    scores.insert(scores.end(), other_stages.begin() + 10 * 44, other_stages.end());
    put_save_file("SCORE.J8R", scores);

    auto script = to_main_menu();
    append(script, {"key enter", "wait 3500", "key enter", "wait 2500", "key enter", "wait 3000",
                    "shot " + shot_path("after"), "wait 500", "quit"});
    run_game(script, "--fake-race 6");

    // Straight back to the main menu, the stage recorded.
    check_screen("after", "hoofd.pcx", 120, 0, 520, 88);
    EXPECT_EQ(save_file("SCORE.J8R"), scores);
    const auto slots = parse_slot_table(save_file("SLOT.J8R"));
    ASSERT_TRUE(slots);
    EXPECT_EQ((*slots)[0].stage_level, 1);
    EXPECT_EQ((*slots)[0].time[0], 282);
    EXPECT_EQ((*slots)[0].position[0], 6);
    EXPECT_EQ((*slots)[0].money, 1500);
}

// The save folder cannot be written from before the race until the main menu is back (here it
// is replaced by a plain file, which stops root too): the result is shown and booked all the
// same, the main menu says it could not be saved, and the next save writes it.
TEST_F(Championship, AResultThatCannotBeSavedIsKeptShownAndSavedLater) {
    seed_player("Eva", kDefaultOptions, kDefaultControls);
    auto script = to_main_menu();
    // The script waits for the test's side at each step: on the stepped clock the game would
    // otherwise be far ahead before the folder is changed.
    const std::string gone = (dir_ / "folder.gone").string();
    const std::string back = (dir_ / "folder.back").string();
    append(script, {"shot " + shot_path("menu"), "waitfile " + gone, "wait 1500", "key enter",
                    "wait 3500", "shot " + shot_path("result1"), "key enter", "wait 2500",
                    "key enter", "wait 2500", "key enter", "wait 3000",
                    "shot " + shot_path("message"), "waitfile " + back, "wait 1500", "key enter",
                    "wait 1500", "wait 500", "quit"});
    // The folder goes away once the main menu is shot, and comes back once the message is.
    std::thread folder([&] {
        auto wait_for = [&](const std::string& name) {
            for (int i = 0; i < 2400 && !std::filesystem::exists(shot_path(name)); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        };
        const std::filesystem::path away = dir_ / "save.away";
        wait_for("menu");
        std::filesystem::rename(save_, away);
        test::write_file(save_, "not a folder");
        test::write_file(gone, "");
        wait_for("message");
        std::filesystem::remove(save_);
        std::filesystem::rename(away, save_);
        test::write_file(back, "");
    });
    run_game(script, "--fake-race 2");
    folder.join();

    check_list("result1", "Etappe1.pcx",
               {{"Velmar Tusk", 247, false},
                {"Eva", 254, true},
                {"Orin Kastel", 261, false},
                {"Hendo Vrask", 268, false},
                {"Larik Monde", 275, false},
                {"Pim Zorvel", 282, false}});
    const std::string log = test::read_text(dir_ / "log.txt");
    EXPECT_NE(log.find("save_slotdbase: cannot write"), std::string::npos) << log;
    // The requester over the main menu.
    const test::Shot menu = shot("menu"), message = shot("message");
    int changed = 0;
    for (size_t i = 0; i < menu.pixels.size(); ++i) changed += menu.pixels[i] != message.pixels[i];
    EXPECT_GT(changed, 20000) << "no message over the main menu";
    // Saved at the end, once the folder was back.
    const auto slots = parse_slot_table(save_file("SLOT.J8R"));
    ASSERT_TRUE(slots);
    EXPECT_EQ((*slots)[0].in_use, 1);
    EXPECT_EQ((*slots)[0].stage_level, 1);
    EXPECT_EQ((*slots)[0].time[0], 254);
    EXPECT_EQ((*slots)[0].position[0], 2);
    EXPECT_EQ((*slots)[0].money, 1500);
    EXPECT_NE(test::read_text(save_ / "INFIO.INI").find("ETAPPE=1\r\n"), std::string::npos);
}

TEST_F(Championship, RestartEntersTheTotalInTheOverallTableAndStartsAgain) {
    // Five stages of 300 s: 1500 s as "Etappe 5" goes ahead of the default entries of that
    // stage value, fifth overall.
    seed_player("Dirk", kDefaultOptions, kDefaultControls, 5);
    SlotTable seeded = *parse_slot_table(save_file("SLOT.J8R"));
    for (int k = 0; k < 5; ++k) {
        seeded[0].time[k] = 300;
        seeded[0].position[k] = 2;
        for (auto& d : seeded[0].racer_time) d[k] = 280;
    }
    seeded[0].money = 3500;
    put_save_file("SLOT.J8R", to_bytes(seeded));

    auto script = to_main_menu();
    append(script, {"key alt+p", "wait 1500", "key alt+j", "wait 3000",
                    "shot " + shot_path("scores"), "key alt+t", "wait 3000", "quit"});
    run_game(script);

    // The score screen of the last stage driven came up for the new overall entry.
    check_screen("scores", "Score.pcx", 0, 0, 640, 100);

    std::vector<uint8_t> expected;
    for (int r = 0; r < 4; ++r)
        put_entry(expected, kOverallNames[r], kOverallTimes[r], kOverallStages[r], 0, 0);
    put_entry(expected, "Dirk", 1500, 4, 1, 3500);
    for (int r = 4; r < 9; ++r)
        put_entry(expected, kOverallNames[r], kOverallTimes[r], kOverallStages[r], 0, 0);
    put_default_stage_tables(expected);
    EXPECT_EQ(save_file("SCORE.J8R"), expected);

    // The same player starts again: stage 0, 1000 of money, no times, the start grid.
    const auto slots = parse_slot_table(save_file("SLOT.J8R"));
    ASSERT_TRUE(slots);
    const SlotRecord& s = (*slots)[0];
    EXPECT_EQ(s.in_use, 1);
    EXPECT_EQ(s.name, seeded[0].name);
    EXPECT_EQ(s.stage_level, 0);
    EXPECT_EQ(s.money, 1000);
    for (int k = 0; k < kStageCount; ++k) {
        EXPECT_EQ(s.time[k], 0) << k;
        EXPECT_EQ(s.position[k], 6) << k;
        for (int d = 0; d < kDriverCount; ++d) {
            EXPECT_EQ(s.racer_time[d][k], 0);
            EXPECT_EQ(s.racer_position[d][k], d + 1);
        }
    }
}

}  // namespace
}  // namespace z8

// The four save files on disk: defaults in a fresh folder, short and long files, temporary
// copies, and failed saves.
#include <gtest/gtest.h>

#include "menu/mod.h"
#include "menu/score.h"
#include "menu/slot.h"
#include "support/temp_dir.h"
#include "xvga/fileio.h"
#include "xvga/inifile.h"

namespace z8 {
namespace {

std::vector<uint8_t> file_bytes(const std::filesystem::path& p) {
    std::string s = test::read_text(p);
    return {s.begin(), s.end()};
}

int16_t i16_at(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int16_t>(b.at(at) | (b.at(at + 1) << 8));
}
int32_t i32_at(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) |
                                (static_cast<uint32_t>(b.at(at + 3)) << 24));
}
std::string name_at(const std::vector<uint8_t>& b, size_t at) {
    std::string s(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + 32));
    return s.substr(0, s.find('\0'));
}

class Saves : public ::testing::Test {
  protected:
    void SetUp() override { set_save_dir(dir_.path()); }
    void TearDown() override { set_before_replace_hook(nullptr); }
    std::filesystem::path at(const char* name) const { return dir_ / name; }
    test::TempDir dir_;
};

TEST_F(Saves, FirstStartWritesTheDefaultsAndASecondStartReadsThemBackUnchanged) {
    auto menu = Menu::create();
    RaceInfo info;
    reset_game_state(*menu, info);

    auto options = file_bytes(at("OPTIE.J8R"));
    EXPECT_EQ(options, to_bytes(kDefaultOptions));
    auto controls = file_bytes(at("BEDIEN.J8R"));
    ASSERT_EQ(controls.size(), kControlsBytes);
    EXPECT_EQ(i32_at(controls, 8), 1);
    EXPECT_EQ(i32_at(controls, 12), 37);
    EXPECT_EQ(i32_at(controls, 32), 13);

    // Ten empty slots carrying the current options and controls, zero elsewhere.
    auto slots = file_bytes(at("SLOT.J8R"));
    ASSERT_EQ(slots.size(), kSlotTableBytes);
    for (size_t s = 0; s < 10; ++s) {
        auto b = slots.begin() + static_cast<long>(s * kSlotBytes);
        EXPECT_TRUE(std::equal(options.begin(), options.end(), b + 2));
        EXPECT_TRUE(std::equal(controls.begin(), controls.end(), b + 22));
        EXPECT_TRUE(std::all_of(b, b + 2, [](uint8_t v) { return v == 0; }));
        EXPECT_TRUE(std::all_of(b + 58, b + 316, [](uint8_t v) { return v == 0; }));
    }

    // Spot checks of the built-in best times: one or two entries of every table.
    auto scores = file_bytes(at("SCORE.J8R"));
    ASSERT_EQ(scores.size(), kScoreFileBytes);
    struct Entry {
        int table, rank;
        const char* name;
        int32_t time;
        int16_t stage_value;
    };
    const Entry entries[] = {
        {0, 1, "Velmar", 2600, 6},  {0, 3, "Calvex", 2800, 5}, {0, 8, "Orin", 3400, 3},
        {0, 10, "Gorlan", 3600, 2}, {1, 1, "Ansfeld", 600, 0}, {1, 10, "Cobbe", 1600, 0},
        {2, 7, "Stevira", 1200, 0}, {3, 5, "Patrel", 1000, 0}, {4, 5, "Hendo", 1000, 0},
        {5, 9, "Ingra", 1500, 0},   {6, 8, "Orin", 1400, 0},   {6, 10, "Gorlan", 1600, 0},
    };
    for (const Entry& e : entries) {
        size_t off = static_cast<size_t>(10 * e.table + e.rank - 1) * kScoreEntryBytes;
        EXPECT_EQ(name_at(scores, off), e.name) << e.table << "/" << e.rank;
        EXPECT_EQ(i32_at(scores, off + 32), e.time) << e.name;
        EXPECT_EQ(i16_at(scores, off + 36), e.stage_value) << e.name;
        EXPECT_EQ(i16_at(scores, off + 38), 0);
        EXPECT_EQ(i32_at(scores, off + 40), 0);
    }
    EXPECT_EQ(menu->scores, default_score_tables());
    EXPECT_TRUE(std::filesystem::exists(at("INFIO.INI")));
    EXPECT_EQ(info, race_info_defaults());
    EXPECT_EQ(menu->stop_keys.size(), 3u);
    save_game_state(*menu, info);
    EXPECT_EQ(menu->stop_keys.size(), 0u);

    const std::vector<std::string> files = {"OPTIE.J8R", "BEDIEN.J8R", "SLOT.J8R", "SCORE.J8R",
                                            "INFIO.INI"};
    std::vector<std::vector<uint8_t>> first;
    for (const auto& f : files) first.push_back(file_bytes(dir_ / f));

    auto again = Menu::create();
    RaceInfo info2;
    reset_game_state(*again, info2);
    EXPECT_EQ(again->options, menu->options);
    EXPECT_EQ(again->controls, menu->controls);
    EXPECT_EQ(again->slots, menu->slots);
    EXPECT_EQ(again->scores, menu->scores);
    EXPECT_EQ(info2, info);
    save_game_state(*again, info2);
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(file_bytes(dir_ / files[i]), first[i]) << files[i];
}

TEST_F(Saves, ShortFilesAreReplacedAndLongerOnesAccepted) {
    // Each case loads its file and gives the bytes of what it loaded and of the defaults.
    struct Case {
        const char* name;
        size_t size;
        std::vector<uint8_t> (*load)(Menu&);
        std::vector<uint8_t> defaults;
        // Filler of a longer file; options and controls take values in their ranges.
        std::vector<uint8_t> filler = {0x07};
    };
    SlotTable empty_slots{};  // a fresh menu's current options and controls are zero
    const Case cases[] = {
        {"OPTIE.J8R",
         kOptionsBytes,
         [](Menu& m) {
             load_options(m);
             return to_bytes(m.options);
         },
         to_bytes(kDefaultOptions),
         {0x01, 0x00}},
        {"BEDIEN.J8R",
         kControlsBytes,
         [](Menu& m) {
             load_controls(m);
             return to_bytes(m.controls);
         },
         to_bytes(kDefaultControls),
         {0x02, 0x00, 0x00, 0x00}},
        {"SLOT.J8R", kSlotTableBytes,
         [](Menu& m) {
             load_slots(m);
             return to_bytes(m.slots);
         },
         to_bytes(empty_slots)},
        {"SCORE.J8R", kScoreFileBytes,
         [](Menu& m) {
             load_scores(m);
             return to_bytes(m.scores);
         },
         to_bytes(default_score_tables())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One byte short of its records: replaced by the defaults, in memory and on disk.
        test::write_bytes(at(c.name), std::vector<uint8_t>(c.size - 1, 0x07));
        auto menu = Menu::create();
        EXPECT_EQ(c.load(*menu), c.defaults);
        EXPECT_EQ(file_bytes(at(c.name)), c.defaults);

        // Longer: the leading bytes are used and the file is left alone.
        std::vector<uint8_t> longer(c.size + 9);
        for (size_t i = 0; i < longer.size(); ++i) longer[i] = c.filler[i % c.filler.size()];
        test::write_bytes(at(c.name), longer);
        auto other = Menu::create();
        auto loaded = c.load(*other);
        EXPECT_EQ(file_bytes(at(c.name)), longer);
        if (c.name != std::string_view("SCORE.J8R")) {
            EXPECT_EQ(loaded, std::vector<uint8_t>(longer.begin(), longer.end() - 9));
        } else {
            EXPECT_EQ(other->scores[6][9].time, 0x07070707);
            EXPECT_EQ(other->scores[6][9].is_new, 0);  // cleared after loading
        }
    }
}

TEST_F(Saves, ScoreCopyIsReadBackOrFallsBackToTheScoreFile) {
    auto menu = Menu::create();
    load_scores(*menu);
    insert_score(menu->scores[0], "Tijdelijk", 1, 6, 50);
    ASSERT_TRUE(save_scores(*menu, kScoreTempFile));
    auto shown = menu->scores;

    load_scores(*menu, kScoreTempFile);
    EXPECT_EQ(menu->scores[0][0].time, 1);
    EXPECT_EQ(menu->scores[0][0].is_new, 0);
    shown[0][0].is_new = 0;
    EXPECT_EQ(menu->scores, shown);

    // A short copy is deleted and SCORE.J8R read instead.
    test::write_bytes(at("SCORE.TMP"), std::vector<uint8_t>(10, 1));
    load_scores(*menu, kScoreTempFile);
    EXPECT_FALSE(std::filesystem::exists(at("SCORE.TMP")));
    EXPECT_EQ(menu->scores, default_score_tables());
}

TEST_F(Saves, TemporaryCopiesUseTheRecordLayouts) {
    auto menu = Menu::create();
    menu->options = kDefaultOptions;
    menu->controls = kDefaultControls;
    create_player(*menu, 2, "Anna");
    ASSERT_TRUE(save_options(*menu, kOptionsTempFile));
    ASSERT_TRUE(save_controls(*menu, kControlsTempFile));
    ASSERT_TRUE(save_slots(*menu, kSlotTempFile));
    EXPECT_EQ(file_bytes(at("Opties.TMP")), to_bytes(menu->options));
    EXPECT_EQ(file_bytes(at("BEDIEN.TMP")), to_bytes(menu->controls));
    EXPECT_EQ(file_bytes(at("OPSTART.TMP")), to_bytes(menu->slots));
}

TEST_F(Saves, AFailedSaveKeepsThePreviousFileAndSaysSo) {
    auto menu = Menu::create();
    load_options(*menu);
    load_controls(*menu);
    load_slots(*menu);
    load_scores(*menu);
    const auto slots_before = file_bytes(at("SLOT.J8R"));
    create_player(*menu, 0, "Anna");

    set_before_replace_hook([](const std::filesystem::path&) { return false; });
    struct Case {
        bool (*save)(const Menu&);
        const char* file;
        const char* line;
    };
    const Case cases[] = {
        {[](const Menu& m) { return save_options(m); }, "OPTIE.J8R", "save_optie: cannot write "},
        {[](const Menu& m) { return save_controls(m); }, "BEDIEN.J8R",
         "save_bedien: cannot write "},
        {[](const Menu& m) { return save_slots(m); }, "SLOT.J8R", "save_slotdbase: cannot write "},
        {[](const Menu& m) { return save_scores(m); }, "SCORE.J8R",
         "save_scoredbase: cannot write "},
    };
    for (const Case& c : cases) {
        auto before = file_bytes(at(c.file));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.save(*menu));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line + (dir_ / c.file).string() + "\n");
        EXPECT_EQ(file_bytes(at(c.file)), before);
    }
    EXPECT_EQ(file_bytes(at("SLOT.J8R")), slots_before);

    // INFIO.INI goes through the same replacement.
    set_before_replace_hook(nullptr);
    RaceInfo info = race_info_defaults();
    save_race_info(info);
    const std::string ini_before = test::read_text(at("INFIO.INI"));
    set_before_replace_hook([](const std::filesystem::path&) { return false; });
    info.money = 12345;
    testing::internal::CaptureStderr();
    save_race_info(info);
    write_ini_setting("GAME", "GELD", 5);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot write"), std::string::npos);
    EXPECT_EQ(test::read_text(at("INFIO.INI")), ini_before);

    // The in-memory state stays valid and the next save succeeds.
    set_before_replace_hook(nullptr);
    EXPECT_TRUE(save_slots(*menu));
    EXPECT_EQ(file_bytes(at("SLOT.J8R")), to_bytes(menu->slots));
}

TEST_F(Saves, LoadingControlsAsksWhetherAJoystickIsThere) {
    struct Case {
        int status;
        uint8_t available;
    };
    static int status;
    for (Case c : {Case{1, 1}, Case{0, 0}, Case{2, 0}}) {
        status = c.status;
        auto menu = Menu::create();
        load_controls(*menu, [](int i) {
            EXPECT_EQ(i, 0);
            JoystickReading r;
            r.status = status;
            return r;
        });
        EXPECT_EQ(menu->joystick_available, c.available) << c.status;
    }
}

}  // namespace
}  // namespace z8

namespace z8 {
namespace {

// Files another program wrote or a damaged disk left: every player is kept, values that cannot
// be are set back, one line says so, and nothing on the way to the menus is fatal.
TEST_F(Saves, OutOfRangeValuesAreRepairedAtLoadAndPlayersKept) {
    auto menu = Menu::create();
    menu->options = kDefaultOptions;
    menu->controls = kDefaultControls;
    create_player(*menu, 0, "Anke");
    create_player(*menu, 3, "Bram");
    create_player(*menu, 5, "Cas");
    SlotRecord& broken = menu->slots[3];
    broken.stage_level = 9;
    broken.time = {100, 200, 300, 400, 500, 600};
    broken.money = 4321;
    menu->slots[5].stage_level = -2;
    menu->slots[5].options.music_volume = 12;
    menu->slots[5].controls.control_device = 7;
    menu->slots[7].stage_level = 99;  // an empty slot: not looked at
    OptionsRecord options = kDefaultOptions;
    options.sound = 9;
    options.effects_volume = -1;
    ControlsRecord controls = kDefaultControls;
    controls.control_device = -4;
    ASSERT_TRUE(save_slots(*menu));
    test::write_bytes(at("OPTIE.J8R"), to_bytes(options));
    test::write_bytes(at("BEDIEN.J8R"), to_bytes(controls));

    auto loaded = Menu::create();
    RaceInfo info;
    testing::internal::CaptureStderr();
    reset_game_state(*loaded, info);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log,
              "load_optie: OPTIE.J8R: values out of range set to their defaults\n"
              "load_bedien: BEDIEN.J8R: unknown control device set to the keyboard\n"
              "load_slots: SLOT.J8R: slot 3 has unknown stage 9; its championship starts again\n"
              "load_slots: SLOT.J8R: slot 5 has unknown stage -2; its championship starts again\n"
              "load_slots: SLOT.J8R: slot 5: values out of range set to their defaults\n");

    for (int s : {0, 3, 5}) {
        EXPECT_TRUE(holds_player(loaded->slots[static_cast<size_t>(s)])) << s;
        EXPECT_EQ(slot_total_time_text(*loaded, s), "00u00m00s") << s;
    }
    EXPECT_EQ(slot_name(*loaded, 3), "Bram");
    EXPECT_EQ(loaded->slots[3].stage_level, 0);
    EXPECT_EQ(loaded->slots[3].money, 1000);
    EXPECT_EQ(loaded->slots[3].position[0], 6);
    EXPECT_EQ(loaded->slots[5].options.music_volume, kDefaultOptions.music_volume);
    EXPECT_EQ(loaded->slots[5].controls.control_device, 0);
    EXPECT_EQ(loaded->slots[7].stage_level, 99);
    // The newest player (Cas, repaired) became current with the repaired records.
    EXPECT_EQ(loaded->active_slot, 5);
    EXPECT_EQ(loaded->options.music_volume, kDefaultOptions.music_volume);
    EXPECT_EQ(loaded->controls.control_device, 0);

    // Valid values pass without a word.
    save_game_state(*loaded, info);
    auto again = Menu::create();
    testing::internal::CaptureStderr();
    reset_game_state(*again, info);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(again->slots, loaded->slots);
}

}  // namespace
}  // namespace z8

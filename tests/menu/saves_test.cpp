// The four save files on disk: defaults in a fresh folder, short and long files, temporary
// copies, and failed saves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "menu/champ.h"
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
    };
    SlotTable empty_slots{};  // a fresh menu's current options and controls are zero
    const Case cases[] = {
        {"OPTIE.J8R", kOptionsBytes,
         [](Menu& m) {
             load_options(m);
             return to_bytes(m.options);
         },
         to_bytes(kDefaultOptions)},
        {"BEDIEN.J8R", kControlsBytes,
         [](Menu& m) {
             load_controls(m);
             return to_bytes(m.controls);
         },
         to_bytes(kDefaultControls)},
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

        // Longer: the leading bytes are used and the file is left alone. They are zero (in
        // range for every field) but for the record's last byte, so they differ from the
        // defaults; for the scores the last entry is also marked new.
        std::vector<uint8_t> longer(c.size + 9, 0x07);
        std::fill(longer.begin(), longer.begin() + static_cast<long>(c.size), 0);
        // Options and controls: a field that no load repair touches (view, reserved1).
        const size_t mark = c.size == kOptionsBytes ? 0 : c.size == kControlsBytes ? 4 : c.size - 1;
        longer[mark] = 0x07;
        const bool scores = c.name == std::string_view("SCORE.J8R");
        if (scores) longer[c.size - 6] = 1;
        test::write_bytes(at(c.name), longer);
        auto other = Menu::create();
        auto loaded = c.load(*other);
        EXPECT_EQ(file_bytes(at(c.name)), longer);
        if (!scores) {
            EXPECT_EQ(loaded, std::vector<uint8_t>(longer.begin(), longer.end() - 9));
        } else {
            EXPECT_EQ(other->scores[6][9].money, 0x07000000);
            EXPECT_EQ(other->scores[6][9].is_new, 0);  // cleared after loading
        }
    }
}

// Mid-championship the slot file is cut short (or removed): the players in memory stay, the file
// is written whole again, and the next race is booked to the player, not into an empty slot.
TEST_F(Saves, ASlotFileDamagedMidGameNeverWipesThePlayers) {
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed" : "cut short");
        auto menu = Menu::create();
        RaceInfo info;
        reset_game_state(*menu, info);
        create_player(*menu, 2, "Anna");
        make_current(*menu, 2);
        prepare_race(*menu, info);
        save_game_state(*menu, info);
        const SlotTable before = menu->slots;

        if (removed) {
            std::filesystem::remove(at("SLOT.J8R"));
        } else {
            std::filesystem::resize_file(at("SLOT.J8R"), 100);
        }
        testing::internal::CaptureStderr();
        reset_game_state(*menu, info);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("keeping the players in memory"), std::string::npos) << err;
        EXPECT_EQ(menu->slots, before);
        EXPECT_EQ(file_bytes(at("SLOT.J8R")), to_bytes(before));
        EXPECT_EQ(menu->active_slot, 2);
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
    write_ini_setting(at("INFIO.INI"), "GAME", "GELD", 5);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot write"), std::string::npos);
    EXPECT_EQ(test::read_text(at("INFIO.INI")), ini_before);

    // The in-memory state stays valid and the next save succeeds.
    set_before_replace_hook(nullptr);
    EXPECT_TRUE(save_slots(*menu));
    EXPECT_EQ(file_bytes(at("SLOT.J8R")), to_bytes(menu->slots));
}

// A save file that exists but cannot be read is not the player's loss: the game says so once,
// plays on with the defaults, and never writes over it in that run.
TEST_F(Saves, UnreadableFilesAreKeptAndNeverWrittenOver) {
    enum class Kind { folder, fifo, no_permission };
    struct Case {
        const char* file;
        const char* line;  // the start of the one line on stderr
    };
    const Case cases[] = {
        {"OPTIE.J8R", "load_optie: cannot read "},
        {"BEDIEN.J8R", "load_bedien: cannot read "},
        {"SLOT.J8R", "load_slotdbase: cannot read "},
        {"SCORE.J8R", "load_scoredbase: cannot read "},
    };
    std::vector<Kind> kinds = {Kind::folder, Kind::fifo};
    if (::geteuid() != 0) kinds.push_back(Kind::no_permission);  // root reads it anyway
    for (const Case& c : cases) {
        for (Kind kind : kinds) {
            SCOPED_TRACE(std::string(c.file) + " kind " + std::to_string(static_cast<int>(kind)));
            test::TempDir dir;
            set_save_dir(dir.path());
            const auto path = dir / c.file;
            const std::vector<uint8_t> precious(4000, 0x5A);
            switch (kind) {
                case Kind::folder:
                    std::filesystem::create_directory(path);
                    break;
                case Kind::fifo:  // a rename would replace it, so this shows that none is tried
                    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                    break;
                case Kind::no_permission:
                    test::write_bytes(path, precious);
                    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
                    break;
            }
            auto unchanged = [&] {
                if (kind == Kind::folder) return std::filesystem::is_directory(path);
                if (kind == Kind::fifo) return std::filesystem::is_fifo(path);
                ::chmod(path.c_str(), 0600);
                const bool same = test::read_bytes(path) == precious;
                ::chmod(path.c_str(), 0);
                return same;
            };

            auto menu = Menu::create();
            RaceInfo info;
            testing::internal::CaptureStderr();
            reset_game_state(*menu, info);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(err.rfind(c.line + path.string() + ";", 0), 0u) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_EQ(menu->options, kDefaultOptions);
            EXPECT_EQ(menu->controls, kDefaultControls);
            EXPECT_EQ(menu->scores, default_score_tables());
            EXPECT_FALSE(holds_player(menu->slots[0]));
            EXPECT_TRUE(unchanged());

            // A pass through the menus: the other files are saved, the kept one is not touched,
            // and the next pass neither repeats the line nor drops what memory holds.
            create_player(*menu, 0, "Anna");
            make_current(*menu, 0);
            menu->options.music_volume = 1;
            testing::internal::CaptureStderr();
            save_game_state(*menu, info);
            reset_game_state(*menu, info);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_TRUE(unchanged());
            EXPECT_EQ(slot_name(*menu, 0), "Anna");
            EXPECT_EQ(menu->options.music_volume, 1);
            for (const char* other : {"OPTIE.J8R", "BEDIEN.J8R", "SLOT.J8R", "SCORE.J8R"}) {
                if (other != std::string_view(c.file)) {
                    EXPECT_TRUE(std::filesystem::is_regular_file(dir / other)) << other;
                }
            }
            // The screens' temporary copies are other files and still work.
            EXPECT_TRUE(save_scores(*menu, kScoreTempFile));
            EXPECT_TRUE(save_slots(*menu, kSlotTempFile));
        }
    }
}

// A save folder written by another program, or damaged on disk: values that no save of ours
// holds and that the menus would stop on are reset at load, one line per file says so, and
// every valid player is kept as it was.
TEST_F(Saves, OutOfRangeValuesAreResetAtLoad) {
    auto menu = Menu::create();
    menu->options = kDefaultOptions;
    menu->controls = kDefaultControls;
    for (int i = 0; i < 6; ++i) create_player(*menu, i, "P" + std::to_string(i));
    SlotTable slots = menu->slots;
    slots[0].stage_level = 3;
    slots[0].time = {100, 200, 300, 400, 500, 600};
    slots[1].stage_level = 9;  // beyond the last stage: fatal on use before
    slots[1].time = slots[0].time;
    slots[2].stage_level = -1;
    slots[3].in_use = 7;
    slots[4].options.display_mode = 5;
    slots[4].controls.control_device = 7;
    slots[5].stage_level = 6;  // all stages driven: valid
    slots[5].time = slots[0].time;
    slots[9].stage_level = 99;  // an empty slot: never used, left as it is
    test::write_bytes(at("SLOT.J8R"), to_bytes(slots));
    OptionsRecord options = kDefaultOptions;
    options.display_mode = -2;
    options.music_volume = 2;
    options.effects_volume = 12;
    test::write_bytes(at("OPTIE.J8R"), to_bytes(options));
    ControlsRecord controls = kDefaultControls;
    controls.control_device = -4;
    test::write_bytes(at("BEDIEN.J8R"), to_bytes(controls));
    ScoreTables scores = default_score_tables();
    scores[0][0].stage_value = 10;
    scores[0][1].stage_value = 9;  // "Uitgereden": valid
    scores[3][4].stage_value = -1;
    test::write_bytes(at("SCORE.J8R"), to_bytes(scores));

    // The current options alone (the whole reset then makes the newest player's current).
    const std::string optie_line = "load_optie: " + at("OPTIE.J8R").string() +
                                   ": display mode -2 reset to 1; effects volume 12 reset to " +
                                   std::to_string(kDefaultOptions.effects_volume) + "\n";
    const std::string bedien_line =
        "load_bedien: " + at("BEDIEN.J8R").string() + ": control device -4 reset to the keyboard\n";
    auto current = Menu::create();
    testing::internal::CaptureStderr();
    load_options(*current);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), optie_line);
    EXPECT_EQ(current->options.display_mode, 1);
    EXPECT_EQ(current->options.music_volume, 2);

    auto loaded = Menu::create();
    RaceInfo info;
    testing::internal::CaptureStderr();
    reset_game_state(*loaded, info);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, optie_line + bedien_line + "load_slotdbase: " + at("SLOT.J8R").string() +
                       ": slot 1 stage level 9 reset to 0; slot 2 stage level -1 reset to 0; "
                       "slot 3 in-use flag 7 treated as empty; slot 4 display mode 5 reset to 1; "
                       "slot 4 control device 7 reset to the keyboard\n"
                       "load_scoredbase: " +
                       at("SCORE.J8R").string() + ": 2 stage values out of range reset to 0\n");

    SlotTable want = slots;
    want[1].stage_level = 0;
    want[2].stage_level = 0;
    want[3].in_use = 0;
    want[4].options.display_mode = 1;
    want[4].controls.control_device = 0;
    EXPECT_EQ(loaded->slots, want);
    EXPECT_EQ(loaded->active_slot, 5);
    EXPECT_EQ(loaded->scores[0][0].stage_value, 0);
    EXPECT_EQ(loaded->scores[0][1].stage_value, 9);
    EXPECT_EQ(loaded->scores[3][4].stage_value, 0);
    // What the start screen shows for every slot works.
    const char* totals[] = {"00u10m00s", "00u00m00s", "00u00m00s", "--u--m--s", "00u00m00s",
                            "00u35m00s", "--u--m--s", "--u--m--s", "--u--m--s", "--u--m--s"};
    for (int i = 0; i < kSlotCount; ++i)
        EXPECT_EQ(slot_total_time_text(*loaded, i), totals[i]) << i;

    // The repaired records are what the next save writes; then loading is silent.
    save_game_state(*loaded, info);
    EXPECT_EQ(file_bytes(at("SLOT.J8R")), to_bytes(loaded->slots));
    testing::internal::CaptureStderr();
    reset_game_state(*Menu::create(), info);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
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

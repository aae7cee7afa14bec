// INI reading and writing on text, the current INI file, and INFIO.INI to and from RaceInfo.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/fatal.h"
#include "support/temp_dir.h"
#include "xvga/fileio.h"
#include "xvga/ini_text.h"
#include "xvga/inifile.h"

namespace z8 {
namespace {

// A missing key, a missing section and a malformed number all read as 0, so a row expecting 0
// shows that the stored non-zero value was refused or not found.
TEST(IniText, ReadsValuesByTheSyntaxRules) {
    struct Case {
        std::string_view text, section, key;
        int64_t expected;
    };
    // Names are trimmed at the outer ends before they are compared, but not inside the brackets:
    // "[ GAME]" is a section called " GAME", while "GAME " as a request still finds "[GAME]". A
    // repeated section is searched on: in the row with two [GAME] blocks the first has no TIJD, so
    // the 4 comes from the second.
    const Case cases[] = {
        {"", "GAME", "TIJD", 0},
        {"[GAME]\r\nTIJD=-5\r\n", "GAME", "TIJD", -5},
        {"[GAME]\r\nTIJD=12abc\r\n", "GAME", "TIJD", 0},
        {"[GAME]\r\nTIJD=+7", "GAME", "TIJD", 7},
        {"  [GAME]\n\t TIJD \t=  42 \t\r\n", "GAME", "TIJD", 42},  // blanks around
        {"[GAME]\nTIJD=1\n", "GAME ", "TIJD\t", 1},                // asked with blanks
        {"[game]\nTIJD=1\n", "GAME", "TIJD", 0},                   // case-sensitive
        {"[GAME]\ntijd=1\n", "GAME", "TIJD", 0},
        {"[ GAME]\nTIJD=1\n", "GAME", "TIJD", 0},                // leading blank is kept
        {"TIJD=3\n[GAME]\n", "GAME", "TIJD", 0},                 // outside any section
        {"[OPTION]\nTIJD=3\n[GAME]\nX=1\n", "GAME", "TIJD", 0},  // other section
        {"[GAME]\nX=1\n[OPTION]\nTIJD=3\n[GAME]\nTIJD=4\n", "GAME", "TIJD", 4},
        {"[GAME]\nTIJD=1\nTIJD=2\n", "GAME", "TIJD", 1},  // first one counts
        {"[GAME]\rTIJD=3\r", "GAME", "TIJD", 3},          // CR alone breaks lines
        {"[GAME] trailing\nTIJD=3", "GAME", "TIJD", 3},
        {"[GAME\nTIJD=3", "GAME", "TIJD", 3},           // no "]": rest of line
        {"[GAME]\nTIJD 3\nTIJD=8", "GAME", "TIJD", 8},  // no "=": ignored
        {"[GAME]\nA=B=1\n", "GAME", "A", 0},            // value is "B=1"
        {"[GAME]\n=5\n", "GAME", "", 5},
    };
    for (const Case& c : cases) {
        // PrintToString escapes CR, LF and tab, so a failing row shows which line breaks its text
        // had.
        EXPECT_EQ(ini_read_value(c.text, c.section, c.key), c.expected)
            << testing::PrintToString(std::string(c.text));
    }
}

// Text that is not wholly one signed decimal gives 0, and so does a number out of range: it is
// neither clamped nor wrapped.
TEST(IniText, NumbersAreSignedDecimalsWithin64Bits) {
    struct Case {
        std::string_view text;
        int64_t expected;
    };
    // The negative range reaches one further than the positive. 9223372036854775808 is refused,
    // yet the same digits after a minus sign are INT64_MIN and must be accepted, so the sign has
    // to count before the range is judged.
    const Case cases[] = {
        {"0", 0},
        {"-0", 0},
        {"  123  ", 123},
        {"+", 0},
        {"-", 0},
        {"", 0},
        {"+-5", 0},
        {"1 2", 0},
        {"0x10", 0},
        {"007", 7},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", 0},
        {"-9223372036854775808", INT64_MIN},
        {"-9223372036854775809", 0},
        {"99999999999999999999999", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_ini_integer(c.text), c.expected) << c.text;
}

TEST(IniText, WritesReplaceInsertOrAppendWithCrLf) {
    struct Case {
        std::string_view before, section, key;
        int32_t value;
        std::string_view after;
    };
    // Lines that are added end in CR LF whatever the rest of the text uses. If the text before the
    // new line does not end in LF, a CR LF goes in first: after "A=1\r" the result is
    // "A=1\r\r\nC=3\r\n", which leaves a blank line but never joins two keys. With two [GAME]
    // blocks and no such key, the first block gets it.
    const Case cases[] = {
        {"", "GAME", "RACE_KLAAR", 0, "[GAME]\r\nRACE_KLAAR=0\r\n"},
        {"[GAME]\r\nA=1\r\nB=2\r\n", "GAME", "A", -5, "[GAME]\r\nA=-5\r\nB=2\r\n"},
        // The whole line is replaced; its own line break and everything else stay.
        {"[GAME]\n  A \t= 1\nB=2", "GAME", "A", 7, "[GAME]\nA=7\nB=2"},
        {"[GAME]\rA=1\rB=2\r", "GAME", "B", 3, "[GAME]\rA=1\rB=3\r"},
        // A missing key goes after the section's last line, blank lines included.
        {"[GAME]\r\nA=1\r\n\r\n[X]\r\nB=2\r\n", "GAME", "C", 3,
         "[GAME]\r\nA=1\r\n\r\nC=3\r\n[X]\r\nB=2\r\n"},
        {"[GAME]\r\nA=1", "GAME", "C", 3, "[GAME]\r\nA=1\r\nC=3\r\n"},
        {"[GAME]\r\nA=1\r[X]\r\n", "GAME", "C", 3, "[GAME]\r\nA=1\r\r\nC=3\r\n[X]\r\n"},
        {"[GAME]\nA=1\n[X]\n[GAME]\nB=1\n", "GAME", "C", 3,
         "[GAME]\nA=1\nC=3\r\n[X]\n[GAME]\nB=1\n"},
        // A missing section is appended, after a line break when the text needs one.
        {"[GAME]\r\nA=1\r\n", "OPTION", "VIEW", 2, "[GAME]\r\nA=1\r\n[OPTION]\r\nVIEW=2\r\n"},
        {"[GAME]\r\nA=1", "OPTION", "VIEW", 2, "[GAME]\r\nA=1\r\n[OPTION]\r\nVIEW=2\r\n"},
        {"junk", "GAME", "A", INT32_MIN, "junk\r\n[GAME]\r\nA=-2147483648\r\n"},
    };
    for (const Case& c : cases) {
        std::string after = ini_set_value(c.before, c.section, c.key, c.value);
        EXPECT_EQ(after, c.after) << testing::PrintToString(std::string(c.before));
        // Reading back ties the writer to the reader: the line must land where ini_read_value
        // looks for it.
        EXPECT_EQ(ini_read_value(after, c.section, c.key), c.value);
    }
}

// Gives each test a directory of its own as the save directory, since gtest builds a new fixture
// object per test. save_ini_path resolves its names against that directory, so it has to be set
// before a test asks for a path.
class IniFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal error must not open a message box on a test display.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        set_save_dir(dir_.path());
    }
    test::TempDir dir_;
};

TEST_F(IniFile, SettingsGoThroughTheFileNamed) {
    const auto file = save_ini_path("TEST.INI");
    EXPECT_EQ(file, dir_ / "TEST.INI");
    // Reading a file that does not exist gives 0, and the first write below creates it.
    EXPECT_EQ(read_ini_setting(file, "GAME", "TIJD"), 0);  // missing file
    write_ini_setting(file, "GAME", "TIJD", 120);
    write_ini_setting(file, "GAME", "GELD", -5);
    write_ini_setting(file, "GAME", "TIJD", 121);
    // The second write of TIJD replaces its line in place, so TIJD stays ahead of GELD although it
    // was written last.
    EXPECT_EQ(test::read_text(dir_ / "TEST.INI"), "[GAME]\r\nTIJD=121\r\nGELD=-5\r\n");
    EXPECT_EQ(read_ini_setting(file, "GAME", "GELD"), -5);

    // Any path, as the race uses for the tuning file in the game data; the files stay apart.
    const auto j8 = dir_ / "data" / "J8.INI";
    test::write_file(j8, "[RACE]\nSPEED=12abc\nGRIP=9\n");
    EXPECT_EQ(read_ini_setting(j8, "RACE", "SPEED"), 0);
    EXPECT_EQ(read_ini_setting(j8, "RACE", "GRIP"), 9);
    EXPECT_EQ(read_ini_setting(file, "RACE", "GRIP"), 0);
}

// A directory under the INI name exists but has no text to read. The write must give up there:
// taking the failed read for an empty file would replace the other settings with a single key.
TEST_F(IniFile, AFileThatCannotBeReadIsNotOverwritten) {
    std::filesystem::create_directory(dir_ / "DIR.INI");
    testing::internal::CaptureStderr();
    write_ini_setting(save_ini_path("DIR.INI"), "GAME", "TIJD", 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("write_ini_setting: cannot read"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "DIR.INI"));
}

TEST_F(IniFile, MisuseIsFatal) {
    // EXPECT_EXIT runs the call in a child process, so the fatal exit does not end the test run.
    // The name has 12 + 4 = 16 bytes, one more than the longest allowed.
    EXPECT_EXIT(save_ini_path("ABCDEFGHIJKL.INI"), testing::ExitedWithCode(kFatalExitCode),
                "save_ini_path: ABCDEFGHIJKL.INI: file name too long");
    EXPECT_EQ(save_ini_path("ABCDEFGHIJK.INI"), dir_ / "ABCDEFGHIJK.INI");  // 15 bytes is allowed
    // The braces make an empty path. The messages name the string functions because the integer
    // calls pass through them.
    EXPECT_EXIT(read_ini_setting({}, "GAME", "TIJD"), testing::ExitedWithCode(kFatalExitCode),
                "read_ini_string_setting: no INI file set");
    EXPECT_EXIT(write_ini_setting({}, "GAME", "TIJD", 1), testing::ExitedWithCode(kFatalExitCode),
                "write_ini_string_setting: no INI file set");
}

TEST_F(IniFile, MissingRaceInfoIsCreatedWithTheDefaultsInKeyOrder) {
    RaceInfo info;
    // A value that is not the default shows that loading overwrites what the caller had in the
    // struct.
    info.money = 77;
    load_race_info(info);
    EXPECT_EQ(info, race_info_defaults());
    EXPECT_EQ(info.position, 6);
    EXPECT_EQ(info.key_left, 37);
    EXPECT_EQ(info.effects_volume, 4);
    // The whole file is compared, so the order of sections and keys is fixed here as well as the
    // values; a key added to the defaults must be added to this text too.
    const std::string expected =
        "[GAME]\r\nRACE_KLAAR=0\r\nTIJD=0\r\nACTIVE_SLOT=0\r\nGELD=0\r\nETAPPE=0\r\n"
        "EINDE_DOOR=0\r\nPOSITIE=6\r\nRACER_1=1\r\nRACER_2=2\r\nRACER_3=3\r\nRACER_4=4\r\n"
        "RACER_5=5\r\nTIJD_1=0\r\nTIJD_2=0\r\nTIJD_3=0\r\nTIJD_4=0\r\nTIJD_5=0\r\nFINALE=0\r\n"
        "[CONTROL]\r\nBEDIENING=0\r\nKEY_LINKS=37\r\nKEY_RECHTS=39\r\nKEY_GAS=38\r\n"
        "KEY_REM=40\r\nKEY_ACTIE1=32\r\nKEY_ACTIE2=13\r\n"
        "[OPTION]\r\nGELUID=0\r\nRESOLUTIE=0\r\nVIEW=0\r\nDISPLAY_MODE=1\r\nHORIZON=0\r\n"
        "DASHBORD=0\r\nDETAIL=1\r\nCAMERA=0\r\nVMUZIEK=3\r\nVEFFECT=4\r\n";
    EXPECT_EQ(test::read_text(dir_ / "INFIO.INI"), expected);
}

TEST_F(IniFile, RaceInfoRoundTripsEveryFieldAndMissingKeysReadAsZero) {
    // Distinct values show a key written under the wrong name or read into the wrong field.
    RaceInfo out;
    out.race_done = 1;
    out.time = 100001;
    // Array elements count from 0 and the keys from 1: racer_time[2] is TIJD_3, here 13, and
    // racer_position[4] is RACER_5, here 25.
    out.racer_time = {11, 12, 13, 14, 15};
    out.active_slot = 9;
    out.money = -250;
    out.stage = 5;
    out.ended_by = 3;
    out.position = 2;
    out.racer_position = {21, 22, 23, 24, 25};
    out.final = 31;
    out.control_device = 2;
    out.key_left = 65;
    out.key_right = 66;
    out.key_gas = 67;
    out.key_brake = 68;
    out.key_action1 = 69;
    out.key_action2 = 70;
    out.sound = 41;
    out.resolution = 42;
    out.view = 43;
    out.display_mode = 44;
    out.horizon = 45;
    out.dashboard = 46;
    out.detail = 47;
    out.camera = 48;
    out.music_volume = 49;
    out.effects_volume = 50;
    save_race_info(out);
    RaceInfo in;
    load_race_info(in);
    EXPECT_EQ(in, out);
    const auto file = save_ini_path(kRaceInfoFile);
    EXPECT_EQ(read_ini_setting(file, "GAME", "TIJD_3"), 13);
    EXPECT_EQ(read_ini_setting(file, "GAME", "RACER_5"), 25);
    EXPECT_EQ(read_ini_setting(file, "OPTION", "DASHBORD"), 46);

    // The race writes its result back key by key; other lines stay as they were.
    write_ini_setting(file, "GAME", "POSITIE", 1);
    load_race_info(in);
    out.position = 1;
    // Loading into the same struct again picks up the changed POSITIE and must leave the other
    // fields equal to what was saved.
    EXPECT_EQ(in, out);

    // 4294967297 is 2^32 + 1. It fits the 64-bit parser, and its low 32 bits are 1.
    test::write_file(dir_ / "INFIO.INI", "[GAME]\r\nGELD=5\r\nTIJD=4294967297\r\n");
    load_race_info(in);
    // The file exists, so the defaults are not filled in: the position reads as 0, not as the
    // default 6. The struct being loaded still holds the earlier values, so the comparison also
    // shows that missing keys reset their fields.
    RaceInfo expected;
    expected.money = 5;
    expected.time = 1;  // narrowed to the field's width
    EXPECT_EQ(in, expected);
}

}  // namespace
}  // namespace z8

// The port's settings file: reading, damaged lines, writing back, where it lives.
#include "main/port_settings.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace z8 {
namespace {

namespace fs = std::filesystem;

TEST(PortSettings, ReadsWhatItWrites) {
    PortSettings s;
    s.fullscreen = true;
    s.scale = 3;
    s.scaling = Scaling::integer;
    s.pause_on_focus_loss = false;
    s.rumble = false;
    s.gamecontrollerdb = "/home/u/pads/gamecontrollerdb.txt";
    s.other_lines = {"frame_rate = 60"};
    ParsedSettings back = parse_port_settings(format_port_settings(s));
    // The 9 depends on the written layout: eight lines come before the kept ones, so a line added
    // to the format changes this number.
    EXPECT_EQ(back.settings, s);
    // The unknown key of a newer version is reported, but survives the save.
    EXPECT_EQ(back.complaints, std::vector<std::string>{"line 9: unknown key frame_rate, ignored"});
    // Empty text is valid input and leaves each field at its default.
    EXPECT_EQ(parse_port_settings("").settings, PortSettings{});
}

TEST(PortSettings, DamagedLinesAreIgnoredOneComplaintEach) {
    const std::string text =
        "[z8avire]\n"
        "# a comment\n"
        "  fullscreen = yes  \r\n"
        "scale = 0\n"
        "scale = 17\n"
        "scale = 2x\n"
        "scaling = blurry\n"
        "pause_on_focus_loss = maybe\n"
        "just words\n"
        "\x01\x02=\n"
        "\n"
        "scaling=nearest";
    ParsedSettings p = parse_port_settings(text);
    PortSettings want;
    want.fullscreen = true;
    want.scaling = Scaling::nearest;
    // The unknown line is kept byte for byte for the next save; only the complaint shows its
    // control characters as question marks.
    want.other_lines = {"\x01\x02="};
    EXPECT_EQ(p.settings, want);
    const std::vector<std::string> complaints = {
        "line 4: bad value for scale, ignored: 0",
        "line 5: bad value for scale, ignored: 17",
        "line 6: bad value for scale, ignored: 2x",
        "line 7: bad value for scaling, ignored: blurry",
        "line 8: bad value for pause_on_focus_loss, ignored: maybe",
        "line 9: not a \"key = value\" line, ignored: just words",
        "line 10: unknown key ??, ignored",
    };
    EXPECT_EQ(p.complaints, complaints);
    EXPECT_EQ(parse_port_settings("rumble = often\n").complaints,
              std::vector<std::string>{"line 1: bad value for rumble, ignored: often"});
}

TEST(PortSettings, WhereTheFileLives) {
    // The first argument is the configuration folder and the second the home folder. The first
    // counts only if it is an absolute path; null, empty or relative, it gives way to .config
    // under home. With no absolute home either, there is no path at all.
    EXPECT_EQ(port_settings_path("/x/conf", "/home/u"), fs::path("/x/conf/z8avire/z8avire.ini"));
    EXPECT_EQ(port_settings_path(nullptr, "/home/u"),
              fs::path("/home/u/.config/z8avire/z8avire.ini"));
    EXPECT_EQ(port_settings_path("", "/home/u"), fs::path("/home/u/.config/z8avire/z8avire.ini"));
    EXPECT_EQ(port_settings_path("relative", "/home/u"),
              fs::path("/home/u/.config/z8avire/z8avire.ini"));
    EXPECT_EQ(port_settings_path(nullptr, nullptr), std::nullopt);
    EXPECT_EQ(port_settings_path(nullptr, "relative"), std::nullopt);
}

TEST(PortSettings, SavedIntoANewFolderAndLoadedBack) {
    test::TempDir tmp;
    const fs::path path = tmp / "config/z8avire/z8avire.ini";
    EXPECT_EQ(load_port_settings(path), PortSettings{});  // missing: defaults, no file made
    EXPECT_FALSE(fs::exists(path));
    PortSettings s;
    s.fullscreen = true;
    // The result is an optional error, so nullopt means success. Neither parent folder exists yet;
    // saving has to create both.
    ASSERT_EQ(save_port_settings(path, s), std::nullopt);
    EXPECT_EQ(load_port_settings(path), s);
    // A folder where the file should be: an error, not a crash.
    fs::create_directories(tmp / "dir.ini");
    EXPECT_NE(save_port_settings(tmp / "dir.ini", s), std::nullopt);
    EXPECT_EQ(load_port_settings(tmp / "dir.ini"), PortSettings{});
}

}  // namespace
}  // namespace z8

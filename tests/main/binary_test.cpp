// The program itself: command line, exit codes, start-up messages and the unpack cache.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

#include "demo/demo.h"
#include "demo/iso_writer.h"
#include "demo/raw_image.h"
#include "gfx/png_decode.h"
#include "main/options.h"
#include "platform/sys.h"
#include "res/folder_lock.h"
#include "support/peer_tool.h"
#include "support/sanitizer_report.h"
#include "support/temp_dir.h"

namespace z8 {
namespace {

namespace fs = std::filesystem;

struct Result {
    int code = -1;
    std::string out, err;
};

// Runs z8avire without a display (message boxes fail at once) in an isolated home folder.
Result run_game(const test::TempDir& home, const std::string& args, const std::string& env = "",
                std::optional<fs::path> cwd = std::nullopt) {
    fs::path out = home / "stdout.txt", err = home / "stderr.txt";
    std::string cmd = "cd '" + cwd.value_or(home.path()).string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u J8_DATA HOME='" +
                      home.path().string() + "' XDG_DATA_HOME='" + (home / "data").string() +
                      "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + env + " '" Z8AVIRE_PATH "' " +
                      args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = test::read_text(out);
    r.err = test::read_text(err);
    EXPECT_NO_SANITIZER_REPORT(r.err) << "z8avire " << args;
    return r;
}

TEST(Program, UsageErrorsExitWithTwo) {
    test::TempDir home;
    for (const char* args : {"--help", "-x", "--scale", "--race abc", "--race -", "--race 99999999999",
                             "--data"}) {
        Result r = run_game(home, args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_EQ(r.err, std::string(kUsageText) + "\n") << args;
        EXPECT_EQ(r.out, "") << args;
    }
}

// Every run's stderr is also in $XDG_STATE_HOME/z8avire/z8avire.log; the two runs before are
// kept beside it, older ones dropped.
TEST(Program, TheLastThreeRunsAreLogged) {
    test::TempDir home;
    std::vector<std::string> errs;
    for (const char* args : {"--one", "--two", "--three", "--four"}) {
        Result r = run_game(home, args, "XDG_STATE_HOME='" + (home / "state").string() + "'");
        EXPECT_EQ(r.code, 2);
        errs.push_back(r.err);
    }
    const fs::path logs = home / "state/z8avire";
    EXPECT_EQ(test::read_text(logs / "z8avire.log"), errs[3]);
    EXPECT_EQ(test::read_text(logs / "z8avire.log.1"), errs[2]);
    EXPECT_EQ(test::read_text(logs / "z8avire.log.2"), errs[1]);
    EXPECT_FALSE(fs::exists(logs / "z8avire.log.3"));
    // Without XDG_STATE_HOME the log goes under the home folder.
    run_game(home, "--five");
    EXPECT_TRUE(fs::exists(home / ".local/state/z8avire/z8avire.log"));
}

TEST(Program, NoGameDataExitsWithOne) {
    test::TempDir home;
    Result r = run_game(home, "");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("Can't find the Z8 Avire game files.\n\n", 0), 0u) << r.err;
}

TEST(Program, FolderWithoutArchivesExitsWithOne) {
    test::TempDir home;
    fs::create_directories(home / "empty");
    Result r = run_game(home, "--data '" + (home / "empty").string() + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Cannot read the J8MRCS/J8MRC archives in " + (home / "empty").string() + ".\n");
    // J8_DATA names the data when the command line does not.
    r = run_game(home, "", "J8_DATA='" + (home / "empty").string() + "'");
    EXPECT_NE(r.err.find("Cannot read the J8MRCS/J8MRC archives in " + (home / "empty").string()),
              std::string::npos) << r.err;
}

TEST(Program, RawImageIsUnpackedOnceIntoTheCache) {
    test::TempDir home;
    demo::write_demo_folder(home / "demo");
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(home / "demo")) files.push_back(e.path());
    demo::write_iso_image(files, "Z8AVIRE", home / "demo.iso");
    ASSERT_FALSE(demo::convert_to_raw_image(home / "demo.iso", home / "demo.bin", demo::RawMode::mode1));

    const std::string shot = (home / "menu.png").string();
    Result first = run_game(home, "--data demo.bin --screenshot '" + shot + "'");
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.err.find("unpacking demo.bin into "), std::string::npos) << first.err;
    EXPECT_NE(first.err.find("unpacked " + std::to_string(files.size()) + " files"), std::string::npos)
        << first.err;
    const fs::path cache = home / "data/Brenmor/Z8 Avire/disc";
    EXPECT_TRUE(fs::exists(cache / "J8MRCS.IND"));
    EXPECT_TRUE(fs::exists(shot));

    // The second start reads the cache.
    Result second = run_game(home, "--screenshot '" + shot + "'");
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.err.find("unpack"), std::string::npos) << second.err;
    // A first start writes the save files into the user data folder.
    for (const char* f : {"SLOT.J8R", "OPTIE.J8R", "BEDIEN.J8R", "SCORE.J8R", "INFIO.INI"})
        EXPECT_TRUE(fs::exists(home / "data/Brenmor/Z8 Avire" / f)) << f;

    // Naming the same image again reads the cache; naming another one unpacks that one.
    Result same = run_game(home, "demo.bin --screenshot '" + shot + "'");
    EXPECT_EQ(same.code, 0) << same.err;
    EXPECT_EQ(same.err.find("unpack"), std::string::npos) << same.err;
    Result other = run_game(home, "--screenshot '" + shot + "'", "J8_DATA=demo.iso");
    EXPECT_EQ(other.code, 0) << other.err;
    EXPECT_NE(other.err.find("unpacking demo.iso into "), std::string::npos) << other.err;
}

// Game A holds its save folder for its run; game B on the same folder would later write its stale
// copies over A's finished race, so it is told so and refused. Another folder is no concern.
TEST(Program, ASecondGameOnTheSameSaveFolderIsRefused) {
    test::TempDir home;
    demo::write_demo_folder(home / "demo");
    fs::create_directories(home / "saves");
    const std::string shot = (home / "menu.png").string();
    {
        LockResult game_a = FolderLock::take(home / "saves", LockMode::exclusive, false);
        ASSERT_TRUE(game_a.lock);
        Result b = run_game(home, "--data demo --save saves --screenshot '" + shot + "'");
        EXPECT_EQ(b.code, 1) << b.err;
        EXPECT_EQ(b.err.rfind("Another Z8 Avire is already running on the save folder saves.", 0),
                  0u)
            << b.err;
        EXPECT_FALSE(fs::exists(shot));
        EXPECT_FALSE(fs::exists(home / "saves/SLOT.J8R"));
        Result elsewhere = run_game(home, "--data demo --save other --screenshot '" + shot + "'");
        EXPECT_EQ(elsewhere.code, 0) << elsewhere.err;
    }
    Result after = run_game(home, "--data demo --save saves --screenshot '" + shot + "'");
    EXPECT_EQ(after.code, 0) << after.err;
}

// A scale far past the desktop gives the largest window that fits, not one of gigabytes.
TEST(Program, AHugeScaleIsClampedToTheDesktop) {
    test::TempDir home;
    demo::write_demo_folder(home / "demo");
    test::write_file(home / "quit.txt", "quit\n");
    Result r = run_game(home, "--data demo --scale 1000 --script quit.txt", "timeout 60");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("window: scale 1000 does not fit the desktop; using "), std::string::npos)
        << r.err;
}

// A screenshot that cannot be written is a failure, said once: no success with nothing written.
TEST(Program, AScreenshotIntoAMissingFolderFails) {
    test::TempDir home;
    demo::write_demo_folder(home / "demo");
    Result r = run_game(home, "--data demo --screenshot missing/menu.png");
    EXPECT_EQ(r.code, 1) << r.err;
    // Said once (a font line may come before it where Arial Black is not installed).
    const std::string line = "screenshot: cannot write missing/menu.png: ";
    const size_t at = r.err.find(line);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(home / "missing"));
}

TEST(Program, AStrangersImageIsNeverUnpacked) {
    Z8_NEED_PROGRAM("xorriso");
    test::TempDir home;
    test::write_file(home / "other/README.TXT", "another disc\n");
    test::write_file(home / "other/J8MENU.DAT", "not ours\n");
    ASSERT_EQ(
        std::system(("xorriso -as mkisofs -quiet -V OTHER -o '" + (home / "stray.iso").string() +
                     "' '" + (home / "other").string() + "' 2>/dev/null")
                        .c_str()),
        0);
    const fs::path user_data = home / "data/Brenmor/Z8 Avire";
    const fs::path cache = user_data / "disc";

    // In the home folder, the current folder here, it is not even looked at.
    Result r = run_game(home, "");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("Can't find the Z8 Avire game files.", 0), 0u) << r.err;

    // Where the game looks, it is passed over with one line, at every start alike.
    fs::create_directories(user_data);
    fs::copy_file(home / "stray.iso", user_data / "other.iso");
    for (int start = 0; start < 2; ++start) {
        r = run_game(home, "");
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(
            r.err.rfind((user_data / "other.iso").string() + ": not the game's CD, skipped\n"
                                                             "Can't find the Z8 Avire game files.",
                        0),
            0u)
            << r.err;
        EXPECT_FALSE(fs::exists(cache)) << start;
    }

    // Named, it is refused.
    r = run_game(home, "--data stray.iso");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "stray.iso: not the game's CD\n");
    EXPECT_FALSE(fs::exists(cache));

    // The game's image in the user data folder is found from the root folder, past the other.
    demo::write_demo_folder(home / "demo");
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(home / "demo")) files.push_back(e.path());
    demo::write_iso_image(files, "Z8AVIRE", user_data / "z8avire.iso");
    const std::string shot = (home / "menu.png").string();
    r = run_game(home, "--screenshot '" + shot + "'", "", fs::path("/"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(cache / "J8MRCS.IND"));
    EXPECT_TRUE(fs::exists(shot));
}

TEST(Program, DemoIsWrittenOnceAndPlayed) {
    test::TempDir home;
    // Without data, the message names the option.
    Result r = run_game(home, "");
    EXPECT_NE(r.err.find("z8avire --demo"), std::string::npos) << r.err;
    const fs::path demo = home / "data/Brenmor/Z8 Avire/demo";
    // Half a disc from a start cut short is written anew.
    test::write_file(demo / "J8MENU.DAT", "");
    const std::string shot = (home / "menu.png").string();
    r = run_game(home, "--demo --screenshot '" + shot + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("demo: writing the demo disc into " + demo.string() + " (once)\n"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(demo / "J8MRCS.IND"));
    EXPECT_TRUE(fs::exists(shot));
    r = run_game(home, "--demo --screenshot '" + shot + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("demo:"), std::string::npos) << r.err;
}

TEST(Program, ArchiveThatIsAFifoOrADeviceIsRefusedAtOnce) {
    test::TempDir home;
    for (const std::string kind : {"fifo", "zero"}) {
        SCOPED_TRACE(kind);
        const fs::path data = home / kind;
        test::write_file(data / "J8MRCS.IND", std::string(26, '\0'));
        if (kind == "fifo") {
            ASSERT_EQ(::mkfifo((data / "J8MRCS.IMG").c_str(), 0600), 0);
        } else {
            fs::create_symlink("/dev/zero", data / "J8MRCS.IMG");
        }
        // `env` starts `timeout`, which starts the game: a start that hangs ends with 124.
        Result r = run_game(home, "--data " + kind, "timeout 60");
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_EQ(r.err, kind + "/J8MRCS.IMG: not a regular file\n" +
                             "Cannot read the J8MRCS/J8MRC archives in " + kind + ".\n");
    }
}

TEST(Program, NormalGamePlaysTheIntroWithSoundAndEscapeSkipsIt) {
    test::TempDir home;
    demo::write_demo_folder(home / "demo");
    test::write_file(home / "script.txt",
                     "# the intro runs for a while, then Escape skips it; quit ends the exit movie\n"
                     "wait 700\nglshot intro.png\nwait 100\nkey escape\nwait 300\nglshot after.png\nquit\n");
    Result r = run_game(home, "--data demo --script script.txt",
                        "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + (home / "audio.raw").string() + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(fs::exists(home / "intro.png")) << r.err;
    ASSERT_TRUE(fs::exists(home / "after.png")) << r.err;
    // The mixed sound of the movie reached the output.
    std::string audio = test::read_text(home / "audio.raw");
    EXPECT_TRUE(std::any_of(audio.begin(), audio.end(), [](char c) { return c != 0; }));
    // Escape ended the intro early: a moment later the exit movie shows something else.
    EXPECT_NE(test::read_text(home / "intro.png"), test::read_text(home / "after.png"));
}

// Started from a terminal without a display (and no SDL_VIDEODRIVER asked for), the game says
// so in one line and ends instead of running unseen; the screenshot mode needs no display.
TEST(Program, WithoutADisplayTheGameSaysSoAndExitsWithOne) {
    test::TempDir home;
    demo::write_demo_folder(home / "demo");
    // `env` starts `timeout`, which starts the game: a game that runs unseen ends with 124.
    const std::string no_driver = "SDL_VIDEODRIVER= timeout 60";
    for (const char* args : {"--data demo", "--data demo --race 1", "--data demo --race-view 1"}) {
        Result r = run_game(home, args, no_driver);
        EXPECT_EQ(r.code, 1) << args << ": " << r.err;
        EXPECT_EQ(r.err, std::string(kNoDisplayText) + "\n") << args;
    }
    const std::string shot = (home / "menu.png").string();
    Result r = run_game(home, "--data demo --screenshot '" + shot + "'", no_driver);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(shot));
}

// The X server goes away under a running game (in the intro movie, the menus, a race): the game
// says so in one line and ends at once, instead of hanging in SDL's shutdown over the dead
// connection.
TEST(Program, WhenTheDisplayGoesAwayTheGameEndsAtOnce) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs Xvfb";
    test::TempDir home;
    demo::write_demo_folder(home / "demo");
    test::write_file(home / "menus.txt", "wait 1000\nkey escape\n");
    // Its own X server, killed after $3 seconds; the result is "<exit code> <ms to exit>".
    test::write_file(home / "run.sh", R"sh(cd "$1" || exit 2
rm -f display.txt
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3> display.txt 2> /dev/null & server=$!
for i in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
DISPLAY=:$(cat display.txt) HOME="$1" XDG_DATA_HOME="$1/data" SDL_AUDIODRIVER=dummy \
  ASAN_OPTIONS=detect_leaks=0 timeout 40 "$2" $4 > out.txt 2> err.txt & game=$!
sleep "$3"
kill -0 $game 2> /dev/null || { echo "ended early" > result.txt; kill $server; exit 0; }
kill $server
start=$(date +%s%N)
wait $game
code=$?
echo "$code $(( ($(date +%s%N) - start) / 1000000 ))" > result.txt
)sh");
    struct Case {
        const char* state;
        const char* args;
        int after;
    };
    for (const Case& c : {Case{"movie", "--data demo", 1},
                          Case{"menus", "--data demo --script menus.txt", 5},
                          Case{"race", "--data demo --race 1", 6}}) {
        const std::string command = "sh '" + (home / "run.sh").string() + "' '" +
                                    home.path().string() + "' '" Z8AVIRE_PATH "' " +
                                    std::to_string(c.after) + " '" + c.args + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << c.state;
        const std::string result = test::read_text(home / "result.txt");
        const std::string err = test::read_text(home / "err.txt");
        int code = -1, ms = -1;
        std::istringstream(result) >> code >> ms;
        EXPECT_EQ(code, kDisplayLostExitCode) << c.state << ": " << result << err;
        EXPECT_LT(ms, 10000) << c.state;
        EXPECT_NE(err.find(std::string("\n") + kDisplayLostText + "\n"), std::string::npos)
            << c.state << ": " << err;
    }
}

TEST(Program, DirectRaceRepeatCountAndStage) {
    test::TempDir home;
    demo::write_demo_folder(home / "demo");
    Result r = run_game(home, "--data demo --race 2 --save saves", "J8_RACE_REPEAT=0");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(home / "saves/INFIO.INI"));
    // "abc" drives one race, of stage index 2; Escape ends it early (once the countdown is over).
    test::write_file(home / "escape.txt", "wait 9000\nkey escape\nwait 9000\nkey escape\n");
    r = run_game(home, "--data demo --race 3 --save saves --script escape.txt",
                 "J8_RACE_REPEAT=abc");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("race: finished 0, ", 0), 0u) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_NE(test::read_text(home / "saves/INFIO.INI").find("ETAPPE=2\r\n"), std::string::npos);
}

// F12 during a race: one deflated PNG of the whole window in the user data folder's
// screenshots, its path said on stderr.
TEST(Program, F12InARaceWritesOneScreenshot) {
    test::TempDir home;
    demo::write_demo_folder(home / "demo");
    test::write_file(home / "f12.txt",
                     "wait 8000\nkey f12\nwait 1500\nkey escape\nwait 9000\nkey escape\n");
    Result r = run_game(home, "--data demo --race 1 --save saves --script f12.txt",
                        "J8_RACE_REPEAT=1");
    EXPECT_EQ(r.code, 0) << r.err;
    const fs::path folder = home / "data/Brenmor/Z8 Avire/screenshots";
    std::vector<fs::path> shots;
    if (fs::is_directory(folder))
        for (const auto& e : fs::directory_iterator(folder)) shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u) << r.err;
    EXPECT_NE(r.err.find("screenshot: " + shots[0].string() + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(shots[0].filename().string().rfind("z8avire-", 0), 0u);
    EXPECT_LT(fs::file_size(shots[0]), 400u * 1024);
    std::string header;
    const std::vector<uint8_t> rgb = decode_with_python(shots[0], home / "raw.bin", header);
    EXPECT_EQ(header, "640 480 2 0\n");
    // A race, not a black window: many colours.
    std::vector<bool> seen(1 << 15);
    size_t colours = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const size_t c = (rgb[i] >> 3) << 10 | (rgb[i + 1] >> 3) << 5 | rgb[i + 2] >> 3;
        if (!seen[c]) seen[c] = true, ++colours;
    }
    EXPECT_GT(colours, 50u);
}

}  // namespace
}  // namespace z8

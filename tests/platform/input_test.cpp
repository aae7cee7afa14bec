// Events and the test script through poll_input, on a real (offscreen) window.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/clock.h"
#include "platform/platform_state.h"
#include "platform/sys.h"
#include "support/temp_dir.h"

namespace z8 {
namespace {

// The result is the largest whole factor, up to the one asked for, at which 640x480 fits the
// desktop, and never less than 1. On 1920x1080 the height allows 1080 / 480 = 2.25, so 3 becomes
// 2; on 600x400 nothing fits and it stays 1. A desktop of 0x0 is unknown, and a fixed maximum
// applies instead.
TEST(WindowScale, FitsTheDesktop) {
    const struct {
        unsigned asked;
        int w, h, want;
    } cases[] = {{0, 1920, 1080, 1},
                 {1, 1920, 1080, 1},
                 {2, 1920, 1080, 2},
                 {3, 1920, 1080, 2},
                 {1000, 1920, 1080, 2},
                 {1000, 3840, 2160, 4},
                 {4000000000u, 1280, 1024, 2},
                 {5, 600, 400, 1},
                 {1000, 0, 0, kMaxScaleUnknownDesktop},
                 {2, 0, 0, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(window_scale(c.asked, c.w, c.h), c.want)
            << c.asked << " on " << c.w << "x" << c.h;
}

// The script is read as the other whole files are: a regular file of sane size, or nothing with
// one line saying why. /dev/zero would grow the game without end, a FIFO would block its start.
TEST(ScriptFile, OnlyARegularFileOfSaneSizeIsRead) {
    test::TempDir dir;
    // Comments, empty lines and the carriage return of a Windows line end must all be gone from
    // the lines read.
    test::write_file(dir / "ok.txt", "# a comment\nwait 5\r\n\nkey enter\n");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    {
        std::ofstream big(dir / "big.txt", std::ios::binary);
        // Seeking to the limit and writing one byte makes the file exactly one byte too large
        // without writing out its contents.
        big.seekp(static_cast<std::streamoff>(kMaxScriptBytes));
        big.put('\n');
    }
    EXPECT_EQ(read_script((dir / "ok.txt").string()).lines,
              (std::vector<std::string>{"wait 5", "key enter"}));
    const struct {
        std::string path, reason;
    } cases[] = {{"/dev/zero", "not a regular file"},
                 {(dir / "fifo").string(), "not a regular file"},
                 {(dir / "big.txt").string(), "larger than"},
                 {(dir / "missing.txt").string(), "No such file"}};
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(read_script(c.path).lines.empty()) << c.path;
        const std::string err = testing::internal::GetCapturedStderr();
        // rfind with position 0 matches only at the start, so this checks the beginning of the
        // line; the reason may follow anywhere after it.
        EXPECT_EQ(err.rfind("script: cannot open " + c.path + ": ", 0), 0u) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    }
}

using Clock = std::chrono::steady_clock;

// start() writes the script to a file and opens a window that runs it; TearDown closes the window
// again, so each test has its own platform and script.
class InputTest : public ::testing::Test {
  protected:
    void start(unsigned scale, const std::string& script) {
        test::write_file(dir_ / "script.txt", script);
        auto error = platform_init("Z8 Avire test", scale, (dir_ / "script.txt").string(), false);
        ASSERT_FALSE(error) << *error;
    }
    void TearDown() override {
        // The handlers may refer to local variables of a test that has already returned, so they
        // are taken away before the shutdown.
        set_screenshot_handler(nullptr);
        set_glshot_writer(nullptr);
        platform_shutdown();
    }
    test::TempDir dir_;
};

// A key press for SDL_PushEvent, with both the key symbol and the scancode filled in as in a real
// event. No release follows.
SDL_Event key_down(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    return e;
}

TEST_F(InputTest, LastKeyOfAPollWinsAndBackspacesCount) {
    start(1, "");
    struct Case {
        std::vector<SDL_Keycode> keys;
        int key, backspaces;
    };
    // The last key of a poll decides even when it has no code of its own: A followed by F1 gives
    // 0. Backspaces are counted apart from that, so two of them around an X give key 8 and a count
    // of 2. The arrows have codes from 256 on, above all characters.
    const Case cases[] = {
        {{SDLK_a, SDLK_b}, 'b', 0},
        {{SDLK_a, SDLK_F1}, 0, 0},
        {{SDLK_BACKSPACE, SDLK_x, SDLK_BACKSPACE}, 8, 2},
        {{SDLK_KP_ENTER}, 13, 0},
        {{SDLK_ESCAPE, SDLK_UP}, 256, 0},
        {{SDLK_DOWN}, 257, 0},
        {{SDLK_LEFT}, 258, 0},
        {{SDLK_RIGHT, SDLK_TAB}, 9, 0},
        {{SDLK_SPACE}, 32, 0},
    };
    for (const Case& c : cases) {
        for (SDL_Keycode k : c.keys) {
            SDL_Event e = key_down(k);
            SDL_PushEvent(&e);
        }
        InputSnapshot s;
        // A value that no case expects, so that a poll that leaves the key alone is noticed, also
        // where 0 is the right answer.
        s.key = 99;
        EXPECT_FALSE(poll_input(s));
        EXPECT_EQ(s.key, c.key) << c.keys.front();
        EXPECT_EQ(s.backspaces, c.backspaces);
    }
    // A quiet poll clears what the last one reported.
    InputSnapshot s;
    s.backspaces = 3;
    s.text = "x";
    poll_input(s);
    EXPECT_EQ(s.key, 0);
    EXPECT_EQ(s.backspaces, 0);
    EXPECT_EQ(s.text, "");
}

TEST_F(InputTest, F11AndAltEnterSwitchFullScreenWithoutAKey) {
    start(1, "");
    // platform_init does not hand out its window, so the test takes the one whose GL context is
    // current.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    auto fullscreen = [&] {
        return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    };
    EXPECT_FALSE(fullscreen());
    SDL_Event alt_enter = key_down(SDLK_RETURN);
    alt_enter.key.keysym.mod = KMOD_LALT;
    // Each shortcut is used twice, once to switch on and once to switch off, and the state carries
    // over from one step to the next.
    const struct {
        SDL_Event event;
        bool fullscreen_after;
    } steps[] = {{key_down(SDLK_F11), true},
                 {key_down(SDLK_F11), false},
                 {alt_enter, true},
                 {alt_enter, false}};
    for (auto step : steps) {
        SDL_PushEvent(&step.event);
        InputSnapshot s;
        poll_input(s);
        // The Enter of Alt+Enter must not reach the program as a key press as well.
        EXPECT_EQ(s.key, 0);
        EXPECT_EQ(fullscreen(), step.fullscreen_after);
    }
}

// Needs the last argument of platform_init, which the fixture's start() does not pass, so it opens
// and closes the platform itself.
TEST(InputStart, FullScreenFlagStartsFullScreen) {
    auto error = platform_init("Z8 Avire test", 1, "", false, true);
    ASSERT_FALSE(error) << *error;
    EXPECT_TRUE(SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    platform_shutdown();
}

// One snapshot per poll until the script's quit, with the time since the first poll.
struct Poll {
    InputSnapshot s;
    int ms;
    // Read right after the poll, so they show the held keys as that poll left them.
    bool alt, o_held, left_held;
};

TEST_F(InputTest, ScriptDrivesPollInputEndToEnd) {
    // Scale 2 makes a window of 1280x960, so the click positions in the script are twice the
    // screen positions expected below.
    start(2,
          "# keys, text and clicks as a player would make them\n"
          "\n"
          "text caf\xc3\xa9 \xe2\x82\xac!\r\n"
          "key alt+o\n"
          "wait 150\n"
          "hold left 300\n"
          "click 640 480\n"
          "click -20 0\n"
          "shot first.png\n"
          "glshot window.png\n"
          "unknown command\n"
          "key enter\n"
          "# the end\n"
          "quit\n");
    std::vector<std::string> shots, glshots;
    set_screenshot_handler([&](const std::string& path) { shots.push_back(path); });
    set_glshot_writer([&](const std::string& path, std::span<const uint8_t> rgb, int w, int h) {
        // Three bytes for each pixel of the window, not of the 640x480 screen.
        EXPECT_EQ(rgb.size(), static_cast<size_t>(w) * h * 3);
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 960);
        glshots.push_back(path);
    });
    std::vector<uint8_t> pixels(640 * 480, 1), palette(768, 0);
    std::vector<Poll> polls;
    auto t0 = Clock::now();
    // The limit makes a script that never quits fail at the check after the loop instead of
    // hanging the test.
    while (Clock::now() - t0 < std::chrono::seconds(5)) {
        Poll p;
        bool quit = poll_input(p.s);
        p.ms = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
        // 18 is Alt and 37 is the left arrow, in the same numbering as the table for
        // vk_to_scancode.
        p.alt = key_held(18);
        p.o_held = key_held('O');
        p.left_held = key_held(37);
        // Stored before the loop can end, so the last entry is the poll that saw the quit.
        polls.push_back(p);
        present_screen(pixels, palette);
        if (quit) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(polls.back().s.quit);
    EXPECT_TRUE(quit_requested());

    // First poll: the text (é kept as 0xE9, the euro sign dropped) and Alt+O.
    const Poll& first = polls.front();
    // Two bytes of UTF-8 become the single byte E9. The space before the euro sign stays, and the
    // carriage return is not part of the text.
    EXPECT_EQ(first.s.text, "caf\xe9 !");
    EXPECT_EQ(first.s.key, 'o');
    EXPECT_TRUE(first.alt);
    EXPECT_TRUE(first.o_held);
    EXPECT_FALSE(first.left_held);

    // Returns a pointer into polls, which no longer grows. Pointers can therefore be compared to
    // tell which poll came first.
    auto find = [&](auto pred) {
        for (const Poll& p : polls)
            if (pred(p)) return &p;
        return static_cast<const Poll*>(nullptr);
    };
    // The clicks come after the wait, mapped from the 1280x960 window; the hold starts there.
    const Poll* click = find([](const Poll& p) { return p.s.mouse_pressed != 0; });
    ASSERT_NE(click, nullptr);
    EXPECT_GE(click->ms, 150);
    // Press and release arrive in the same poll: both are counted, and the button is already up
    // again.
    EXPECT_EQ(click->s.mouse_released, 1);
    EXPECT_EQ(click->s.mouse_down, 0);
    EXPECT_EQ(click->s.mouse_x, 320);
    EXPECT_EQ(click->s.mouse_y, 240);
    EXPECT_EQ(click->s.key, 0);  // a hold is not a key press
    EXPECT_TRUE(click->left_held);
    EXPECT_TRUE(click->alt);
    // The second click, 50 ms later, lies over the black bar left of the picture.
    const Poll* second = find([&](const Poll& p) { return p.s.mouse_pressed && &p > click; });
    ASSERT_NE(second, nullptr);
    EXPECT_GE(second->ms, click->ms + 50);
    // -20 / 2 = -10: positions outside the picture are passed on and not moved to its edge.
    EXPECT_EQ(second->s.mouse_x, -10);
    EXPECT_EQ(second->s.mouse_y, 0);
    // Enter stands after the unknown command, so finding it also shows that such a line does not
    // stop the script.
    const Poll* enter = find([](const Poll& p) { return p.s.key == 13; });
    ASSERT_NE(enter, nullptr);
    EXPECT_FALSE(enter->alt);
    EXPECT_FALSE(enter->o_held);
    // The hold lasts 300 ms from its start.
    const Poll* after_hold = find([&](const Poll& p) { return p.ms > click->ms + 350; });
    // The script may quit before a poll that late has happened; then there is nothing to check.
    if (after_hold) {
        EXPECT_FALSE(after_hold->left_held);
    }
    // Becomes true when a poll in the first 250 ms after the click finds the left arrow up. The 50
    // ms short of the full hold leave room for slow polls.
    bool held_later = false;
    for (const Poll& p : polls)
        if (p.ms >= click->ms && p.ms < click->ms + 250) held_later |= !p.left_held;
    EXPECT_FALSE(held_later);

    EXPECT_EQ(shots, std::vector<std::string>{"first.png"});
    EXPECT_EQ(glshots, std::vector<std::string>{"window.png"});
}

TEST_F(InputTest, ClickAtScaleTwoMapsToScreenCentre) {
    start(2, "click 640 480\n");
    InputSnapshot s;
    poll_input(s);
    EXPECT_EQ(s.mouse_pressed, 1);
    EXPECT_EQ(s.mouse_x, 320);
    EXPECT_EQ(s.mouse_y, 240);
}

TEST_F(InputTest, WaitDelaysTheNextLine) {
    // The number may carry a plus sign.
    start(1, "wait +200\nkey enter\n");
    auto t0 = Clock::now();
    InputSnapshot s;
    while (s.key == 0 && Clock::now() - t0 < std::chrono::seconds(3)) {
        poll_input(s);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(s.key, 13);
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(200));
}

// On a stepped clock the script's waits, key presses and holds last game time, not real time,
// and asking whether a key is held does not move the clock unless the script pressed that key.
TEST_F(InputTest, ScriptTimeIsTheGameClocks) {
    // With step 0 the clock moves only through advance(). It has to be in use before start(), so
    // that the script's time runs on it from the beginning.
    SteppedClock clock(0);
    ScopedClock in_use(clock);
    start(1, "wait 200\nkey enter\nhold left 300\n");
    InputSnapshot s;
    poll_input(s);
    // Longer than the script's wait in real time, while the game's clock stands still: the key
    // must not come yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    poll_input(s);
    EXPECT_EQ(s.key, 0);
    clock.advance(200);
    poll_input(s);
    EXPECT_EQ(s.key, 13);
    EXPECT_TRUE(key_held(13));
    // Game time is now 250, and the hold counts from here.
    clock.advance(50);  // the key's step: then the hold starts
    poll_input(s);
    EXPECT_TRUE(key_held(37));
    // At 310 the Enter pressed at 200 is past its 100 ms, while the hold lasts until 550.
    clock.advance(60);
    EXPECT_FALSE(key_held(13));  // 100 ms after the press
    EXPECT_TRUE(key_held(37));
    // Exactly 550: a hold is over at its last millisecond, not after it.
    clock.advance(240);
    EXPECT_FALSE(key_held(37));  // 300 ms after the hold's start

    // A clock that moves on when it is read, so a reading of 0 at the end proves that nobody asked
    // it for the time. peek_ms looks without moving it.
    SteppedClock reading(1);
    ScopedClock reads(reading);
    poll_input(s);  // the script is done: no read
    EXPECT_FALSE(key_held('Q'));
    EXPECT_FALSE(key_held(38));
    EXPECT_EQ(reading.peek_ms(), 0u);
}

// "waitfile" holds the script, however much time passes, until the file is there.
TEST_F(InputTest, WaitFileHoldsTheScriptUntilTheFileAppears) {
    SteppedClock clock(0);
    ScopedClock in_use(clock);
    const auto go = dir_ / "go";
    start(1, "waitfile " + go.string() + "\nkey enter\n");
    InputSnapshot s;
    poll_input(s);
    // A full minute of game time makes no difference as long as the file is missing.
    clock.advance(60000);
    poll_input(s);
    EXPECT_EQ(s.key, 0);
    // An empty file is enough, and the next poll goes on without the clock moving.
    test::write_file(go, "");
    poll_input(s);
    EXPECT_EQ(s.key, 13);
}

TEST_F(InputTest, MissingOrDamagedScriptIsReportedAndEmpty) {
    // The byte FF cannot occur in UTF-8. The file exists but is refused as a whole, so its key
    // line does not run either.
    test::write_bytes(dir_ / "bad.txt", {'k', 'e', 'y', ' ', 0xff, '\n'});
    start(1, "");
    for (std::string name : {"missing.txt", "bad.txt"}) {
        std::string path = (dir_ / name).string();
        testing::internal::CaptureStderr();
        load_script(path);
        // A missing file's line goes on to say why.
        const std::string err = testing::internal::GetCapturedStderr();
        // The text checked stops after the path, because what follows differs between the two
        // files.
        EXPECT_EQ(err.rfind("script: cannot open " + path, 0), 0u) << err;
        EXPECT_EQ(err.back(), '\n');
        InputSnapshot s;
        poll_input(s);
        EXPECT_EQ(s.key, 0);
    }
}

TEST(InputMapping, WindowPositionsToScreen) {
    struct Case {
        int mx, my, w, h;
        Scaling mode;
        int x, y;
    };
    // The picture keeps its 4:3 shape and is centred, and the bar before it is subtracted. A
    // window of 1000x480 has bars of 180, so x 100 becomes -80 and 999 becomes 819. In the 1440
    // wide box, 1679 - 240 = 1439 scales to 639, rounded down.
    const Case cases[] = {
        {640, 480, 1280, 960, Scaling::sharp, 320, 240},  // scale 2
        {0, 0, 640, 480, Scaling::nearest, 0, 0},
        {100, 10, 1000, 480, Scaling::sharp, -80, 10},    // over the left bar of a wide window
        {999, 479, 1000, 480, Scaling::nearest, 819, 479},  // over the right bar
        {10, 200, 640, 960, Scaling::nearest, 10, -40},   // over the top bar of a tall window
        {5, 5, 0, 0, Scaling::sharp, 0, 0},               // nothing shown
        // Whole multiples: 1920x1080 shows 1280x960 at (320, 60).
        {320, 60, 1920, 1080, Scaling::integer, 0, 0},
        {1599, 1019, 1920, 1080, Scaling::integer, 639, 479},
        {240, 0, 1920, 1080, Scaling::sharp, 0, 0},  // the 1440x1080 box starts at 240
        {1679, 1079, 1920, 1080, Scaling::sharp, 639, 479},
        {0, 0, 1921, 483, Scaling::integer, -640, -2},  // odd margins: the extra row is above
    };
    for (const Case& c : cases) {
        auto [x, y] = window_to_screen(c.mx, c.my, c.w, c.h, c.mode);
        EXPECT_EQ(x, c.x) << c.mx << "," << c.my << " in " << c.w << "x" << c.h;
        EXPECT_EQ(y, c.y) << c.mx << "," << c.my << " in " << c.w << "x" << c.h;
    }
}

TEST(InputMapping, LayerBoxAndPrescale) {
    struct Case {
        int w, h;
        Scaling mode;
        Letterbox box;
        int k;
    };
    // 600x400 allows a width of 400 * 640 / 480 = 533, which leaves 33 on the left. Only the sharp
    // mode prescales, by the whole part of the enlargement: 1440 / 640 = 2.25 gives 2. For 5760 it
    // would be 9, but the factor stops at 4.
    const Case cases[] = {
        {640, 480, Scaling::sharp, {0, 0, 640, 480}, 1},
        {1920, 1080, Scaling::nearest, {240, 0, 1440, 1080}, 1},
        {1920, 1080, Scaling::integer, {320, 60, 1280, 960}, 1},
        {1920, 1080, Scaling::sharp, {240, 0, 1440, 1080}, 2},
        {600, 400, Scaling::integer, {33, 0, 533, 400}, 1},  // too small for one: the letterbox
        {3840, 2160, Scaling::sharp, {480, 0, 2880, 2160}, 4},
        {7680, 4320, Scaling::sharp, {960, 0, 5760, 4320}, 4},  // the prescale stays bounded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " mode " << int(c.mode));
        const Letterbox b = screen_box(c.w, c.h, c.mode);
        EXPECT_EQ(std::tie(b.x, b.y, b.w, b.h), std::tie(c.box.x, c.box.y, c.box.w, c.box.h));
        EXPECT_EQ(prescale_factor(b, c.mode), c.k);
    }
    // Two rows prescaled by 3: every pixel three wide and every row three times.
    std::vector<uint32_t> rows(2 * kScreenW);
    // Every source pixel gets its own value, so one that lands in the wrong place is noticed.
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint32_t>(i);
    // Nine times the size: three times as wide and three times as many rows. The filler is not
    // among the source values, so a pixel that was never written shows up.
    std::vector<uint32_t> out(rows.size() * 9, 0xdeadbeef);
    prescale_rows(rows, 3, out);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 3 * kScreenW; x += 7)
            ASSERT_EQ(out[static_cast<size_t>(y) * 3 * kScreenW + x], rows[(y / 3) * kScreenW + x / 3])
                << x << "," << y;
}

TEST(InputMapping, VirtualKeysAndKeyCodes) {
    // SDL puts 0 after 9, on the main keys and on the keypad, whereas here 0 comes before 1, so a
    // plain offset would get the zeros wrong. 64, 91, 106 and 124 lie just outside the letter,
    // keypad and function key ranges and must give 0.
    const std::pair<int, int> vks[] = {
        {65, SDL_SCANCODE_A},
        {90, SDL_SCANCODE_Z},
        {49, SDL_SCANCODE_1},
        {57, SDL_SCANCODE_9},
        {48, SDL_SCANCODE_0},
        {112, SDL_SCANCODE_F1},
        {123, SDL_SCANCODE_F12},
        {96, SDL_SCANCODE_KP_0},
        {97, SDL_SCANCODE_KP_1},
        {105, SDL_SCANCODE_KP_9},
        {8, SDL_SCANCODE_BACKSPACE},
        {9, SDL_SCANCODE_TAB},
        {13, SDL_SCANCODE_RETURN},
        {16, SDL_SCANCODE_LSHIFT},
        {17, SDL_SCANCODE_LCTRL},
        {18, SDL_SCANCODE_LALT},
        {27, SDL_SCANCODE_ESCAPE},
        {32, SDL_SCANCODE_SPACE},
        {37, SDL_SCANCODE_LEFT},
        {38, SDL_SCANCODE_UP},
        {39, SDL_SCANCODE_RIGHT},
        {40, SDL_SCANCODE_DOWN},
        {64, 0},
        {91, 0},
        {106, 0},
        {124, 0},
        {0, 0},
    };
    for (auto [vk, scancode] : vks) EXPECT_EQ(vk_to_scancode(vk), scancode) << vk;

    // Keys without a character or a code of their own, such as F1 and keypad 1, give 0, the same
    // value as no key at all.
    const std::pair<int, int> codes[] = {
        {SDLK_RETURN, 13},  {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27}, {SDLK_UP, 256},
        {SDLK_DOWN, 257},   {SDLK_LEFT, 258},    {SDLK_RIGHT, 259}, {SDLK_a, 'a'},
        {SDLK_DELETE, 127}, {SDLK_F1, 0},        {SDLK_KP_1, 0},    {0, 0},
    };
    for (auto [sdl, code] : codes) EXPECT_EQ(key_code_for(sdl), code) << sdl;
}

}  // namespace
}  // namespace z8

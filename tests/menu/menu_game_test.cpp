// The game under xvfb-run on the demo disc, driven by test scripts: each screenshot is checked
// against a picture composed from the disc's own backgrounds and sprites.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "demo/archive_writer.h"
#include "demo/demo.h"
#include "gfx/png_decode.h"
#include "gfx/screen.h"
#include "menu/forms.h"
#include "menu/mod.h"
#include "menu/slot.h"
#include "res/archive.h"
#include "res/pcx.h"
#include "support/temp_dir.h"
#include "xvga/fileio.h"

namespace z8 {
namespace {

namespace fs = std::filesystem;

constexpr int kW = 640, kH = 480;
const char* const kFontFile = "/usr/share/fonts/truetype/lato/Lato-Black.ttf";

struct Rect {
    int x0, y0, x1, y1;
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};
const Rect kPanel{505, 130, 640, 232};

struct Picture {
    std::vector<uint8_t> px = std::vector<uint8_t>(kW * kH, 0);
    std::array<uint8_t, 768> palette{};
    uint8_t at(int x, int y) const { return px[static_cast<size_t>(y * kW + x)]; }
};

// The demo disc, its archives and a fonts folder, shared by all tests of the suite.
struct Disc {
    test::TempDir dir;
    std::shared_ptr<const RcsArchive> files;
    std::shared_ptr<const SpriteArchive> sprites;
};
Disc* g_disc = nullptr;

const Sprite& sprite(int n) {
    return *g_disc->sprites->at(static_cast<size_t>(n - 1));
}
int frame_sprite(int anim, int frame) {
    return kFrameLists[static_cast<size_t>(anim)].sprites[static_cast<size_t>(frame)];
}

Picture background(const std::string& name) {
    Picture p;
    auto bytes = g_disc->files->get(name);
    EXPECT_TRUE(bytes) << name;
    if (!bytes) return p;
    auto image = decode_pcx(*bytes);
    EXPECT_TRUE(image && image->width == kW && image->height == kH) << name;
    if (!image) return p;
    p.px = image->pixels;
    p.palette = image->palette;
    return p;
}

// Sprite n with its top-left corner at (x, y), colour 255 see-through.
void put(Picture& p, int n, int x, int y) {
    const Sprite& s = sprite(n);
    for (uint32_t r = 0; r < s.height; ++r)
        for (uint32_t c = 0; c < s.width; ++c) {
            const int px = x + static_cast<int>(c), py = y + static_cast<int>(r);
            const uint8_t v = s.pixels[r * s.width + c];
            if (v != 255 && px >= 0 && px < kW && py >= 0 && py < kH)
                p.px[static_cast<size_t>(py * kW + px)] = v;
        }
}

// A push button of a form in a visual state, centred on its box as the forms place it.
void put_button(Picture& p, const Control& c, int state_anim, int state) {
    const Sprite& box = sprite(frame_sprite(state_anim, 0));
    const int n = frame_sprite(state_anim, state);
    const int cx = c.x + static_cast<int>(box.width) / 2,
              cy = c.y + static_cast<int>(box.height) / 2;
    put(p, n, cx - static_cast<int>(sprite(n).x), cy - static_cast<int>(sprite(n).y));
}

Rect button_rect(const Control& c, int state_anim) {
    const Sprite& box = sprite(frame_sprite(state_anim, 0));
    return {c.x, c.y, c.x + static_cast<int>(box.width), c.y + static_cast<int>(box.height)};
}

constexpr int kMmAnims[8] = {18, 19, 20, 21, 22, 24, 23, 25};

// The main menu as the disc's pictures make it, with button `focus` in its focused look.
Picture main_menu(int stage_level, int focus) {
    Picture p = background("hoofd.pcx");
    const int cascade[6] = {26, 27, 28, 30, 29, 31};
    const int rows[6] = {124, 176, 228, 278, 331, 382};
    for (int i = 0; i < 6; ++i) put(p, frame_sprite(cascade[i], 7), 0, rows[i]);
    put(p, frame_sprite(38, stage_level), 349, 245);
    for (int i = 0; i < 8; ++i)
        put_button(p, kFormMm[static_cast<size_t>(i)], kMmAnims[i],
                   i == focus ? kFocused : kNormal);
    return p;
}

struct Shot {
    std::array<uint8_t, 768> palette{};
    std::vector<uint8_t> px;
    bool ok = false;
    uint8_t at(int x, int y) const { return px[static_cast<size_t>(y * kW + x)]; }
};

Shot read_shot(const fs::path& png) {
    Shot s;
    if (!fs::exists(png)) {
        ADD_FAILURE() << "no screenshot " << png;
        return s;
    }
    std::string header;
    auto bytes = decode_with_python(png, png.string() + ".raw", header);
    if (header != "640 480 3 768\n" || bytes.size() != 768 + kW * kH) {
        ADD_FAILURE() << png << ": " << header;
        return s;
    }
    std::copy(bytes.begin(), bytes.begin() + 768, s.palette.begin());
    s.px.assign(bytes.begin() + 768, bytes.end());
    s.ok = true;
    return s;
}

// Pixels of `area` where the shot differs from the picture, leaving out `skip`.
int differences(const Shot& shot, const Picture& want, Rect area, std::vector<Rect> skip = {}) {
    if (!shot.ok) return -1;
    int n = 0;
    for (int y = area.y0; y < area.y1; ++y)
        for (int x = area.x0; x < area.x1; ++x) {
            bool skipped = false;
            for (const Rect& r : skip) skipped = skipped || r.contains(x, y);
            if (!skipped && shot.at(x, y) != want.at(x, y)) ++n;
        }
    return n;
}

const Rect kAll{0, 0, kW, kH};

// The player panel holds light text on each of its five lines, drawn over the background.
void expect_panel_text(const Shot& shot) {
    if (!shot.ok) return;
    Palette pal;
    pal.rgb = shot.palette;
    const uint8_t light = nearest_colour(pal, 0xF5F5F5);
    for (int line_y : {140, 157, 174, 191, 209}) {
        int lit = 0;
        for (int y = line_y - 2; y < line_y + 16; ++y)
            for (int x = 510; x < 635; ++x) lit += shot.at(x, y) == light;
        EXPECT_GT(lit, 20) << "panel line at y " << line_y;
    }
}

class MenuGame : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        g_disc = new Disc;
        demo::write_demo_folder(g_disc->dir / "disc");
        fs::create_directories(g_disc->dir / "fonts");
        fs::copy_file(kFontFile, g_disc->dir / "fonts" / "ariblk.ttf");
        g_disc->files = open_rcs_archive(g_disc->dir / "disc", "J8MRCS");
        g_disc->sprites = open_sprite_archive(g_disc->dir / "disc", "J8MRC");
    }
    static void TearDownTestSuite() {
        delete g_disc;
        g_disc = nullptr;
    }
    void SetUp() override {
        if (std::system("xvfb-run --help > /dev/null 2>&1") != 0 || !fs::exists(kFontFile))
            GTEST_SKIP() << "needs xvfb-run and the Lato font";
        ASSERT_TRUE(g_disc->files && g_disc->sprites);
        set_save_dir(home_ / "save");
    }

    fs::path at(const std::string& name) const { return home_ / name; }

    // Runs the game with `script`; the exit code, stderr in err_.
    int run(const std::string& script, const std::string& args = "", const fs::path& disc = {},
            const std::string& env = "") {
        test::write_file(at("script.txt"), script);
        // The screenshot mode opens no window and needs no X server.
        const bool headless = args.find("--screenshot") != std::string::npos;
        const std::string cmd =
            "cd '" + home_.path().string() +
            "' && SDL_AUDIODRIVER=dummy J8_CLOCK=stepped ASAN_OPTIONS=detect_leaks=0 " + env +
            " timeout 120 " +
            (headless ? "" : "xvfb-run -a ") + "'" + Z8_GAME_BINARY + "' --data '" +
            (disc.empty() ? g_disc->dir / "disc" : disc).string() + "' --save save --fonts '" +
            (g_disc->dir / "fonts").string() + "' " + (headless ? "" : "--script script.txt ") +
            args + " > out.txt 2> err.txt";
        const int status = std::system(cmd.c_str());
        err_ = test::read_text(at("err.txt"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Saves players into the save folder as a previous run would have.
    void make_players(std::initializer_list<std::pair<int, const char*>> players,
                      int stage_level = 0) {
        auto menu = Menu::create();
        menu->options = kDefaultOptions;
        menu->controls = kDefaultControls;
        menu->slots_loaded = 1;
        for (auto& s : menu->slots) {
            s.options = menu->options;
            s.controls = menu->controls;
        }
        for (auto [slot, name] : players) {
            create_player(*menu, slot, name);
            menu->slots[static_cast<size_t>(slot)].stage_level = static_cast<int16_t>(stage_level);
        }
        ASSERT_TRUE(save_slots(*menu));
    }

    std::unique_ptr<Menu> saved_state() {
        auto menu = Menu::create();
        load_options(*menu);
        load_controls(*menu, [](int) { return JoystickReading{}; });
        load_slots(*menu);
        return menu;
    }

    test::TempDir home_;
    std::string err_;
};

const std::string kSkipIntro = "wait 300\nkey escape\n";
const std::string kScreen = "wait 2000\n";  // a screen change with its wipe and sounds

TEST_F(MenuGame, FirstStartAsksForANameAndShowsThePlayerInTheMainMenu) {
    const int code =
        run(kSkipIntro + "wait 1200\nshot logo.png\nkey space\n" + kScreen + "wait 1500\n" +
            "shot name.png\ntext ABCDEFGHIJKLMNOPQRSTUVWXYZ\nwait 200\nkey enter\n" + kScreen +
            "shot main.png\nkey escape\nwait 1500\nquit\n");
    EXPECT_EQ(code, 0) << err_;

    // The logo, whole, with its palette.
    const Picture logo = background("LOGO256.PCX");
    const Shot logo_shot = read_shot(at("logo.png"));
    EXPECT_EQ(differences(logo_shot, logo, kAll), 0);
    EXPECT_EQ(logo_shot.palette, logo.palette);

    // The name request over the shaded start screen: its panel at (151, 97) and the edit box
    // focused (red) with the default name selected.
    const Shot name = read_shot(at("name.png"));
    const Picture start = background("NSPEL_1.PCX");
    Picture request = start;
    put(request, frame_sprite(12, 0), 151, 97);
    EXPECT_EQ(differences(name, request, {151, 97, 489, 120}), 0) << "top of the request panel";
    int shade_errors = 0;
    for (int y = 460; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            shade_errors += name.ok && name.at(x, y) != ((x + y) % 2 == 0 ? 0 : start.at(x, y));
    EXPECT_EQ(shade_errors, 0) << "checkerboard below the list";
    if (name.ok) {
        Palette pal;
        pal.rgb = name.palette;
        EXPECT_EQ(name.at(370, 250), nearest_colour(pal, 0x0000FF)) << "focused edit box";
    }

    // Typing replaced "Speler"; the 24th character was refused; Enter created the player.
    auto saved = saved_state();
    EXPECT_TRUE(holds_player(saved->slots[0]));
    EXPECT_EQ(slot_name(*saved, 0), "ABCDEFGHIJKLMNOPQRSTUVW");
    EXPECT_EQ(saved->slots[0].money, 1000);

    const Shot main = read_shot(at("main.png"));
    const Picture want = main_menu(0, 2);
    EXPECT_EQ(differences(main, want, kAll, {kPanel, button_rect(kFormMm[2], 20)}), 0);
    expect_panel_text(main);
}

TEST_F(MenuGame, CancellingTheFirstNameLeavesTheEmptyListAndEscapeEndsTheGame) {
    const int code =
        run(kSkipIntro + "wait 1000\nkey space\n" + kScreen + "wait 1500\nkey escape\n" + kScreen +
            "shot list.png\nkey escape\nwait 1000\nshot exit.png\nquit\n");
    EXPECT_EQ(code, 0) << err_;
    const Shot list = read_shot(at("list.png"));
    Picture want = background("NSPEL_1.PCX");
    const Rect rows{66, 141, 571, 381};
    // The row backgrounds (slot 0 selected) are there; the buttons at their places, the first
    // one focused again.
    if (list.ok) {
        EXPECT_EQ(list.at(67, 141), sprite(267).pixels[1]);
        EXPECT_EQ(list.at(67, 141 + 24), sprite(268).pixels[1]);
    }
    for (int i = 0; i < 4; ++i)
        put_button(want, kFormMst[static_cast<size_t>(i)],
                   std::array{6, 7, 9, 8}[static_cast<size_t>(i)], i == 0 ? kFocused : kNormal);
    EXPECT_EQ(differences(list, want, kAll, {rows}), 0);
    // Escape ended the game: the closing movie was on the screen, nothing was saved as a player.
    const Shot exit_shot = read_shot(at("exit.png"));
    EXPECT_GT(differences(exit_shot, want, kAll), kW * kH / 4);
    EXPECT_FALSE(holds_player(saved_state()->slots[0]));
}

TEST_F(MenuGame, KeyboardOnly) {
    make_players({{2, "Karin"}}, 1);
    const std::string script =
        kSkipIntro + kScreen +
        // Start screen: Tab passes the four buttons and never the rows, back to "Start".
        "key tab\nkey tab\nkey tab\nkey tab\nkey enter\n" + kScreen + "shot main.png\n" +
        // Spoken help: the race button stands out, everything else is shaded; Escape ends it.
        "key alt+h\nwait 700\nshot help.png\nkey escape\nwait 800\n" +
        // Cursor up from the race button wraps to "Spelers": the players question.
        "key up\nkey enter\nwait 800\nshot question.png\nkey escape\nwait 800\n" +
        // Shift+Tab from the race button: end, help, then round to "Spelers"; Alt+J says yes.
        "key shift+tab\nkey shift+tab\nkey shift+tab\nkey enter\nwait 800\nkey alt+j\n" + kScreen +
        "shot players.png\nkey escape\n" + kScreen + "shot back.png\nkey alt+e\nwait 1500\nquit\n";
    EXPECT_EQ(run(script), 0) << err_;

    const Picture want = main_menu(1, 2);
    const Rect start_button = button_rect(kFormMm[2], 20);
    const Shot main = read_shot(at("main.png"));
    EXPECT_EQ(differences(main, want, kAll, {kPanel, start_button}), 0);
    expect_panel_text(main);

    const Shot help = read_shot(at("help.png"));
    Picture lit = want;
    put_button(lit, kFormMm[2], 20, kArmed);
    EXPECT_EQ(differences(help, lit, start_button), 0) << "the explained button";
    int shade_errors = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (!start_button.contains(x, y) && !kPanel.contains(x, y) && help.ok)
                shade_errors += help.at(x, y) != ((x + y) % 2 == 0 ? 0 : want.at(x, y));
    EXPECT_EQ(shade_errors, 0);

    Picture question = want;
    put(question, frame_sprite(15, 0), 151, 97);
    EXPECT_EQ(differences(read_shot(at("question.png")), question, {151, 97, 489, 120}), 0);

    // The players screen with the active slot selected.
    const Shot players = read_shot(at("players.png"));
    if (players.ok) {
        EXPECT_EQ(players.at(67, 141 + 2 * 24), sprite(267).pixels[1]);
        EXPECT_EQ(players.at(67, 141), sprite(268).pixels[1]);
        EXPECT_EQ(players.at(3, 470), background("NSPEL_2.PCX").at(3, 470));
    }
    EXPECT_EQ(differences(read_shot(at("back.png")), want, kAll, {kPanel, start_button}), 0);
    EXPECT_TRUE(holds_player(saved_state()->slots[2]));
}

// A game controller alone (SDL's virtual one): B skips the intro, A presses the focused button,
// the D-pad and the left stick move the focus, B goes back.
TEST_F(MenuGame, PadOnly) {
    make_players({{2, "Karin"}}, 1);
    const auto press = [](const std::string& button) {
        return "padbutton " + button + " 1\nwait 100\npadbutton " + button + " 0\nwait 150\n";
    };
    const std::string script =
        "wait 300\n" + press("b") + kScreen + press("a") + kScreen + "shot main.png\n" +
        // From the race button down to the options: the D-pad once, the stick once.
        press("dpdown") + "padaxis lefty 32767\nwait 150\npadaxis lefty 0\nwait 150\n" +
        press("a") + kScreen + "shot options.png\n" + press("b") + kScreen + "shot back.png\n" +
        // Back from the race button to the end button, pressed: the game ends by itself.
        press("dpleft") + "shot end.png\n" + press("a") + "wait 5000\nquit\n";
    EXPECT_EQ(run(script, "", {}, "Z8_VIRTUAL_JOYSTICK=controller"), 0) << err_;

    const Picture want = main_menu(1, 2);
    const Rect start_button = button_rect(kFormMm[2], 20);
    EXPECT_EQ(differences(read_shot(at("main.png")), want, kAll, {kPanel, start_button}), 0);
    const Shot options = read_shot(at("options.png"));
    if (options.ok) {
        EXPECT_EQ(options.at(3, 470), background("Opties.pcx").at(3, 470));
    }
    EXPECT_EQ(differences(read_shot(at("back.png")), want, kAll, {kPanel, start_button}), 0);
    const Shot end = read_shot(at("end.png"));
    const Rect end_button = button_rect(kFormMm[1], 20);
    EXPECT_EQ(differences(end, want, kAll, {kPanel, end_button, start_button}), 0);
    EXPECT_GT(differences(end, want, end_button), 0);  // the focus is on it
}

// The first name by pad: the first press says the name is typed on the keyboard and does
// nothing else; A then takes the name as it stands.
TEST_F(MenuGame, TheNameQuestionTellsAPadUserToType) {
    const std::string press_a = "padbutton a 1\nwait 100\npadbutton a 0\nwait 500\n";
    const std::string script = kSkipIntro + "wait 1200\nkey space\n" + kScreen + "wait 1500\n" +
                               "shot before.png\n" + press_a + "shot told.png\n" + press_a +
                               kScreen + "shot main.png\nkey escape\nwait 1500\nquit\n";
    EXPECT_EQ(run(script, "", {}, "Z8_VIRTUAL_JOYSTICK=controller"), 0) << err_;
    const Shot before = read_shot(at("before.png")), told = read_shot(at("told.png"));
    ASSERT_TRUE(before.ok && told.ok);
    Palette pal;
    pal.rgb = told.palette;
    const uint8_t cyan = nearest_colour(pal, 0x1EFAFF);
    int lit_before = 0, lit_told = 0;
    for (int y = 270; y < 295; ++y)
        for (int x = 176; x < 470; ++x) {
            lit_before += before.at(x, y) == cyan;
            lit_told += told.at(x, y) == cyan;
        }
    EXPECT_EQ(lit_before, 0);
    EXPECT_GT(lit_told, 200);  // the line under the edit box
    EXPECT_TRUE(holds_player(saved_state()->slots[0]));
}

TEST_F(MenuGame, MouseOnly) {
    make_players({{0, "Anna"}});
    auto centre = [](const Control& c, int anim) {
        const Rect r = button_rect(c, anim);
        return std::to_string((r.x0 + r.x1) / 2) + " " + std::to_string((r.y0 + r.y1) / 2);
    };
    const std::string spelers = centre(kFormMm[7], 25);
    const std::string script =
        kSkipIntro + kScreen + "click " + centre(kFormMst[0], 6) + "\n" + kScreen +
        // Pressed beside the button and released on it: nothing.
        "press 300 20\nmove " + spelers + "\nrelease " + spelers +
        "\nwait 500\nshot nothing.png\n" + "click " + spelers + "\nwait 800\nclick " +
        centre(kFormReqv[0], 13) + "\n" + kScreen +
        // A row takes the release even when the press began elsewhere.
        "press 5 470\nmove 300 " + std::to_string(141 + 3 * 24 + 10) + "\nrelease 300 " +
        std::to_string(141 + 3 * 24 + 10) + "\nwait 500\nshot row.png\n" +
        // Selecting the empty row asks for a name; OK makes the new player current.
        "click " + centre(kFormMns[0], 1) + "\n" + kScreen + "text Piet\nwait 200\nclick " +
        centre(kFormReqi[0], 10) + "\n" + kScreen + "shot main.png\nclick " +
        centre(kFormMm[1], 19) + "\nwait 1500\nquit\n";
    EXPECT_EQ(run(script), 0) << err_;

    const Picture want = main_menu(0, 2);
    const Rect start_button = button_rect(kFormMm[2], 20);
    EXPECT_EQ(differences(read_shot(at("nothing.png")), want, kAll, {kPanel, start_button}), 0);
    const Shot row = read_shot(at("row.png"));
    if (row.ok) {
        EXPECT_EQ(row.at(67, 141 + 3 * 24), sprite(267).pixels[1]);
        EXPECT_EQ(row.at(67, 141), sprite(268).pixels[1]);
    }
    EXPECT_EQ(differences(read_shot(at("main.png")), want, kAll, {kPanel, start_button}), 0);
    auto saved = saved_state();
    EXPECT_EQ(slot_name(*saved, 3), "Piet");
    EXPECT_EQ(find_active_slot(*saved), 3);
    EXPECT_EQ(slot_name(*saved, 0), "Anna");
}

TEST_F(MenuGame, DeletingOnThePlayersScreenThenCancelRestoresEverything) {
    make_players({{1, "Ouder"}, {4, "Nieuwer"}});
    const auto before = test::read_bytes(at("save/SLOT.J8R"));
    const std::string script = kSkipIntro + kScreen + "key enter\n" + kScreen +
                               "key alt+n\nwait 800\nkey alt+j\n" + kScreen +
                               "key alt+v\nwait 800\nkey alt+j\nwait 1200\nshot deleted.png\n" +
                               "key alt+a\n" + kScreen + "key alt+e\nwait 1500\nquit\n";
    EXPECT_EQ(run(script), 0) << err_;
    // While on the screen the player was gone (the older one selected)...
    const Shot deleted = read_shot(at("deleted.png"));
    if (deleted.ok) {
        EXPECT_EQ(deleted.at(67, 141 + 24), sprite(267).pixels[1]);
        EXPECT_EQ(deleted.at(67, 141 + 4 * 24), sprite(268).pixels[1]);
    }
    // ...and Cancel brought the table back as it was, with the same active player.
    EXPECT_EQ(test::read_bytes(at("save/SLOT.J8R")), before);
    EXPECT_EQ(find_active_slot(*saved_state()), 4);
    EXPECT_FALSE(fs::exists(at("save/OPSTART.TMP")));
    EXPECT_NE(test::read_text(at("save/INFIO.INI")).find("ACTIVE_SLOT=4\r\n"), std::string::npos);
}

TEST_F(MenuGame, ScreenshotModeWritesTheMainMenu) {
    make_players({{6, "Sanne"}}, 3);
    ASSERT_EQ(run("", "--screenshot menu.png"), 0) << err_;
    EXPECT_EQ(err_, "");
    const Shot shot = read_shot(at("menu.png"));
    const Picture want = main_menu(3, 2);
    EXPECT_EQ(shot.palette, want.palette);
    EXPECT_EQ(differences(shot, want, kAll, {kPanel}), 0);
    expect_panel_text(shot);
}

TEST_F(MenuGame, AMissingBackgroundIsReportedOnceAndTheMenuIsStillDrawn) {
    // A copy of the disc whose menu archive lacks the main menu's background.
    const fs::path disc = at("disc");
    fs::create_directories(disc);
    for (const auto& e : fs::directory_iterator(g_disc->dir / "disc"))
        if (!e.path().filename().string().starts_with("J8MRCS"))
            fs::copy_file(e.path(), disc / e.path().filename());
    std::vector<demo::NamedFile> files;
    for (const RcsEntry& entry : g_disc->files->entries) {
        if (names_equal(entry.name, "hoofd.pcx")) continue;
        const auto bytes = *g_disc->files->get(entry.name);
        files.push_back({entry.name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }
    const demo::ArchivePair pair = demo::write_file_archive(files);
    test::write_bytes(disc / "J8MRCS.IND", pair.index);
    test::write_bytes(disc / "J8MRCS.IMG", pair.data);

    ASSERT_EQ(run("", "--screenshot menu.png", disc), 0) << err_;
    EXPECT_EQ(err_, "load_pcx_file: cannot load hoofd.pcx\n");
    Picture want = main_menu(0, 2);
    std::fill(want.px.begin(), want.px.end(), 0);
    for (int i = 0; i < 8; ++i)
        put_button(want, kFormMm[static_cast<size_t>(i)], kMmAnims[i], i == 2 ? kFocused : kNormal);
    put(want, frame_sprite(38, 0), 349, 245);
    EXPECT_EQ(differences(read_shot(at("menu.png")), want, kAll, {kPanel}), 0);
}

}  // namespace
}  // namespace z8

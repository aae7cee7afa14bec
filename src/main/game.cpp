// Start-up in a fixed order, one of four modes, shutdown in reverse. Each start-up failure ends
// the program at once with its message; sound and joysticks are optional.
#include "main/game.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "gfx/icon.h"
#include "gfx/png.h"
#include "gfx/screen.h"
#include "main/demo_disc.h"
#include "main/locate.h"
#include "main/port_settings.h"
#include "menu/champ.h"
#include "menu/m_main.h"
#include "menu/m_start.h"
#include "menu/mod.h"
#include "movie/movies.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/sys.h"
#include "race/mod.h"
#include "race/race_view.h"
#include "race/replay.h"
#include "xvga/fileio.h"
#include "xvga/font.h"
#include "xvga/game_context.h"
#include "xvga/inifile.h"
#include "xvga/joystick.h"
#include "xvga/sound.h"

namespace z8 {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
// Returned just for a command line that does not parse; the other start-up failures give
// kExitFailure.
constexpr int kExitUsage = 2;
constexpr int kMenuVoices = 40;
constexpr int kWindowIconSize = 64;

// The five text fonts the menus use: slot and pixel height.
constexpr struct {
    int slot;
    int height;
} kStartFonts[] = {{0, 13}, {1, 20}, {2, 23}, {3, 18}, {4, 18}};

// Fills the three pages with index 0 under one lock. The palette is left alone and nothing is
// presented, so the window changes with the next present.
void clear_pages() {
    auto s = screen().lock();
    for (Page& page : s->pages) clear_page(page, 0);
}

// Common start of a menu round, a direct race and the screenshot. It works on ctx.race_info, so a
// caller that still needs the last result must keep a copy and put it back afterwards, as
// run_normal_game does.
void reset_all(Menu& menu, GameContext& ctx) {
    clear_pages();
    reset_game_state(menu, ctx.race_info);
}

RaceOptions race_options(const Options& o) {
    RaceOptions r;
    r.autopilot = o.autopilot;
    // Without a path the default of RaceOptions stays.
    if (o.record_path) r.record_path = *o.record_path;
    return r;
}

// Runs the same stage race_repeat times without the menus, each time from a fresh reset. The exit
// code is that of the last race started; with a repeat count of 0, or a quit before the first
// race, it is kExitOk.
int run_direct_race(Menu& menu, GameContext& ctx, int32_t stage, const Options& options) {
    const int32_t n = options.race_repeat;
    int exit_code = kExitOk;
    for (int32_t i = 0; i < n && !quit_requested(); ++i) {
        reset_all(menu, ctx);
        prepare_race(menu, ctx.race_info);
        // Set after the reset and prepare_race, which both work on the race info, and before the
        // save, so that the saved record carries the requested stage.
        ctx.race_info.stage = static_cast<int16_t>(stage);
        save_race_info(ctx.race_info);
        exit_code = start_race(ctx, race_options(options)) == 0 ? kExitOk : kExitFailure;
        const RaceInfo& r = ctx.race_info;
        std::fputs(result_line(r).c_str(), stdout);
        // Stdout to a pipe or file is buffered in blocks; the flush lets a reader see each result
        // as its race ends.
        std::fflush(stdout);
    }
    return exit_code;
}

// Draws the main menu once onto the pages and writes it as a PNG, without entering the menu's
// input loop.
int run_screenshot(Menu& menu, GameContext& ctx, const std::filesystem::path& path) {
    reset_all(menu, ctx);
    draw_main_menu(menu, true);
    if (auto error = write_screen_png(path.string())) {
        log_line("screenshot: cannot write " + path.string() + ": " + *error);
        return kExitFailure;
    }
    return kExitOk;
}

// The sixth stage driven to the end: the winner's movie.
bool won_championship() {
    // Goes by the race info file in the save folder and not by ctx.race_info, so the result must
    // have been saved before the call.
    const std::filesystem::path file = save_ini_path(kRaceInfoFile);
    // ETAPPE counts from 0, hence 5 for the sixth stage.
    return read_ini_setting(file, "GAME", "ETAPPE") == 5 &&
           read_ini_setting(file, "GAME", "RACE_KLAAR") != 0 &&
           read_ini_setting(file, "GAME", "POSITIE") != 0;
}

// A file that cannot be read or parsed gives kExitFailure with a line in the log; otherwise the
// code of replay_race is passed on unchanged.
int run_replay(GameContext& ctx, const std::filesystem::path& path) {
    const std::optional<std::vector<uint8_t>> bytes = read_whole_file_at(path);
    if (!bytes) {
        log_line("replay: cannot read " + path.string());
        return kExitFailure;
    }
    const RecordingRead read = parse_recording(*bytes);
    if (!read.recording) {
        log_line("replay: " + path.string() + ": " + read.error);
        return kExitFailure;
    }
    const int code = replay_race(ctx, *read.recording);
    std::fflush(stdout);
    return code;
}

// Each turn of the loop is result, menus, save, race. The result of a race is handled at the top
// of the next turn, so the loop ends from the menus or by a quit request, never straight after a
// race.
int run_normal_game(Menu& menu, GameContext& ctx, const Options& options) {
    const int32_t fake_position = options.fake_race_position;
    play_movie(ctx.data_dir, "j8intro.smk");
    RaceInfo& info = ctx.race_info;
    bool first = true;
    // The last race's result as it ended: the truth, also when INFIO.INI could not be written.
    std::optional<RaceInfo> last_race;
    while (true) {
        reset_all(menu, ctx);
        // The reset above has just worked on info, so the kept result goes back in here. The
        // exchange empties last_race, so one result is not used for a second round.
        if (last_race) info = *std::exchange(last_race, std::nullopt);
        bool race_wanted = false;
        // Read before process_race_result gets info, so that the decision to save rests on
        // race_done as the race left it.
        const bool booked = !first && info.race_done != 0;
        const bool to_main_menu = !first && process_race_result(menu, info);
        if (booked) save_race_result(menu, info);
        // When the result leads straight to the main menu the start screen is not run at all. A
        // start screen that returns false leaves race_wanted false, which ends the loop below.
        if (!to_main_menu && !run_start_screen(menu, first)) {
            clear_pages();
        } else {
            race_wanted = run_main_menu(menu, info) == kRaceWanted;
            // Done whatever the menu answered, so the save below stores a prepared state also when
            // the player leaves.
            prepare_race(menu, info);
            clear_pages();
        }
        // Comes before the break, so leaving the game saves too.
        save_game_state(menu, info);
        if (!race_wanted || quit_requested()) break;
        first = false;
        // Positions 1 to 6 replace the race with a made-up result; with other values the race is
        // driven.
        if (fake_position >= 1 && fake_position <= 6) {
            // The hand-off record is in memory: the save folder may not be readable now.
            apply_fake_result(info, fake_position);
            save_race_info(info);
        } else {
            start_race(ctx, race_options(options));
        }
        // Copied because the reset at the top of the next turn works on info.
        last_race = info;
        if (won_championship()) play_movie(ctx.data_dir, "j8win.smk");
    }
    // Leaving through the menus ends with the exit movie; a quit request skips it.
    if (!quit_requested()) play_movie(ctx.data_dir, "j8exit.smk");
    return kExitOk;
}

}  // namespace

// For p = 3 the time is 240 + 21 = 261, the drivers get positions 1, 2, 4, 5, 6 and the times 247,
// 254, 268, 275, 282. For p = 1 they start at 2 and end at 6. The caller keeps p within 1 to 6.
FakeResult fake_result(int32_t p) {
    FakeResult r;
    r.time = 240 + 7 * p;
    int16_t pos = p == 1 ? 2 : 1;
    for (size_t k = 0; k < 5; ++k) {
        // The first driver keeps the start value; each later one takes the next position, or the
        // one after it when the next is the player's.
        if (k > 0)
            pos = static_cast<int16_t>(r.racer_position[k - 1] + 1 == p
                                           ? r.racer_position[k - 1] + 2
                                           : r.racer_position[k - 1] + 1);
        r.racer_position[k] = pos;
        r.racer_time[k] = 240 + 7 * pos;
    }
    return r;
}

void apply_fake_result(RaceInfo& info, int32_t position) {
    FakeResult r = fake_result(position);
    info.race_done = 1;
    info.position = static_cast<int16_t>(position);
    info.time = r.time;
    info.racer_position = r.racer_position;
    info.racer_time = r.racer_time;
    // Added to the money, not set: a second call for the same race would pay again.
    info.money += 500;
}

int run(const std::vector<std::string>& args) {
    const Environment env = read_environment();
    // Installed before the other start-up steps, so that what they time runs on the chosen clock;
    // null stands for an unset variable.
    install_clock_from_environment(env.j8_clock ? env.j8_clock->c_str() : nullptr);
    auto parsed = parse_command_line(args, env.j8_data);
    if (!parsed) {
        show_error(kUsageText);
        return kExitUsage;
    }
    apply_environment(*parsed, env);
    const Options& options = *parsed;

    std::optional<std::filesystem::path> data_path = options.data_path;
    if (options.demo) {
        // The demo folder takes the place of a data path from the options. Without a per-user data
        // folder it is made in the current one.
        data_path = prepare_demo_disc(user_data_dir().value_or("."));
        if (!data_path) return kExitFailure;
    }
    auto data_dir = locate_game_data(data_path);
    // The message has already been shown by locate_game_data.
    if (!data_dir) return kExitFailure;

    GameContext ctx;
    ctx.data_dir = *data_dir;
    ctx.menu_archive = open_rcs_archive(ctx.data_dir, "J8MRCS");
    ctx.menu_sprites = open_sprite_archive(ctx.data_dir, "J8MRC");
    // Checked before the window opens, so this return and those above have no platform to shut
    // down.
    if (!ctx.menu_archive || !ctx.menu_sprites) {
        show_error("Cannot read the J8MRCS/J8MRC archives in " + ctx.data_dir.string() + ".");
        return kExitFailure;
    }

    const bool headless = options.screenshot_path.has_value();
    // The port's settings; the command line overrides them for this run only.
    const std::optional<std::filesystem::path> settings_path =
        port_settings_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    // A screenshot run uses the default settings, so its picture does not depend on the player's
    // file.
    PortSettings settings =
        settings_path && !headless ? load_port_settings(*settings_path) : PortSettings{};
    // The scale from the command line is not stored in settings, so a later save triggered by the
    // fullscreen switch keeps the file's own value.
    const unsigned scale = options.scale_given ? options.scale : settings.scale;
    if (auto error = platform_init("Z8 Avire", scale,
                                   options.script_path ? options.script_path->string() : "",
                                   headless, options.fullscreen || settings.fullscreen)) {
        show_error(*error);
        return kExitFailure;
    }
    if (!headless) {
        set_scaling(settings.scaling);
        const std::vector<uint8_t> icon = draw_icon(kWindowIconSize);
        set_window_icon(icon, kWindowIconSize);
        // Holds references to two locals of this function and must be removed before it returns.
        // Without a settings path the change lasts for this run.
        set_fullscreen_observer([&settings, &settings_path](bool on) {
            settings.fullscreen = on;
            if (!settings_path) return;
            if (auto error = save_port_settings(*settings_path, settings))
                log_line("settings: " + *error);
        });
        set_look_away_enabled(settings.pause_on_focus_loss);
        set_rumble_enabled(settings.rumble);
        add_user_pad_mappings();
        if (!settings.gamecontrollerdb.empty()) add_pad_mappings(settings.gamecontrollerdb);
        // Silent while the player looks away, in the menus and movies too.
        set_focus_observer([](bool focused) { pause_sound(!focused); });
    }
    install_png_writers();
    // Declared after the window so that a picture still being written is finished first.
    std::optional<ScreenshotWriter> screenshots;
    if (!headless) {
        if (auto folder = user_data_dir()) {
            screenshots.emplace(*folder / "screenshots");
            set_screenshot_sink([&screenshots](std::vector<uint8_t> rgb, int w, int h) {
                screenshots->write(std::move(rgb), w, h);
            });
        }
    }
    set_save_dir(options.save_dir);
    // The window is already open here, so a failure removes the observers and the sink and shuts
    // the platform down; fonts and sound have not been started yet.
    if (auto error = hold_save_dir()) {
        show_error(*error);
        set_screenshot_sink({});
        set_fullscreen_observer({});
        set_focus_observer({});
        platform_shutdown();
        return kExitFailure;
    }
    set_font_dir(options.fonts_dir);
    std::unique_ptr<Menu> menu = Menu::create();
    menu->archive = ctx.menu_archive;
    menu->sprites = ctx.menu_sprites;
    // Without a sound device the game runs silently; the screenshot mode never starts sound.
    if (headless || init_sound(kMenuVoices, ctx.menu_archive)) menu->no_sound_device = 1;
    for (const auto& f : kStartFonts) load_font(f.slot, "Arial Black", f.height);

    int exit_code = kExitOk;
    // When several modes are given the first match in this order wins; the normal game is what
    // remains.
    if (options.race_view_stage) {
        exit_code = race_view(ctx, *options.race_view_stage);
    } else if (options.replay_path) {
        exit_code = run_replay(ctx, *options.replay_path);
    } else if (options.race_stage) {
        exit_code = run_direct_race(*menu, ctx, *options.race_stage, options);
    } else if (options.screenshot_path) {
        exit_code = run_screenshot(*menu, ctx, *options.screenshot_path);
    } else {
        exit_code = run_normal_game(*menu, ctx, options);
    }

    unload_fonts();
    shutdown_sound();
    close_joysticks();
    // The fullscreen observer and the screenshot sink refer to locals of this function, and the
    // focus observer calls into the sound that was just shut down, so they go before the platform
    // does.
    set_fullscreen_observer({});
    set_focus_observer({});
    set_screenshot_sink({});
    platform_shutdown();
    menu.reset();
    return exit_code;
}

}  // namespace z8

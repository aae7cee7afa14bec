// The main menu: the player panel, the items sliding in, the stage picture, and the dispatcher
// to the race, the other screens and the two questions.
#include "menu/m_main.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "gfx/screen.h"
#include "gfx/wipes.h"
#include "menu/champ.h"
#include "menu/help.h"
#include "menu/m_bedien.h"
#include "menu/m_nsplr.h"
#include "menu/m_optie.h"
#include "menu/m_score.h"
#include "menu/menu_util.h"
#include "menu/score.h"
#include "menu/slot.h"
#include "menu/txttool.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "res/archive.h"
#include "xvga/fileio.h"
#include "xvga/font.h"
#include "xvga/sound.h"

namespace z8 {
namespace {

// Draws the main menu and runs its event loop until the player wants a race or ends the game.
// run() hands each event number to dispatch() and goes on while that returns an empty optional; a
// code leaves through finish(). Page 2 holds the bare background, the panel and stage picture are
// composed in page 1 and copied to page 0, and the sliding items go straight into page 0. After
// the controls, options, score or players screen, draw_main_menu builds the whole picture again
// and reopens form Mm.
enum MainControl {
    kHelp = 0,
    kEnd = 1,
    kRace = 2,
    kControls = 3,
    kOptions = 4,
    kScores = 5,
    kRestart = 6,
    kPlayers = 7
};
// The range cursor() moves in; Help and End lie below it, so the cursor keys do not stop on them.
constexpr int kFirstItem = kRace, kLastItem = kPlayers;

// The six items slide in one after another: anim and row of item i.
constexpr int kCascadeAnims[6] = {26, 27, 28, 30, 29, 31};
constexpr int kCascadeY[6] = {124, 176, 228, 278, 331, 382};
// The last item (5) starts at step 5 and needs seven frames, so it reaches frame 7 at step 11, the
// last of the twelve.
constexpr int kCascadeSteps = 12;
constexpr int kCascadeLastFrame = 7;

constexpr int kStageAnim = 38;
constexpr int kStageX = 349, kStageY = 245;

constexpr int kPanelFont = 4;
constexpr int kPanelX = 517;
constexpr int kPanelFit = 90;
constexpr int kPanelLeft = 505, kPanelTop = 130, kPanelBottom = 232;

constexpr std::string_view kRestartQuestion =
    "De huidige race wordt afgelast. Alle coureurs worden geacht opnieuw te beginnen.\n"
    "Weet je zeker dat je opnieuw wil beginnen?";
constexpr std::string_view kPlayersQuestion =
    "Weet je zeker dat je de huidige race wil onderbreken?";

// Sprite of an animation frame; a frame the animation lacks is reported and frame 0 used.
int main_menu_image(const Menu& menu, int anim, int frame) {
    // Frames run from 0 to count - 1. draw_stage_picture passes the stage level as the frame, so a
    // level beyond the last picture is caught here too.
    if (frame < 0 || frame >= menu.data.anims[static_cast<size_t>(anim)].count) {
        log_line("mm_af_image: anim " + std::to_string(anim) + " has no frame " +
                 std::to_string(frame));
        frame = 0;
    }
    return get_control_image_index(menu, anim, frame);
}

// Each item starts one step after the one before it: item 2 shows frame 0 up to step 1, frame 1 at
// step 2 and frame 7 from step 8 on.
int cascade_frame(int item, int step) {
    if (step < item) return 0;
    return std::min(step - item + 1, kCascadeLastFrame);
}

void draw_cascade(Menu& menu) {
    for (int t = 0; t < kCascadeSteps; ++t) {
        const uint32_t start = game_clock().now_ms();
        {
            auto s = screen().lock();
            for (int i = 0; i < 6; ++i)
                draw_menu_sprite(menu, s->pages[0],
                                 main_menu_image(menu, kCascadeAnims[i], cascade_frame(i, t)), 0,
                                 kCascadeY[i], kSpriteTopLeft);
        }
        menu_present();
        // Without a window there is no wait, so the steps run straight through.
        if (has_window()) wait_frame(menu, start);
    }
}

void draw_stage_picture(Menu& menu) {
    const int level = slot_at(menu, menu.active_slot).stage_level;
    const int n = main_menu_image(menu, kStageAnim, level);
    auto screen_lock = screen().lock();
    draw_menu_sprite(menu, screen_lock->pages[1], n, kStageX, kStageY, kSpriteTopLeft);
    // Image numbers count from 1 and the sprite list from 0, hence n - 1.
    const Sprite* s =
        menu.sprites && n >= 1 ? menu.sprites->at(static_cast<size_t>(n - 1)) : nullptr;
    // Without a sprite there is no size to copy, so page 0 keeps what it had.
    if (!s || s->pixels.empty()) return;
    const int x1 = std::min<int>(kScreenW, kStageX + static_cast<int>(s->width));
    const int y1 = std::min<int>(kScreenH, kStageY + static_cast<int>(s->height));
    copy_rect(screen_lock->pages[1], screen_lock->pages[0], kStageX, x1, kStageY, y1);
}

class MainMenu {
  public:
    MainMenu(Menu& menu, RaceInfo& info) : menu_(menu), info_(info) {}

    int32_t run() {
        // Sound modes 0 and 3 are the two with music; the options screen numbers them the same
        // way.
        if (menu_.options.sound == 0 || menu_.options.sound == 3) start_stage_music(menu_);
        draw_main_menu(menu_, true);
        if (menu_.unsaved_result) {
            // Cleared before the message is shown, so that it appears once even if a quit closes
            // it.
            menu_.unsaved_result = false;
            show_message(menu_, kUnsavedResultText);
            // A quit that closed the requester ends the game here too.
            if (quit_requested()) return finish(kEndGame);
            open_form(menu_, kFormMm);
        }
        while (true) {
            poll(menu_);
            const int32_t r = handle_form_event(menu_, menu_.input);
            if (auto code = dispatch(r)) return finish(*code);
        }
    }

  private:
    // Handles one event. An empty result keeps the menu running; a value is what run_main_menu
    // returns.
    std::optional<int32_t> dispatch(int32_t r) {
        switch (r) {
            case kHelp:
                click();
                wait_sound(menu_, click_);
                duck_music(menu_);
                play_help(menu_, kHelpMm);
                restore_music(menu_);
                return {};
            case kEnd:
                click();
                return kEndGame;
            case kRace:
                click();
                wait_sound(menu_, click_);
                // info_ refers to the caller's RaceInfo, so the race is prepared in the object the
                // caller passed in.
                prepare_race(menu_, info_);
                return kRaceWanted;
            case kControls:
                run_controls_screen(menu_);
                draw_main_menu(menu_, false);
                return {};
            case kOptions:
                run_options_screen(menu_);
                draw_main_menu(menu_, false);
                return {};
            case kScores:
                scores();
                return {};
            case kRestart:
                restart();
                return {};
            case kPlayers:
                players();
                return {};
            case kEscape:
                // Escape acts as End, with the focus moved there first; a quit below skips both
                // the focus move and the click.
                move_focus_visibly(menu_, kEnd);
                click();
                return kEndGame;
            case kQuit:
                return kEndGame;
            case kCursorUp:
            case kCursorDown:
                cursor(r == kCursorUp);
                return {};
            default:
                idle_step();
                return {};
        }
    }

    // The common way out: the click is waited for and the form dropped before the fade, and the
    // music stops after it.
    int32_t finish(int32_t code) {
        wait_sound(menu_, click_);
        drop_form(menu_);
        fade_to_black();
        stop_music(menu_);
        return code;
    }

    void click() { play_click(menu_, click_, "click1.wav"); }

    int level() const { return slot_at(menu_, menu_.active_slot).stage_level; }

    // Moves the focus through items 2-7 and wraps: up from 2 gives 7, down from 7 gives 2. From
    // Help or End, up goes to 7 and down to 2.
    void cursor(bool up) {
        const int focus = menu_.form.focus;
        int to;
        if (focus < kFirstItem || focus > kLastItem)
            to = up ? kLastItem : kFirstItem;
        else if (up)
            to = focus == kFirstItem ? kLastItem : focus - 1;
        else
            to = focus == kLastItem ? kFirstItem : focus + 1;
        if (menu_.form.state[static_cast<size_t>(to)] == kDisabled) return;
        set_focus(menu_, to);
        // A local channel, so click_ still names the last button click that wait_sound and
        // finish() wait for.
        int channel = -1;
        play_click(menu_, channel, "click3.wav");
    }

    // The player's total so far enters the overall table only for the score screen's visit.
    void scores() {
        save_scores(menu_, kScoreTempFile);
        // At level 0 no stage has been driven, so there is no total to enter. The table was saved
        // just before, and loading it again after the visit takes the entry out.
        if (level() >= 1) enter_total_in_overall_table(menu_);
        run_score_screen(menu_, level() - 1);
        load_scores(menu_, kScoreTempFile);
        delete_file(kScoreTempFile);
        draw_main_menu(menu_, false);
    }

    // Asks a question with a spoken voice over lowered music. It leaves the music low and form Mm
    // closed; restart() and players() put both right afterwards.
    bool ask(std::string_view voice, std::string_view question) {
        click();
        wait_sound(menu_, click_);
        // Integer division: volume 3 becomes 1, and volume 1 becomes 0.
        set_music_level(menu_, menu_.options.music_volume / 2);
        play_click(menu_, voice_, voice);
        const bool yes = ask_yes_no(menu_, question);
        // The answer may come while the voice is still speaking.
        if (voice_ >= 0) stop_sound(voice_);
        voice_ = -1;
        return yes;
    }

    void restart() {
        if (ask("MM_07.wav", kRestartQuestion)) {
            if (level() == 0) {
                reset_championship(menu_, menu_.active_slot);
                draw_player_panel(menu_);
            } else {
                drop_form(menu_);
                enter_total_in_overall_table(menu_);
                const auto& overall = menu_.scores[0];
                // The score screen is shown only when the overall table holds a new entry.
                if (std::any_of(overall.begin(), overall.end(),
                                [](const ScoreEntry& e) { return e.is_new; }))
                    run_score_screen(menu_, level() - 1);
                // The reset must come after the total is entered and level() is used, since both
                // depend on the championship being ended.
                reset_championship(menu_, menu_.active_slot);
                draw_main_menu(menu_, false);
            }
        }
        restore_music(menu_);
        // Also reached after "no" and after the level 0 reset, where draw_main_menu has not opened
        // the form.
        open_form(menu_, kFormMm);
    }

    void players() {
        const bool yes = ask("MM_06.wav", kPlayersQuestion);
        restore_music(menu_);
        if (!yes) {
            open_form(menu_, kFormMm);
            return;
        }
        run_players_screen(menu_);
        draw_main_menu(menu_, false);
    }

    Menu& menu_;
    RaceInfo& info_;
    int click_ = -1;
    int voice_ = -1;
};

}  // namespace

std::string_view device_name(int32_t control_device) {
    switch (control_device) {
        case 0:
            return "Toetsenbord";
        case 1:
            return "Joypad 1";
        case 2:
            return "Stuur";
        default:
            return "Onbekend";
    }
}

std::string_view display_mode_name(int32_t display_mode) {
    switch (display_mode) {
        case 0:
            return "3D Accelerator";
        case 1:
            return "320 x 200";
        case 2:
            return "640 x 480";
        default:
            return "Onbekend";
    }
}

// Redraws the panel in page 1 and copies it to page 0; presenting it is left to the caller.
void draw_player_panel(Menu& menu) {
    const int slot = menu.active_slot;
    const SlotRecord& s = slot_at(menu, slot);
    auto screen_lock = screen().lock();
    Page& page = screen_lock->pages[1];
    const Palette& palette = screen_lock->palette;
    // Takes the old texts away first; the transparent font would otherwise leave them showing
    // through.
    copy_rect(screen_lock->pages[2], page, kPanelLeft, kScreenW, kPanelTop, kPanelBottom);
    struct Pass {
        int offset;
        uint32_t colour;
    };
    // Two black passes and then a light one, each a pixel further up and left, give the text a
    // dark edge at the lower right. The name is drawn at (517, 140), (516, 139) and (515, 138).
    for (const Pass& pass : {Pass{0, 0x000000}, Pass{-1, 0x000000}, Pass{-2, 0xF5F5F5}}) {
        const TextStyle style{kPanelFont, 0x000000, pass.colour, kFontTransparent};
        const int x = kPanelX + pass.offset, d = pass.offset;
        draw_text_clipped(page, palette, style, x, 140 + d, kPanelFit, slot_name(menu, slot));
        draw_text(page, palette, style, x, 157 + d, money_text(s.money));
        draw_text(page, palette, style, x, 174 + d, time_text(slot_total_seconds(menu, slot)));
        draw_text_clipped(page, palette, style, x, 191 + d, kPanelFit,
                          device_name(menu.controls.control_device));
        draw_text_clipped(page, palette, style, x, 209 + d, kPanelFit,
                          display_mode_name(menu.options.display_mode));
    }
    copy_rect(page, screen_lock->pages[0], kPanelLeft, kScreenW, kPanelTop, kPanelBottom);
}

void draw_main_menu(Menu& menu, bool from_outside) {
    load_pcx_file(menu, 2, "hoofd.pcx", from_outside ? kPictureAndPalette : kPictureOnly);
    handle_wipe(2, kWipeType);
    {
        auto s = screen().lock();
        // Both working pages start from the bare background, so nothing of the previous screen
        // remains in them.
        copy_rect(s->pages[2], s->pages[0], 0, kScreenW, 0, kScreenH);
        copy_rect(s->pages[2], s->pages[1], 0, kScreenW, 0, kScreenH);
    }
    draw_player_panel(menu);
    draw_cascade(menu);
    draw_stage_picture(menu);
    open_form(menu, kFormMm);
    menu_present();
}

int32_t run_main_menu(Menu& menu, RaceInfo& info) {
    return MainMenu(menu, info).run();
}

}  // namespace z8

// The options screen: display mode, horizon, detail and dashboard switches, sound mode and the
// two volumes. The music follows the sound mode while the screen runs; Cancel restores all.
#include "menu/m_optie.h"

#include <algorithm>
#include <string>

#include "gfx/screen.h"
#include "menu/forms.h"
#include "menu/help.h"
#include "menu/menu_util.h"
#include "menu/slot.h"
#include "platform/clock.h"
#include "xvga/fileio.h"
#include "xvga/sound.h"

namespace z8 {
namespace {

// Controls shared by the three variants of form Mo.
enum : int32_t {
    kOk = 0,
    kCancel = 1,
    kHelp = 2,
    kDisplay0 = 3,
    kDisplay1 = 4,
    kDisplay2 = 5,
    kHorizonOn = 6,
    kHorizonOff = 7,
    // choose() subtracts this value to index kSoundModeOfControl, so the four sound controls must
    // stay consecutive and in that table's order.
    kSoundEffects = 8,
    kSoundMusic = 9,
    kSoundAll = 10,
    kSoundNone = 11,
    kDetailOn = 12,
    kDetailOff = 13,
    kDashboardOn = 14,
    kDashboardOff = 15,
    kMusicDown = 16,
    kMusicUp = 17,
    kEffectsDown = 18,
    kEffectsUp = 19,
};

// MainMenu::run tests modes 0 and 3 as plain numbers to decide on music, so renumbering these
// means changing it there too.
constexpr int kSoundAllMode = 0, kSoundEffectsMode = 1, kSoundNoneMode = 2, kSoundMusicMode = 3;
// Volumes run from 0 to 4, and the volume panel draws one bar for each of these five values.
constexpr int kMaxVolume = 4;

// Sound modes of controls 8-11, and where each mode's marker goes.
constexpr int kSoundModeOfControl[4] = {kSoundEffectsMode, kSoundMusicMode, kSoundAllMode,
                                        kSoundNoneMode};

// The part of the screen the option panel covers; drawn in page 1 over page 2.
constexpr int kPanelLeft = 222, kPanelRight = 640, kPanelTop = 156, kPanelBottom = 410;

// One on/off switch in the option panel: three label frames of `anim` with their positions, and a
// marker position for "on" and for "off".
struct Section {
    int anim;
    int label_x[3], label_y[3];
    int marker_on_x, marker_on_y, marker_off_x, marker_off_y;
};
constexpr Section kHorizon{68, {257, 349, 349}, {164, 164, 184}, 330, 165, 330, 185};
constexpr Section kDetail{69, {476, 552, 552}, {356, 356, 377}, 533, 357, 533, 378};
constexpr Section kDashboard{70, {233, 349, 349}, {356, 356, 377}, 330, 357, 330, 378};

constexpr int kSoundLabelX[5] = {268, 349, 349, 349, 349};
constexpr int kSoundLabelY[5] = {245, 245, 266, 287, 308};
constexpr int kMarkerX = 330;
// In control order, not mode order: the marker at 267 belongs to control 9, which is mode 3.
constexpr int kSoundMarkerY[4] = {246, 267, 288, 309};  // controls 8-11

bool has_music(int sound) {
    return sound == kSoundAllMode || sound == kSoundMusicMode;
}
bool has_effects(int sound) {
    return sound == kSoundAllMode || sound == kSoundEffectsMode;
}

// One visit to the options screen. enter() draws it and opens the form, choose() handles events
// until OK or Cancel, and leave() keeps or undoes the changes. Edits go straight into
// menu.options, so drawing and sound follow them at once, while `saved` holds the record as it was
// on entry.
struct OptionsScreen {
    Menu& menu;
    OptionsRecord saved;
    // Picked once in enter(), so that set_sound_mode() and leave() can start the same track again.
    std::string music;  // the active player's stage music
    int click = -1;

    OptionsRecord& o() { return menu.options; }

    void draw_frame(Page& page, int anim, int frame, int x, int y) {
        draw_menu_sprite(menu, page, get_control_image_index(menu, anim, frame), x, y,
                         kSpriteTopLeft);
    }

    // The display mode is the frame number. Page 2 gets the picture too, so that later copies from
    // the background carry the current choice.
    void draw_display_choice() {
        auto s = screen().lock();
        for (int page : {2, 0}) draw_frame(s->pages[page], 53, o().display_mode, 0, 112);
    }

    void draw_volume_panel() {
        {
            auto s = screen().lock();
            Page& page = s->pages[0];
            // In silent mode frame 0 of the panel is drawn without any bars.
            const bool silent = o().sound == kSoundNoneMode;
            draw_frame(page, 54, silent ? 0 : 1, 0, 120);
            if (!silent) {
                const bool music_used = o().sound != kSoundEffectsMode;
                const bool effects_used = o().sound != kSoundMusicMode;
                for (int k = 0; k <= kMaxVolume; ++k) {
                    const int x = 46 + 26 * k;
                    // Bars 0 up to the volume use animation 55, the rest 56: volume 2 gives three
                    // of the first and two of the second. If the sound mode does not use this
                    // volume, all five come from 56.
                    draw_frame(page, music_used && o().music_volume >= k ? 55 : 56, k, x, 159);
                    draw_frame(page, effects_used && o().effects_volume >= k ? 55 : 56, k, x, 229);
                }
            }
        }
        menu_present();
    }

    void draw_section(Page& page, const Section& s, int value) {
        for (int k = 0; k < 3; ++k) draw_frame(page, s.anim, k, s.label_x[k], s.label_y[k]);
        // Frame 1 is the set marker: value 1 sets the "on" marker and value 0 the "off" marker.
        draw_frame(page, 59, value == 1 ? 1 : 0, s.marker_on_x, s.marker_on_y);
        draw_frame(page, 59, value == 0 ? 1 : 0, s.marker_off_x, s.marker_off_y);
    }

    void draw_option_panel() {
        {
            auto s = screen().lock();
            Page& page = s->pages[1];
            // Clears the sections of the previous display mode, since the new mode may show fewer
            // of them.
            copy_rect(s->pages[2], page, kPanelLeft, kPanelRight, kPanelTop, kPanelBottom);
            for (int k = 0; k < 5; ++k) draw_frame(page, 67, k, kSoundLabelX[k], kSoundLabelY[k]);
            for (int c = 0; c < 4; ++c)
                draw_frame(page, 59, o().sound == kSoundModeOfControl[c] ? 1 : 0, kMarkerX,
                           kSoundMarkerY[c]);
            // Which switches a mode shows must agree with the mode tests in choose(): mode 0 has
            // dashboard and horizon, mode 1 detail, mode 2 all three.
            switch (o().display_mode) {
                case 0:
                    draw_section(page, kDashboard, o().dashboard);
                    draw_section(page, kHorizon, o().horizon);
                    break;
                case 1:
                    draw_section(page, kDetail, o().detail);
                    break;
                case 2:
                    draw_section(page, kHorizon, o().horizon);
                    draw_section(page, kDetail, o().detail);
                    draw_section(page, kDashboard, o().dashboard);
                    break;
                default:
                    break;
            }
            copy_rect(page, s->pages[0], kPanelLeft, kPanelRight, kPanelTop, kPanelBottom);
        }
        menu_present();
    }

    // Each display mode has its own form variant, so this must run again whenever the mode
    // changes. A mode other than 0 or 1 gets variant C.
    void open_variant() {
        switch (o().display_mode) {
            case 0:
                open_form(menu, kFormMoA);
                break;
            case 1:
                open_form(menu, kFormMoB);
                break;
            default:
                open_form(menu, kFormMoC);
                break;
        }
        menu_present();
    }

    void click_and_wait(std::string_view name) {
        play_click(menu, click, name);
        wait_released(menu);
        wait_sound(menu, click);
    }

    // Draws the whole screen before opening the form, so the controls become active only after the
    // buttons have slid in.
    void enter() {
        play_click(menu, click, "click1.wav");
        drop_form(menu);
        wait_sound(menu, click);
        music = std::string(stage_music(slot_at(menu, menu.active_slot).stage_level));
        save_options(menu, kOptionsTempFile);
        show_background(menu, "Opties.pcx", kPictureAndPalette);
        {
            auto s = screen().lock();
            copy_rect(s->pages[2], s->pages[0], 0, kScreenW, 0, kScreenH);
        }
        draw_display_choice();
        draw_volume_panel();
        draw_option_panel();
        for (int t = 0; t < 8; ++t) {
            const uint32_t start = game_clock().now_ms();
            {
                auto s = screen().lock();
                // The first button runs one frame ahead and then holds: at step 0 the frames are 1
                // and 0, at step 6 they are 7 and 6, and at step 7 both are 7.
                draw_frame(s->pages[0], 63, t < 7 ? t + 1 : 7, 0, 331);
                draw_frame(s->pages[0], 64, t, 0, 382);
            }
            menu_present();
            wait_frame(menu, start);
        }
        open_variant();
    }

    // Switches the display mode and its form; choosing the mode already set only clicks and
    // redraws the option panel.
    void set_display_mode(int mode) {
        play_click(menu, click, "click3.wav");
        // Mode 1 has neither switch, so both are turned off. Going from mode 2 to 1 and back
        // leaves them off; Cancel brings the old values back from `saved`.
        if (mode == 1) o().horizon = 0, o().dashboard = 0;
        if (mode == o().display_mode) {
            draw_option_panel();
            return;
        }
        o().display_mode = static_cast<int16_t>(mode);
        draw_display_choice();
        draw_option_panel();
        open_variant();
    }

    // Sets a switch or volume to `value`; a change clicks and redraws.
    void change(int16_t& field, int value, bool volume_panel) {
        // This also catches a volume already at its limit: 4 plus one is clamped to 4, so there is
        // no click and no redraw.
        if (field == value) return;
        field = static_cast<int16_t>(value);
        play_click(menu, click, "click3.wav");
        if (volume_panel)
            draw_volume_panel();
        else
            draw_option_panel();
    }

    void set_sound_mode(int mode) {
        if (o().sound == mode) return;
        // Stored before the redraws, because both panels read the mode from the options record.
        o().sound = static_cast<int16_t>(mode);
        play_click(menu, click, "click3.wav");
        draw_volume_panel();
        draw_option_panel();
        if (has_music(mode))
            play_music(sound_view(menu), menu.music_channel, music);
        else
            stop_music(menu);
    }

    // True to keep the changes.
    bool choose() {
        for (;;) {
            poll(menu);
            const int32_t r = handle_form_event(menu, menu.input);
            // Read again for each event, since a display control may have changed it on the
            // previous round.
            const int mode = o().display_mode;
            switch (r) {
                case kOk:
                    click_and_wait("click1.wav");
                    return true;
                case kCancel:
                case kEscape:
                case kQuit:
                    // Escape and a quit act as Cancel, and the focus shows it.
                    if (r != kCancel) move_focus_visibly(menu, kCancel);
                    play_click(menu, click, "click1.wav");
                    wait_sound(menu, click);
                    return false;
                case kHelp:
                    click_and_wait("click1.wav");
                    duck_music(menu);
                    play_help(menu, kHelpMo);
                    restore_music(menu);
                    break;
                case kDisplay0:
                    set_display_mode(0);
                    break;
                case kDisplay1:
                    set_display_mode(1);
                    break;
                case kDisplay2:
                    set_display_mode(2);
                    break;
                // Display mode 1 has no horizon; its form has no horizon areas either.
                case kHorizonOn:
                case kHorizonOff:
                    if (mode != 1) change(o().horizon, r == kHorizonOn ? 1 : 0, false);
                    break;
                case kDetailOn:
                case kDetailOff:
                    if (mode == 1 || mode == 2) change(o().detail, r == kDetailOn ? 1 : 0, false);
                    break;
                case kDashboardOn:
                case kDashboardOff:
                    if (mode == 0 || mode == 2)
                        change(o().dashboard, r == kDashboardOn ? 1 : 0, false);
                    break;
                case kSoundEffects:
                case kSoundMusic:
                case kSoundAll:
                case kSoundNone:
                    // Control 9 gives index 1, which is mode 3, music only.
                    set_sound_mode(kSoundModeOfControl[r - kSoundEffects]);
                    break;
                case kMusicDown:
                case kMusicUp:
                    // A volume the sound mode does not use cannot be changed; its bars are drawn
                    // unlit as well.
                    if (!has_music(o().sound)) break;
                    change(o().music_volume,
                           std::clamp(o().music_volume + (r == kMusicUp ? 1 : -1), 0, kMaxVolume),
                           true);
                    set_music_level(menu, o().music_volume);
                    break;
                case kEffectsDown:
                case kEffectsUp:
                    if (!has_effects(o().sound)) break;
                    change(
                        o().effects_volume,
                        std::clamp(o().effects_volume + (r == kEffectsUp ? 1 : -1), 0, kMaxVolume),
                        true);
                    // Applied to the channel of the click just played, so the player hears the new
                    // loudness at once.
                    apply_volume(sound_view(menu), click, menu_volume(o().effects_volume));
                    break;
                case kCursorUp:
                case kCursorDown:
                    play_click(menu, click, "click3.wav");
                    // The cursor keys switch between OK and Cancel; from any other control they go
                    // to OK.
                    set_focus(menu, menu.form.focus == kOk ? kCancel : kOk);
                    break;
                default:
                    idle_step();
            }
        }
    }

    void leave(bool keep) {
        wait_released(menu);
        drop_form(menu);
        if (!keep) {
            // Must be read before the record is restored. If the changed mode had no music and the
            // saved one has, the track starts again; if both have music, it simply plays on.
            const bool changed_had_music = has_music(o().sound);
            menu.options = saved;
            if (!has_music(o().sound))
                stop_music(menu);
            else if (!changed_had_music)
                play_music(sound_view(menu), menu.music_channel, music);
            // Undoes volume changes that choose() had already applied to the music.
            set_music_level(menu, o().music_volume);
        }
        delete_file(kOptionsTempFile);
        // Comes after the restore, so a cancelled visit writes the old options to disk and to the
        // active player's slot.
        save_options(menu);
        store_options_in_active_slot(menu);
    }
};

}  // namespace

void run_options_screen(Menu& menu) {
    // Copies the options into `saved` before anything can change them; the track name stays empty
    // until enter() fills it.
    OptionsScreen screen{menu, menu.options, {}};
    screen.enter();
    // choose() runs to its end first, and its answer tells leave() whether to keep the changes.
    screen.leave(screen.choose());
}

}  // namespace z8

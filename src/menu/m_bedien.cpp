// The controls screen: the device choice (keyboard, joypad, steering wheel) and, for the
// keyboard, the assignment of the four driving keys. OK keeps, Cancel restores.
#include "menu/m_bedien.h"

#include <string>
#include <vector>

#include "gfx/screen.h"
#include "menu/forms.h"
#include "menu/help.h"
#include "menu/menu_util.h"
#include "menu/slot.h"
#include "menu/txttool.h"
#include "platform/clock.h"
#include "platform/sys.h"
#include "xvga/fileio.h"
#include "xvga/font.h"

namespace z8 {

// Runs the controls screen: run_controls_screen saves the current record, then calls enter, choose
// and leave in that order. The device choice is written to menu.controls at once, while key
// choices stay in ControlsScreen::keys until leave stores them or puts the saved record back.
// choose loops over form events and hands key assignment to assign_keys, which fills the four
// boxes one by one. The lookups at the top turn key codes into names, find the key being held and
// detect a key already given to another box.
std::string_view key_name(int32_t code) {
    for (const auto& k : kKeyNames)
        if (k.code == code) return k.name;
    return kKeyNames[0].name;
}

// Gives the first held key in table order when several are down. Entry 0 is left out, being the
// one key_name falls back on for an unknown code, so a result is either at least 1 or -1.
int held_key_entry(bool (*held)(int vk)) {
    for (size_t i = 1; i < kKeyNames.size(); ++i)
        if (held(kKeyNames[i].code)) return static_cast<int>(i);
    return -1;
}

// With keys {37, -1, -1, -1} and box 1, code 37 gives 0, a clash with the first box, while 39
// gives -1. The box itself is skipped, so its own key is no clash.
int box_holding(const std::array<int32_t, kAssignedBoxes>& keys, int box, int32_t code) {
    for (int j = 0; j < kAssignedBoxes; ++j)
        if (j != box && keys[j] == code) return j;
    return -1;
}

namespace {

constexpr int kAnimDevice = 51;
constexpr int kAnimKeyBox = 52;
constexpr int kAnimPanel = 39;
// Frames 0 to 7 open the panel; the last is the open panel that panel_text writes on.
constexpr int kPanelFrames = 8;
constexpr int kDeviceX = 306, kDeviceY = 125;
constexpr int kPanelX = 23, kPanelY = 121, kPanelRight = 271, kPanelBottom = 227;
constexpr int kKeyFont = 3;
// The pad's name at the foot of the device picture, with the note that its buttons cannot be
// assigned.
constexpr int kPadNameY = 346, kPadNameWidth = 268;
constexpr char kPadLayout[] = ": vaste knoppen";
constexpr uint32_t kKeyColour = 0xFAF0FF;
constexpr uint32_t kPanelColour = 0x5A32FF;
constexpr TextStyle kKeyStyle{kKeyFont, 0x000000, kKeyColour, kFontTransparent};
constexpr TextStyle kPanelStyle{kKeyFont, 0x000000, kPanelColour, kFontTransparent};

// Controls of forms Mc and Mc(b).
constexpr int kOk = 0, kCancel = 1, kHelp = 2, kKeyboardArea = 3, kJoypadArea = 4, kWheelArea = 5,
              kAssign = 6;
// Device numbers equal the control number of the area minus kKeyboardArea: 3 is keyboard 0, 4
// joypad 1, 5 steering wheel 2. choose relies on this.
constexpr int kKeyboard = 0;
// Follows the pictures 0-2 of the three devices.
constexpr int kNoJoystickPicture = 3;

constexpr std::string_view kBoxVoices[kAssignedBoxes] = {"MC_05.wav", "MC_06.wav", "MC_07.wav",
                                                         "MC_08.wav"};

void draw_frame(const Menu& menu, Page& page, int anim, int frame, int x, int y) {
    draw_menu_sprite(menu, page, get_control_image_index(menu, anim, frame), x, y, kSpriteTopLeft);
}

struct ControlsScreen {
    Menu& menu;
    // Left, right, gas, brake: enter and leave use this order, and kCarActionBoxes and kBoxVoices
    // are read with the same index. -1 marks a box not yet assigned.
    std::array<int32_t, kAssignedBoxes> keys{};
    // Clicks and speech keep separate channels, so each can be waited for or stopped without the
    // other.
    int click = -1;
    int voice = -1;

    bool keyboard() const { return menu.controls.control_device == kKeyboard; }

    void click_and_wait(std::string_view name) {
        play_click(menu, click, name);
        // Waiting for the release keeps one long press from also acting on what comes next.
        wait_released(menu);
        wait_sound(menu, click);
    }

    void draw_key_boxes() {
        auto s = screen().lock();
        for (int i = 0; i < kAssignedBoxes; ++i) {
            const auto& b = kCarActionBoxes[i];
            // The empty box is painted first and so wipes the former name; it starts 8 pixels up
            // and left of the text.
            draw_frame(menu, s->pages[0], kAnimKeyBox, 0, b.x1 - 8, b.y1 - 8);
            draw_text(s->pages[0], s->palette, kKeyStyle, b.x1, b.y1, key_name(keys[i]));
        }
    }

    void cover_key_boxes() {
        auto s = screen().lock();
        for (int i = 0; i < kAssignedBoxes; ++i)
            draw_frame(menu, s->pages[0], kAnimKeyBox, 0, kCarActionBoxes[i].x1 - 8,
                       kCarActionBoxes[i].y1 - 8);
    }

    // Picture of the device, the key boxes for the keyboard; presented.
    void draw_device() {
        int picture = menu.controls.control_device;
        // Without a joystick this picture replaces the keyboard's too; enter has by then set the
        // device to keyboard, so the key boxes still follow.
        if (!menu.joystick_available) picture = kNoJoystickPicture;
        {
            // Page 2 holds the background that enter copies to page 0, so the picture goes on
            // both. The lock ends with this block because draw_key_boxes and draw_pad_name take it
            // themselves.
            auto s = screen().lock();
            draw_frame(menu, s->pages[2], kAnimDevice, picture, kDeviceX, kDeviceY);
            draw_frame(menu, s->pages[0], kAnimDevice, picture, kDeviceX, kDeviceY);
        }
        if (keyboard()) draw_key_boxes();
        if (!keyboard()) draw_pad_name();
        menu_present();
    }

    // The game controller the joystick methods read, by name, and that its layout is fixed.
    void draw_pad_name() {
        const PadReading pad = read_pad();
        if (!pad.present) return;
        std::string name = pad.name.empty() ? "PAD" : pad.name;
        // Drops characters from the end until name and note fit in 268 pixels, but keeps at least
        // one. A width that cannot be measured counts as 0 and ends the loop.
        while (name.size() > 1 &&
               text_width(kKeyStyle, name + kPadLayout).value_or(0) > kPadNameWidth)
            name.pop_back();
        auto s = screen().lock();
        draw_text(s->pages[0], s->palette, kKeyStyle, kDeviceX + 12, kPadNameY, name + kPadLayout);
    }

    // Form Mc for the keyboard, Mc(b) for the others, with the device areas' states; focus OK.
    void open_device_form(int focus) {
        std::vector<Control> form;
        const auto source = keyboard() ? kFormMc : kFormMcB;
        form.assign(source.begin(), source.end());
        if (!keyboard()) {
            // The control constants serve as indexes here, so they must follow the order of the
            // controls in both forms.
            for (int c : {kKeyboardArea, kJoypadArea, kWheelArea}) form[c].initial_state = 3;
        } else {
            const int state = menu.joystick_available ? 3 : 0;
            form[kJoypadArea].initial_state = state;
            form[kWheelArea].initial_state = state;
        }
        open_form(menu, form);
        // A focus outside the form or on a disabled control is ignored, and the one open_form set
        // remains.
        if (focus >= 0 && focus < static_cast<int>(menu.form.controls.size()) &&
            menu.form.state[focus] != kDisabled)
            set_focus(menu, focus);
        menu_present();
    }

    void switch_device(int device) {
        // The device is set first, as both the drawing and the choice of form below depend on it.
        menu.controls.control_device = device;
        drop_form(menu);
        draw_device();
        open_device_form(kOk);
    }

    void panel_frame(int frame) {
        // The lock lasts only for this statement and is released before menu_present.
        draw_frame(menu, screen().lock()->pages[0], kAnimPanel, frame, kPanelX, kPanelY);
        menu_present();
    }

    void animate_panel(bool opening) {
        for (int k = 0; k < kPanelFrames; ++k) {
            const uint32_t start = game_clock().now_ms();
            // Closing runs the frames backwards: k = 0 shows frame 7 and k = 7 shows frame 0.
            panel_frame(opening ? k : kPanelFrames - 1 - k);
            wait_frame(menu, start);
        }
    }

    void panel_text(std::string_view text) {
        {
            auto s = screen().lock();
            // Composed on page 1 and copied over in one go, so the half-drawn text never reaches
            // page 0. The fresh panel frame also wipes the previous text.
            draw_frame(menu, s->pages[1], kAnimPanel, kPanelFrames - 1, kPanelX, kPanelY);
            draw_wrapped_text(s->pages[1], s->palette, kPanelStyle, kPanelX + 20, kPanelY + 20, 200,
                              text);
            copy_rect(s->pages[1], s->pages[0], kPanelX, kPanelRight, kPanelY, kPanelBottom);
        }
        menu_present();
    }

    // The entry of a key for one box: the key-name entry, or -1 for Escape or a quit.
    int wait_for_key() {
        for (;;) {
            // Escape is tested before the key table, so it always cancels and can never be
            // assigned.
            if (poll(menu) || menu_key_held(kVkEscape)) {
                // Waits for the release, or the same press would reach choose and leave the whole
                // screen. A quit ends the wait.
                while (!quit_requested() && menu_key_held(kVkEscape)) {
                    poll(menu);
                    wait_step();
                }
                return -1;
            }
            const int entry = held_key_entry(menu_key_held);
            if (entry > 0) {
                // Without this wait a key still down would be read again for the next box and
                // refused as already used.
                while (!quit_requested() && menu_key_held(kKeyNames[entry].code)) {
                    poll(menu);
                    wait_step();
                }
                return entry;
            }
            wait_step();
        }
    }

    void assign_keys() {
        click_and_wait("click1.wav");
        drop_form(menu);
        animate_panel(true);
        // Halved in whole numbers while the voice speaks: volume 3 becomes 1, and 1 becomes 0. The
        // full level returns at the end on both paths.
        set_music_level(menu, menu.options.music_volume / 2);
        // Escape gives back the keys of before this assignment, which may be ones chosen earlier
        // on this visit and not yet in the controls record.
        const auto before = keys;
        // Emptied so that only keys chosen in this round can clash; a key from the old assignment
        // may be used again for another box.
        keys.fill(-1);
        bool cancelled = false;
        // i moves on only when a key is accepted, so a refused key asks for the same box again.
        for (int i = 0; i < kAssignedBoxes && !cancelled;) {
            draw_key_boxes();
            play_click(menu, voice, kBoxVoices[i]);
            panel_text("Kies nu een toets voor:\n " + std::string(kCarActionBoxes[i].name));
            const int entry = wait_for_key();
            if (entry < 0) {
                cancelled = true;
                break;
            }
            play_click(menu, click, "click3.wav");
            const int32_t code = kKeyNames[entry].code;
            if (box_holding(keys, i, code) < 0) {
                keys[i] = code;
                ++i;
                continue;
            }
            // The panel text and key names are cleared away before the message; the next pass of
            // the loop draws both again.
            panel_frame(kPanelFrames - 1);
            cover_key_boxes();
            play_click(menu, voice, "MC_09.wav");
            show_message(menu, "Deze toets, <" + std::string(kKeyNames[entry].name) +
                                   ">, is eerder gedefinieerd. Kies een andere toets.");
        }
        if (cancelled) {
            stop_sound(voice);
            voice = -1;
            play_click(menu, click, "click1.wav");
            // Put back before the boxes are drawn, so the old names show while the panel closes.
            keys = before;
            draw_key_boxes();
            animate_panel(false);
            wait_sound(menu, click);
        } else {
            play_click(menu, voice, "MC_10.wav");
            panel_text("De toetsen zijn ingesteld.");
            wait_sound(menu, voice);
            animate_panel(false);
        }
        set_music_level(menu, menu.options.music_volume);
        draw_device();
        open_device_form(kAssign);
    }

    void enter() {
        play_click(menu, click, "click1.wav");
        drop_form(menu);
        wait_sound(menu, click);
        // Written before anything on this screen changes the record; leave deletes the file again.
        save_controls(menu, kControlsTempFile);
        show_background(menu, "bedien.pcx", kPictureAndPalette);
        {
            auto s = screen().lock();
            copy_rect(s->pages[2], s->pages[0], 0, kScreenW, 0, kScreenH);
        }
        keys = {menu.controls.key_left, menu.controls.key_right, menu.controls.key_gas,
                menu.controls.key_brake};
        // Forces the keyboard when no joystick is there. The saved record was taken earlier, so
        // Cancel still brings back the former device.
        if (!menu.joystick_available) menu.controls.control_device = kKeyboard;
        draw_device();
        // The two buttons slide in.
        for (int t = 0; t < 8; ++t) {
            const uint32_t start = game_clock().now_ms();
            {
                auto s = screen().lock();
                // The first button runs one frame ahead: it shows 1 to 7 and holds 7 on the last
                // step, while the second shows 0 to 7.
                draw_frame(menu, s->pages[0], 42, t < 7 ? t + 1 : 7, 0, 331);
                draw_frame(menu, s->pages[0], 43, t, 0, 382);
            }
            menu_present();
            wait_frame(menu, start);
        }
        open_device_form(kOk);
    }

    // True to keep the changes.
    bool choose() {
        for (;;) {
            poll(menu);
            // Gives either the number of the chosen control or an event code such as kCursorUp or
            // kQuit; both are handled in one switch.
            const int32_t r = handle_form_event(menu, menu.input);
            switch (r) {
                case kOk:
                    click_and_wait("click1.wav");
                    return true;
                case kCancel:
                case kEscape:
                case kQuit:
                    // Escape and quit first move the focus to Cancel, so the screen shows which
                    // choice was made.
                    if (r != kCancel) move_focus_visibly(menu, kCancel);
                    play_click(menu, click, "click1.wav");
                    wait_sound(menu, click);
                    return false;
                case kHelp:
                    click_and_wait("click1.wav");
                    duck_music(menu);
                    play_help(menu, menu.joystick_available ? kHelpMcJoystick : kHelpMcNoJoystick);
                    restore_music(menu);
                    break;
                case kKeyboardArea:
                    play_click(menu, click, "click2.wav");
                    wait_released(menu);
                    if (!keyboard()) switch_device(kKeyboard);
                    break;
                case kJoypadArea:
                case kWheelArea:
                    if (!menu.joystick_available) break;
                    play_click(menu, click, "click2.wav");
                    wait_released(menu);
                    // Choosing the device already in use only clicks; nothing is redrawn.
                    if (menu.controls.control_device != r - kKeyboardArea)
                        switch_device(r - kKeyboardArea);
                    break;
                case kCursorUp:
                case kCursorDown:
                    play_click(menu, click, "click3.wav");
                    // Up and down do the same: from OK to Cancel, and from any other control to
                    // OK.
                    set_focus(menu, menu.form.focus == kOk ? kCancel : kOk);
                    break;
                case kAssign:
                    if (keyboard()) assign_keys();
                    break;
                default:
                    idle_step();
            }
        }
    }

    void leave(bool keep) {
        wait_released(menu);
        drop_form(menu);
        menu.controls.key_left = keys[0];
        menu.controls.key_right = keys[1];
        menu.controls.key_gas = keys[2];
        menu.controls.key_brake = keys[3];
        // Must follow the four key lines: it replaces the whole record, keys and device alike. The
        // other way round, Cancel would keep the new keys.
        if (!keep) menu.controls = saved;
        delete_file(kControlsTempFile);
        save_controls(menu);
        // Done last, so the player's slot gets the final record, whether kept or restored.
        if (holds_player(slot_at(menu, menu.active_slot)))
            slot_at(menu, menu.active_slot).controls = menu.controls;
    }

    ControlsRecord saved{};
};

}  // namespace

void run_controls_screen(Menu& menu) {
    ControlsScreen screen{menu};
    // Taken before enter, which may already change the device.
    screen.saved = menu.controls;
    screen.enter();
    // choose runs to its end before leave starts, and its answer decides whether the changes stay.
    screen.leave(screen.choose());
}

}  // namespace z8

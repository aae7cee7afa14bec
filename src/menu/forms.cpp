// The form engine: opening a form, drawing its controls, one input snapshot to one result,
// the focus animation, text entry and the three requesters.
#include "menu/forms.h"

#include <cstdio>

#include "gfx/screen.h"
#include "menu/help.h"
#include "menu/menu_util.h"
#include "menu/mod.h"
#include "menu/txttool.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/log.h"
#include "res/archive.h"
#include "xvga/font.h"

namespace z8 {
namespace {

// Runs one form at a time on the state in menu.form. open_form copies the controls, sizes them
// from their sprites and picks the focus; the caller then polls input and hands each snapshot to
// handle_form_event, which returns a control's index or a code such as kEscape. The state also
// remembers how each push button was last drawn, so redraw_controls repaints only what changed.
// The requesters run this same loop on top of a picture that is saved on page 1 and put back by
// close_requester.
constexpr size_t kMaxTextLength = 255;
constexpr uint32_t kFocusStepMs = 65;
constexpr int kRequesterX = 151, kRequesterY = 97;
constexpr int kMessageX = 261, kMessageY = 122, kMessageWidth = 205;
// Under the name's edit box: the name question answers a pad's press with this.
constexpr int kPadHintX = 176, kPadHintY = 270;
constexpr uint32_t kPadHintColour = 0x1EFAFF;
constexpr std::string_view kPadHint = "Typ je naam op het toetsenbord.";

// Indexed by the set number of a control id, so the order must follow the numbering of the sets;
// the names serve messages only.
constexpr const char* kButtonSetNames[] = {
    "MmButtons",  "MstButtons", "McButtons",  "MoButtons",   "MsButtons",   "MdsButtons",
    "MnsButtons", "MdtButtons", "MdcButtons", "ReqwButtons", "ReqvButtons", "ReqiButtons"};
constexpr const char* kAreaSetNames[] = {"MstAreabuttons", "McAreabuttons", "MoAreabuttons",
                                         "MsAreabuttons", "MnsAreabuttons"};

// The question of the name: its edit box, and under it the word to a pad.
constexpr TextStyle kNameStyle{2, 0x000000, 0xF0FAFA, kFontOpaque};
constexpr TextStyle kMessageStyle{1, 0x000000, 0x1EFAFF, kFontTransparent};
constexpr TextStyle kPadHintStyle{1, 0x000000, kPadHintColour, kFontTransparent};

// Sprite numbers count from 1, with 0 for no picture, hence n - 1. A sprite without pixels counts
// as missing too, so no size is taken from it.
const Sprite* sprite_of(const Menu& menu, int n) {
    if (!menu.sprites || n < 1) return nullptr;
    const Sprite* s = menu.sprites->at(static_cast<size_t>(n - 1));
    return s && !s->pixels.empty() ? s : nullptr;
}

// Type and id kind must both agree, because the kind decides which table of menu.data the id may
// be looked up in.
bool is_push(const Control& c) {
    return c.type == kPushButton && c.id.kind == ControlId::Kind::Button;
}
bool is_edit(const Control& c) {
    return c.type == kEditBox && c.id.kind == ControlId::Kind::EditBox;
}
bool is_area(const Control& c) {
    return c.type == kAreaButton && c.id.kind == ControlId::Kind::AreaButton;
}

int control_count(const Menu& menu) {
    return static_cast<int>(menu.form.controls.size());
}

// True also guarantees that f.focus is a valid index, so callers may use it on the controls
// without another check.
bool focus_is(const Menu& menu, bool (*kind)(const Control&)) {
    const FormState& f = menu.form;
    return f.open && f.focus >= 0 && f.focus < control_count(menu) &&
           kind(f.controls[static_cast<size_t>(f.focus)]);
}

// Paints the whole box each time, which also wipes the previous cursor and any longer text that
// stood there before.
void draw_edit_box(Menu& menu, int i) {
    FormState& f = menu.form;
    const Control& c = f.controls[static_cast<size_t>(i)];
    const EditBoxDef& def = menu.data.edit_box(c.id);
    const bool focused = f.focus == i;
    const uint32_t bg = focused ? f.box_focus_background : f.box_background;
    const uint32_t fg = focused ? f.box_focus_text : f.box_text;
    const std::string& text = f.text[static_cast<size_t>(i)];
    TextStyle style = f.edit_style;
    const int width = text_width(style, text).value_or(0);
    const bool marked = focused && f.replace_pending[static_cast<size_t>(i)];
    // Text waiting to be replaced shows inverted.
    style.background = marked ? fg : bg;
    style.foreground = marked ? bg : fg;
    // The cursor changes every half second: at 1200 ms the quotient is 2 and it shows, at 1700 ms
    // it is 3 and it does not.
    const bool cursor = focused && (game_clock().now_ms() / 500) % 2 == 0;
    auto s = screen().lock();
    Page& page = screen_page(*s, 0);
    fill_rect(page, nearest_colour(s->palette, bg), c.x, c.y, def.width, def.height);
    if (marked)
        fill_rect(page, nearest_colour(s->palette, fg), c.x + 1, c.y + 1, width, def.height - 2);
    draw_text(page, s->palette, style, c.x + 1, c.y, text);
    if (cursor)
        fill_rect(page, nearest_colour(s->palette, fg), c.x + 1 + width, c.y + 2, 1,
                  def.height - 4);
}

// The order of the tests is the priority: disabled beats armed, and armed beats focused. The
// result serves as the frame number within the button's state animation.
int visual_state(const Menu& menu, int i) {
    const FormState& f = menu.form;
    if (f.state[static_cast<size_t>(i)] == kDisabled) return kGreyed;
    if (i == f.armed) return kArmed;
    if (i == f.focus) return kFocused;
    return kNormal;
}

// The next (or previous) control Tab can reach: enabled push buttons and edit boxes.
int tab_target(const Menu& menu, bool backwards) {
    // With no focus yet the search begins at the first control, or at the last when going
    // backwards. Otherwise it goes round: with 4 controls, back from 0 is (0 + 3) % 4 = 3. The
    // last of the n steps returns to the starting control, so a lone reachable one keeps the
    // focus.
    const int n = control_count(menu);
    if (n == 0) return -1;
    int i = menu.form.focus;
    for (int step = 0; step < n; ++step) {
        if (i < 0)
            i = backwards ? n - 1 : 0;
        else
            i = (i + (backwards ? n - 1 : 1)) % n;
        const Control& c = menu.form.controls[static_cast<size_t>(i)];
        if (menu.form.state[static_cast<size_t>(i)] != kDisabled && (is_push(c) || is_edit(c)))
            return i;
    }
    return -1;
}

// 0 means the control has no hotkey.
uint8_t hotkey_of(const Menu& menu, const Control& c) {
    if (is_push(c)) return menu.data.button(c.id).hotkey;
    if (is_area(c)) return menu.data.area(c.id).hotkey;
    return 0;
}

int fold(int c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

}  // namespace

std::string control_id_name(ControlId id) {
    switch (id.kind) {
        case ControlId::Kind::None:
            return "None";
        case ControlId::Kind::Button:
            return std::string("Button(") +
                   (id.set < kButtonSetCount ? kButtonSetNames[id.set] : "?") + ", " +
                   std::to_string(id.index) + ")";
        case ControlId::Kind::AreaButton:
            return std::string("AreaButton(") +
                   (id.set < kAreaButtonSetCount ? kAreaSetNames[id.set] : "?") + ", " +
                   std::to_string(id.index) + ")";
        case ControlId::Kind::EditBox:
            return "EditBox(ReqiEditBox, " + std::to_string(id.index) + ")";
    }
    return "?";
}

// An animation is a stretch of a frame list: with first = 5, frame 2 is entry 7 of the list. An
// unknown animation gives 0, the number for no sprite, while a wrong frame is logged and replaced
// by the first.
int get_control_image_index(const Menu& menu, int anim, int frame) {
    if (anim < 0 || anim >= kAnimCount) return 0;
    const Anim& a = menu.data.anims[static_cast<size_t>(anim)];
    if (frame < 0 || frame >= a.count) {
        log_line("get_control_image_index: anim " + std::to_string(anim) + " has no frame " +
                 std::to_string(frame));
        frame = 0;
    }
    const FrameList& list = menu.data.frame_lists[static_cast<size_t>(a.list)];
    const int k = a.first + frame;
    // The frame was checked against the animation only; the stretch itself might still reach
    // outside the list.
    return k >= 0 && k < list.count ? list.sprites[static_cast<size_t>(k)] : 0;
}

Size control_size(const Menu& menu, ControlId id) {
    switch (id.kind) {
        case ControlId::Kind::Button: {
            const ButtonDef& b = menu.data.button(id);
            return {b.width, b.height};
        }
        case ControlId::Kind::AreaButton: {
            const AreaButtonDef& a = menu.data.area(id);
            return {a.width, a.height};
        }
        case ControlId::Kind::EditBox: {
            const EditBoxDef& e = menu.data.edit_box(id);
            return {e.width, e.height};
        }
        case ControlId::Kind::None:
            break;
    }
    return {};
}

// Turns text input off in case an edit box had the focus. Focus and armed button keep their old
// values, which open_form resets.
void drop_form(Menu& menu) {
    set_text_input(false);
    menu.form.open = false;
    menu.form.controls.clear();
}

void draw_menu_sprite(const Menu& menu, Page& page, int n, int x, int y, int flags) {
    if (menu.sprites) draw_sprite(page, *menu.sprites, n, x, y, flags);
}

// Replaces whatever form is open; there is no stack, so a caller whose form was displaced has to
// open it again. `controls` must not point into menu.form.controls, which is emptied before the
// copy.
void open_form(Menu& menu, std::span<const Control> controls, const TextStyle& edit_style) {
    FormState& f = menu.form;
    if (f.open) drop_form(menu);
    f.focus = -1;
    f.armed = -1;
    f.controls.clear();
    for (const Control& c : controls) {
        if (c.type == kEndOfForm) break;
        // Tested before adding, so exactly kMaxControls controls still fit.
        if (f.controls.size() == kMaxControls) fatal("open_form: more than 64 controls");
        f.controls.push_back(c);
    }
    f.open = true;
    f.edit_style = edit_style;
    f.box_background = 0x000000;
    f.box_text = 0xFFFFFF;
    f.box_focus_background = 0x0000FF;
    f.box_focus_text = 0xFFFFFF;
    for (size_t i = 0; i < f.controls.size(); ++i) {
        const Control& c = f.controls[i];
        if (c.type == kPushButton) {
            // A reference into the shared table: a size of -1 means "as large as the sprite", and
            // once filled in it stays for later openings.
            ButtonDef& b = menu.data.button(c.id);
            if (const Sprite* s = sprite_of(menu, get_control_image_index(menu, b.state_anim, 0))) {
                if (b.width == -1) b.width = static_cast<int32_t>(s->width);
                if (b.height == -1) b.height = static_cast<int32_t>(s->height);
            }
            b.frame = 0;
        } else if (is_area(c)) {
            AreaButtonDef& a = menu.data.area(c.id);
            // An area without an animation is only a place to click, and its size must come from
            // the table.
            if (a.anim >= 0) {
                const int n = get_control_image_index(menu, a.anim, 0);
                if (const Sprite* s = sprite_of(menu, n)) {
                    if (a.width == -1) a.width = static_cast<int32_t>(s->width);
                    if (a.height == -1) a.height = static_cast<int32_t>(s->height);
                }
                // Area buttons are painted only here, as redraw_controls leaves them out. The
                // position handed over is the middle of the control: x 100 and width 40 give 120.
                auto s = screen().lock();
                draw_menu_sprite(menu, s->pages[0], n, c.x + a.width / 2, c.y + a.height / 2, 0);
            }
        } else if (is_edit(c)) {
            f.text[i] = std::string(menu.data.edit_box(c.id).default_text);
            // A default text is marked as a whole, so the first character typed replaces it; an
            // empty box has nothing to mark.
            f.replace_pending[i] = !f.text[i].empty();
        }
        // State 4 is stored as 1. Both ask for the focus, and the first such control in the list
        // gets it.
        f.state[i] = c.initial_state == 4 ? 1 : c.initial_state;
        if ((c.initial_state == 1 || c.initial_state == 4) && f.focus < 0)
            f.focus = static_cast<int32_t>(i);
        f.drawn[i] = -1;
    }
    if (focus_is(menu, is_edit)) set_text_input(true);
    redraw_controls(menu, true);
    f.last_anim_ms = game_clock().now_ms();
}

void draw_button(Menu& menu, int index, int state) {
    const Control& c = menu.form.controls.at(static_cast<size_t>(index));
    if (c.id.kind != ControlId::Kind::Button) fatal("not a button: " + control_id_name(c.id));
    const ButtonDef& b = menu.data.button(c.id);
    auto s = screen().lock();
    draw_menu_sprite(menu, s->pages[0], get_control_image_index(menu, b.state_anim, state),
                     c.x + b.width / 2, c.y + b.height / 2, 0);
}

// `force` is for a freshly painted background, where the remembered states no longer match the
// screen. Edit boxes are painted on every call because their cursor blinks.
void redraw_controls(Menu& menu, bool force) {
    FormState& f = menu.form;
    if (!f.open) return;
    for (int i = 0; i < control_count(menu); ++i) {
        const Control& c = f.controls[static_cast<size_t>(i)];
        if (c.type == kPushButton) {
            const int state = visual_state(menu, i);
            if (force || state != f.drawn[static_cast<size_t>(i)]) {
                draw_button(menu, i, state);
                f.drawn[static_cast<size_t>(i)] = state;
            }
        } else if (is_edit(c)) {
            draw_edit_box(menu, i);
        }
    }
}

// Does not check the index or whether the control is disabled; callers do that first. Text input
// follows the focus, on for an edit box and off for the rest.
void set_focus(Menu& menu, int index) {
    menu.form.focus = index;
    set_text_input(focus_is(menu, is_edit));
    redraw_controls(menu, false);
}

// For answers given by key: the user sees the focus jump to the chosen button before the form
// closes. It presents by itself because the caller leaves its loop right afterwards.
void move_focus_visibly(Menu& menu, int index) {
    if (!menu.form.open || index < 0 || index >= control_count(menu)) return;
    if (menu.form.state[static_cast<size_t>(index)] != kDisabled) set_focus(menu, index);
    menu_present();
}

// Where controls overlap the later one in the list wins, so the loop does not stop at the first
// hit. The right and bottom edges lie outside: x 10 and width 20 cover 10 to 29.
int hit_test(const Menu& menu, int x, int y) {
    const FormState& f = menu.form;
    int hit = -1;
    for (int i = 0; i < control_count(menu); ++i) {
        const Control& c = f.controls[static_cast<size_t>(i)];
        if (f.state[static_cast<size_t>(i)] == kDisabled) continue;
        const Size s = control_size(menu, c.id);
        if (c.x <= x && x < c.x + s.width && c.y <= y && y < c.y + s.height) hit = i;
    }
    return hit;
}

std::string get_edit_box_text(const Menu& menu, int index) {
    const FormState& f = menu.form;
    if (index < 0 || index >= control_count(menu) ||
        !is_edit(f.controls[static_cast<size_t>(index)]))
        fatal("get_edit_box_text: control " +
              (index >= 0 && index < control_count(menu)
                   ? control_id_name(f.controls[static_cast<size_t>(index)].id)
                   : std::to_string(index)) +
              " is not an edit box");
    return f.text[static_cast<size_t>(index)];
}

// Handles a snapshot in a fixed order: mouse, typed text, focus animation, keys. The text goes to
// the control that has the focus after the mouse was handled, so a click into an edit box and a
// letter in the same snapshot work together.
int32_t handle_form_event(Menu& menu, const InputSnapshot& event) {
    FormState& f = menu.form;
    if (!f.open) return kNothing;
    if (event.quit) return kQuit;

    // Hit test and arming. Only the press itself arms: a button held down elsewhere and
    // dragged onto a push button must not activate it on release.
    const int hit = hit_test(menu, event.mouse_x, event.mouse_y);
    if (event.mouse_pressed && f.armed < 0 && hit >= 0) {
        const Control& c = f.controls[static_cast<size_t>(hit)];
        // Only push buttons are armed. A press on an edit box just moves the focus there, and one
        // on an area button leaves the focus where it was.
        f.armed = is_push(c) ? hit : -1;
        if (!is_area(c)) set_focus(menu, hit);
        redraw_controls(menu, false);
    }

    // Release: a push button only when the press began on it, an area button always.
    int32_t result = kNothing;
    if (event.mouse_released) {
        if (hit >= 0) {
            const Control& c = f.controls[static_cast<size_t>(hit)];
            if ((hit == f.armed && is_push(c)) || is_area(c)) result = hit;
        }
        f.armed = -1;
    }
    // Also disarms when the button is up but no release was reported. It has to follow the release
    // test, which still needs f.armed.
    if (!event.mouse_down) f.armed = -1;
    redraw_controls(menu, false);

    // Text entry.
    if (focus_is(menu, is_edit)) {
        const size_t i = static_cast<size_t>(f.focus);
        std::string& text = f.text[i];
        // The first edit empties the marked text, so a single backspace deletes all of it and a
        // typed letter starts afresh.
        if (f.replace_pending[i] && (event.backspaces > 0 || !event.text.empty())) {
            text.clear();
            f.replace_pending[i] = false;
        }
        // The snapshot holds a count of backspaces and a text but not their order; the backspaces
        // are applied first.
        for (int32_t k = 0; k < event.backspaces && !text.empty(); ++k) text.pop_back();
        // A negative max_length would become a huge limit when cast to size_t; clamped to 0 it
        // lets nothing in.
        const size_t limit =
            static_cast<size_t>(std::max(0, menu.data.edit_box(f.controls[i].id).max_length));
        // Characters outside the permitted set or over the limit are dropped one by one, without a
        // message and without refusing the rest.
        for (char ch : event.text)
            if (kEditCharacters.find(ch) != std::string_view::npos &&
                text.size() < kMaxTextLength && text.size() < limit)
                text.push_back(ch);
        draw_edit_box(menu, f.focus);
    }

    // Focus animation.
    if (focus_is(menu, is_push)) {
        ButtonDef& b = menu.data.button(f.controls[static_cast<size_t>(f.focus)].id);
        const uint32_t now = game_clock().now_ms();
        // One call moves at most one frame, so a slow loop slows the animation down and does not
        // skip pictures.
        if (b.focus_anim >= 0 && now - f.last_anim_ms > kFocusStepMs) {
            f.last_anim_ms = now;
            const Control& c = f.controls[static_cast<size_t>(f.focus)];
            auto s = screen().lock();
            draw_menu_sprite(menu, s->pages[0],
                             get_control_image_index(menu, b.focus_anim, b.frame),
                             c.x + b.width / 2, c.y + b.height / 2, 0);
            // The frame is advanced after drawing and wraps at the count: with 4 frames it runs 0,
            // 1, 2, 3, 0. It is kept per button, so a button that regains the focus goes on where
            // it stopped.
            if (++b.frame >= menu.data.anims[static_cast<size_t>(b.focus_anim)].count) b.frame = 0;
        }
    }

    // Keys.
    const bool activated_edit = result >= 0 && is_edit(f.controls[static_cast<size_t>(result)]);
    // A button chosen with the mouse settles the snapshot, and a key in the same snapshot is
    // dropped.
    if (event.key == 0 || (result != kNothing && !activated_edit)) return result;
    switch (event.key) {
        case kKeyTab:
        case kKeyBackTab: {
            const bool back = event.key == kKeyBackTab || menu_key_held(kVkShift);
            const int target = tab_target(menu, back);
            if (target >= 0) set_focus(menu, target);
            return kNothing;
        }
        case kKeyEnter:
            // Enter away from a push button has no meaning of its own here. The caller decides:
            // ask_name takes it as confirmation and ask_yes_no ignores it.
            return focus_is(menu, is_push) ? f.focus : kEnterElsewhere;
        case kKeyEscape:
            return kEscape;
        case kKeyUp:
            // The cursor keys do not move the focus here; they are reported for the caller to act
            // on.
            return kCursorUp;
        case kKeyDown:
            return kCursorDown;
        case kKeyLeft:
            return kCursorLeft;
        case kKeyRight:
            return kCursorRight;
        default:
            break;
    }
    if (event.key == kKeySpace && focus_is(menu, is_push)) return f.focus;
    // Alt with a letter picks a button wherever the focus is. Hotkeys up to 32 are left out, which
    // covers 0 for none; case does not matter, and the first match in form order wins.
    if (event.key >= 1 && event.key <= 127 && menu_key_held(kVkAlt)) {
        for (int i = 0; i < control_count(menu); ++i) {
            const Control& c = f.controls[static_cast<size_t>(i)];
            if (!is_push(c) && !is_area(c)) continue;
            if (f.state[static_cast<size_t>(i)] == kDisabled) continue;
            const uint8_t hotkey = hotkey_of(menu, c);
            if (hotkey > 32 && fold(hotkey) == fold(event.key)) return i;
        }
    }
    return activated_edit ? result : kNothing;
}

// ---- Requesters --------------------------------------------------------------------------

void close_requester(Menu& menu) {
    {
        // The lock is confined to this block, so it is free again before presenting and waiting.
        auto s = screen().lock();
        copy_rect(s->pages[1], s->pages[0], 0, kScreenW, 0, kScreenH);
    }
    menu_present();
    // The key or button that closed the requester should be up before the caller goes on, or the
    // screen below could react to it.
    wait_released(menu);
    drop_form(menu);
}

void show_requester_background(Menu& menu, int anim, std::string_view message) {
    {
        auto s = screen().lock();
        // Saved before the shading, or closing would bring back the darkened picture. Page 1 holds
        // just one such copy, so a requester must not be opened on top of another, and nothing
        // else may draw on page 1 meanwhile.
        copy_rect(s->pages[0], s->pages[1], 0, kScreenW, 0, kScreenH);
    }
    shade_page0();
    auto s = screen().lock();
    draw_menu_sprite(menu, s->pages[0], get_control_image_index(menu, anim, 0), kRequesterX,
                     kRequesterY, kSpriteTopLeft);
    draw_wrapped_text(s->pages[0], s->palette, kMessageStyle, kMessageX, kMessageY, kMessageWidth,
                      message);
}

namespace {
// Waits for the click to finish while the requester is still visible, and only then restores the
// picture.
void finish_answer(Menu& menu) {
    int channel = -1;
    play_click(menu, channel, "click2.wav");
    wait_released(menu);
    wait_sound(menu, channel);
    close_requester(menu);
}
}  // namespace

// True only for control 0. Control 1, Escape and a request to quit all count as no, so quitting
// cannot confirm a question.
bool ask_yes_no(Menu& menu, std::string_view message) {
    show_requester_background(menu, 15, message);
    open_form(menu, kFormReqv);
    // The focus starts on control 0, so Enter pressed straight away answers yes.
    if (menu.form.state[0] != kDisabled) set_focus(menu, 0);
    bool yes = false;
    while (true) {
        poll(menu);
        const int32_t r = handle_form_event(menu, menu.input);
        if (r == 0) {
            yes = true;
            break;
        }
        if (r == 1 || r == kQuit) break;
        if (r == kEscape) {
            move_focus_visibly(menu, 1);
            break;
        }
        idle_step();
    }
    finish_answer(menu);
    return yes;
}

// There is nothing to choose, so the button, Enter, Escape and a request to quit all end it alike.
void show_message(Menu& menu, std::string_view message) {
    show_requester_background(menu, 17, message);
    open_form(menu, kFormReqw);
    while (true) {
        poll(menu);
        const int32_t r = handle_form_event(menu, menu.input);
        if (r == 0 || r == kQuit || r == kEscape || r == kEnterElsewhere) break;
        idle_step();
    }
    finish_answer(menu);
}

// Gives nothing when cancelled or quit, which differs from an empty string: that is a confirmed
// but empty box. The code relies on the form's order, with confirm at 0, cancel at 1 and the edit
// box at 2.
std::optional<std::string> ask_name(Menu& menu, std::string_view message) {
    show_requester_background(menu, 12, message);
    open_form(menu, kFormReqi, kNameStyle);
    if (control_count(menu) > 2 && menu.form.state[2] != kDisabled) set_focus(menu, 2);
    std::optional<std::string> name;
    int channel = -1;
    bool pad_told = false;
    while (true) {
        poll(menu);
        // A pad cannot type: its first press only says where the name is typed, later ones
        // work the buttons (A takes the name as it stands, B cancels).
        if (menu.input.key_from_pad && !pad_told) {
            pad_told = true;
            // Clearing the key keeps this first press from also working a button when the snapshot
            // is handled below.
            menu.input.key = 0;
            {
                auto s = screen().lock();
                draw_text(s->pages[0], s->palette, kPadHintStyle, kPadHintX, kPadHintY, kPadHint);
            }
            menu_present();
        }
        const int32_t r = handle_form_event(menu, menu.input);
        if (r == 0) {
            play_click(menu, channel, "click2.wav");
            wait_released(menu);
            // The text has to be fetched before close_requester, which empties the control list;
            // asking afterwards would end in fatal().
            name = get_edit_box_text(menu, 2);
            break;
        }
        if (r == 1 || r == kQuit) {
            play_click(menu, channel, "click2.wav");
            break;
        }
        if (r == kEscape) {
            move_focus_visibly(menu, 1);
            break;
        }
        if (r == kEnterElsewhere) {
            // Enter inside the edit box counts as pressing control 0, and the focus is moved there
            // to show it.
            move_focus_visibly(menu, 0);
            play_click(menu, channel, "click2.wav");
            name = get_edit_box_text(menu, 2);
            while (menu_key_held(kVkEnter) && !poll(menu)) wait_step();
            break;
        }
        idle_step();
    }
    // Called directly and not through finish_answer, because the branches above have already
    // played their click; Escape closes without one.
    close_requester(menu);
    return name;
}

}  // namespace z8

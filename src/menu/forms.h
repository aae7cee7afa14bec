// Forms: the fixed control tables of every menu screen, and the engine that opens a form,
// draws its controls, turns an input snapshot into one result code, animates the focused
// button, edits text, speaks help over a form and asks questions in modal requesters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/screen.h"
#include "platform/sys.h"
#include "xvga/font.h"

namespace z8 {

struct Menu;

enum class ButtonSet : uint8_t {
    MmButtons,
    MstButtons,
    McButtons,
    MoButtons,
    MsButtons,
    MdsButtons,
    MnsButtons,
    MdtButtons,
    MdcButtons,
    ReqwButtons,
    ReqvButtons,
    ReqiButtons,
};
inline constexpr int kButtonSetCount = 12;

enum class AreaButtonSet : uint8_t {
    MstAreabuttons,
    McAreabuttons,
    MoAreabuttons,
    MsAreabuttons,
    MnsAreabuttons,
};
inline constexpr int kAreaButtonSetCount = 5;

enum class EditBoxSet : uint8_t { ReqiEditBox };
inline constexpr int kEditBoxSetCount = 1;

// Which definition a control uses.
struct ControlId {
    enum class Kind : uint8_t { None, Button, AreaButton, EditBox };
    Kind kind = Kind::None;
    uint8_t set = 0;  // a ButtonSet, AreaButtonSet or EditBoxSet, by kind
    int16_t index = 0;
    bool operator==(const ControlId&) const = default;
};

constexpr ControlId button_id(ButtonSet set, int index) {
    return {ControlId::Kind::Button, static_cast<uint8_t>(set), static_cast<int16_t>(index)};
}
constexpr ControlId area_id(AreaButtonSet set, int index) {
    return {ControlId::Kind::AreaButton, static_cast<uint8_t>(set), static_cast<int16_t>(index)};
}
constexpr ControlId edit_id(EditBoxSet set, int index) {
    return {ControlId::Kind::EditBox, static_cast<uint8_t>(set), static_cast<int16_t>(index)};
}
// As the program prints it: "Button(MmButtons, 2)", "None".
std::string control_id_name(ControlId id);

inline constexpr int32_t kPushButton = 1;
inline constexpr int32_t kAreaButton = 4;
inline constexpr int32_t kEditBox = 0;
inline constexpr int32_t kEndOfForm = -1;

// Runtime enable states (initial_state 1 and 4 also ask for the first focus).
inline constexpr int32_t kDisabled = 2;

struct Control {
    ControlId id;
    int32_t x = 0, y = 0;
    int32_t type = kEndOfForm;
    int32_t initial_state = 0;
};
inline constexpr Control kFormEnd{};

// Visual states of a push button; frame k of its state animation shows state k.
inline constexpr int kNormal = 0;
inline constexpr int kArmed = 1;
inline constexpr int kGreyed = 2;
inline constexpr int kFocused = 3;

struct ButtonDef {
    int32_t state_anim = 0;
    int32_t width = -1, height = -1;  // -1: from the sprite of state 0 when the form opens
    int32_t focus_anim = -1;          // -1: none
    int32_t frame = 0;                // running frame of the focus animation
    uint8_t hotkey = 0;
};

struct AreaButtonDef {
    int32_t width = 0, height = 0;
    int32_t anim = -1;  // frame 0 drawn centred on the area when the form opens
    int32_t frame = 0;
    uint8_t hotkey = 0;
};

struct EditBoxDef {
    std::string_view default_text;
    int32_t width = 0, height = 0;
    int32_t max_length = 0;
};

// An animation: frames `first`.. `first + count - 1` of frame list `list` (sprite numbers).
struct Anim {
    int32_t list = 0;
    int32_t first = 0;
    int32_t count = 0;
};
inline constexpr int kAnimCount = 82;
inline constexpr int kMaxAnimFrames = 9;
struct FrameList {
    std::array<int16_t, kMaxAnimFrames> sprites{};
    int32_t count = 0;
};

struct HelpEntry {
    std::string_view sample;
    int32_t control = -1;  // -1 ends the list
};

// The 82 characters an edit box takes (the last is a space).
inline constexpr std::string_view kEditCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890.<,/?![]%$&*+-=>:;' ";

// ---- The tables ------------------------------------------------------------------------

// Definitions, by set; the menu state keeps runtime copies (sizes and frame counters change).
std::span<const ButtonDef> button_table(ButtonSet set);
std::span<const AreaButtonDef> area_button_table(AreaButtonSet set);
std::span<const EditBoxDef> edit_box_table(EditBoxSet set);
extern const std::array<Anim, kAnimCount> kAnims;
extern const std::array<FrameList, kAnimCount> kFrameLists;

// Forms, each ended by kFormEnd.
extern const std::span<const Control> kFormMm;
extern const std::span<const Control> kFormMst;
extern const std::span<const Control> kFormMns;
extern const std::span<const Control> kFormMc;
extern const std::span<const Control> kFormMcB;  // without a joystick: no calibrate button
extern const std::span<const Control> kFormMoA;  // display mode 0
extern const std::span<const Control> kFormMoB;  // display mode 1
extern const std::span<const Control> kFormMoC;  // display mode 2
extern const std::span<const Control> kFormMs;
extern const std::span<const Control> kFormMds;
extern const std::span<const Control> kFormMdt;
extern const std::span<const Control> kFormMdc;
extern const std::span<const Control> kFormReqw;
extern const std::span<const Control> kFormReqv;
extern const std::span<const Control> kFormReqi;

// Help lists, each ended by an entry with control -1.
extern const std::span<const HelpEntry> kHelpMm;
extern const std::span<const HelpEntry> kHelpMst;
extern const std::span<const HelpEntry> kHelpMns;
extern const std::span<const HelpEntry> kHelpMcJoystick;
extern const std::span<const HelpEntry> kHelpMcNoJoystick;
extern const std::span<const HelpEntry> kHelpMo;

// ---- Runtime ---------------------------------------------------------------------------

inline constexpr int kMaxControls = 64;

// Results of handle_form_event besides a control index 0..63.
inline constexpr int32_t kNothing = -1;
inline constexpr int32_t kQuit = -2;
inline constexpr int32_t kEscape = 10000;
inline constexpr int32_t kCursorUp = 10001;
inline constexpr int32_t kCursorDown = 10002;
inline constexpr int32_t kCursorLeft = 10003;
inline constexpr int32_t kCursorRight = 10004;
inline constexpr int32_t kEnterElsewhere = 10005;

// The open form and its per-control state; lives in the menu state.
struct FormState {
    bool open = false;
    std::vector<Control> controls;
    std::array<int32_t, kMaxControls> state{};
    std::array<int32_t, kMaxControls> drawn{};
    std::array<std::string, kMaxControls> text{};
    std::array<bool, kMaxControls> replace_pending{};
    int32_t focus = -1;
    int32_t armed = -1;
    uint32_t last_anim_ms = 0;
    // The edit boxes' font and mode, given when the form opens; their colours are these.
    TextStyle edit_style{};
    uint32_t box_background = 0x000000, box_text = 0xFFFFFF;
    uint32_t box_focus_background = 0x0000FF, box_focus_text = 0xFFFFFF;
};

// Opens a form and draws it; its edit boxes (if any) draw their text in edit_style's font and
// mode.
void open_form(Menu& menu, std::span<const Control> controls, const TextStyle& edit_style = {});
void drop_form(Menu& menu);
void redraw_controls(Menu& menu, bool force);
int32_t handle_form_event(Menu& menu, const InputSnapshot& event);
void draw_button(Menu& menu, int index, int state);
void set_focus(Menu& menu, int index);
// Gives the focus to `index` (unless it is disabled), redraws and presents, so the user sees
// which button Escape or Enter chose.
void move_focus_visibly(Menu& menu, int index);

// The index of the control under (x, y): the last enabled one in list order; -1 for none.
int hit_test(const Menu& menu, int x, int y);

struct Size {
    int32_t width = 0, height = 0;
};
Size control_size(const Menu& menu, ControlId id);
int get_control_image_index(const Menu& menu, int anim, int frame);
// Sprite n of the menu's own set (nothing without one), as draw_sprite places it.
void draw_menu_sprite(const Menu& menu, Page& page, int n, int x, int y, int flags);
std::string get_edit_box_text(const Menu& menu, int index);

// Requesters: modal, over the current screen, which they restore when answered.
void close_requester(Menu& menu);
void show_requester_background(Menu& menu, int anim, std::string_view message);
bool ask_yes_no(Menu& menu, std::string_view message);
std::optional<std::string> ask_name(Menu& menu, std::string_view message);
void show_message(Menu& menu, std::string_view message);

}  // namespace z8

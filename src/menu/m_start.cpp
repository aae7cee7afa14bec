// The start screen: on a first run without players the logo and the welcome, then the list of
// the ten slots to pick a player from, create one or delete one.
#include "menu/m_start.h"

#include <algorithm>
#include <string>

#include "gfx/screen.h"
#include "gfx/wipes.h"
#include "menu/help.h"
#include "menu/menu_util.h"
#include "menu/score.h"
#include "menu/slot.h"
#include "menu/txttool.h"
#include "platform/clock.h"
#include "xvga/font.h"
#include "xvga/sound.h"

namespace z8 {
namespace {

// Lets the user settle on a player before the menus go on. run_start_screen keeps the selected
// slot, shows the ten rows and acts on form events; starting on an empty slot first asks for a
// name through create_in. The list is composed on page 1 over the background kept in page 2, and
// only the rows' area is copied to the screen. The row drawing, selection and deletion functions
// are shared, which is why they take the page, row animation and stage width as parameters. Both
// ways out go through leave, which saves the slots.
constexpr int kRowFont = 2;
constexpr uint32_t kRowText = 0x0AFAFF;
constexpr uint32_t kSelectedRowText = 0xFAFAFA;
constexpr int kRowX = 66, kRowY = 141, kRowStep = 24, kRowWidth = 505;
constexpr int kTimeX = 393, kTimeFit = 128;
// The time's last pixel stays this far inside the row: the list's border follows right after.
constexpr int kRowInset = 6;
constexpr int kStartRowAnim = 5;
constexpr int kStartStageFit = 250;
// The ten rows follow the four buttons in the form, so control 9 stands for slot 5.
constexpr int kFirstRowControl = 4;

enum StartControl { kStart = 0, kDelete = 1, kHelp = 2, kEnd = 3 };

constexpr std::string_view kAskName = "Vul je naam in en wordt lid van de J8 Racing Club!";

// The area the rows cover, copied from the drawing page to the screen.
void show_rows(Screen& screen, int page) {
    copy_rect(screen_page(screen, page), screen.pages[0], kRowX, kRowX + kRowWidth, kRowY,
              kRowY + kRowStep * kSlotCount);
}

// Asks a name for `slot` and creates the player there; false when the request was cancelled.
bool create_in(Menu& menu, int slot, int& voice) {
    // Lets a voice that is still playing finish before the question is spoken. On return `voice`
    // is -1 whether or not a name was given.
    wait_sound(menu, voice);
    play_click(menu, voice, "MNS_01.wav");
    std::optional<std::string> name = ask_name(menu, kAskName);
    stop_sound(voice);
    voice = -1;
    if (!name) return false;
    create_player(menu, slot, *name);
    return true;
}

}  // namespace

// The row's sprite is drawn first and the texts over it. select_row relies on this, as it redraws
// single rows without restoring the background.
void draw_player_row(Menu& menu, Page& page, const Palette& palette, int slot, bool selected,
                     int row_anim, int stage_fit) {
    const int x = kRowX, y = kRowY + kRowStep * slot;
    draw_menu_sprite(menu, page, get_control_image_index(menu, row_anim, selected ? 1 : 0), x, y,
                     kSpriteTopLeft);
    const SlotRecord& s = slot_at(menu, slot);
    const TextStyle style{kRowFont, 0x000000, selected ? kSelectedRowText : kRowText,
                          kFontTransparent};
    std::string name = slot_name(menu, slot);
    if (name.size() < 16) name.append(16 - name.size(), ' ');
    draw_text_clipped(page, palette, style, x + 10, y, 128, name);
    // An empty slot gets no stage text, but its money and time are still drawn.
    if (holds_player(s))
        draw_text_clipped(page, palette, style, x + 148, y, stage_fit, stage_text(s.stage_level));
    draw_text_clipped(page, palette, style, x + 254, y, stage_fit, money_text(s.money));
    // A wider font than the one the layout was made for (the Arial Black stand-in) would run
    // the time over the list's border, where no redraw of the rows reaches: it moves left.
    const std::string time = slot_total_time_text(menu, slot);
    // With x = 66 the end is 66 + 505 - 6 = 565. A time 120 pixels wide cannot start at 459 and
    // moves to 445; the limit then becomes 565 - 445 + 1 = 121, just more than the text needs.
    const int end = x + kRowWidth - kRowInset;
    int time_x = x + kTimeX;
    // If the width cannot be measured, the time stays in its usual column.
    if (auto w = text_width(style, time)) time_x = std::min(time_x, end - *w);
    // draw_text_clipped keeps only a text narrower than its limit.
    draw_text_clipped(page, palette, style, time_x, y, std::min(kTimeFit, end - time_x + 1), time);
}

void draw_player_rows(Menu& menu, Page& page, const Palette& palette, int selected, int row_anim,
                      int stage_fit) {
    for (int k = 0; k < kSlotCount; ++k)
        draw_player_row(menu, page, palette, k, k == selected, row_anim, stage_fit);
}

void make_player_current(Menu& menu, int slot) {
    make_current(menu, slot);
}

// Moves the selection to `to`, redrawing both rows on `page` and showing them.
void select_row(Menu& menu, int page, int& selected, int to, int row_anim, int stage_fit) {
    // The channel is not handed back, so the click plays on while the loop continues.
    int channel = -1;
    play_click(menu, channel, "click3.wav");
    auto s = screen().lock();
    Page& p = screen_page(*s, page);
    draw_player_row(menu, p, s->palette, selected, false, row_anim, stage_fit);
    // `selected` is the caller's variable; it changes only after the old row has been drawn in its
    // normal look.
    selected = to;
    draw_player_row(menu, p, s->palette, selected, true, row_anim, stage_fit);
    show_rows(*s, page);
}

// The active slot is recomputed after a "no" as well, so the caller must take the returned slot as
// its selection and redraw the list.
int ask_delete_player(Menu& menu, int slot, int& click, int& voice) {
    play_click(menu, click, "click1.wav");
    play_click(menu, voice, "MNS_02.wav");
    const std::string question = "Wil je deze speler '" + slot_name(menu, slot) + "' verwijderen?";
    if (ask_yes_no(menu, question)) delete_player(menu, slot);
    if (voice >= 0) stop_sound(voice);
    voice = -1;
    menu.active_slot = find_active_slot(menu);
    return menu.active_slot;
}

namespace {

// Starts from the clean background in page 2, so nothing of an earlier list stays on page 1.
void show_list(Menu& menu, int selected) {
    auto s = screen().lock();
    copy_rect(s->pages[2], s->pages[1], 0, kScreenW, 0, kScreenH);
    draw_player_rows(menu, s->pages[1], s->palette, selected, kStartRowAnim, kStartStageFit);
    show_rows(*s, 1);
}

// Called on both ways out, so players created or deleted here are saved even when the user ends
// the game.
void leave(Menu& menu) {
    wait_released(menu);
    drop_form(menu);
    fade_to_black();
    save_slots(menu);
}

void show_logo(Menu& menu) {
    show_background(menu, "LOGO256.PCX", kPictureAndPalette);
    int voice = -1;
    play_click(menu, voice, "algintro.wav");
    // The logo stays only as long as its sound plays. A quit, Space or Escape cuts it short, and
    // if no sound could be started the screen fades at once.
    while (voice >= 0 && is_sound_playing(voice)) {
        if (poll(menu) || menu_key_held(kVkSpace) || menu_key_held(kVkEscape)) break;
        menu_present();
        game_clock().sleep_ms(10);
    }
    if (voice >= 0) stop_sound(voice);
    fade_to_black();
}

}  // namespace

bool run_start_screen(Menu& menu, bool first) {
    int selected = menu.active_slot;
    // The index is checked before it is used to look up a slot.
    slot_check_index(selected);
    if (first && !holds_player(slot_at(menu, selected))) show_logo(menu);

    show_background(menu, "NSPEL_1.PCX", kPictureAndPalette);
    show_list(menu, selected);
    open_form(menu, kFormMst);
    menu_present();
    int voice = -1, click = -1;
    if (first) play_click(menu, voice, "MNS_00.wav");

    // With an empty active slot the name is asked before the list can be used. A given name ends
    // the screen right away; a cancelled request falls through to the list.
    if (!holds_player(slot_at(menu, selected))) {
        if (create_in(menu, selected, voice)) {
            show_list(menu, selected);
            make_player_current(menu, selected);
            leave(menu);
            return true;
        }
        open_form(menu, kFormMst);
    }

    while (true) {
        poll(menu);
        const int32_t r = handle_form_event(menu, menu.input);
        if (r == kStart) {
            play_click(menu, click, "click1.wav");
            if (!holds_player(slot_at(menu, selected))) {
                if (!create_in(menu, selected, voice)) {
                    // After a cancelled name request the form is opened again, as after the delete
                    // question, so the loop has its controls back.
                    open_form(menu, kFormMst);
                    continue;
                }
                show_list(menu, selected);
            }
            make_player_current(menu, selected);
            wait_sound(menu, click);
            leave(menu);
            return true;
        } else if (r == kDelete) {
            // Delete on an empty slot is ignored without a sound.
            if (!holds_player(slot_at(menu, selected))) continue;
            selected = ask_delete_player(menu, selected, click, voice);
            show_list(menu, selected);
            open_form(menu, kFormMst);
        } else if (r == kHelp) {
            play_click(menu, click, "click1.wav");
            wait_sound(menu, click);
            play_help(menu, kHelpMst);
        } else if (r == kEnd || r == kEscape || r == kQuit) {
            if (r == kEscape) move_focus_visibly(menu, kEnd);
            play_click(menu, click, "click1.wav");
            wait_sound(menu, click);
            leave(menu);
            return false;
        } else if (r >= kFirstRowControl && r < kFirstRowControl + kSlotCount) {
            if (r - kFirstRowControl != selected)
                select_row(menu, 1, selected, r - kFirstRowControl, kStartRowAnim, kStartStageFit);
        } else if (r == kCursorUp || r == kCursorDown) {
            // Wraps at both ends: up from slot 0 gives (0 + 9) % 10 = 9, down from slot 9 gives 10
            // % 10 = 0.
            const int to = (selected + (r == kCursorUp ? kSlotCount - 1 : 1)) % kSlotCount;
            select_row(menu, 1, selected, to, kStartRowAnim, kStartStageFit);
        } else {
            idle_step();
        }
    }
}

}  // namespace z8

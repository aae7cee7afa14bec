// The players screen, reached from the main menu: choose another player, create one or delete
// one. Cancel undoes everything done here.
#include "menu/m_nsplr.h"

#include "gfx/screen.h"
#include "menu/help.h"
#include "menu/m_start.h"
#include "menu/menu_util.h"
#include "menu/slot.h"
#include "xvga/fileio.h"
#include "xvga/sound.h"

namespace z8 {
namespace {

// Runs the players screen on the live slot table, with copies of the table and the active slot
// kept for cancelling. The loop moves a selected row, and Select makes that row the current
// player, asking for a name first if the row is empty. Both exits go through leave(), which writes
// the table to disk, so whatever must be undone has to be put back before it is called.
enum PlayersControl { kSelect = 0, kDelete = 1, kCancel = 2, kHelp = 3 };
// Rows follow the buttons: control 4 is slot 0, control 5 is slot 1, and so on.
constexpr int kFirstRowControl = 4;
constexpr int kRowAnim = 0;
constexpr int kStageFit = 128;

constexpr std::string_view kAskName = "Vul je naam in en wordt lid van de J8 Racing Club!";

// Draws the rows into page 2, the background itself, and then copies the whole page to page 0.
void show_list(Menu& menu, int selected) {
    auto s = screen().lock();
    draw_player_rows(menu, s->pages[2], s->palette, selected, kRowAnim, kStageFit);
    copy_rect(s->pages[2], s->pages[0], 0, kScreenW, 0, kScreenH);
}

}  // namespace

void run_players_screen(Menu& menu) {
    drop_form(menu);
    const SlotTable saved = menu.slots;
    const int saved_active = menu.active_slot;
    save_slots(menu, kSlotTempFile);
    show_background(menu, "NSPEL_2.PCX", kPictureAndPalette);
    int selected = menu.active_slot;
    show_list(menu, selected);
    open_form(menu, kFormMns);
    menu_present();
    int click = -1, voice = -1;

    // Shared by both exits. The temporary file made on entry goes, and the slots are saved in
    // their final state.
    auto leave = [&] {
        wait_released(menu);
        drop_form(menu);
        delete_file(kSlotTempFile);
        save_slots(menu);
    };

    while (true) {
        poll(menu);
        const int32_t r = handle_form_event(menu, menu.input);
        if (r == kSelect) {
            play_click(menu, click, "click1.wav");
            if (!holds_player(slot_at(menu, selected))) {
                wait_sound(menu, click);
                play_click(menu, voice, "MNS_01.wav");
                std::optional<std::string> name = ask_name(menu, kAskName);
                if (voice >= 0) stop_sound(voice);
                voice = -1;
                // No name given: nothing is created, and the list goes on with the same row
                // selected.
                if (!name) {
                    open_form(menu, kFormMns);
                    continue;
                }
                create_player(menu, selected, *name);
            }
            make_current(menu, selected);
            wait_sound(menu, click);
            leave();
            return;
        } else if (r == kDelete) {
            // An empty row has nobody to delete, so the button does nothing.
            if (!holds_player(slot_at(menu, selected))) continue;
            // The result is the row to select from here on, whether or not it is the same one.
            selected = ask_delete_player(menu, selected, click, voice);
            show_list(menu, selected);
            open_form(menu, kFormMns);
        } else if (r == kCancel || r == kEscape || r == kQuit) {
            if (r == kEscape) move_focus_visibly(menu, kCancel);
            play_click(menu, click, "click1.wav");
            wait_sound(menu, click);
            // Deletions and new players of this visit are undone, and the player who was
            // active stays so.
            menu.slots = saved;
            // Must be restored before leave(), which saves the slots.
            menu.active_slot = saved_active;
            leave();
            return;
        } else if (r == kHelp) {
            play_click(menu, click, "click1.wav");
            wait_sound(menu, click);
            duck_music(menu);
            play_help(menu, kHelpMns);
            restore_music(menu);
        } else if (r >= kFirstRowControl && r < kFirstRowControl + kSlotCount) {
            if (r - kFirstRowControl != selected)
                select_row(menu, 2, selected, r - kFirstRowControl, kRowAnim, kStageFit);
        } else if (r == kCursorUp || r == kCursorDown) {
            // Adding kSlotCount - 1 steps back one row without going negative: row 0 goes up to
            // the last row, and the last row goes down to 0.
            const int to = (selected + (r == kCursorUp ? kSlotCount - 1 : 1)) % kSlotCount;
            select_row(menu, 2, selected, to, kRowAnim, kStageFit);
        } else {
            idle_step();
        }
    }
}

}  // namespace z8

// The score screen: one of the seven best-time tables at a time, chosen by its tab.
#include "menu/m_score.h"

#include "gfx/screen.h"
#include "menu/forms.h"
#include "menu/menu_util.h"
#include "menu/txttool.h"
#include "xvga/font.h"

namespace z8 {
namespace {

// Shows one best-time table and swaps it when another tab is chosen. run_score_screen fills pages
// 0 and 1 with the background, then loops over form events, and draw_table rebuilds the changed
// part on page 1 and copies it to page 0. Page 2 keeps the clean background that each redraw
// starts from. The current table is held as a stage number from 0, with kOverall for the overall
// one.
constexpr int kTopLeft = 2;  // draw_sprite: (x, y) is the sprite's corner
constexpr int kScoreFont = 2;
// Each row takes its own colour.
constexpr TextStyle kScoreStyle{kScoreFont, 0x000000, 0x000000, kFontTransparent};
constexpr int kAnimTitle = 80, kAnimHeader = 81;
constexpr int kOverallTitleFrame = 6;
constexpr int kAreaLeft = 44, kAreaRight = 604, kAreaTop = 177, kAreaBottom = 407;
// Form Ms: the back button, then the tabs: overall, stages 1-6.
constexpr int kBack = 0, kOverallTab = 1, kFirstStageTab = 2, kLastStageTab = 7;
// Any stage outside the valid range is turned into this one value, so the tab loop can compare the
// shown and the chosen table directly.
constexpr int kOverall = -1;

bool is_stage(int stage) {
    return stage >= 0 && stage < kStageCount;
}

void draw_table(Menu& menu, int stage) {
    const bool overall = !is_stage(stage);
    // Table 0 is the overall one, so stage 3 is found at scores[4].
    const ScoreTable& table = menu.scores[overall ? 0 : stage + 1];
    const ScoreLayout& layout = overall ? kScoreScreenOverall : kScoreScreenStage;
    {
        auto s = screen().lock();
        Page& page = s->pages[1];
        // Wipes the previous table's rows; without it the transparent text would pile up.
        copy_rect(s->pages[2], page, kAreaLeft, kAreaRight, kAreaTop, kAreaBottom);
        for (int offset : {2, 1, 0})
            draw_score_rows(page, s->palette, kScoreStyle, table, layout, offset, offset != 0);
        // Frames 0-5 are the stage titles, and the overall title follows as frame 6.
        draw_menu_sprite(
            menu, page,
            get_control_image_index(menu, kAnimTitle, overall ? kOverallTitleFrame : stage), 0, 112,
            kTopLeft);
        draw_menu_sprite(menu, page, get_control_image_index(menu, kAnimHeader, overall ? 0 : 1), 0,
                         153, kTopLeft);
        // The strip starts at 112, the title's top, so title, header and rows reach the screen
        // together.
        copy_rect(page, s->pages[0], 0, kScreenW, 112, kAreaBottom);
    }
    menu_present();
}

}  // namespace

void run_score_screen(Menu& menu, int stage) {
    if (!is_stage(stage)) stage = kOverall;
    show_background(menu, "Score.pcx", kPictureAndPalette);
    {
        auto s = screen().lock();
        copy_rect(s->pages[2], s->pages[0], 0, kScreenW, 0, kScreenH);
        // Page 1 needs the whole picture as well: draw_table copies a full-width strip from it but
        // restores only the inner area.
        copy_rect(s->pages[2], s->pages[1], 0, kScreenW, 0, kScreenH);
    }
    draw_table(menu, stage);
    open_form(menu, kFormMs);
    menu_present();

    int click = -1;
    for (;;) {
        poll(menu);
        const int32_t r = handle_form_event(menu, menu.input);
        if (r == kBack || r == kEscape || r == kQuit) {
            if (r != kBack) move_focus_visibly(menu, kBack);
            break;
        }
        if (r >= kOverallTab && r <= kLastStageTab) {
            // Control 4 gives 4 - 2 = stage 2, the third stage.
            const int chosen = r == kOverallTab ? kOverall : r - kFirstStageTab;
            // Choosing the tab already shown does nothing, not even a click.
            if (chosen != stage) {
                stage = chosen;
                play_click(menu, click, "click3.wav");
                draw_table(menu, stage);
                // The strip has just overwritten part of page 0, so the controls are drawn again.
                redraw_controls(menu, true);
                menu_present();
            }
            continue;
        }
        idle_step();
    }
    play_click(menu, click, "click1.wav");
    wait_sound(menu, click);
    wait_released(menu);
    drop_form(menu);
}

}  // namespace z8

// The screens after a race. Each shows a list drawn three times (two black shadow passes, then
// the text) over its background and waits for its one button.
#include "menu/m_result.h"

#include <algorithm>

#include "gfx/screen.h"
#include "gfx/wipes.h"
#include "menu/forms.h"
#include "menu/menu_util.h"
#include "menu/score.h"
#include "menu/slot.h"
#include "menu/txttool.h"
#include "xvga/font.h"

namespace z8 {

// Puts up the lists that follow a race: one stage's placings, the standings summed over the
// stages, and a score table. Each runner has enter() load the background into page 2 and show it,
// draws its rows on page 1 over a piece copied from page 2, and copies the finished rectangle to
// page 0. The background therefore has to be loaded before any rows are drawn. wait_for_button
// then holds the screen until it is dismissed and leaves it black. The standings are computed
// apart from the drawing, from the slot record alone.
std::vector<StandingsEntry> championship_standings(const SlotRecord& slot, std::string_view player,
                                                   int stages) {
    std::vector<StandingsEntry> entries;
    // Stops at the end of the array when `stages` is larger than kStageCount; zero or less gives a
    // total of 0.
    auto total = [&](const std::array<int32_t, kStageCount>& times) {
        int32_t sum = 0;
        for (int k = 0; k < stages && k < kStageCount; ++k) sum += times[static_cast<size_t>(k)];
        return sum;
    };
    // The player goes in first because the stable sort keeps this order for entries equal in both
    // total and name.
    entries.push_back({std::string(player), total(slot.time), true});
    for (size_t d = 0; d < kDriverNames.size(); ++d)
        entries.push_back({std::string(kDriverNames[d]), total(slot.racer_time[d]), false});
    // Totals of 310, 305 (Larik Monde) and 305 (Hendo Vrask) come out as Hendo, Larik, then 310.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.total != b.total ? a.total < b.total : a.name < b.name;
    });
    return entries;
}

namespace {

constexpr int kListFont = 2;
constexpr uint32_t kPlayerColour = 0x0A0FFF;
constexpr uint32_t kOtherColour = 0x0AFAFF;
constexpr uint32_t kShadow = 0x000000;
// Each row takes its own colour.
constexpr TextStyle kListStyle{kListFont, 0x000000, 0x000000, kFontTransparent};
constexpr int kRankX = 44, kNameX = 82, kTimeX = 484;
constexpr int kFirstRow = 155, kRowStep = 25;
// The six rows of the result and standings lists.
constexpr int kListLeft = 40, kListRight = 624, kListTop = 150, kListBottom = 310;
// The ten rows of the score view.
constexpr int kTableLeft = 44, kTableRight = 624, kTableTop = 155, kTableBottom = 405;

// A row carries no rank: draw_lines numbers the rows by their place in the vector, so the vector
// must already be in order.
struct Line {
    std::string name;
    int32_t time;
    bool player;
};

// Background with its palette, brought in over a cleared screen.
void enter(Menu& menu, const std::string& picture) {
    load_pcx_file(menu, 2, picture, kPictureAndPalette);
    clear_page(screen().lock()->pages[0], 0);
    handle_wipe(2, kWipeType);
    auto s = screen().lock();
    // Leaves the complete picture on page 0, since draw_lines later replaces only the list's
    // rectangle there.
    copy_rect(s->pages[2], s->pages[0], 0, kScreenW, 0, kScreenH);
}

void draw_lines(const std::vector<Line>& lines) {
    {
        auto s = screen().lock();
        Page& page = s->pages[1];
        copy_rect(s->pages[2], page, kListLeft, kListRight, kListTop, kListBottom);
        // The offset is the outer loop so that the shadows of all rows lie beneath all the text;
        // the unshifted pass comes last and ends on top.
        for (int offset : {2, 1, 0}) {
            for (size_t i = 0; i < lines.size(); ++i) {
                TextStyle style = kListStyle;
                // A nonzero offset decides first, so the player's row has a black shadow too.
                style.background = style.foreground = offset            ? kShadow
                                                      : lines[i].player ? kPlayerColour
                                                                        : kOtherColour;
                // The third row (i = 2) in the first shadow pass lands at 155 + 50 + 2 = 207.
                const int y = kFirstRow + kRowStep * static_cast<int>(i) + offset;
                draw_text(page, s->palette, style, kRankX + offset, y, std::to_string(i + 1));
                draw_text(page, s->palette, style, kNameX + offset, y, lines[i].name);
                draw_text(page, s->palette, style, kTimeX + offset, y, time_text(lines[i].time));
            }
        }
        copy_rect(page, s->pages[0], kListLeft, kListRight, kListTop, kListBottom);
    }
    menu_present();
}

// Waits for the form's one button (Escape or a quit move the focus to it first), then clicks
// and fades out.
void wait_for_button(Menu& menu, std::span<const Control> form) {
    open_form(menu, form);
    menu_present();
    for (;;) {
        poll(menu);
        const int32_t r = handle_form_event(menu, menu.input);
        if (r == 0) break;
        if (r == kEscape || r == kQuit) {
            move_focus_visibly(menu, 0);
            break;
        }
        idle_step();
    }
    int click = -1;
    play_click(menu, click, "click1.wav");
    // Waits until the mouse button, Enter and Space are up, so the press that closed this screen
    // does not carry over into the next one.
    wait_released(menu);
    wait_sound(menu, click);
    drop_form(menu);
    fade_to_black();
}

std::string player_name(const Menu& menu) {
    return slot_name(menu, menu.active_slot);
}

}  // namespace

// `stage` counts from 1 and indexes the slot's arrays as stage - 1, so it must lie in 1 to
// kStageCount.
void run_stage_result_screen(Menu& menu, int stage) {
    const SlotRecord& slot = slot_at(menu, menu.active_slot);
    const size_t k = static_cast<size_t>(stage - 1);
    std::vector<Line> lines;
    // Collects the rows by place instead of sorting. A place nobody holds adds no row, and the
    // rows after it move up, since the rank shown is the row number. If a place is held twice, the
    // player comes before the driver.
    for (int place = 1; place <= 6; ++place) {
        if (slot.position[k] == place) lines.push_back({player_name(menu), slot.time[k], true});
        for (size_t d = 0; d < kDriverNames.size(); ++d)
            if (slot.racer_position[d][k] == place)
                lines.push_back({std::string(kDriverNames[d]), slot.racer_time[d][k], false});
    }
    enter(menu, "Etappe" + std::to_string(stage) + ".pcx");
    draw_lines(lines);
    wait_for_button(menu, kFormMdt);
}

void run_standings_screen(Menu& menu, int stages) {
    std::vector<Line> lines;
    // The entries own their names, so these can be moved out and do not depend on the temporary
    // player name.
    for (auto& e :
         championship_standings(slot_at(menu, menu.active_slot), player_name(menu), stages))
        lines.push_back({std::move(e.name), e.total, e.player});
    enter(menu, stages < kStageCount ? "TStand.pcx" : "TStand2.pcx");
    draw_lines(lines);
    wait_for_button(menu, kFormMdc);
}

void run_result_score_view(Menu& menu, int table) {
    const bool overall = table == 0;
    enter(menu, overall ? "Score3.pcx" : "Score2.pcx");
    {
        auto s = screen().lock();
        Page& page = s->pages[1];
        copy_rect(s->pages[2], page, kTableLeft, kTableRight, kTableTop, kTableBottom);
        // Same layering as in draw_lines: the two shifted passes first, the plain one last.
        for (int offset : {2, 1, 0})
            draw_score_rows(page, s->palette, kListStyle, menu.scores[static_cast<size_t>(table)],
                            overall ? kResultScoreOverall : kResultScoreStage, offset, offset != 0);
        copy_rect(page, s->pages[0], kTableLeft, kTableRight, kTableTop, kTableBottom);
    }
    menu_present();
    wait_for_button(menu, kFormMds);
}

}  // namespace z8

// Layout helpers of the menus. Whitespace here is only tab, line feed and space: other control
// bytes belong to words, as the game's texts expect.
#include "menu/txttool.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "menu/score.h"
#include "platform/fatal.h"
#include "xvga/font.h"

namespace z8 {
namespace {

constexpr uint32_t kScoreYellow = 0x0AFAFF;
constexpr uint32_t kShadowColour = 0x000000;
constexpr int kRankX = 44;
constexpr int kNameX = 82;
constexpr int kTimeX = 484;
// A smaller limit counts as this one.
constexpr int kLeastClipWidth = 5;

bool is_space(char c) {
    return c == '\t' || c == '\n' || c == ' ';
}

// The shadow wins over the highlight, so a new row casts the same shadow as the others.
uint32_t row_colour(const ScoreEntry& row, const ScoreLayout& layout, bool shadow) {
    return shadow ? kShadowColour : row.is_new ? layout.highlight : kScoreYellow;
}

}  // namespace

std::string rank_text(int rank, uint32_t width) {
    // The width is unsigned, so a negative number passed in arrives as a huge one and stops here
    // instead of asking for that much padding.
    if (width > 65535) fatal("Formatting argument out of range");
    std::string text = std::to_string(rank);
    // Pads on the left so that the last digits line up: rank 7 in width 3 becomes two spaces and
    // "7". A rank longer than the width is kept whole.
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string money_text(int32_t money) {
    char text[16];
    // Right-aligned in nine places, so 1000 gets five spaces in front. Longer amounts are not cut;
    // the longest int32_t has 11 characters and fits the buffer.
    std::snprintf(text, sizeof text, "%9d", money);
    return text;
}

std::string stage_text(int stage_value) {
    static constexpr std::array<const char*, 10> kStages = {
        "Etappe 1", "Etappe 2",   "Etappe 3",   "Etappe 4",   "Etappe 5",
        "Etappe 6", "Uitgereden", "Uitgereden", "Uitgereden", "Uitgereden"};
    // Tested before the array is indexed; a value outside 0-9 gives an empty text.
    if (stage_value < 0 || stage_value >= static_cast<int>(kStages.size())) return "";
    return kStages[stage_value];
}

void draw_text_clipped(Page& page, const Palette& palette, const TextStyle& style, int x, int y,
                       int max_width, std::string_view text) {
    std::string line(text);
    while (line.size() > 1 && is_space(line.back())) line.pop_back();
    const int limit = std::max(max_width, kLeastClipWidth);
    // Each pass makes the text one character shorter and turns its last three into dots: "Etappe
    // 1" becomes "Etap...", then "Eta...". It ends at "..." at the latest, and a text of fewer
    // than four characters is drawn whole even when too wide. A width that cannot be measured
    // counts as 0 and clips nothing.
    while (line.size() >= 4 && text_width(style, line).value_or(0) >= limit) {
        line.pop_back();
        line.replace(line.size() - 3, 3, "...");
    }
    draw_text(page, palette, style, x, y, line);
}

void draw_wrapped_text(Page& page, const Palette& palette, const TextStyle& style, int left,
                       int top, int width, std::string_view text) {
    int x = left, y = top;
    size_t i = 0;
    while (i < text.size()) {
        // Each round takes one piece, a run of whitespace and the word after it, so `i` always
        // advances. A tab or line feed anywhere in the run forces a new line.
        const size_t start = i;
        bool breaks = false;
        while (i < text.size() && is_space(text[i])) breaks |= text[i++] != ' ';
        const size_t word = i;
        while (i < text.size() && !is_space(text[i])) ++i;
        const std::string_view piece = text.substr(start, i - start);

        const int w = text_width(style, piece).value_or(0);
        // The piece is measured with its leading spaces and must end before the right edge: with
        // left 10, width 100 and x at 80, a piece 30 wide ends at 110 and wraps.
        if (x + w < left + width && !breaks) {
            draw_text(page, palette, style, x, y, piece);
            x += w;
        } else {
            // One line down per run, however many line feeds it holds. The whitespace is dropped
            // at the new line's start, and a word wider than `width` is not split but runs past
            // the edge.
            y += font_height(style).value_or(0);
            const std::string_view rest = text.substr(word, i - word);
            draw_text(page, palette, style, left, y, rest);
            x = left + text_width(style, rest).value_or(0);
        }
    }
}

void draw_score_rows(Page& page, const Palette& palette, const TextStyle& style,
                     std::span<const ScoreEntry> rows, const ScoreLayout& layout, int offset,
                     bool shadow) {
    for (size_t r = 0; r < rows.size(); ++r) {
        const ScoreEntry& row = rows[r];
        // `offset` is added to y here and to every x below, so it moves the whole table
        // diagonally, as a shadow pass needs.
        const int y = offset + layout.first_y + static_cast<int>(r) * layout.row_height;
        TextStyle t = style;
        t.background = t.foreground = row_colour(row, layout, shadow);

        draw_text(page, palette, t, offset + kRankX, y,
                  rank_text(static_cast<int>(r) + 1, layout.rank_width));
        // A name that fills its whole field has no closing zero, so the length is bounded by the
        // field size.
        const auto* name = reinterpret_cast<const char*>(row.name.data());
        draw_text_clipped(page, palette, t, offset + kNameX, y, layout.name_width,
                          std::string_view(name, strnlen(name, row.name.size())));
        // A negative x leaves the column out; the money column below follows the same rule.
        if (layout.stage_x >= 0)
            draw_text(page, palette, t, offset + layout.stage_x, y, stage_text(row.stage_value));
        if (layout.money_x >= 0) {
            const std::string money = money_text(row.money);
            // A width below 1 means unclipped. It cannot go through draw_text_clipped, which would
            // raise it to kLeastClipWidth and cut the amount down to dots.
            if (layout.money_width >= 1)
                draw_text_clipped(page, palette, t, offset + layout.money_x, y, layout.money_width,
                                  money);
            else
                draw_text(page, palette, t, offset + layout.money_x, y, money);
        }
        draw_text(page, palette, t, offset + kTimeX, y, time_text(row.time));
    }
}

}  // namespace z8

// Text layout on top of the font slots: a line cut to a width, a paragraph wrapped into a
// column, and the rows of the score tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "gfx/screen.h"
#include "menu/j8types.h"
#include "xvga/font.h"

namespace z8 {

// Where the columns of one kind of score table go; the values are fixed per table.
struct ScoreLayout {
    uint32_t rank_width;  // characters, right-aligned; 0: no padding
    int32_t first_y;
    int32_t row_height;
    uint32_t highlight;   // 0x00BBGGRR of a row shown as new
    int32_t name_width;   // pixels
    int32_t stage_x;      // -1: no stage column
    int32_t money_x;      // -1: no money column
    int32_t money_width;  // pixels; 0 or less: not limited
};

inline constexpr ScoreLayout kScoreScreenStage{2, 177, 23, 0x0A0FFA, 176, -1, 268, 0};
inline constexpr ScoreLayout kScoreScreenOverall{0, 177, 23, 0x0A0FFA, 132, 224, 354, 0};
inline constexpr ScoreLayout kResultScoreStage{2, 155, 25, 0x0A0FFF, 132, -1, 268, 150};
inline constexpr ScoreLayout kResultScoreOverall{2, 155, 25, 0x0A0FFF, 132, 224, -1, 0};

// Draws one line; a line as wide as the limit or wider loses characters at its end to "...".
void draw_text_clipped(Page& page, const Palette& palette, const TextStyle& style, int x, int y,
                       int max_width, std::string_view text);

// Draws a paragraph in the column left..left+width from top down. Words are never split; a
// tab or line feed before a word starts a new line (one, however many there are).
void draw_wrapped_text(Page& page, const Palette& palette, const TextStyle& style, int left,
                       int top, int width, std::string_view text);

// Draws the rows of a score table in the style's font and mode, every coordinate moved by
// offset; each row takes its own colour (shadow: everything in black).
void draw_score_rows(Page& page, const Palette& palette, const TextStyle& style,
                     std::span<const ScoreEntry> rows, const ScoreLayout& layout, int offset,
                     bool shadow);

// The columns' texts.
std::string rank_text(int rank, uint32_t width);  // right-aligned in width characters
std::string money_text(int32_t money);            // right-aligned in 9 characters
std::string stage_text(int stage_value);          // "Etappe 1".. "Uitgereden"; "" when unknown

}  // namespace z8

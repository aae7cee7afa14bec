// Text layout helpers: the cut line, the wrapped paragraph and the score rows, each compared
// with the plain text drawing they should amount to.
#include "menu/txttool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/screen.h"
#include "menu/score.h"
#include "xvga/font.h"
#include "xvga/font_fixture.h"

namespace z8::test {
namespace {

// The tests draw twice, once through a layout helper and once with plain draw_text calls at
// positions worked out by hand, and compare the two pages pixel by pixel.
class TxtToolTest : public FontTest {
  protected:
    void SetUp() override {
        FontTest::SetUp();
        // The tests choose fonts 0, 1 and 2 through the style, so these must be loaded before a
        // text is measured or drawn.
        load_start_up_fonts();
    }
    // Page 0 after draw(page, palette) ran on it from a clean backdrop.
    template <typename F>
    static Page drawn(F draw) {
        // The lock is held while draw runs, which is why draw gets the page and palette as
        // arguments and need not go to screen() itself.
        auto s = screen().lock();
        Page& page = screen_page(*s, 0);
        // Every call uses the same page 0; without this the previous drawing would show through in
        // the next one.
        clear_page(page, kBackdrop);
        draw(page, s->palette);
        // Returned by value: the caller keeps a copy that the next call cannot overwrite.
        return page;
    }
    int width(const std::string& s) const { return *text_width(style_, s); }

    TextStyle style_{1, 0x000000, 0xFFFFFF, kFontTransparent};
};

TEST(TxtToolText, ColumnTexts) {
    struct Case {
        std::string got, want;
    };
    // Hours are not limited to two digits: 360000 / 3600 gives 100. Ranks and money are padded on
    // the left, money to nine characters. Stage values count from 0, so 5 reads as stage 6; 6 and
    // 9 both mean finished, and values outside 0 to 9 give an empty text.
    const Case cases[] = {
        {time_text(754), "00u12m34s"},
        {time_text(3600), "01u00m00s"},
        {time_text(0), "00u00m00s"},
        {time_text(3723), "01u02m03s"},
        {time_text(360000), "100u00m00s"},
        {rank_text(1, 2), " 1"},
        {rank_text(9, 2), " 9"},
        {rank_text(10, 2), "10"},
        {rank_text(7, 0), "7"},
        {money_text(250), "      250"},
        {money_text(1000), "     1000"},
        {money_text(-5), "       -5"},
        {stage_text(0), "Etappe 1"},
        {stage_text(5), "Etappe 6"},
        {stage_text(6), "Uitgereden"},
        {stage_text(9), "Uitgereden"},
        {stage_text(10), ""},
        {stage_text(-1), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(TxtToolTextDeath, RankWidthBeyondLimitIsFatal) {
    // The statement runs in a child process, so the removed DISPLAY does not affect later tests.
    // The width is one more than 16 bits can hold.
    EXPECT_DEATH(
        {
            unsetenv("DISPLAY");
            rank_text(1, 65536);
        },
        "Formatting argument out of range");
}

TEST_F(TxtToolTest, ClippedLineEndsInAnEllipsisWhenTooWide) {
    // The longest text[0..m) + "..." narrower than the limit, as the line shrinks a byte at a time.
    auto shortened = [&](const std::string& text, int limit) {
        // Starts with the longest candidate, one byte shorter than the text once the dots are on:
        // for the six bytes of "Velmar" that is "Ve...", then "V...". The first one that fits is
        // therefore the longest.
        for (int m = static_cast<int>(text.size()) - 4; m >= 1; --m) {
            const std::string s = text.substr(0, m) + "...";
            // Strictly narrower: a text exactly as wide as the limit does not fit.
            if (width(s) < std::max(limit, 5)) return s;
        }
        // The dots alone are the last resort, even where they are wider than the limit.
        return std::string("...");
    };
    struct Case {
        int slot;
        std::string text;
        int limit;  // pixels; -1: the width of `drawn`
        // Left empty, the expected text is worked out by shortened().
        std::string drawn;
    };
    const std::vector<Case> cases = {
        {1, "Velmar", 176, "Velmar"},
        {1, "Velmar  ", -1, "Velmar"},  // trailing spaces neither drawn nor counted
        {1, "Velmar", -2, ""},          // exactly as wide as the limit: shortened
        {0, "Hoofdmenu", 20, ""},
        {1, "ABC", 1, "ABC"},        // three bytes are never cut
        {1, "Hoofdmenu", 0, "..."},  // limits under 5 count as 5
        {1, "   ", 100, " "},        // whitespace keeps one byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " at " + std::to_string(c.limit));
        style_.font = c.slot;
        int limit = c.limit;
        std::string want = c.drawn;
        // One pixel more than the text is the smallest limit that leaves it whole.
        if (limit == -1) limit = width(want) + 1;
        if (limit == -2) limit = width(c.text);
        if (want.empty()) want = shortened(c.text, limit);
        // Makes sure that limit 20 leaves room for at least one letter; with the bare dots the
        // case would not test the choice of a prefix.
        if (c.limit == 20) {
            EXPECT_GT(want.size(), 3u) << "a prefix stays before the ellipsis";
        }
        if (c.limit == -2) {
            EXPECT_NE(want, c.text);
        }
        EXPECT_EQ(
            drawn([&](Page& p, const Palette& pal) {
                draw_text_clipped(p, pal, style_, 30, 40, limit, c.text);
            }),
            drawn([&](Page& p, const Palette& pal) { draw_text(p, pal, style_, 30, 40, want); }));
    }
}

TEST_F(TxtToolTest, WrappedTextBreaksBetweenWordsOnly) {
    struct Piece {
        std::string text;
        std::string after;  // the text is drawn at left + width(after)
        int line;
    };
    struct Case {
        const char* what;
        std::string text;
        int column;  // pixels; -1 / -2: just too narrow / wide enough for "Velmar Tobrin"
        std::vector<Piece> pieces;
    };
    const std::vector<Case> cases = {
        {"narrow column", "Velmar Tobrin", -1, {{"Velmar", "", 0}, {"Tobrin", "", 1}}},
        {"wide column", "Velmar Tobrin", -2, {{"Velmar", "", 0}, {" Tobrin", "Velmar", 0}}},
        {"line feed", "Velmar\nTobrin", 400, {{"Velmar", "", 0}, {"Tobrin", "", 1}}},
        {"three line feeds", "Velmar\n\n\nTobrin", 400, {{"Velmar", "", 0}, {"Tobrin", "", 1}}},
        {"tab", "Velmar\tTobrin", 400, {{"Velmar", "", 0}, {"Tobrin", "", 1}}},
        {"word wider than the column", "Hoofdmenu is", 20, {{"Hoofdmenu", "", 1}, {"is", "", 2}}},
        {"leading spaces kept", "  Velmar", 400, {{"  Velmar", "", 0}}},
        {"control bytes belong to words",
         "Vel\rmar\x01 Pim",
         400,
         {{"Vel\rmar\x01", "", 0}, {" Pim", "Vel\rmar\x01", 0}}},
    };
    const int left = 261, top = 122;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Measured in the same two pieces as the expected drawing, with the space belonging to the
        // second word.
        const int both = width("Velmar") + width(" Tobrin");
        // The line breaks when its width reaches the column, so a column of exactly both widths is
        // too narrow and one more pixel is enough.
        const int column = c.column == -1 ? both : c.column == -2 ? both + 1 : c.column;
        const int line = *font_height(style_);
        const Page want = drawn([&](Page& p, const Palette& pal) {
            // Each piece starts where the text before it on the same line ends; with nothing
            // before it, it starts at the left edge.
            for (const Piece& piece : c.pieces)
                draw_text(p, pal, style_, left + (piece.after.empty() ? 0 : width(piece.after)),
                          top + piece.line * line, piece.text);
        });
        EXPECT_EQ(drawn([&](Page& p, const Palette& pal) {
                      draw_wrapped_text(p, pal, style_, left, top, column, c.text);
                  }),
                  want);
    }
}

TEST_F(TxtToolTest, ScoreRowsPlaceEveryColumn) {
    style_.font = 2;
    ScoreTable rows = default_score_tables()[0];
    rows[0].money = 250;
    rows[9].is_new = 1;
    // The length 25 covers the letters and spaces and leaves out the literal's closing zero. The
    // same row is marked new, so the long name is drawn in the highlight.
    rows[9].name =
        make_name(std::span(reinterpret_cast<const uint8_t*>("Gorlan van der Veldenberg"), 25));
    struct Case {
        const char* what;
        const ScoreLayout* layout;
        // Moves all columns right and all rows down by the same number of pixels.
        int offset;
        bool shadow;
    };
    const Case cases[] = {
        {"score screen, stage", &kScoreScreenStage, 0, false},
        {"score screen, overall", &kScoreScreenOverall, 1, true},
        {"result view, stage", &kResultScoreStage, 0, false},
        {"result view, overall", &kResultScoreOverall, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScoreLayout& l = *c.layout;
        const Page want = drawn([&](Page& p, const Palette& pal) {
            for (int r = 0; r < kScoreRows; ++r) {
                const ScoreEntry& e = rows[r];
                // The shadow goes first: a new row gets no highlight there, since every shadow row
                // is black.
                const uint32_t colour = c.shadow ? 0 : e.is_new ? l.highlight : 0x0AFAFF;
                const TextStyle t{2, colour, colour, kFontTransparent};
                const int y = c.offset + l.first_y + r * l.row_height;
                std::string rank = std::to_string(r + 1);
                // Ranks 1 to 9 get a leading space in a two-character column, so that their digit
                // stands under the 0 of 10.
                if (l.rank_width == 2 && r < 9) rank = " " + rank;
                draw_text(p, pal, t, c.offset + 44, y, rank);
                draw_text_clipped(p, pal, t, c.offset + 82, y, l.name_width,
                                  reinterpret_cast<const char*>(e.name.data()));
                // A negative x means that the layout has no such column; the same holds for money
                // below.
                if (l.stage_x >= 0)
                    draw_text(p, pal, t, c.offset + l.stage_x, y, stage_text(e.stage_value));
                if (l.money_x >= 0) {
                    char money[16];
                    std::snprintf(money, sizeof money, "%9d", e.money);
                    // A money width of 0 or less means that the amount is drawn without clipping.
                    if (l.money_width > 0)
                        draw_text_clipped(p, pal, t, c.offset + l.money_x, y, l.money_width, money);
                    else
                        draw_text(p, pal, t, c.offset + l.money_x, y, money);
                }
                draw_text(p, pal, t, c.offset + 484, y, time_text(e.time));
            }
        });
        const Page got = drawn([&](Page& p, const Palette& pal) {
            draw_score_rows(p, pal, style_, rows, l, c.offset, c.shadow);
        });
        EXPECT_EQ(got, want);
        // The new row shows in the highlight, the others in yellow; shadows are black.
        int black = 0, highlighted = 0;
        // The page holds palette indices, so the highlight has to be turned into the index it is
        // drawn with. That may be the same index as yellow, and then the two cannot be told apart:
        // the count below skips it and the last check expects none.
        const uint8_t highlight = nearest_colour(palette(), l.highlight);
        for (uint8_t v : got) {
            black += v == kBlack;
            highlighted += v == highlight && v != kYellow;
        }
        EXPECT_EQ(black > 0, c.shadow);
        EXPECT_EQ(highlighted > 0, !c.shadow && highlight != kYellow);
    }
}

// The layouts draw in the style they are given, whatever was drawn before in another style of
// the same font: the score rows' own colours do not stay behind for the next text.
TEST_F(TxtToolTest, LayoutsDrawTheSameWhateverWasDrawnBefore) {
    // Same font as the other style further down, but with other colours and an opaque background,
    // so anything left over from one style would show in the other.
    const TextStyle style{2, 0x1EFAFF, 0x0A0FFA, kFontOpaque};
    ScoreTable rows = default_score_tables()[0];
    rows[4].is_new = 1;
    const std::string para = "Velmar Tobrin rijdt\nsnel";
    auto draw_all = [&](Page& p, const Palette& pal) {
        draw_text_clipped(p, pal, style, 30, 40, 60, "Gorlan van der Veldenberg");
        draw_wrapped_text(p, pal, style, 261, 122, 120, para);
        draw_score_rows(p, pal, style, rows, kResultScoreStage, 1, false);
    };
    const Page want = drawn(draw_all);

    const TextStyle other{2, 0x000000, 0xFFFFFF, kFontTransparent};
    // The returned page is dropped; this call is here only for the state it might leave behind.
    drawn([&](Page& p, const Palette& pal) {
        draw_score_rows(p, pal, other, rows, kResultScoreOverall, 2, true);
        draw_wrapped_text(p, pal, other, 0, 0, 200, para);
    });
    // The second run draws on a page of its own, filled with the same backdrop that drawn() clears
    // to, so the two pages can be compared directly.
    auto page = std::make_unique<Page>();
    page->fill(kBackdrop);
    draw_all(*page, palette());
    EXPECT_TRUE(*page == want);
}

}  // namespace
}  // namespace z8::test

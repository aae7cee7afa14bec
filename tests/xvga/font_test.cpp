// Font slots: where the file is found, the size chosen, the one-bit mask and its drawing.
#include "xvga/font.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/png.h"
#include "gfx/screen.h"
#include "xvga/font_fixture.h"

namespace z8::test {
namespace {

namespace fs = std::filesystem;

// Pages are stored row by row, one palette index a pixel. The caller keeps x and y on the page;
// nothing is checked here.
uint8_t pixel(const Page& p, int x, int y) {
    return p[static_cast<size_t>(y) * kScreenW + x];
}

// Counts only pixels whose index differs, so drawing a colour over itself goes unseen. Callers
// clear to kBackdrop first, which is neither ink nor text background.
int changed_pixels(const Page& before, const Page& after) {
    int n = 0;
    for (size_t i = 0; i < before.size(); ++i) n += before[i] != after[i];
    return n;
}

// Each case fills two fresh folders, loads slot 3 and compares the path that font_file reports, so
// the outcome shows which candidate won and not just that some font loaded.
TEST_F(FontTest, FindsTheFileInFolderAndNameOrder) {
    enum Where { kFontsDir, kWindowsFonts };
    struct File {
        Where where;
        const char* name;
        const fs::path* source;  // nullptr: a file that is no font
    };
    struct Case {
        const char* what;
        bool with_fonts_dir;
        const char* font_name;
        std::vector<File> files;
        // Only where and name are compared; the source of the expected file stays nullptr and has
        // no meaning here.
        File expected;
    };
    // In the first case the fonts folder holds only the later of the two spellings, yet it wins:
    // all names are tried in one folder before the next folder is searched.
    const Case cases[] = {
        {"--fonts folder before the Windows folder",
         true,
         "Arial Black",
         {{kFontsDir, "ARIBLK.TTF", &kLatoRegular}, {kWindowsFonts, "ariblk.ttf", &kLatoBlack}},
         {kFontsDir, "ARIBLK.TTF", nullptr}},
        {"ariblk.ttf before ARIBLK.TTF",
         true,
         "Arial Black",
         {{kFontsDir, "ARIBLK.TTF", &kLatoRegular}, {kFontsDir, "ariblk.ttf", &kLatoBlack}},
         {kFontsDir, "ariblk.ttf", nullptr}},
        {"a file that is no font is passed over",
         true,
         "Arial Black",
         {{kFontsDir, "ariblk.ttf", nullptr}, {kFontsDir, "Arial Black.ttf", &kLatoBlack}},
         {kFontsDir, "Arial Black.ttf", nullptr}},
        {"Windows folder without --fonts",
         false,
         "Arial Black",
         {{kWindowsFonts, "Arial_Black.ttf", &kLatoBlack}},
         {kWindowsFonts, "Arial_Black.ttf", nullptr}},
        {"other names look for Arial",
         true,
         "Arial",
         {{kFontsDir, "ariblk.ttf", &kLatoBlack}, {kFontsDir, "Arial.ttf", &kLatoRegular}},
         {kFontsDir, "Arial.ttf", nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir fonts, windows;
        // WINDIR names the parent of the Windows fonts folder, so "Fonts" is added here but not
        // for the --fonts folder.
        auto folder = [&](Where w) {
            return w == kFontsDir ? fonts.path() : windows.path() / "Fonts";
        };
        for (const File& f : c.files) {
            fs::create_directories(folder(f.where));
            if (f.source) {
                fs::copy_file(*f.source, folder(f.where) / f.name);
            } else {
                std::ofstream(folder(f.where) / f.name) << "not a font at all";
            }
        }
        // Set in every case, also those with a fonts folder, to replace the previous case's path,
        // whose folder is already deleted. FontTest::SetUp unsets it for the next test.
        setenv("WINDIR", windows.path().c_str(), 1);
        set_font_dir(c.with_fonts_dir ? std::optional<fs::path>(fonts.path()) : std::nullopt);

        testing::internal::CaptureStderr();
        EXPECT_EQ(load_font(3, c.font_name, 18), kFontLoaded);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(font_file(3), folder(c.expected.where) / c.expected.name);
        // A loaded slot refuses another load, so slot 3 must be emptied before the next case.
        unload_fonts();
    }
}

TEST_F(FontTest, RefusesBadSlotsAndHeightsAndKeepsLoadedSlots) {
    fonts_.put(kLatoBlack, "ariblk.ttf");
    set_font_dir(fonts_.path());
    ASSERT_EQ(load_font(0, "Arial Black", 20), kFontLoaded);

    // The second folder offers a different file under the same name. If a refused load replaced
    // slot 0 after all, font_file(0) would name this folder.
    TempDir other;
    other.put(kLatoRegular, "ariblk.ttf");
    set_font_dir(other.path());
    struct Case {
        int slot, height;
    };
    // In order: slots beyond either end of the range, heights too small to use, and a valid
    // request for slot 0, which is refused only because the slot is taken.
    for (const Case c : {Case{6, 20}, Case{-1, 20}, Case{1, 1}, Case{1, 0}, Case{0, 20}}) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " height " << c.height);
        EXPECT_EQ(load_font(c.slot, "Arial Black", c.height), kFontFailed);
    }
    EXPECT_EQ(font_file(0), fonts_.path() / "ariblk.ttf");  // the loaded slot is untouched
    EXPECT_EQ(font_file(1), std::nullopt);
}

TEST_F(FontTest, ChosenSizeNeverDrawsTallerThanAsked) {
    fonts_.put(kLatoBlack, "ariblk.ttf");
    set_font_dir(fonts_.path());
    // Capitals with accents, descenders and a bar reach the top and the bottom of a line.
    const std::string tall = "\xC9\xC5\xC7gjpqy|";
    std::vector<int> heights(std::begin(kStartUpHeights), std::end(kStartUpHeights));
    // Adds 6, 13, 20, 27, 34, 41 and 48. Heights that occur twice do no harm, since the slots are
    // emptied on each pass.
    for (int n = 6; n <= 48; n += 7) heights.push_back(n);
    for (int n : heights) {
        SCOPED_TRACE(testing::Message() << "height " << n);
        unload_fonts();
        clear_screen_page(0, kBackdrop);
        ASSERT_EQ(load_font(4, "Arial Black", n), kFontLoaded);
        const TextStyle style{4, 0x000000, 0xFFFFFF, kFontTransparent};
        // The largest size that fits: one size up would add at most 3 rows.
        EXPECT_LE(*font_height(style), n);
        // With the line above, a request for 20 must give a line of 18, 19 or 20 rows.
        EXPECT_GE(*font_height(style), n - 2);

        // Transparent mode leaves the backdrop between letters, so the scan below finds the extent
        // of the ink itself and not of the text box.
        draw_on(0, style, 10, 100, tall);
        const Page page = page_copy(0);
        // These start values are crossed over on purpose: if nothing was drawn, bottom stays below
        // top and the ASSERT_GE after the scan fails.
        int top = kScreenH, bottom = -1;
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x)
                if (pixel(page, x, y) != kBackdrop) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(bottom, top);
        EXPECT_GE(top, 100);
        EXPECT_LE(bottom - top + 1, n);
    }
}

// A line of slot 1 in white on black, opaque, as the edge tests draw it.
class TextDrawTest : public FontTest {
  protected:
    // The base set-up empties all slots, so it has to run before the fonts are loaded, and
    // render_text gives a mask to dereference only once slot 1 holds a font. The checks on width
    // and height make sure that the mask is large enough for the clipping cases and agrees with
    // the reported line height.
    void SetUp() override {
        FontTest::SetUp();
        load_start_up_fonts();
        image_ = *render_text(style_, kText);
        ASSERT_GE(image_.width, 40);
        ASSERT_EQ(image_.height, *font_height(style_));
    }
    static constexpr const char* kText = "Etappe";
    // Tells whether the mask is set at column c, row r. Both must lie inside the image, as the
    // index is not checked.
    bool ink(int c, int r) const { return image_.mask[static_cast<size_t>(r) * image_.width + c]; }
    const TextStyle style_{1, 0x000000, 0xFFFFFF, kFontOpaque};
    // The unclipped mask of kText, against which the tests compare what reaches a page.
    TextImage image_;
};

TEST_F(TextDrawTest, ClipsAtTheScreenEdges) {
    struct Case {
        int x, y;
        int first_col, first_row;  // the mask's first visible column and row
        int cols, rows;
    };
    const int w = image_.width, h = image_.height;
    // The page is 640 by 480. At x = 630 only 640 - 630 = 10 columns fit; at y = -5 the first 5
    // mask rows are lost and h - 5 remain; at (-3, 475) 3 columns go on the left and 480 - 475 = 5
    // rows stay. The last two positions lie just past the right edge and just above the top, so
    // nothing may change.
    const Case cases[] = {
        {630, 100, 0, 0, 10, h}, {100, -5, 0, 5, w, h - 5}, {-3, 475, 3, 0, w - 3, 5},
        {640, 0, 0, 0, 0, 0},    {0, -h, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        clear_screen_page(0, kBackdrop);
        const Page before = page_copy(0);
        draw_on(0, style_, c.x, c.y, kText);
        const Page after = page_copy(0);
        // Opaque text turns every visible pixel of its box black or white, and both differ from
        // the backdrop. The count is therefore the clipped area exactly, and one pixel written
        // elsewhere, such as by wrapping to the next row, would raise it.
        EXPECT_EQ(changed_pixels(before, after), c.cols * c.rows);
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.cols; ++col) {
                // A text that starts left of or above the page shows its first visible pixel at
                // coordinate 0; otherwise it starts at c.x or c.y.
                const int sx = std::max(c.x, 0) + col, sy = std::max(c.y, 0) + r;
                ASSERT_EQ(pixel(after, sx, sy),
                          ink(c.first_col + col, c.first_row + r) ? kWhite : kBlack)
                    << "column " << col << " row " << r;
            }
    }
}

TEST_F(TextDrawTest, TransparentModeKeepsThePixelsBetweenLetters) {
    struct Case {
        int mode;
        uint8_t clear;  // what a clear mask pixel leaves on the page
    };
    // Mode 0 is expected to act like kFontTransparent: only kFontOpaque fills the background.
    for (const Case c :
         {Case{kFontTransparent, kBackdrop}, Case{kFontOpaque, kBlack}, Case{0, kBackdrop}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        TextStyle style = style_;
        style.mode = c.mode;
        clear_screen_page(2, kBackdrop);
        draw_on(2, style, 50, 60, kText);
        const Page page = page_copy(2);
        int set = 0;
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x) {
                // Turns page coordinates into mask coordinates for text at (50, 60). They are
                // negative left of and above the text, so `inside` has to be tested before ink()
                // is called.
                const int c_ = x - 50, r = y - 60;
                const bool inside = c_ >= 0 && c_ < image_.width && r >= 0 && r < image_.height;
                const uint8_t want = !inside ? kBackdrop : ink(c_, r) ? kWhite : c.clear;
                // Counts ink so that an entirely empty mask, which would match the backdrop
                // everywhere in transparent mode, cannot pass.
                set += inside && ink(c_, r);
                ASSERT_EQ(pixel(page, x, y), want) << x << "," << y;
            }
        EXPECT_GT(set, 0);
    }
}

TEST_F(TextDrawTest, ByteE9IsEAcute) {
    const TextImage e = *render_text(style_, "e");
    const TextImage acute = *render_text(style_, "\xE9");
    // Equal widths let one offset into the mask mean the same row and column in both images.
    ASSERT_EQ(acute.width, e.width);
    // Dividing the index by the width gives the row: in a mask 10 wide, index 23 is in row 2. A
    // mask without ink gives the height, one past the last row.
    auto first_ink_row = [](const TextImage& im) {
        for (int i = 0; i < static_cast<int>(im.mask.size()); ++i)
            if (im.mask[i]) return i / im.width;
        return im.height;
    };
    // The accent sits above the e, whose own rows are the same.
    EXPECT_LT(first_ink_row(acute), first_ink_row(e));
    // Skips the rows above the plain e, where the accent is, and compares everything from there to
    // the bottom.
    const size_t from = static_cast<size_t>(first_ink_row(e)) * e.width;
    EXPECT_TRUE(std::equal(e.mask.begin() + from, e.mask.end(), acute.mask.begin() + from));
}

TEST_F(TextDrawTest, ColoursAreTheNearestPaletteEntriesLowestFirst) {
    Palette p;  // no pure white; entries 3 and 4 lie equally near it
    // Against white, entry 3 is 5 short in red and entry 4 is 5 short in green, so they tie and
    // the lower index must win.
    p.rgb[3 * 3 + 0] = 250, p.rgb[3 * 3 + 1] = 255, p.rgb[3 * 3 + 2] = 255;
    p.rgb[3 * 4 + 0] = 255, p.rgb[3 * 4 + 1] = 250, p.rgb[3 * 4 + 2] = 255;
    p.rgb[3 * 9 + 0] = 255, p.rgb[3 * 9 + 1] = 200, p.rgb[3 * 9 + 2] = 40;
    set_palette(p);
    struct Case {
        uint32_t background, foreground;
        uint8_t bg_index, fg_index;
    };
    // Colours carry red in the lowest byte, so 0x1EFAFF is red 255, green 250, blue 30. Entry 9
    // misses it by 50 in green and 10 in blue, while entries 3 and 4 miss it by 225 in blue alone.
    for (const Case c : {Case{0x000000, 0xFFFFFF, 0, 3}, Case{0xFFFFFF, 0x1EFAFF, 3, 9}}) {
        clear_screen_page(0, kBackdrop);
        // Opaque mode is needed to see both colours, as the background colour would otherwise
        // leave no trace on the page.
        draw_on(0, {1, c.background, c.foreground, kFontOpaque}, 0, 0, kText);
        const Page page = page_copy(0);
        for (int r = 0; r < image_.height; ++r)
            for (int col = 0; col < image_.width; ++col)
                ASSERT_EQ(pixel(page, col, r), ink(col, r) ? c.fg_index : c.bg_index);
    }
}

TEST_F(TextDrawTest, NothingIsDrawnWithoutTextOrFont) {
    const Page before = page_copy(0);
    draw_on(0, style_, 10, 10, "");
    // Empty text in a loaded slot has a width of 0, unlike a slot without a font, which has no
    // width at all.
    EXPECT_EQ(text_width(style_, ""), 0);
    // An empty slot, and slot numbers out of range.
    for (int font : {5, -1, 6}) {
        const TextStyle none{font};
        draw_on(0, none, 10, 10, kText);
        EXPECT_EQ(text_width(none, kText), std::nullopt);
        EXPECT_EQ(font_height(none), std::nullopt);
        EXPECT_FALSE(render_text(none, kText).has_value());
    }
    // One comparison at the end covers all the draws above, because the page was not cleared in
    // between.
    EXPECT_EQ(changed_pixels(before, page_copy(0)), 0);
}

// A style draws on the page and with the palette it is given, and the same whatever was drawn
// before in other colours and modes of its slot: nothing of one text stays for the next.
TEST_F(TextDrawTest, StyleDrawsTheSameWhateverWasDrawnBefore) {
    // A hex escape takes in every hex digit that follows it. The n ends this one, but a letter
    // from a to f would become part of it.
    constexpr const char* kLine = "Kies \xE9\xE9n";
    const TextStyle styles[] = {
        {1, 0x000000, 0xFFFFFF, kFontOpaque},
        {2, 0x0A0FFA, 0x1EFAFF, kFontTransparent},
        {4, 0xFFFFFF, 0x0A0FFA, kFontOpaque},
    };
    for (const TextStyle& style : styles) {
        SCOPED_TRACE(testing::Message() << "slot " << style.font);
        clear_screen_page(0, kBackdrop);
        draw_on(0, style, 30, 40, kLine);
        const Page want = page_copy(0);
        // Makes sure the reference holds visible text; two blank pages would otherwise compare
        // equal below.
        ASSERT_GT(changed_pixels(page_copy(2), want), 0);  // page 2 still holds the backdrop
        const auto want_width = text_width(style, kLine);
        const auto want_height = font_height(style);

        auto other = std::make_unique<Page>();
        // Uses the same slot with other colours and mode, then another slot, on a separate page.
        // Only state kept inside the font code could carry over to the next draw.
        draw_text(*other, palette(), {style.font, 0x010203, 0x040506, 0}, 0, 0, kLine);
        draw_text(*other, palette(), {0, 0xFFFFFF, 0x000000, kFontOpaque}, 0, 0, kLine);
        auto page = std::make_unique<Page>();
        page->fill(kBackdrop);
        draw_text(*page, palette(), style, 30, 40, kLine);
        // The reference was drawn on a screen page and this one on a page of the test's own, so a
        // match also shows that the drawing goes to the page passed in.
        EXPECT_TRUE(*page == want);
        EXPECT_EQ(text_width(style, kLine), want_width);
        EXPECT_EQ(font_height(style), want_height);
    }
    EXPECT_EQ(text_width(TextStyle{5}, kText), std::nullopt);
    EXPECT_EQ(font_height(TextStyle{-1}), std::nullopt);
}

TEST_F(TextDrawTest, WidthFollowsThePenWithKerning) {
    // Kerning pulls A and V together, so the pair is narrower than its letters apart.
    EXPECT_LT(*text_width(style_, "AV"), *text_width(style_, "A") + *text_width(style_, "V"));
    EXPECT_EQ(*text_width(style_, "Etappe"), image_.width);
}

// A Dutch menu line in all five start-up slots and colours, compared with the stored picture.
// To renew the picture on purpose (new font version, changed drawing):
//   Z8_UPDATE_EXPECTED=1 ctest -R FontPicture
const fs::path kExpectedPicture = fs::path(Z8_SOURCE_DIR) / "tests/xvga/data/text_lato.png";
constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 124;

// Returns the palette indices, one byte a pixel, or nullopt if the file cannot be read, has
// another size or has no palette. The colours are read only because libpng needs somewhere to put
// them, so a changed palette alone goes unnoticed.
std::optional<std::vector<uint8_t>> read_indexed_png(const fs::path& file, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
    if (static_cast<int>(image.width) != width || static_cast<int>(image.height) != height ||
        !(image.format & PNG_FORMAT_FLAG_COLORMAP)) {
        // Giving up between begin and finish leaves libpng's read state allocated, so it is freed
        // here. png_image_finish_read frees it itself, also when it fails.
        png_image_free(&image);
        return std::nullopt;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    std::vector<uint8_t> colours(PNG_IMAGE_COLORMAP_SIZE(image));
    image.format = PNG_FORMAT_RGB_COLORMAP;
    if (!png_image_finish_read(&image, nullptr, pixels.data(), width, colours.data()))
        return std::nullopt;
    return pixels;
}

// `pixels` must hold kPictureWidth * kPictureHeight = 49600 indices, and the palette all 256
// entries of three bytes, since libpng reads that many.
bool write_indexed_png(const fs::path& file, const std::vector<uint8_t>& pixels, const Palette& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kPictureWidth;
    image.height = kPictureHeight;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    return png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), kPictureWidth,
                                   p.rgb.data()) != 0;
}

TEST_F(FontTest, FontPicture) {
    load_start_up_fonts();
    const uint32_t colours[5] = {0xFFFFFF, 0x1EFAFF, 0xFFFFFF, 0x1EFAFF, 0xFFFFFF};
    clear_screen_page(2, kBlack);
    // Starts 4 rows down and leaves 4 rows after each line. At full height the five lines need 4 +
    // (13 + 20 + 23 + 18 + 18) + 5 * 4 = 116 rows, which fits the 124 of the picture.
    int y = 4;
    for (int slot = 0; slot < 5; ++slot) {
        const TextStyle style{slot, 0x000000, colours[slot], kFontTransparent};
        draw_on(2, style, 4, y, "Kies \xE9\xE9n speler: Ren\xE9 rijdt snel!");
        y += *font_height(style) + 4;
    }
    ASSERT_LE(y, kPictureHeight);

    const Page page = page_copy(2);
    std::vector<uint8_t> actual;
    // Cuts the top left 400 by 124 pixels out of the wider page, row by row, so that the rows lie
    // next to each other as the PNG functions expect.
    for (int r = 0; r < kPictureHeight; ++r)
        actual.insert(actual.end(), page.begin() + r * kScreenW,
                      page.begin() + r * kScreenW + kPictureWidth);
    const Palette pal = palette();
    // Every pixel is text or background, in the three colours asked for.
    for (uint8_t v : actual) ASSERT_TRUE(v == kBlack || v == kWhite || v == kYellow);

    // Written before the comparison, so that a failing run leaves its picture to look at beside
    // the stored one.
    const fs::path out = fs::path(Z8_BINARY_DIR) / "test-output/text_lato.png";
    fs::create_directories(out.parent_path());
    EXPECT_EQ(write_png(out.string(), actual, kPictureWidth, kPictureHeight, 1, pal.rgb),
              std::nullopt);

    // A renewing run stores what was just drawn and skips the comparison, so it says nothing about
    // whether the drawing was right.
    if (const char* update = std::getenv("Z8_UPDATE_EXPECTED"); update && *update == '1') {
        ASSERT_TRUE(write_indexed_png(kExpectedPicture, actual, pal));
        GTEST_SKIP() << "wrote " << kExpectedPicture;
    }
    const auto expected = read_indexed_png(kExpectedPicture, kPictureWidth, kPictureHeight);
    ASSERT_TRUE(expected) << "cannot read " << kExpectedPicture;
    // Counting first gives one message with the number of differing pixels in place of one failure
    // for each.
    int differ = 0;
    for (size_t i = 0; i < actual.size(); ++i) differ += actual[i] != (*expected)[i];
    EXPECT_EQ(differ, 0) << "pixels differ from " << kExpectedPicture << "; this run drew " << out;
}

// Arial Black is on almost no Linux machine: fontconfig's closest heavy face stands in, and
// the line that says so comes once, not once per slot.
TEST_F(FontTest, FontconfigStandsInForAMissingFont) {
    // A font installed under one of the searched names would load directly and without a message,
    // so the test has nothing to check on such a machine.
    for (const auto& f : font_candidates(std::nullopt, nullptr, "Arial Black")) {
        if (fs::exists(f)) GTEST_SKIP() << "this machine has " << f;
    }
    set_font_dir(fonts_.path());  // empty

    // One capture spans both loads; comparing the whole text below then fails if the second load
    // repeats the line.
    testing::internal::CaptureStderr();
    ASSERT_EQ(load_font(0, "Arial Black", 13), kFontLoaded);
    ASSERT_EQ(load_font(1, "Arial Black", 20), kFontLoaded);
    const std::string said = testing::internal::GetCapturedStderr();
    const auto used = font_file(0);
    ASSERT_TRUE(used);
    EXPECT_EQ(said, "font: using " + used->string() + " in place of \"Arial Black\"\n");
    EXPECT_EQ(font_file(1), used);
    // Where fonts-lato is the only heavy sans-serif (as on the project's machines), it is taken.
    if (fs::exists(kLatoBlack) && used->filename() != "ariblk.ttf") {
        EXPECT_EQ(*used, kLatoBlack);
    }
    EXPECT_GT(*text_width(TextStyle{1}, "Hoofdmenu"), 0);
}

}  // namespace
}  // namespace z8::test

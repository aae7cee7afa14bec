// Drawing into the indexed screen: clipping, keys, sprites, nearest colours, pictures, frames.
#include "gfx/screen.h"

#include <gtest/gtest.h>

#include <climits>

#include "res/archive.h"

namespace z8 {
namespace {

// Checks pixel drawing by painting known pictures and comparing the result with positions worked
// out by hand. Most tests take the screen's lock, clear a page, draw and let the lock go; the
// helpers that read pixels back then lock the screen again for themselves. Pages and palette are
// shared by the tests and outlive each one, so a test sets up what it relies on. Pictures without
// a zero on a page cleared to zero make each drawn pixel countable.
uint8_t page_at(int page, int x, int y) {
    return screen_page(*screen().lock(), page)[y * kScreenW + x];
}

// On a page cleared to value this is the number of pixels drawn since, as long as the drawing
// never uses value itself.
int count_not(int page, uint8_t value) {
    auto s = screen().lock();
    const Page& p = screen_page(*s, page);
    return static_cast<int>(
        std::count_if(p.begin(), p.end(), [&](uint8_t v) { return v != value; }));
}

// Runs draw(page) on page n of the screen under one lock.
template <class F>
void on_page(int n, F draw) {
    // The lock is held in a local until draw returns, because draw works on a page inside the
    // locked screen.
    auto s = screen().lock();
    draw(screen_page(*s, n));
}

// A picture whose every pixel tells where it came from (never 0).
std::vector<uint8_t> numbered(int w, int h) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h);
    // Values run from 1 to 250, and a step down adds 7 where a step right adds 1, so a picture
    // shifted by a pixel or a row shows up. Pixel (3, 5) is 3 + 35 + 1 = 39.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[y * w + x] = static_cast<uint8_t>((x + 7 * y) % 250 + 1);
    return p;
}

TEST(Blit, ClipsToTheScreen) {
    struct Case {
        int w, h, x, y;
        int left, top, cols, rows;  // drawn part on the page
    };
    // At -50,-20 a 100x100 picture loses 50 columns and 20 rows, leaving 50x80 at the page's
    // corner; page pixel (0, 0) then shows picture pixel (50, 20). The INT_MIN and INT_MAX rows
    // need clipping that does not overflow: INT_MAX + 100 does not fit an int.
    const Case cases[] = {
        {100, 100, -50, -20, 0, 0, 50, 80}, {100, 100, 600, 470, 600, 470, 40, 10},
        {10, 10, 0, 0, 0, 0, 10, 10},       {700, 500, -10, -10, 0, 0, 640, 480},
        {100, 100, 640, 0, 0, 0, 0, 0},     {100, 100, -100, 0, 0, 0, 0, 0},
        {100, 100, 0, 480, 0, 0, 0, 0},     {100, 100, INT_MIN, INT_MIN, 0, 0, 0, 0},
        {100, 100, INT_MAX, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.x << "," << c.y);
        auto picture = numbered(c.w, c.h);
        on_page(1, [&](Page& p) {
            clear_page(p, 0);
            blit(p, picture, c.w, c.h, c.x, c.y);
        });
        // The count catches pixels drawn outside the expected part, which the loop below never
        // looks at; the loop checks every third pixel inside it for the right source.
        EXPECT_EQ(count_not(1, 0), c.cols * c.rows);
        for (int y = c.top; y < c.top + c.rows; y += 3)
            for (int x = c.left; x < c.left + c.cols; x += 3)
                ASSERT_EQ(page_at(1, x, y), picture[(y - c.y) * c.w + (x - c.x)]) << x << "," << y;
    }
}

TEST(Blit, KeyColourSkipsOnlyWithAKey) {
    // The two 7s match the key and leave the background 9. The 255 is copied like any other value
    // here, while in a sprite it is transparent.
    const std::vector<uint8_t> picture = {7, 255, 3, 7};
    on_page(0, [&](Page& p) {
        clear_page(p, 9);
        blit(p, picture, 2, 2, 10, 10, uint8_t{7});
    });
    EXPECT_EQ(page_at(0, 10, 10), 9);
    EXPECT_EQ(page_at(0, 11, 10), 255);
    EXPECT_EQ(page_at(0, 10, 11), 3);
    EXPECT_EQ(page_at(0, 11, 11), 9);
    // Drawn over the same page without clearing, so the two corners change from 9 to 7 only
    // because the key is gone.
    on_page(0, [&](Page& p) { blit(p, picture, 2, 2, 10, 10); });
    EXPECT_EQ(page_at(0, 10, 10), 7);
    EXPECT_EQ(page_at(0, 11, 11), 7);
}

TEST(Blit, ShortPictureIsFatal) {
    // One byte less than the 10 * 10 that the blit asks for.
    std::vector<uint8_t> picture(99);
    auto page = std::make_unique<Page>();
    // EXPECT_EXIT runs the statement in a child process, so the exit with code 101 does not end
    // the test program.
    EXPECT_EXIT(blit(*page, picture, 10, 10, 0, 0), testing::ExitedWithCode(101), "");
    EXPECT_EXIT(on_page(3, [](Page& p) { clear_page(p, 0); }), testing::ExitedWithCode(101),
                "page 3");
    EXPECT_EXIT(on_page(-1, [](Page& p) { clear_page(p, 0); }), testing::ExitedWithCode(101), "");
}

TEST(Sprites, DrawWithReferencePointClippingAndTransparency) {
    // Sprite numbers start at 1: this list gives sprites 1 and 2, so 0, 3 and -1 in the cases name
    // no sprite.
    auto sprites = std::make_shared<SpriteArchive>();
    // 3x2 with reference point (1, 1); the middle top pixel is transparent.
    sprites->sprites.push_back(Sprite{{1, 255, 2, 3, 4, 5}, 3, 2, 1, 1});
    sprites->sprites.push_back(Sprite{});  // damaged record
    struct Case {
        int n, x, y, flags;
        std::vector<std::tuple<int, int, uint8_t>> pixels;  // expected non-zero pixels
    };
    // Flags 0 and 1 put the reference point at x,y, so 10,20 minus (1, 1) starts the sprite at
    // 9,19. Flag 2 puts the top left corner there. At -2,479 with flag 2 only the third pixel of
    // the top row is on the page, at (0, 479). At 639,0 with flag 0 the sprite starts at 638,-1,
    // so its top row and the last pixel of its lower row fall off.
    const Case cases[] = {
        {1, 10, 20, 0, {{9, 19, 1}, {11, 19, 2}, {9, 20, 3}, {10, 20, 4}, {11, 20, 5}}},
        {1, 10, 20, 1, {{9, 19, 1}, {11, 19, 2}, {9, 20, 3}, {10, 20, 4}, {11, 20, 5}}},
        {1, 10, 20, 2, {{10, 20, 1}, {12, 20, 2}, {10, 21, 3}, {11, 21, 4}, {12, 21, 5}}},
        {1, -2, 479, 2, {{0, 479, 2}}},
        {1, 639, 0, 0, {{638, 0, 3}, {639, 0, 4}}},
        {0, 10, 20, 2, {}},
        {2, 10, 20, 2, {}},
        {3, 10, 20, 2, {}},
        {-1, 10, 20, 2, {}},
        {1, 100000, 20, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sprite " << c.n << " at " << c.x << "," << c.y);
        on_page(2, [&](Page& p) {
            clear_page(p, 0);
            draw_sprite(p, *sprites, c.n, c.x, c.y, c.flags);
        });
        // The count must match as well, since the list alone would not show a stray pixel.
        EXPECT_EQ(count_not(2, 0), static_cast<int>(c.pixels.size()));
        for (auto [x, y, v] : c.pixels) EXPECT_EQ(page_at(2, x, y), v) << x << "," << y;
    }
    // The transparent pixel keeps what was there.
    on_page(2, [&](Page& p) {
        // On a page of zeros a skipped pixel and one written as 0 look alike; 77 tells them apart.
        clear_page(p, 77);
        draw_sprite(p, *sprites, 1, 10, 10, 2);
    });
    EXPECT_EQ(page_at(2, 11, 10), 77);
}

// The calls on a page use only what they are given: the screen's pages and palette play no part
// and stay as they were.
TEST(PageCalls, DrawWithTheirOwnPagesSpritesAndPalette) {
    SpriteArchive sprites;
    sprites.sprites.push_back(Sprite{{1, 255, 2, 3, 4, 5}, 3, 2, 1, 1});
    const auto picture = numbered(50, 40);
    std::vector<uint8_t> picture_palette(768, 0);
    // Sets the blue of entry 1, so that this palette differs from pal and taking it over can be
    // seen.
    picture_palette[5] = 123;
    Palette pal;
    pal.rgb[3 * 7 + 1] = 255;  // entry 7 is the nearest to green

    // The same picture drawn on the screen's page 2 with the screen's palette.
    set_palette(pal);
    {
        auto s = screen().lock();
        for (Page& p : s->pages) clear_page(p, 0);
        // Page 1 is filled with 33 so that the picture pixels skipped for key 8, such as (7, 0),
        // leave a visible value behind.
        clear_page(s->pages[1], 33);
        blit(s->pages[1], picture, 50, 40, -10, 450, uint8_t{8});
        copy_rect(s->pages[1], s->pages[2], 0, 640, 400, 480);
        // The colour is looked up before show_picture replaces the palette; the second run below
        // must keep the same order. The rectangle is clipped to 40x15 pixels in the top right
        // corner.
        fill_rect(s->pages[2], nearest_colour(s->palette, 0x00FF00), 600, -5, 100, 20);
        draw_sprite(s->pages[2], sprites, 1, 10, 20, 0);
        draw_sprite(s->pages[2], sprites, 1, 639, 0, kSpriteTopLeft);
        show_picture(s->pages[2], s->palette, 7, {picture, 50, 40, picture_palette}, 300, 200);
    }
    // Copied out, because the screen's pages are cleared before the second run.
    const Page want = screen_page(*screen().lock(), 2);
    const Palette want_palette = palette();

    // With the palette reset and the pages cleared, a call that read the screen instead of its
    // arguments would draw something different, and one that wrote to it would fail the last two
    // checks.
    set_palette(Palette{});
    {
        auto s = screen().lock();
        for (Page& p : s->pages) clear_page(p, 0);
    }
    auto source = std::make_unique<Page>();
    auto page = std::make_unique<Page>();
    Palette own = pal;
    clear_page(*page, 0);
    clear_page(*source, 33);
    blit(*source, picture, 50, 40, -10, 450, uint8_t{8});
    copy_rect(*source, *page, 0, 640, 400, 480);
    fill_rect(*page, nearest_colour(own, 0x00FF00), 600, -5, 100, 20);
    draw_sprite(*page, sprites, 1, 10, 20, 0);
    draw_sprite(*page, sprites, 1, 639, 0, kSpriteTopLeft);
    show_picture(*page, own, 7, {picture, 50, 40, picture_palette}, 300, 200);
    EXPECT_TRUE(*page == want);
    // Flags 7 take the picture's palette, so own no longer equals pal and must match what the
    // screen's palette became.
    EXPECT_EQ(own.rgb, want_palette.rgb);
    EXPECT_EQ(palette().rgb, Palette{}.rgb);
    for (int n = 0; n < kPageCount; ++n) EXPECT_EQ(count_not(n, 0), 0) << n;
}

TEST(NearestColour, SmallestDistanceLowestIndexOnTies) {
    Palette pal;
    auto set = [&](int i, uint8_t r, uint8_t g, uint8_t b) {
        pal.rgb[3 * i] = r, pal.rgb[3 * i + 1] = g, pal.rgb[3 * i + 2] = b;
    };
    // Entries not set below stay the same grey, so an exact match for 0x808080 is a tie that entry
    // 0 wins.
    for (int i = 0; i < 256; ++i) set(i, 128, 128, 128);
    set(3, 0, 0, 0);
    set(4, 10, 0, 0);
    set(5, 10, 0, 0);
    set(6, 255, 0, 0);
    set(7, 0, 0, 255);
    set(8, 0, 255, 0);
    set(2, 20, 0, 0);
    struct Case {
        // Red is in the low byte: 0x0000ff is red and finds entry 6, 0xff0000 is blue and finds
        // entry 7.
        uint32_t colour;
        uint8_t index;
    };
    const Case cases[] = {
        {0x000000, 3}, {0x00000a, 4},  // duplicate entries: the first
        {0x000005, 3},                 // halfway between 0 and 10: the lower index
        {0x00000f, 2},                 // halfway between 10 (index 4) and 20 (index 2): index 2
        {0x0000ff, 6}, {0xff0000, 7}, {0x00ff00, 8}, {0x808080, 0}, {0x7f8081, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(nearest_colour(pal, c.colour), c.index) << c.colour;

    // The call without a palette argument looks in the screen's palette, so that has to be set
    // first.
    set_palette(pal);
    EXPECT_EQ(nearest_colour(0x0000ff), 6);
    const uint8_t blue = nearest_colour(pal, 0xff0000);
    on_page(1, [&](Page& p) {
        clear_page(p, 0);
        // Clipped to columns 0 to 4 and rows 475 to 479, which gives the 5 * 5 pixels counted
        // below.
        fill_rect(p, blue, -5, 475, 10, 10);
    });
    EXPECT_EQ(count_not(1, 0), 5 * 5);
    EXPECT_EQ(page_at(1, 4, 479), 7);
    // A negative width draws nothing, and neither does a left edge at INT_MAX, where x + w would
    // overflow. The page is not cleared, so the count must stay 25.
    on_page(1, [&](Page& p) {
        fill_rect(p, blue, 10, 10, -3, 5);
        fill_rect(p, blue, INT_MAX, 10, INT_MAX, 5);
    });
    EXPECT_EQ(count_not(1, 0), 5 * 5);
}

TEST(Pictures, FlagsChooseDrawingAndPalette) {
    std::vector<uint8_t> pixels = {1, 2, 3, 4};
    std::vector<uint8_t> pal(768, 0);
    pal[3] = 200;
    struct Case {
        int flags;
        bool drawn, palette_taken;
    };
    // Bit 1 draws the picture. The palette is taken with 2 and 4 together; neither does it alone.
    for (Case c : {Case{1, true, false}, Case{2, false, false}, Case{4, false, false},
                   Case{6, false, true}, Case{7, true, true}, Case{0, false, false}}) {
        // Reset each round, or the palette taken by flags 7 would still be there when flags 0 are
        // checked.
        set_palette(Palette{});
        {
            auto s = screen().lock();
            clear_page(s->pages[1], 0);
            show_picture(s->pages[1], s->palette, c.flags, {pixels, 2, 2, pal}, 5, 5);
        }
        EXPECT_EQ(page_at(1, 6, 6) == 4, c.drawn) << c.flags;
        EXPECT_EQ(palette().rgb[3] == 200, c.palette_taken) << c.flags;
    }
}

TEST(Pages, CopyRectSnapshotAndOverlay) {
    auto src = numbered(640, 480);
    // Locks for itself, so it is called after the block that fills the pages has let its lock go.
    // The ends x1 and y1 are not copied: 10 to 20 by 30 to 35 is 10 * 5 pixels.
    auto copy = [](int from, int to, int x0, int x1, int y0, int y1) {
        auto s = screen().lock();
        copy_rect(screen_page(*s, from), screen_page(*s, to), x0, x1, y0, y1);
    };
    {
        auto s = screen().lock();
        for (Page& p : s->pages) clear_page(p, 0);
        blit(s->pages[2], src, 640, 480, 0, 0);
    }
    copy(2, 1, 10, 20, 30, 35);
    EXPECT_EQ(count_not(1, 0), 10 * 5);
    EXPECT_EQ(page_at(1, 10, 30), src[30 * 640 + 10]);
    EXPECT_EQ(page_at(1, 19, 34), src[34 * 640 + 19]);
    copy(2, 1, 10, 10, 0, 480);  // empty
    copy(2, 1, 0, 640, 40, 40);
    EXPECT_EQ(count_not(1, 0), 10 * 5);
    // An end of 640 is allowed, as it is itself not copied; 641 would reach past the row and is
    // fatal, not clipped.
    EXPECT_EXIT(copy(2, 1, 0, 641, 0, 1), testing::ExitedWithCode(101), "");

    // The snapshot is compared with the whole picture, so page 0 must hold all of it first.
    copy(2, 0, 0, 640, 0, 480);
    Palette pal;
    pal.rgb[767] = 9;
    set_palette(pal);
    auto shot = snapshot();
    EXPECT_TRUE(std::equal(src.begin(), src.end(), shot->pixels.begin()));
    EXPECT_EQ(shot->palette.rgb[767], 9);
    EXPECT_EQ((*copy_overlay_page())[30 * 640 + 10], src[30 * 640 + 10]);
    EXPECT_FALSE(present());  // no window in this test
}

TEST(MovieFrames, ScaleByNearestNeighbourAndTakePalette) {
    struct Case {
        int w, h;
    };
    for (Case c : {Case{320, 240}, Case{3, 2}, Case{640, 480}, Case{1000, 700}}) {
        auto frame = numbered(c.w, c.h);
        // The palette bytes follow the width (64, 3, 128, and 232 for 1000), so a palette left
        // from the round before fails the check.
        std::vector<uint8_t> pal(768, static_cast<uint8_t>(c.w));
        show_scaled_frame(frame, c.w, c.h, pal);
        // Divisions round down: in the 3x2 frame, x = 210 gives 630 / 640 = 0 and x = 215 gives
        // 645 / 640 = 1, the second column.
        for (int y = 0; y < 480; y += 7)
            for (int x = 0; x < 640; x += 5)
                ASSERT_EQ(page_at(0, x, y), frame[(y * c.h / 480) * c.w + x * c.w / 640])
                    << c.w << "x" << c.h << " at " << x << "," << y;
        EXPECT_EQ(palette().rgb[0], static_cast<uint8_t>(c.w));
    }
    // A 320x240 frame doubles every pixel.
    auto frame = numbered(320, 240);
    show_scaled_frame(frame, 320, 240, std::vector<uint8_t>(768));
    // Column 3 halves to 1 and row 5 to 2.
    EXPECT_EQ(page_at(0, 3, 5), frame[2 * 320 + 1]);
}

}  // namespace
}  // namespace z8

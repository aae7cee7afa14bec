// Wipes: the dissolve's pattern pass by pass, the slide's steps, the fallback copy.
#include "gfx/wipes.h"

#include <gtest/gtest.h>

#include "gfx/screen.h"

namespace z8 {
namespace {

// Runs wipes from page 2 to page 0, first single steps checked pixel by pixel, then whole wipes
// that must leave both pages equal. This table gives, for a pass and x % 4, the row of each 4x4
// block copied in that column. Each column holds 0 to 3 once, so four passes copy everything.
constexpr int kRows[4][4] = {{0, 3, 0, 3}, {2, 1, 2, 1}, {1, 2, 1, 2}, {3, 0, 3, 0}};

void fill_pages() {
    auto s = screen().lock();
    clear_page(s->pages[0], 0);
    // Values 1 to 251 are never 0, so an uncopied pixel is always recognisable on the cleared page
    // 0.
    for (int i = 0; i < kPageBytes; ++i) s->pages[2][i] = static_cast<uint8_t>(i % 251 + 1);
}

bool page0_equals(int source) {
    auto s = screen().lock();
    return s->pages[0] == screen_page(*s, source);
}

TEST(Wipes, DissolveCopiesOnePixelPerColumnAndBlockEachPass) {
    fill_pages();
    for (int pass = 0; pass < 4; ++pass) {
        auto s = screen().lock();
        dissolve_pass(s->pages[2], s->pages[0], pass);
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x) {
                // Copied by this pass or an earlier one.
                bool copied = false;
                // Pixel (0, 1) stays 0 through passes 0 and 1, which take rows 0 and 2, and
                // arrives in pass 2.
                for (int p = 0; p <= pass; ++p) copied |= kRows[p][x % 4] == y % 4;
                int i = y * kScreenW + x;
                ASSERT_EQ(s->pages[0][i], copied ? s->pages[2][i] : 0)
                    << "pass " << pass << " at " << x << "," << y;
            }
    }
    EXPECT_TRUE(page0_equals(2));

    // Clears page 0 again, or the finished passes would already make the pages equal.
    fill_pages();
    handle_wipe(2, kWipeDissolve);
    EXPECT_TRUE(page0_equals(2));
}

TEST(Wipes, SlideEntersFromTheLeftRightPartFirst) {
    fill_pages();
    {
        auto s = screen().lock();
        // At 632 the last 8 source columns sit at the left edge; column 8 is untouched.
        slide_step(s->pages[2], s->pages[0], 632);
        for (int y = 0; y < kScreenH; y += 13) {
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(s->pages[0][y * 640 + x], s->pages[2][y * 640 + 632 + x]);
            ASSERT_EQ(s->pages[0][y * 640 + 8], 0);
        }
    }
    fill_pages();
    handle_wipe(2, kWipeSlide);
    EXPECT_TRUE(page0_equals(2));
}

TEST(Wipes, UnknownTypeCopiesAtOnceAndSaysSo) {
    fill_pages();
    testing::internal::CaptureStderr();
    handle_wipe(2, 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "handle_wipe: type 7 not ported, copying\n");
    EXPECT_TRUE(page0_equals(2));

    testing::internal::CaptureStderr();
    // Source and target are the same page here, so only the message is checked.
    handle_wipe(0, -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "handle_wipe: type -1 not ported, copying\n");
}

}  // namespace
}  // namespace z8

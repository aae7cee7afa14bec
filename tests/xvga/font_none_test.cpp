// With no font anywhere (fontconfig set up without fonts), slots stay empty and text is missing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gfx/screen.h"
#include "xvga/font.h"
#include "xvga/font_fixture.h"

namespace z8::test {
namespace {

TEST_F(FontTest, MissingFontLeavesTheSlotEmptyAndSaysSoPerSlot) {
    // fontconfig reads this when it is first asked, which is below.
    setenv("FONTCONFIG_FILE", Z8_SOURCE_DIR "/tests/xvga/data/no-fonts.conf", 1);
    set_font_dir(fonts_.path());  // empty
    const std::string line =
        "font: cannot find \"Arial Black\" (pass --fonts <dir> with ariblk.ttf)\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_font(0, "Arial Black", 13), kFontFailed);
    EXPECT_EQ(load_font(1, "Arial Black", 20), kFontFailed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line + line);
    EXPECT_EQ(font_file(0), std::nullopt);

    const Page before = page_copy(0);
    const TextStyle style{1, 0x000000, 0xFFFFFF, kFontTransparent};
    draw_on(0, style, 0, 0, "Hoofdmenu");
    EXPECT_EQ(text_width(style, "Hoofdmenu"), std::nullopt);
    EXPECT_EQ(before, page_copy(0));
}

}  // namespace
}  // namespace z8::test

/*
 * Brings the process-wide state that font tests share (font slots, fonts folder, WINDIR, palette
 * and screen pages) to a known start before a test, and clears the slots and the folder setting
 * after it. Tests load fonts from copies in a temporary folder and draw through helpers that hold
 * the screen lock for one operation at a time. Results are judged on page copies, which stay valid
 * once the lock is gone.
 */
#include "xvga/font_fixture.h"

#include <cstdlib>
#include <string>

#include "xvga/font.h"

namespace z8::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "z8-fonts-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload reports a failed removal without throwing, since an exception
    // leaving a destructor would end the test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::put(const std::filesystem::path& source,
                                   const std::string& name) const {
    const auto target = path_ / name;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

void FontTest::SetUp() {
    ASSERT_TRUE(std::filesystem::exists(kLatoBlack)) << "the font tests need fonts-lato";
    unload_fonts();
    set_font_dir(std::nullopt);
    unsetenv("WINDIR");

    Palette p;
    auto set = [&](int i, uint8_t r, uint8_t g, uint8_t b) {
        p.rgb[3 * i] = r;
        p.rgb[3 * i + 1] = g;
        p.rgb[3 * i + 2] = b;
    };
    // Unused entries stay black, behind entry 0 in the order of ties.
    set(kWhite, 255, 255, 255);
    set(kYellow, 0xFF, 0xFA, 0x1E);
    set(kRed, 0xFA, 0x0F, 0x0A);
    set(kBackdrop, 90, 90, 90);
    set_palette(p);
    for (int page = 0; page < kPageCount; ++page) clear_screen_page(page, kBackdrop);
}

void FontTest::TearDown() {
    unload_fonts();
    set_font_dir(std::nullopt);
}

void FontTest::load_start_up_fonts() {
    fonts_.put(kLatoBlack, "ariblk.ttf");
    // The folder must be set before the loop, because load_font searches it at the time of the
    // call.
    set_font_dir(fonts_.path());
    for (int slot = 0; slot < 5; ++slot)
        ASSERT_EQ(load_font(slot, "Arial Black", kStartUpHeights[slot]), kFontLoaded);
}

Page FontTest::page_copy(int page) {
    auto s = screen().lock();
    return screen_page(*s, page);
}

void FontTest::clear_screen_page(int page, uint8_t colour) {
    auto s = screen().lock();
    clear_page(screen_page(*s, page), colour);
}

void FontTest::draw_on(int page, const TextStyle& style, int x, int y, std::string_view text) {
    auto s = screen().lock();
    draw_text(screen_page(*s, page), s->palette, style, x, y, text);
}

uint64_t fnv1a(const uint8_t* data, size_t size) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

}  // namespace z8::test

// Text drawing costs: a 40-character menu line with slot 1 once its glyphs are cached, the
// measuring that the layout helpers repeat, a wrapped paragraph, and loading a slot.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "gfx/screen.h"
#include "menu/txttool.h"
#include "xvga/font.h"

namespace {

using namespace z8;

// Slots as start-up loads them; without Arial Black, fontconfig's stand-in.
void load_start_up_fonts() {
    unload_fonts();
    const int heights[5] = {13, 20, 23, 18, 18};
    for (int slot = 0; slot < 5; ++slot)
        if (load_font(slot, "Arial Black", heights[slot]) != kFontLoaded) std::exit(1);
}

// A line on a page of the screen, as the menus draw one.
void draw_on_screen(int page, const TextStyle& style, int x, int y, const std::string& text) {
    auto s = screen().lock();
    draw_text(screen_page(*s, page), s->palette, style, x, y, text);
}

constexpr TextStyle kSlot1{1, 0x000000, 0xFFFFFF, kFontTransparent};

const std::string kLine = "Kies een speler en druk op Enter: start!";  // 40 bytes

void BM_DrawLineSlot1(benchmark::State& state) {
    load_start_up_fonts();
    TextStyle style = kSlot1;
    style.mode = static_cast<int>(state.range(0));
    draw_on_screen(2, style, 10, 100, kLine);  // the first time rasterises the glyphs
    for (auto _ : state) draw_on_screen(2, style, 10, 100, kLine);
    state.SetLabel(font_file(1)->filename().string());
}
BENCHMARK(BM_DrawLineSlot1)->Arg(kFontTransparent)->Arg(kFontOpaque)->Unit(benchmark::kMicrosecond);

void BM_TextWidthSlot1(benchmark::State& state) {
    load_start_up_fonts();
    for (auto _ : state) benchmark::DoNotOptimize(text_width(kSlot1, kLine));
}
BENCHMARK(BM_TextWidthSlot1)->Unit(benchmark::kMicrosecond);

void BM_WrappedHelpText(benchmark::State& state) {
    load_start_up_fonts();
    const TextStyle style{3, 0x000000, 0xFFFFFF, kFontTransparent};
    const std::string help =
        "Met de pijltjestoetsen stuur je de auto. Pas op voor de politie: een boete kost geld. "
        "Pak de bonussen voor extra tijd, brandstof en geld.\nDruk op Escape om te stoppen.";
    for (auto _ : state) {
        auto s = screen().lock();
        draw_wrapped_text(s->pages[1], s->palette, style, 43, 141, 200, help);
    }
}
BENCHMARK(BM_WrappedHelpText)->Unit(benchmark::kMicrosecond);

// Reading and parsing the file, then the first line with every glyph rasterised.
void BM_LoadAndFirstLine(benchmark::State& state) {
    load_start_up_fonts();
    for (auto _ : state) {
        unload_fonts();
        load_font(1, "Arial Black", 20);
        draw_on_screen(2, kSlot1, 10, 100, kLine);
    }
}
BENCHMARK(BM_LoadAndFirstLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

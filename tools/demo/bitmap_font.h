// A small 5x7 bitmap font for labels drawn into the demo disc's pictures.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace z8::demo {

// Canvas of palette indices.
struct Canvas {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    Canvas(int w, int h, uint8_t fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    void set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * width + x] = c;
    }
    void fill(int x, int y, int w, int h, uint8_t c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) set(i, j, c);
    }
};

// Width in pixels of `text` at `scale` (6 x scale per character, less the last gap).
int text_width(std::string_view text, int scale);

// Draws upper-cased `text` with its top-left corner at (x, y); letters are 5x7 cells times `scale`.
void draw_label(Canvas& c, int x, int y, std::string_view text, int scale, uint8_t colour);

// The same, centred on (cx, cy), with a one-pixel shadow in `shadow` unless it is 255.
void draw_label_centred(Canvas& c, int cx, int cy, std::string_view text, int scale, uint8_t colour,
                        uint8_t shadow = 255);

}  // namespace z8::demo

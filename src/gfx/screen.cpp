// The indexed screen and its drawing: pages, palette, clipped blits, sprites, nearest colours.
#include "gfx/screen.h"

#include <algorithm>
#include <cstring>

#include "platform/sys.h"
#include "res/archive.h"

namespace z8 {
namespace {

// Copies the visible part of a w x h picture at (x, y); key: bytes that leave the page alone.
void blit_into(Page& page, std::span<const uint8_t> pixels, int w, int h, int x, int y,
               std::optional<uint8_t> key) {
    // An empty picture returns before the size check, so it may come without pixels.
    if (w <= 0 || h <= 0) return;
    if (pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h))
        fatal("blit: picture smaller than its size");
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The visible width is the smaller of the room right of x0 and what remains after the cut at
    // the left edge: w = 100 at x = -30 leaves at most 70 columns. The sums are 64-bit so that
    // extreme positions cannot overflow; a picture wholly outside gives a count below 1.
    int64_t cols = std::min<int64_t>(kScreenW - x0, int64_t{w} + std::min(x, 0));
    int64_t rows = std::min<int64_t>(kScreenH - y0, int64_t{h} + std::min(y, 0));
    if (cols < 1 || rows < 1) return;
    // Index of the first visible source pixel: skipped columns plus skipped rows times w. With w =
    // 100, x = -30 and y = -2 that is 30 + 200 = 230. The unsigned product wraps for a negative y,
    // and the subtraction wraps it back.
    size_t src = static_cast<size_t>(-int64_t{std::min(x, 0)}) -
                 static_cast<size_t>(w) * static_cast<size_t>(std::min(y, 0));
    for (int64_t r = 0; r < rows; ++r) {
        const uint8_t* s = pixels.data() + src + static_cast<size_t>(r) * w;
        uint8_t* d = page.data() + (y0 + r) * kScreenW + x0;
        if (!key) {
            std::memcpy(d, s, static_cast<size_t>(cols));
        } else {
            for (int64_t c = 0; c < cols; ++c)
                if (s[c] != *key) d[c] = s[c];
        }
    }
}

}  // namespace

// thread_local: another thread draws on an empty screen of its own, never on the main thread's.
Single<Screen>& screen() {
    static thread_local Single<Screen> slot;
    return slot;
}

// The page number is checked before it indexes the array; one out of range is fatal, not clamped.
Page& screen_page(Screen& s, int page) {
    if (page < 0 || page >= kPageCount) fatal("screen: page " + std::to_string(page));
    return s.pages[static_cast<size_t>(page)];
}

// The colour holds red in its low byte, then green, then blue. The entry with the smallest squared
// distance wins, and of equal ones the lowest index, so duplicate palette colours always resolve
// to the first. The largest distance, 3 * 255 * 255 = 195075, fits an int easily.
uint8_t nearest_colour(const Palette& palette, uint32_t colour) {
    int r = colour & 0xff, g = (colour >> 8) & 0xff, b = (colour >> 16) & 0xff;
    int best = 0;
    int best_distance = INT32_MAX;
    for (int i = 0; i < 256; ++i) {
        int dr = palette.rgb[3 * i] - r, dg = palette.rgb[3 * i + 1] - g,
            db = palette.rgb[3 * i + 2] - b;
        int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

// The lock lasts until the search returns, so the palette is read without being copied.
uint8_t nearest_colour(uint32_t colour) {
    return nearest_colour(screen().lock()->palette, colour);
}

void clear_page(Page& page, uint8_t colour) {
    page.fill(colour);
}

// Both x bounds come before the y bounds, and x1 and y1 are exclusive. The rectangle is not
// clipped: bounds outside the screen are fatal even when the rectangle is empty.
void copy_rect(const Page& source, Page& destination, int x0, int x1, int y0, int y1) {
    if (x0 < 0 || x1 > kScreenW || y0 < 0 || y1 > kScreenH)
        fatal("copy_rect: rectangle outside the screen");
    if (x1 <= x0 || y1 <= y0) return;
    for (int y = y0; y < y1; ++y) {
        size_t at = static_cast<size_t>(y) * kScreenW + x0;
        // memmove: source and destination may be the same page.
        std::memmove(destination.data() + at, source.data() + at, static_cast<size_t>(x1 - x0));
    }
}

void fill_rect(Page& page, uint8_t colour, int x, int y, int w, int h) {
    // Clips to the page, with 64-bit sums so that x + w cannot overflow: x = -5 with w = 20 fills
    // columns 0 to 14. Zero or negative sizes leave nothing to fill.
    int64_t left = std::max(x, 0), right = std::min<int64_t>(int64_t{x} + w, kScreenW);
    int64_t top = std::max(y, 0), bottom = std::min<int64_t>(int64_t{y} + h, kScreenH);
    for (int64_t r = top; r < bottom; ++r)
        if (right > left)
            std::memset(page.data() + r * kScreenW + left, colour,
                        static_cast<size_t>(right - left));
}

void blit(Page& page, std::span<const uint8_t> pixels, int w, int h, int x, int y,
          std::optional<uint8_t> key) {
    blit_into(page, pixels, w, h, x, y, key);
}

// Bit 0 of flags draws the picture; bits 1 and 2 must both be set to take its palette. So 1 only
// draws, 6 only sets the palette, 7 does both, and 3 draws without the palette. A palette shorter
// than the screen's is ignored rather than copied in part.
void show_picture(Page& page, Palette& palette, int flags, const PictureView& picture, int x,
                  int y) {
    if (flags & 1)
        blit_into(page, picture.pixels, picture.width, picture.height, x, y, std::nullopt);
    if ((flags & 6) == 6 && picture.palette.size() >= palette.rgb.size())
        std::copy_n(picture.palette.begin(), palette.rgb.size(), palette.rgb.begin());
}

void draw_sprite(Page& page, const SpriteArchive& sprites, int n, int x, int y, int flags) {
    // Sprites are numbered from 1, so 0 and below draw nothing, and n - 1 is the archive index.
    if (n < 1) return;
    const Sprite* sprite = sprites.at(static_cast<size_t>(n - 1));
    if (!sprite || sprite->pixels.empty() || sprite->width == 0 || sprite->height == 0) return;
    int64_t left = x, top = y;
    // Normally (x, y) is where the sprite's own reference point lands, so its offset is taken off;
    // with kSpriteTopLeft it is the corner itself. The arithmetic is 64-bit so that the offset
    // cannot overflow.
    if (!(flags & kSpriteTopLeft)) {
        left -= sprite->x;
        top -= sprite->y;
    }
    // Sprites are at most 65535 wide and high, so positions far off screen draw nothing.
    if (left >= kScreenW || top >= kScreenH || left + sprite->width <= 0 ||
        top + sprite->height <= 0)
        return;
    // The test above must come first: it leaves only positions near the screen, which fit an int.
    blit_into(page, sprite->pixels, static_cast<int>(sprite->width),
              static_cast<int>(sprite->height), static_cast<int>(left), static_cast<int>(top),
              kTransparentColour);
}

// This changes only the stored palette; the window sees it at the next present.
void set_palette(const Palette& palette) {
    screen().lock()->palette = palette;
}

Palette palette() {
    return screen().lock()->palette;
}

// One lock covers both copies, so the pixels and the palette belong to the same moment.
std::unique_ptr<ScreenSnapshot> snapshot() {
    auto s = screen().lock();
    auto shot = std::make_unique<ScreenSnapshot>();
    shot->pixels = s->pages[0];
    shot->palette = s->palette;
    return shot;
}

std::unique_ptr<Page> copy_overlay_page() {
    auto s = screen().lock();
    return std::make_unique<Page>(s->pages[1]);
}

namespace {

// Page 0 and the palette as present() last showed them, kept so that an unchanged screen costs
// a comparison (and no allocation) rather than a frame. thread_local, as the screen it copies.
Single<std::optional<ScreenSnapshot>>& shown() {
    static thread_local Single<std::optional<ScreenSnapshot>> slot;
    return slot;
}

bool present(bool only_changes) {
    // window_wants_frame is asked only when unchanged frames may be skipped. If it says yes, the
    // frame is shown even though nothing changed.
    const bool wanted = !only_changes || window_wants_frame();
    auto last = shown().lock();
    {
        // This scope ends the screen's lock before present_screen runs, which is given the copy
        // instead. The lock on the copy itself is held until the call returns.
        auto s = screen().lock();
        // On the thread's first call there is nothing to compare with, so the frame is always
        // shown.
        if (!last->has_value()) {
            last->emplace();
        } else if (!wanted && (*last)->pixels == s->pages[0] &&
                   (*last)->palette.rgb == s->palette.rgb) {
            // Nothing was handed to the window, and the kept copy already equals the screen.
            return false;
        }
        (*last)->pixels = s->pages[0];
        (*last)->palette = s->palette;
    }
    return present_screen((*last)->pixels, (*last)->palette.rgb);
}

}  // namespace

bool present() {
    return present(false);
}

bool present_if_changed() {
    return present(true);
}

// Stretches or shrinks the frame to fill page 0 by picking source pixels, without blending, since
// palette indices cannot be averaged. It does not present the result.
void show_scaled_frame(std::span<const uint8_t> pixels, int w, int h,
                       std::span<const uint8_t> palette) {
    if (w <= 0 || h <= 0) return;
    if (pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h))
        fatal("show_scaled_frame: frame smaller than its size");
    auto s = screen().lock();
    Page& p = s->pages[0];
    // Source column of each screen column, computed once per frame.
    std::array<uint32_t, kScreenW> column;
    // Rounds down, so the last screen column still falls below w. A frame half as wide as the
    // screen has each source column used twice. Rows are picked the same way.
    for (int c = 0; c < kScreenW; ++c) column[c] = static_cast<uint32_t>(int64_t{c} * w / kScreenW);
    for (int r = 0; r < kScreenH; ++r) {
        const uint8_t* src = pixels.data() + static_cast<size_t>(int64_t{r} * h / kScreenH) * w;
        uint8_t* dst = p.data() + r * kScreenW;
        for (int c = 0; c < kScreenW; ++c) dst[c] = src[column[c]];
    }
    // A shorter palette, such as an empty one, leaves the screen's palette as it is.
    if (palette.size() >= s->palette.rgb.size())
        std::copy_n(palette.begin(), s->palette.rgb.size(), s->palette.rgb.begin());
}

}  // namespace z8

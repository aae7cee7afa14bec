// The indexed 640x480 screen: three pages of palette indices and one palette, and the drawing
// operations that the menus, movies, texts and the dashboard use.
//
// Drawing takes what it draws on and with: every call takes a Page& (and the sprite set or
// palette it needs) and touches no other state, so a caller locks the screen once, takes its
// page and draws a whole picture with the sprites it owns. Every call clips to the 640x480
// page, which is all the clipping any picture needs, so a bare Page& is the whole target.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/single.h"
#include "platform/sys.h"

namespace z8 {

struct SpriteArchive;

inline constexpr int kPageBytes = kScreenW * kScreenH;  // 307,200
inline constexpr int kPageCount = 3;
// Transparent for sprites and for the race overlay.
inline constexpr uint8_t kTransparentColour = 255;

// 256 entries of (R, G, B), 8 bits each, used as they are.
struct Palette {
    std::array<uint8_t, 768> rgb{};
};

using Page = std::array<uint8_t, kPageBytes>;

struct Screen {
    std::array<Page, kPageCount> pages{};  // page 0 is shown; 1 and 2 are work pages
    Palette palette{};
};

// The one screen of the main thread. A drawing step locks it once and draws on its pages:
// `auto s = screen().lock(); Page& p = screen_page(*s, 2);`
Single<Screen>& screen();

// Page n of a locked screen; a page number other than 0, 1, 2 is fatal.
Page& screen_page(Screen& s, int page);

// A picture to blit or show: width x height indices (rows from the top), optional palette.
struct PictureView {
    std::span<const uint8_t> pixels;
    int width = 0;
    int height = 0;
    std::span<const uint8_t> palette;  // 768 bytes, or empty
};

// Colour values are 0x00BBGGRR. Nearest entry by squared distance, lowest index on a tie.
uint8_t nearest_colour(const Palette& palette, uint32_t colour);
uint8_t nearest_colour(uint32_t colour);

void clear_page(Page& page, uint8_t colour);
// Columns x0..x1-1 of rows y0..y1-1, same place; not clipped (0 <= x0 <= x1 <= 640, y1 <= 480).
void copy_rect(const Page& source, Page& destination, int x0, int x1, int y0, int y1);
// The clipped part of the w x h rectangle at (x, y).
void fill_rect(Page& page, uint8_t colour, int x, int y, int w, int h);
// Clipped copy of a w x h picture to (x, y); with a key, source bytes equal to it are skipped.
void blit(Page& page, std::span<const uint8_t> pixels, int w, int h, int x, int y,
          std::optional<uint8_t> key = std::nullopt);
// flags bit 1: blit unkeyed at (x, y); bits 2 and 4 together: the picture's palette (when it
// has one) replaces `palette`.
void show_picture(Page& page, Palette& palette, int flags, const PictureView& picture, int x,
                  int y);
// Sprite n (from 1) of `sprites`, colour 255 transparent; a number with no sprite draws nothing.
// Without kSpriteTopLeft in the flags the sprite's reference point is placed at (x, y); with it,
// (x, y) is the top-left corner.
inline constexpr int kSpriteTopLeft = 2;
void draw_sprite(Page& page, const SpriteArchive& sprites, int n, int x, int y, int flags);

void set_palette(const Palette& palette);
Palette palette();

// Page 0 and the palette, as present_screen takes them.
struct ScreenSnapshot {
    Page pixels;
    Palette palette;
};
std::unique_ptr<ScreenSnapshot> snapshot();
// A copy of page 1, the race's overlay.
std::unique_ptr<Page> copy_overlay_page();
// Shows page 0 with the palette; false without a window.
bool present();
// present(), but only when page 0 or the palette differ from what present() last showed, or
// when the window wants a frame (window_wants_frame); true when it showed one.
bool present_if_changed();

// Fills page 0 with a w x h movie frame scaled by nearest neighbour and takes its palette.
void show_scaled_frame(std::span<const uint8_t> pixels, int w, int h,
                       std::span<const uint8_t> palette);

}  // namespace z8

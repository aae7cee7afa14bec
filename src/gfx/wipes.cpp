// Screen transitions from a work page onto page 0, presented step by step.
#include "gfx/wipes.h"

#include <cstdio>
#include <cstring>

#include "gfx/screen.h"
#include "platform/clock.h"

namespace z8 {
namespace {

constexpr uint32_t kStepPauseMs = 25;
constexpr int kDissolvePasses = 4;
constexpr int kSlideStep = 8;

// Row within the 4x4 block that each column copies in each pass; together the passes cover
// every pixel once.
constexpr int kDissolveRows[kDissolvePasses][4] = {
    {0, 3, 0, 3},
    {2, 1, 2, 1},
    {1, 2, 1, 2},
    {3, 0, 3, 0},
};

void pause() {
    game_clock().sleep_ms(kStepPauseMs);
}

}  // namespace

void dissolve_pass(Screen& s, int source_page, int pass) {
    const Page& src = screen_page(s, source_page);
    Page& dst = s.pages[0];
    const int* rows = kDissolveRows[pass];
    for (int by = 0; by < kScreenH; by += 4)
        for (int bx = 0; bx < kScreenW; bx += 4)
            for (int c = 0; c < 4; ++c) {
                size_t at = static_cast<size_t>(by + rows[c]) * kScreenW + bx + c;
                dst[at] = src[at];
            }
}

void slide_step(Screen& s, int source_page, int offset) {
    const Page& src = screen_page(s, source_page);
    Page& dst = s.pages[0];
    for (int y = 0; y < kScreenH; ++y)
        std::memmove(dst.data() + y * kScreenW, src.data() + y * kScreenW + offset,
                     static_cast<size_t>(kScreenW - offset));
}

void handle_wipe(int source_page, int type) {
    switch (type) {
        case kWipeDissolve:
            for (int pass = 0; pass < kDissolvePasses; ++pass) {
                dissolve_pass(*screen().lock(), source_page, pass);
                if (present()) pause();  // nothing shown, nothing to wait for
            }
            break;
        case kWipeSlide:
            for (int d = kScreenW - kSlideStep; d >= 0; d -= kSlideStep) {
                slide_step(*screen().lock(), source_page, d);
                if (present()) pause();
            }
            break;
        default:
            std::fprintf(stderr, "handle_wipe: type %d not ported, copying\n", type);
            if (source_page != 0) copy_rect(source_page, 0, 0, kScreenW, 0, kScreenH);
            present();
            break;
    }
}

}  // namespace z8

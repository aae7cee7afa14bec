// Screen transitions from a work page onto page 0, presented step by step.
#include "gfx/wipes.h"

#include <cstring>

#include "gfx/screen.h"
#include "platform/clock.h"
#include "platform/log.h"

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

void dissolve_pass(const Page& source, Page& shown, int pass) {
    const int* rows = kDissolveRows[pass];
    for (int by = 0; by < kScreenH; by += 4)
        for (int bx = 0; bx < kScreenW; bx += 4)
            for (int c = 0; c < 4; ++c) {
                size_t at = static_cast<size_t>(by + rows[c]) * kScreenW + bx + c;
                shown[at] = source[at];
            }
}

void slide_step(const Page& source, Page& shown, int offset) {
    // memmove: the source may be the shown page itself.
    for (int y = 0; y < kScreenH; ++y)
        std::memmove(shown.data() + y * kScreenW, source.data() + y * kScreenW + offset,
                     static_cast<size_t>(kScreenW - offset));
}

void handle_wipe(int source_page, int type) {
    switch (type) {
        case kWipeDissolve:
            for (int pass = 0; pass < kDissolvePasses; ++pass) {
                {
                    auto s = screen().lock();
                    dissolve_pass(screen_page(*s, source_page), s->pages[0], pass);
                }
                if (present()) pause();  // nothing shown, nothing to wait for
            }
            break;
        case kWipeSlide:
            for (int d = kScreenW - kSlideStep; d >= 0; d -= kSlideStep) {
                {
                    auto s = screen().lock();
                    slide_step(screen_page(*s, source_page), s->pages[0], d);
                }
                if (present()) pause();
            }
            break;
        default:
            log_line("handle_wipe: type " + std::to_string(type) + " not ported, copying");
            if (source_page != 0) {
                auto s = screen().lock();
                copy_rect(screen_page(*s, source_page), s->pages[0], 0, kScreenW, 0, kScreenH);
            }
            present();
            break;
    }
}

}  // namespace z8

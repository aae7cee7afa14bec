// Screen transitions: a work page brought onto page 0 step by step, presenting each step.
#pragma once

#include "gfx/screen.h"

namespace z8 {

inline constexpr int kWipeDissolve = 3;
inline constexpr int kWipeSlide = 4;

// Copies source_page onto page 0 with the transition type, in fixed steps and pauses. Does not
// poll input.
void handle_wipe(int source_page, int type);

// One pass (0..3) of the 4x4 dissolve from `source` onto `shown`.
void dissolve_pass(const Page& source, Page& shown, int pass);
// One slide step: columns 0..639-offset of `shown` get columns offset..639 of `source`.
void slide_step(const Page& source, Page& shown, int offset);

}  // namespace z8

// Screen transitions: a work page brought onto page 0 step by step, presenting each step.
#pragma once

namespace z8 {

inline constexpr int kWipeDissolve = 3;
inline constexpr int kWipeSlide = 4;

// Copies source_page onto page 0 with the transition type, in fixed steps and pauses. Does not
// poll input.
void handle_wipe(int source_page, int type);

struct Screen;
// One pass (0..3) of the 4x4 dissolve from the source page onto page 0.
void dissolve_pass(Screen& s, int source_page, int pass);
// One slide step: columns 0..639-offset of page 0 get columns offset..639 of the source page.
void slide_step(Screen& s, int source_page, int offset);

}  // namespace z8

// The score screen: the overall and the six stage best-time tables.
#pragma once

#include "menu/mod.h"

namespace z8 {

// stage 0-5 shows that stage's table first; any other value the overall table.
void run_score_screen(Menu& menu, int stage);

}  // namespace z8

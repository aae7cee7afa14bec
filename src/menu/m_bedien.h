// The controls screen: input device and key assignment.
#pragma once

#include "menu/mod.h"

namespace z8 {

void run_controls_screen(Menu& menu);

}  // namespace z8

// The options screen: display mode, details, sound mode and volumes.
#pragma once

#include "menu/mod.h"

namespace z8 {

void run_options_screen(Menu& menu);

}  // namespace z8

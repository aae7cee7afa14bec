// Spoken help: a walk over the open form that speaks about one control at a time while the
// rest of the screen is shaded.
#pragma once

#include <span>

#include "menu/forms.h"

namespace z8 {

// Speaks each entry of `list` over the open form; a held stop key or a quit ends it.
void play_help(Menu& menu, std::span<const HelpEntry> list);

// Sets every other pixel of page 0 to colour 0, shifted by one on alternate rows.
void shade_page0();

}  // namespace z8

#include "menu/m_optie.h"

namespace z8 {

void run_options_screen(Menu&) {}

}  // namespace z8

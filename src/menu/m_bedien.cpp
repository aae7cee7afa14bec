#include "menu/m_bedien.h"

namespace z8 {

void run_controls_screen(Menu&) {}

}  // namespace z8

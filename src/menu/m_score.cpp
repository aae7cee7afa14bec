#include "menu/m_score.h"

namespace z8 {

void run_score_screen(Menu&, int) {}

}  // namespace z8

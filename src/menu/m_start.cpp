#include "menu/m_start.h"

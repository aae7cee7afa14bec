#include "menu/m_main.h"

#include "menu/m_nsplr.h"

#include "menu/champ.h"

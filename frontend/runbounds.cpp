#include "frontend/runbounds.h"

RunBounds runBounds{0, 0, 0};

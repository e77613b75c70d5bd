#include "frontend/settings.h"

Settings settings;

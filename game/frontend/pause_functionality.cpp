#include "game/frontend/pause_functionality.h"

NIMBUS_REGISTER(Pause_functionality) {}

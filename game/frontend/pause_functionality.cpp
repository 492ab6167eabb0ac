/*
 * Makes the shared pause flag reachable by name as a static field.
 */
#include "game/frontend/pause_functionality.h"

NIMBUS_REGISTER(Pause_functionality) { t.static_field("pause", &Pause_functionality::pause); }

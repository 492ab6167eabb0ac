/*
 * Registers the component's type and exposes no fields or methods.
 */
#include "game/characters/muzzle_impact_allguns.h"

NIMBUS_REGISTER(muzzle_impact_allguns) { (void)t; }

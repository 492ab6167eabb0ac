/*
 * Registers the marker type with the engine, with no fields or methods.
 */
#include "game/characters/shooting_ai.h"

NIMBUS_REGISTER(Shooting_AI) { (void)t; }

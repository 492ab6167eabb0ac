/*
 * Registers the marker type with the engine, with no fields or methods.
 */
#include "game/characters/ragdoll_part_script.h"

NIMBUS_REGISTER(RagdollPartScript) { (void)t; }

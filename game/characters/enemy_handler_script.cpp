/*
 * Registers the marker type with the engine and describes no fields.
 */
#include "game/characters/enemy_handler_script.h"

NIMBUS_REGISTER(EnemyHandlerScript) { (void)t; }

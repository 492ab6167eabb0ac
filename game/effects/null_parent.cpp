/*
 * Detaches the object from its parent whenever it is enabled.
 */
#include "game/effects/null_parent.h"

#include "engine/core/game_object.h"

NIMBUS_REGISTER(null_parent) {}

void null_parent::on_enable() {
    transform().set_parent(nullptr, true);
}

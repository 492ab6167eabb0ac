/*
 * Removes its own object after a delay on request; awake fills the shared reference only while it
 * is empty.
 */
#include "game/effects/destroy_flamer.h"

#include "engine/core/game_object.h"

NIMBUS_REGISTER(destroy_flamer) {
    t.method("des", &destroy_flamer::des);
}

void destroy_flamer::awake() {
    if (!flamer_destroy) flamer_destroy = this;
}

void destroy_flamer::des(float time) {
    engine::destroy(game_object(), time);
}

/*
 * Queues its own switch-off on each activation, using the delay set at that moment.
 */
#include "game/effects/wait_and_off.h"

#include "engine/core/game_object.h"

NIMBUS_REGISTER(wait_and_off) {
    t.field("off_val", &wait_and_off::off_val);
    t.method("OFF", &wait_and_off::OFF);
}

void wait_and_off::on_enable() {
    invoke("OFF", off_val);
}

void wait_and_off::OFF() {
    game_object()->set_active(false);
}

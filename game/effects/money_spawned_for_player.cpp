/*
 * Queues its own destruction whenever it is enabled.
 */
#include "game/effects/money_spawned_for_player.h"

#include "engine/core/game_object.h"

NIMBUS_REGISTER(money_spawned_for_player) {
    t.field("getting_score", &money_spawned_for_player::getting_score)
        .field("audio_s", &money_spawned_for_player::audio_s)
        .field("money_gain_clip", &money_spawned_for_player::money_gain_clip);
    t.method("time", &money_spawned_for_player::time);
}

void money_spawned_for_player::on_enable() {
    // The call goes by name, so this string must match the one registered for the method above.
    invoke("time", kLifetime);
}

void money_spawned_for_player::time() {
    engine::destroy(game_object());
}

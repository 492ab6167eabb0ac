/*
 * Enabling the poster hides its feature call-outs, while open_store and cross show and hide the
 * store card. The card is left as it was when the poster is enabled again.
 */
#include "game/market/stroreopen.h"

NIMBUS_REGISTER(stroreopen) {
    t.field("guns_poster_features", &stroreopen::guns_poster_features)
        .field("store", &stroreopen::store);
    t.method("open_store", &stroreopen::open_store).method("cross", &stroreopen::cross);
}

void stroreopen::on_enable() {
    for (const auto& ref : guns_poster_features)
        if (engine::GameObject* go = ref.get()) go->set_active(false);
}

void stroreopen::open_store() {
    if (engine::GameObject* go = store.get()) go->set_active(true);
}

void stroreopen::cross() {
    if (engine::GameObject* go = store.get()) go->set_active(false);
}

/*
 * Puts a copy of the selected muzzle effect at the muzzle on each Shoot, and does nothing when the
 * place, the index or the template is unusable.
 */
#include "game/characters/muzzle_impact_all_guns_ai.h"

using namespace engine;

NIMBUS_REGISTER(muzzle_impact_all_guns_AI) {
    using M = muzzle_impact_all_guns_AI;
    t.field("muzzleEffectPlace", &M::muzzleEffectPlace)
        .field("muzzleEffect", &M::muzzleEffect)
        .field("muzzleEffectSelected", &M::muzzleEffectSelected);
    t.method("Shoot", &M::Shoot);
}

void muzzle_impact_all_guns_AI::awake() {
    if (!muzzle) muzzle = this;
}

void muzzle_impact_all_guns_AI::Shoot() {
    GameObject* place = muzzleEffectPlace.get();
    // An empty effect list also ends here, since index 0 is not below size 0.
    if (!place || muzzleEffectSelected < 0 || muzzleEffectSelected >= static_cast<int>(muzzleEffect.size())) return;
    const GameObject* fx = muzzleEffect[static_cast<std::size_t>(muzzleEffectSelected)].get();
    if (!fx) return;
    GameObject* copy = instantiate(*fx, place->transform().position(), place->transform().rotation());
    copy->transform().set_parent(&place->transform(), true);
}

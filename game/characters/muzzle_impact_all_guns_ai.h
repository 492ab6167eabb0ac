#pragma once
// Muzzle effects of a gun: `Shoot()` copies the selected effect at the muzzle, parented to it.
// The first instance created is the shared `muzzle`.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

class muzzle_impact_all_guns_AI : public engine::Behaviour {
    NIMBUS_COMPONENT(muzzle_impact_all_guns_AI, engine::Behaviour)
public:
    static inline engine::Ref<muzzle_impact_all_guns_AI> muzzle;  // first instance wins

    engine::Ref<engine::GameObject> muzzleEffectPlace;             // scene
    std::vector<engine::Ref<engine::GameObject>> muzzleEffect;     // scene: templates
    int muzzleEffectSelected = 0;                                  // never changed

    void awake() override;
    void Shoot();
};

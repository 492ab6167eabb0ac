#pragma once
// A pooled shot effect: each time it is switched on it leaves one copy of its bullet effect
// where it stands, and switches itself off after `time_off` game seconds.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class muzzleparticle_off : public engine::Behaviour {
    NIMBUS_COMPONENT(muzzleparticle_off, engine::Behaviour)
  public:
    float time_off = 0.0f;                         // seconds
    engine::Ref<engine::GameObject> sniperbullet;  // template copied on every activation

    void on_enable() override;
    void off();
};

#pragma once
// A flame effect that can be told to remove itself after a while. The first one created is kept
// as the shared instance.
#include "engine/core/component.h"
#include "game/effects/effects_shared.h"

class destroy_flamer : public engine::Behaviour {
    NIMBUS_COMPONENT(destroy_flamer, engine::Behaviour)
  public:
    static inline engine::Ref<destroy_flamer>& flamer_destroy = effects_shared.flamer_destroy;

    void awake() override;
    void des(float time);  // destroys this object after `time` game seconds
};

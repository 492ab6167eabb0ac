#pragma once
// Short jolts of the view: the routines move this component's object (a node of the camera
// rig) up and to the right of where it stood, a fresh offset every frame, then snap it back.
// The caller starts the routine on its own behaviour, so the caller's deactivation stops it.
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/effects/effects_shared.h"

class camera_shake_effect_action : public engine::Behaviour {
    NIMBUS_COMPONENT(camera_shake_effect_action, engine::Behaviour)
  public:
    // The first instance created; later ones never replace it. Nothing reads it: callers
    // hold their own reference.
    static inline engine::Ref<camera_shake_effect_action>& shakeitcam = effects_shared.shakeitcam;

    void awake() override;

    // Gun recoil: vertical 0.008..0.015, horizontal 0.01..0.02 metres. duration in game seconds.
    engine::Routine shake(float duration);
    // Heavy melee hit: vertical 0.03..0.06, horizontal 0.03..0.038 metres.
    engine::Routine shake_melee(float duration);

  private:
    engine::Routine shake_with(float duration, float v_min, float v_max, float h_min, float h_max);
};

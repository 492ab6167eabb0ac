#pragma once
// On a character's trigger: when something tagged "AllSame" comes in, the character's walker
// heads for the nearest other "AllSame" object (its own object when there is none).
#include "engine/core/component.h"
#include "game/effects/ai_character_control.h"

class AllSameNearObjectFindOut : public engine::Behaviour {
    NIMBUS_COMPONENT(AllSameNearObjectFindOut, engine::Behaviour)
  public:
    engine::Ref<AICharacterControl> ai_control;  // scene: the same character's walker

    void on_trigger_enter(engine::Collider& other) override;
};

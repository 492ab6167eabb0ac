#pragma once
// Keeps its object on its first child's world position after animation has moved the child
// (a ragdoll root riding its hips, say).
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class follow_child : public engine::Behaviour {
    NIMBUS_COMPONENT(follow_child, engine::Behaviour)
  public:
    engine::Ref<engine::GameObject> pos;  // the first child, taken when first active

    void start() override;
    void late_update() override;
};

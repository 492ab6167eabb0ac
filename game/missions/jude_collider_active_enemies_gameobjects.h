#pragma once
// A volume that switches its object on (and shows its guide, if it has one) each time the
// hero walks in; it stays active.
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

class Jude_collider_active_enemies_gameobjects : public engine::Behaviour {
    NIMBUS_COMPONENT(Jude_collider_active_enemies_gameobjects, engine::Behaviour)
  public:
    engine::Ref<engine::GameObject> objecttoactive;
    std::string guide_text;
    engine::Ref<engine::GameObject> mission_guide;

    void on_trigger_enter(engine::Collider& other) override;
};

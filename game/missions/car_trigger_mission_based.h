#pragma once
// A delivery point: the hero arriving in a car he drives, on foot, or the mission's detector
// volume arriving, switches on the next destination (normally the man to meet), makes it the
// HUD's destination, shows a guide when that destination is a dialogue point, and switches
// itself off. A traffic car nobody in the hero's seat drives is ignored.
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

class Mission_Generic_System;

class Car_Trigger_Mission_based : public engine::Behaviour {
    NIMBUS_COMPONENT(Car_Trigger_Mission_based, engine::Behaviour)
  public:
    static constexpr const char* kOnFootGuide = "Go to the man & get your reward!";

    engine::Ref<engine::GameObject> Next_destiny;
    std::string guide_text;
    engine::Ref<engine::GameObject> mission_guide;  // the guide panel's object
    engine::Ref<Mission_Generic_System> mission;

    void on_trigger_enter(engine::Collider& other) override;

  private:
    // Switches the next destination on (its sphere too when `wake_sphere`), shows the guide
    // with `text` when it is a dialogue point, and makes it the destination.
    void lead_on(bool wake_sphere, const std::string& text);
};

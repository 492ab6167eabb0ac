#pragma once
// Shows a guide and the next destination when a fight that does not end its mission is won.
// `instance` is the first one created (first instance wins).
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/missions/missions_shared.h"

class Mission_Generic_System;
class Mission_Guide_panel;

class Mission_Guide_and_next_destination_On_mission_based : public engine::Behaviour {
    NIMBUS_COMPONENT(Mission_Guide_and_next_destination_On_mission_based, engine::Behaviour)
  public:
    static inline engine::Ref<Mission_Guide_and_next_destination_On_mission_based>& instance =
        missions_shared.guide_instance;

    engine::Ref<Mission_Generic_System> missions_system;
    std::string guide_text;
    engine::Ref<engine::GameObject> mission_guide;          // the guide panel's object
    engine::Ref<Mission_Guide_panel> mission_guide_script;  // looked up before the first frame
    engine::Ref<engine::GameObject> next_destination;

    void awake() override;
    void start() override;
    // Sets the destination and shows the guide; the marker's shown state is left alone.
    void next_destiny();
};

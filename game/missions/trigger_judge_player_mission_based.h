#pragma once
// A volume that, when the hero walks in, shows its guide and brings out two enemies; once.
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

class Mission_Guide_panel;

class Trigger_Judge_player_mission_based : public engine::Behaviour {
    NIMBUS_COMPONENT(Trigger_Judge_player_mission_based, engine::Behaviour)
  public:
    engine::Ref<engine::GameObject> mission_guide;
    std::string text_to_guide;
    engine::Ref<Mission_Guide_panel> mission_guide_script;  // looked up before the first frame
    engine::Ref<engine::GameObject> enemy1;
    engine::Ref<engine::GameObject> enemy2;

    void start() override;
    void on_trigger_enter(engine::Collider& other) override;
};

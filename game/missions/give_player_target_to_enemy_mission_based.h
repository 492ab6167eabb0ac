#pragma once
// On a "kill them all" mission character: shows the kill goal and, half a second after the
// first frame, sets the character and its neighbours on the hero. Its death reaches the
// judge on `multi_enemy_count_judge`.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/widgets.h"

class Give_player_target_to_enemy_mission_based : public engine::Behaviour {
    NIMBUS_COMPONENT(Give_player_target_to_enemy_mission_based, engine::Behaviour)
  public:
    static constexpr const char* kKillText = "Kill All 3 Men";
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::GameObject> multi_enemy_count_judge;
    engine::Ref<engine::Text> kill_people_text;

    void start() override;
    void late();
};

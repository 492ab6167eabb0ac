#pragma once
// After a delivery dialogue: the button that brings out the man with the reward.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class After_Dialogue_system : public engine::Behaviour {
    NIMBUS_COMPONENT(After_Dialogue_system, engine::Behaviour)
  public:
    engine::Ref<engine::GameObject> money_man;
    void Get_money_from_man();
};

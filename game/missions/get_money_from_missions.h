#pragma once
// A reward pick-up: the hero walking in adds `money` to the balance, which the cash text
// shows (digits only); once.
#include "engine/core/component.h"

class Get_Money_from_missions : public engine::Behaviour {
    NIMBUS_COMPONENT(Get_Money_from_missions, engine::Behaviour)
  public:
    int new_balance = 0;  // scratch
    int money = 0;        // the amount given
    void on_trigger_enter(engine::Collider& other) override;
};

#pragma once
// Switches its object off `off_val` game seconds after every activation, so a pooled effect or
// pickup can be switched on again and again.
#include "engine/core/component.h"

class wait_and_off : public engine::Behaviour {
    NIMBUS_COMPONENT(wait_and_off, engine::Behaviour)
  public:
    float off_val = 0.0f;  // seconds

    void on_enable() override;
    void OFF();
};

#pragma once
// Leaves its parent on every activation, keeping its world placement: an effect spawned under
// a moving body stays where it was set off.
#include "engine/core/component.h"

class null_parent : public engine::Behaviour {
    NIMBUS_COMPONENT(null_parent, engine::Behaviour)
  public:
    void on_enable() override;
};

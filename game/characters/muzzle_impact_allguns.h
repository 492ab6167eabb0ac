#pragma once
// A marker the hero's guns may carry; it has no fields and does nothing.
#include "engine/core/component.h"

class muzzle_impact_allguns : public engine::Behaviour {
    NIMBUS_COMPONENT(muzzle_impact_allguns, engine::Behaviour)
};

#pragma once
// A marker some gun objects carry; it has no fields and does nothing.
#include "engine/core/component.h"

class Shooting_AI : public engine::Behaviour {
    NIMBUS_COMPONENT(Shooting_AI, engine::Behaviour)
};

#pragma once
// An empty marker some character objects carry; it has no fields and does nothing.
#include "engine/core/component.h"

class EnemyHandlerScript : public engine::Behaviour {
    NIMBUS_COMPONENT(EnemyHandlerScript, engine::Behaviour)
};

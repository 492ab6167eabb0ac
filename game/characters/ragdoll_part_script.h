#pragma once
// A marker ragdoll limb objects may carry; it has no fields and does nothing.
#include "engine/core/component.h"

class RagdollPartScript : public engine::Behaviour {
    NIMBUS_COMPONENT(RagdollPartScript, engine::Behaviour)
};

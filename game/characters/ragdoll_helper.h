#pragma once
// The ragdoll switch of a character or the hero. Only the flag the locomotion reads lives here
// for now: while `ragdolled` is set the body is limp and its own controls send no moves. The
// limb bodies, the fall and the get-up blend come with the ragdoll work.
#include "engine/core/component.h"
#include "game/foundation/vocabulary.h"

class RagdollHelper : public engine::Behaviour {
    NIMBUS_COMPONENT(RagdollHelper, engine::Behaviour)
public:
    using RagdollState = ::RagdollState;

    bool ragdolled = false;  // the body is a ragdoll; locomotion and input leave it alone
};

#pragma once
// The crouch of a walking body's capsule, shared by the hero and the people: on the ground a
// crouch halves the capsule's height and centre; standing up restores the standing size unless
// something low overhead (`headroom_blocked()`) keeps the body crouched. Returns whether the
// body is crouched afterwards.
#include "engine/math/vector.h"
#include "engine/physics/collider.h"

template <class HeadroomBlocked>
bool scale_capsule_for_crouching(engine::CapsuleCollider& cap, bool grounded, bool crouch,
                                 bool crouching, float standing_height,
                                 engine::Vec3 standing_center, HeadroomBlocked&& headroom_blocked) {
    if (grounded && crouch) {
        if (crouching) return true;
        cap.set_height(cap.height() / 2.0f);
        cap.set_center(cap.center() / 2.0f);
        return true;
    }
    if (headroom_blocked()) return true;
    cap.set_height(standing_height);
    cap.set_center(standing_center);
    return false;
}

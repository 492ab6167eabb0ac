/*
 * Chooses a new walking target when a tagged collider enters, by a search through the objects with
 * that tag, and hands it to the walker, whose own update does the moving.
 */
#include "game/effects/all_same_near_object_find_out.h"

#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/foundation/vocabulary.h"

NIMBUS_REGISTER(AllSameNearObjectFindOut) {
    t.field("ai_control", &AllSameNearObjectFindOut::ai_control);
}

void AllSameNearObjectFindOut::on_trigger_enter(engine::Collider& other) {
    if (!other.compare_tag(tags::AllSame)) return;
    AICharacterControl* control = ai_control.get();
    if (control == nullptr) return;
    engine::GameObject* self = game_object();
    const engine::Vec3 here = transform().position();
    engine::GameObject* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    // Found in creation order; the first of equally near objects wins.
    for (engine::GameObject* o : engine::GameObject::find_objects_with_tag(tags::AllSame)) {
        if (o == self) continue;
        // Squared distances sort the same way as real ones without a square root: 3 m and 4 m
        // compare as 9 and 16.
        const float d = (o->transform().position() - here).sqr_magnitude();
        if (d < best) {
            best = d;
            nearest = o;
        }
    }
    // The fallback replaces the old target, so the walker no longer heads for that one.
    control->SetTarget(nearest ? nearest : self);
    engine::log::info("yeah");
}

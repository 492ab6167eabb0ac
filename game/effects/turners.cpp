/*
 * Turns objects by writing their transforms directly: by a fixed step, by copying another
 * rotation, or by aiming at a position. Where a referenced object is absent, the rotation stays as
 * it was.
 */
#include "game/effects/turners.h"

#include "game/foundation/vocabulary.h"

NIMBUS_REGISTER(rotation_script) {}
NIMBUS_REGISTER(rotation_test_script) {}
NIMBUS_REGISTER(target_test_rotation) {
    t.field("target", &target_test_rotation::target);
}
NIMBUS_REGISTER(testscript) {
    t.field("spine", &testscript::spine).field("crosshair", &testscript::crosshair);
}

void rotation_script::update() {
    // The step ignores frame time: 60 frames a second give 30 degrees a second, 30 frames give 15.
    transform().rotate({0.0f, kDegreesPerFrame, 0.0f}, engine::Space::Self);
}

void rotation_test_script::awake() {
    if (engine::GameObject* player = engine::GameObject::find_with_tag(tags::Player))
        transform().set_rotation(player->transform().rotation());
}

void target_test_rotation::update() {
    if (engine::GameObject* t = target.get()) transform().look_at(t->transform());
}

void testscript::update() {
    engine::GameObject* s = spine.get();
    engine::GameObject* c = crosshair.get();
    if (s && c) s->transform().look_at(c->transform());
}

#include "game/effects/follow_child.h"

NIMBUS_REGISTER(follow_child) {
    t.field("pos", &follow_child::pos);
}

void follow_child::start() {
    if (transform().child_count() > 0) pos = transform().child(0)->game_object();
}

void follow_child::late_update() {
    engine::GameObject* child = pos.get();
    if (child == nullptr) return;
    // Moving the parent carries the child along: keep the child's world position too.
    const engine::Vec3 target = child->transform().position();
    transform().set_position(target);
    child->transform().set_position(target);
}

/*
 * Aims once in start and only advances in update, so a cross-hair that moves later does not bend
 * the path; when no such object is found, the starting rotation sets the direction.
 */
#include "game/characters/movethis_towardstarget.h"

#include "engine/core/time.h"
#include "engine/math/quaternion.h"

using namespace engine;

NIMBUS_REGISTER(movethis_towardstarget) {
    t.field("speed", &movethis_towardstarget::speed).field("target", &movethis_towardstarget::target);
}

void movethis_towardstarget::start() {
    target = GameObject::find("CrossHair");
    if (const GameObject* t = target.get()) {
        const Vec3 d = t->transform().position() - transform().position();
        if (d.sqr_magnitude() > 1e-8f) transform().set_rotation(look_rotation(d));
    }
}

void movethis_towardstarget::update() {
    transform().set_position(transform().position() + transform().forward() * speed * time::delta_time());
}

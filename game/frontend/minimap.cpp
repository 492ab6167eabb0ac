#include "game/frontend/minimap.h"

NIMBUS_REGISTER(Clamped_inside_minimap) {
    t.field("player", &Clamped_inside_minimap::player)
        .field("MinimapSize", &Clamped_inside_minimap::MinimapSize)
        .field("TempV3", &Clamped_inside_minimap::TempV3)
        .field("centerPosition", &Clamped_inside_minimap::centerPosition)
        .field("fromOriginToObject", &Clamped_inside_minimap::fromOriginToObject);
}

engine::Vec3 Clamped_inside_minimap::centre_of(const engine::GameObject& player) {
    engine::Vec3 c = player.transform().root().position();
    c.y = 1.0f;
    return c;
}

engine::Vec3 Clamped_inside_minimap::true_position() const {
    const engine::Transform* parent = transform().parent();
    engine::Vec3 p = parent ? parent->position() : transform().position();
    p.y = transform().position().y;
    return p;
}

void Clamped_inside_minimap::start() {
    TempV3 = true_position();
    transform().set_position(TempV3);
}

void Clamped_inside_minimap::late_update() {
    // The true place is taken from the parent every frame: the marked thing moves, and a marker
    // kept at its first place would show where it was, not where it is.
    TempV3 = true_position();
    transform().set_position(TempV3);
    const engine::GameObject* p = player.get();
    if (p == nullptr) return;
    centerPosition = centre_of(*p);
    const engine::Vec3 offset = TempV3 - centerPosition;
    const float distance = offset.magnitude();
    if (distance <= MinimapSize) return;
    fromOriginToObject = offset * (MinimapSize / distance);
    transform().set_position(centerPosition + fromOriginToObject);
}

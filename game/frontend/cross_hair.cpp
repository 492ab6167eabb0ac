#include "game/frontend/cross_hair.h"

#include "engine/core/game_object.h"

NIMBUS_REGISTER(CrossHair) {
    t.field("image", &CrossHair::image)
        .field("size", &CrossHair::size)
        .field("cam", &CrossHair::cam);
    t.method("resetpos_crosshair", &CrossHair::resetpos_crosshair);
}

void CrossHair::start() {
    cam = engine::Camera::main();
    // Without a main camera there is nothing to aim through: neither placement nor turn.
    if (!cam) return;
    place();
    // The rig is authored facing the other way; the turn happens once, on first activation.
    transform().root().rotate({0.0f, 180.0f, 0.0f}, engine::Space::Self);
}

void CrossHair::resetpos_crosshair() {
    place();
}

void CrossHair::place() {
    engine::Camera* camera = cam.get();
    if (camera == nullptr) return;
    // Whole-number halves: on an odd screen size the centre is the pixel left of / below the
    // true middle, and the aim point follows it.
    const engine::Vec2 screen = engine::render::screen_size();
    const int half_w = static_cast<int>(screen.x) / 2;
    const int half_h = static_cast<int>(screen.y) / 2;
    transform().set_position(camera->screen_to_world_point(
        {static_cast<float>(half_w), static_cast<float>(half_h), kDepth}));
}

#include "game/missions/destination_pointer.h"

#include <cmath>

namespace missions {

bool on_screen(engine::Vec3 p, engine::Vec2 screen) {
    return p.z > 0 && p.x > 0 && p.x < screen.x && p.y > 0 && p.y < screen.y;
}

engine::Vec3 marker_position(engine::Vec3 p, engine::Vec2 screen) {
    if (on_screen(p, screen)) return p;
    // Behind the camera the projection is mirrored through the centre; negating turns it
    // back toward where the destination really is.
    if (p.z < 0) p = {-p.x, -p.y, -p.z};
    const engine::Vec3 c{screen.x * 0.5f, screen.y * 0.5f, 0};
    p = {p.x - c.x, p.y - c.y, p.z - c.z};
    const float angle = std::atan2(p.y, p.x) - static_cast<float>(M_PI) / 2.0f;
    const float cos_a = std::cos(angle);
    const float sin_a = -std::sin(angle);
    const float n = cos_a / sin_a;
    const engine::Vec3 b{c.x * 0.9f, c.y * 0.9f, 0};
    if (cos_a > 0)
        p = {b.y / n, b.y, 0};
    else
        p = {-b.y / n, -b.y, 0};
    if (p.x > b.x)
        p = {b.x, b.x * n, 0};
    else if (p.x < -b.x)
        p = {-b.x, -b.x * n, 0};
    return {p.x + c.x, p.y + c.y, 0};
}

}  // namespace missions

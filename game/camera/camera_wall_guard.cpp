#include "game/camera/camera_wall_guard.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

NIMBUS_REGISTER(CameraWallGuard) {
    t.field("solid_layers", &CameraWallGuard::solid_layers)
        .field("ease_out_speed", &CameraWallGuard::ease_out_speed)
        .field("min_distance", &CameraWallGuard::min_distance)
        .field("close_hidden_layers", &CameraWallGuard::close_hidden_layers)
        .field("hide_within", &CameraWallGuard::hide_within);
}

void CameraWallGuard::update() {
    // Give the camera back its unguarded place before anyone moves it this frame. Someone who
    // wrote it since the pull (a rig reset, say) wins.
    if (pulled_ && transform().local_position() == guarded_local_)
        transform().set_local_position(unguarded_local_);
    pulled_ = false;
    if (hidden_ != 0) {
        if (engine::Camera* cam = get_component<engine::Camera>()) cam->culling_mask |= hidden_;
        hidden_ = 0;
    }
}

float CameraWallGuard::lens_radius() const {
    const engine::Camera* cam = get_component<engine::Camera>();
    if (cam == nullptr) return 0.2f;
    // Half the diagonal of the near plane: the whole picture stays outside the wall.
    const float half_h =
        cam->near_clip_plane * std::tan(cam->field_of_view * 0.5f * engine::kDeg2Rad);
    const float half_w = half_h * cam->aspect();
    return std::sqrt(half_h * half_h + half_w * half_w + cam->near_clip_plane * cam->near_clip_plane);
}

void CameraWallGuard::late_update() {
    engine::Transform* pivot = transform().parent();
    if (pivot == nullptr) return;
    const engine::Vec3 from = pivot->position();
    const engine::Vec3 arm = transform().position() - from;
    const float length = arm.magnitude();
    if (length < 1e-4f) return;
    const engine::Vec3 dir = arm / length;

    float allowed = length;
    engine::physics::RaycastHit hit;
    if (engine::physics::sphere_cast(from, lens_radius(), dir, &hit, length, solid_layers,
                                     engine::physics::Triggers::Ignore))
        allowed = std::max(hit.distance, std::min(min_distance, length));

    // In at once (the lens must never show the inside of a wall), out gently.
    if (distance_ < 0.0f || allowed <= distance_)
        distance_ = allowed;
    else
        distance_ = engine::move_towards(distance_, allowed,
                                         ease_out_speed * engine::time::unscaled_delta_time());
    if (distance_ >= length) {
        distance_ = length;
        return;
    }
    unguarded_local_ = transform().local_position();
    transform().set_position(from + dir * distance_);
    guarded_local_ = transform().local_position();
    pulled_ = true;
    // Looking up with the lens pressed close under the hero: the hero would fill the picture.
    constexpr float kPitchedUp = -0.3f;  // the arm's downward share, about 17 degrees
    engine::Camera* cam = get_component<engine::Camera>();
    if (cam != nullptr && close_hidden_layers != 0 && dir.y < kPitchedUp && distance_ < hide_within) {
        hidden_ = cam->culling_mask & close_hidden_layers;
        cam->culling_mask &= ~hidden_;
    }
}

#pragma once
// Keeps the view out of walls. Sits on the camera under the rig's pivot and runs after the rig
// has placed it: a sphere the size of the camera's near plane is swept from the pivot toward
// the camera on the solid layers; when something lies between them the camera is pulled in
// along that line to just short of it at once, and slides back out at `ease_out_speed` once
// the view is clear. The rig's own placement is never changed: the pull is written in the late
// update and taken back before the next frame's updates, so the rig, the shake and the aiming
// layer keep working on the camera's unguarded place. Metres, real seconds.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/math/vector.h"

class CameraWallGuard : public engine::Behaviour {
    NIMBUS_COMPONENT(CameraWallGuard, engine::Behaviour)
  public:
    std::uint32_t solid_layers = engine::layers::bit(0);  // what the lens may not enter
    float ease_out_speed = 6.0f;   // metres per real second back out once clear
    float min_distance = 0.3f;     // the camera never comes nearer the pivot than this
    // Layers hidden from this camera while a view pitched up (the camera below the pivot) is
    // pulled in nearer than `hide_within`, as when flying low and looking up: the hero's
    // layer, so the hero never fills the picture. Taken back on the next frame, like the pull;
    // a wall pressed against a level view hides nothing.
    std::uint32_t close_hidden_layers = 0;
    float hide_within = 1.2f;

    // Arm length in use (metres from the pivot); negative until the first guarded frame.
    float distance() const { return distance_; }
    bool pulled_in() const { return pulled_; }
    bool hiding() const { return hidden_ != 0; }

    void update() override;
    void late_update() override;

  private:
    float lens_radius() const;
    float distance_ = -1.0f;
    bool pulled_ = false;
    std::uint32_t hidden_ = 0;      // the bits taken out of the camera's culling mask
    engine::Vec3 unguarded_local_;  // where the rig had put the camera before the pull
    engine::Vec3 guarded_local_;    // where the pull put it
};

#pragma once
// Small turners of the scene: a constant spin, a copy of the hero's heading, and two that face a
// target every frame. Angles in degrees.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

// Turns 0.5 degrees per frame (not per second) about its own vertical axis.
class rotation_script : public engine::Behaviour {
    NIMBUS_COMPONENT(rotation_script, engine::Behaviour)
  public:
    static constexpr float kDegreesPerFrame = 0.5f;
    void update() override;
};

// Takes the rotation of the object tagged "Player" once, when created.
class rotation_test_script : public engine::Behaviour {
    NIMBUS_COMPONENT(rotation_test_script, engine::Behaviour)
  public:
    void awake() override;
};

// Faces `target` every frame.
class target_test_rotation : public engine::Behaviour {
    NIMBUS_COMPONENT(target_test_rotation, engine::Behaviour)
  public:
    engine::Ref<engine::GameObject> target;  // scene
    void update() override;
};

// Turns `spine` to face `crosshair` every frame.
class testscript : public engine::Behaviour {
    NIMBUS_COMPONENT(testscript, engine::Behaviour)
  public:
    engine::Ref<engine::GameObject> spine, crosshair;  // scene
    void update() override;
};

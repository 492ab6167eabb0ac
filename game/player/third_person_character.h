#pragma once
// The hero's locomotion: turns the move vector from ThirdPersonUserControl into rotation,
// ground checks, jumps, crouching and animator parameters, and moves the rigid body with the
// animation's root motion. Runs in the physics step; reads the controller's shared flags
// (isflying, shoot_pressed, flash_mode) as the last late update left them.
//
// Units: metres, seconds, degrees (m_TurnAmount alone is radians: the angle of the local
// move direction). The references are the hero's own components, found at start-up.
#include <cstdint>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/player/player_shared.h"

class ThirdPersonCharacter : public engine::Behaviour {
    NIMBUS_COMPONENT(ThirdPersonCharacter, engine::Behaviour)
public:
    static constexpr float k_Half = 0.5f;
    // Steepest support the capsule's bottom counts as ground (normal within about 60 degrees
    // of up); anything steeper it slides off.
    static constexpr float kWalkableNormalY = 0.5f;

    engine::Ref<engine::GameObject> jump_joystick_guide;  // scene: hint hidden on a flash run
    engine::Ref<engine::Animator> vexor_fly;  // scene: the flight visual's animator
    float m_MovingTurnSpeed = 360;     // degrees per second at full forward amount
    float m_StationaryTurnSpeed = 180;
    float m_JumpPower = 12;            // upward speed of a jump, m/s
    float m_GravityMultiplier = 2;     // gravity factor while airborne
    float m_RunCycleLegOffset = 0.2f;  // run-cycle phase of the leading leg
    float m_MoveSpeedMultiplier = 1;   // root-motion speed; 1.3 running, 2 in the flash run
    float m_AnimSpeedMultiplier = 1;   // animator speed grounded and moving; 5 flash run
    float m_GroundCheckDistance = 0.3f;  // metres
    engine::Ref<engine::Rigidbody> m_Rigidbody;
    engine::Ref<engine::Animator> m_Animator;
    bool m_IsGrounded = false;
    float m_OrigGroundCheckDistance = 0;
    float m_TurnAmount = 0;     // radians
    float m_ForwardAmount = 0;  // local z of the move vector
    engine::Vec3 m_GroundNormal;
    float m_CapsuleHeight = 0;
    engine::Vec3 m_CapsuleCenter;
    engine::Ref<engine::CapsuleCollider> m_Capsule;
    bool m_Crouching = false;
    std::uint32_t ground_layer = 0;  // scene: layer bits of the headroom casts

    // The first instance created; the controller sets the two multipliers through it.
    static inline engine::Ref<ThirdPersonCharacter>& tp_character = player_shared.tp_character;

    void awake() override;
    void start() override;
    void on_animator_move(engine::Animator& animator) override;

    // One physics step of motion. `move` is world space, length up to 2 (a run).
    void Move(engine::Vec3 move, bool crouch, bool jump);
    // Levels the hero to its yaw.
    void default_player_rot_pos();

private:
    void StandUpright();
    bool FootSupport(engine::physics::RaycastHit& hit) const;
    void CheckGroundStatus();
    void ApplyExtraTurnRotation();
    void HandleGroundedMovement(bool crouch, bool jump);
    void HandleAirborneMovement();
    void SlowFallBeforeImpact();
    void ScaleCapsuleForCrouching(bool crouch);
    void PreventStandingInLowHeadroom();
    bool headroom_blocked() const;
    void UpdateAnimator(engine::Vec3 move);
};

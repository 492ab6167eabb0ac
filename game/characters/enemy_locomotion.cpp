// A character's locomotion: the agent's desired velocity becomes the animator's "Forward" and
// "Turn", the body turns, probes the ground, keeps its capsule under low headroom, and the
// animation's own displacement drives the rigid body.
#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/capsule_crouch.h"

using namespace engine;

// Turns a world-space velocity into one frame of movement. The order matters: the ground check
// supplies the normal for the projection and picks the grounded or airborne branch, the turn needs
// both amounts, and the animator comes last so that it sees a jump or forced crouch decided in
// this same call.
void EnemySubscribe::Move(Vec3 move, bool crouch, bool jump) {
    // Up to length 2 passes unchanged: the brain's speeds 0.5, 0.9 and 1.5 are never rescaled.
    if (move.magnitude() > 2.0f) move = move.normalized();
    move = transform().inverse_transform_direction(move);
    CheckGroundStatus();
    move = project_on_plane(move, m_GroundNormal);
    // Angle in radians from straight ahead, positive to the right. A zero move gives atan2(0, 0) =
    // 0, so a standing character does not turn.
    m_TurnAmount = std::atan2(move.x, move.z);
    m_ForwardAmount = move.z;
    ApplyExtraTurnRotation();
    if (m_IsGrounded) HandleGroundedMovement(crouch, jump);
    else HandleAirborneMovement();
    ScaleCapsuleForCrouching(crouch);
    PreventStandingInLowHeadroom();
    UpdateAnimator(move);
}

void EnemySubscribe::CheckGroundStatus() {
    // The ray starts 0.1 above the character's position, so a length under 0.1 would end above the
    // feet and miss the floor they stand on.
    if (TP_character_ai.m_GroundCheckDistance < 0.1f) TP_character_ai.m_GroundCheckDistance = 0.1f;
    physics::RaycastHit hit;
    const Vec3 origin = transform().position() + Vec3::up() * 0.1f;
    Animator* an = m_Animator.get();
    if (physics::raycast(origin, Vec3::down(), &hit, TP_character_ai.m_GroundCheckDistance)) {
        m_GroundNormal = hit.normal;
        m_IsGrounded = true;
        if (an) an->set_apply_root_motion(true);
    } else {
        m_IsGrounded = false;
        m_GroundNormal = Vec3::up();
        if (an) an->set_apply_root_motion(false);
    }
}

void EnemySubscribe::ApplyExtraTurnRotation() {
    // With the default speeds and a move of (0.5, 0, 0.5), the forward amount 0.5 gives 270 and
    // the turn amount is 0.785, so the body turns at about 212 degrees per second.
    const float turn_speed = engine::lerp(TP_character_ai.m_StationaryTurnSpeed,
                                          TP_character_ai.m_MovingTurnSpeed, m_ForwardAmount);
    transform().rotate(Vec3{0.0f, m_TurnAmount * turn_speed * time::delta_time(), 0.0f});
}

void EnemySubscribe::HandleGroundedMovement(bool crouch, bool jump) {
    if (!jump || crouch || !base_layer_grounded()) return;
    if (Rigidbody* rb = m_Rigidbody.get()) {
        const Vec3 v = rb->velocity();
        rb->set_velocity({v.x, TP_character_ai.m_JumpPower, v.z});
    }
    // Marks the character airborne at once, so that UpdateAnimator reports it in this frame and
    // on_animator_move leaves the new velocity alone.
    m_IsGrounded = false;
    if (Animator* an = m_Animator.get()) an->set_apply_root_motion(false);
    TP_character_ai.m_GroundCheckDistance = 0.1f;
}

void EnemySubscribe::HandleAirborneMovement() {
    Rigidbody* rb = m_Rigidbody.get();
    if (!rb) return;
    const Vec3 g = physics::gravity();
    // Adds only the excess over normal gravity: a multiplier of 2 gives g * 2 - g, one further g,
    // and a multiplier of 1 adds nothing.
    rb->add_force(g * TP_character_ai.m_GravityMultiplier - g);
    TP_character_ai.m_GroundCheckDistance = rb->velocity().y < 0.0f ? m_OrigGroundCheckDistance : 0.01f;
}

// Sweeps a sphere up through the standing height, whatever the capsule's present height. With r =
// 0.15 and a height of 1.8 its centre goes from 0.15 up by 1.65 to 1.8. Triggers do not count as a
// ceiling, and without a capsule or body the way counts as clear.
bool EnemySubscribe::headroom_blocked() const {
    const CapsuleCollider* cap = m_Capsule.get();
    const Rigidbody* rb = m_Rigidbody.get();
    if (!cap || !rb) return false;
    const float r = k_Half * cap->radius();
    return physics::sphere_cast(rb->position() + Vec3::up() * r, r, Vec3::up(), nullptr,
                                m_CapsuleHeight - r, layers::kAll, physics::Triggers::Ignore);
}

void EnemySubscribe::ScaleCapsuleForCrouching(bool crouch) {
    CapsuleCollider* cap = m_Capsule.get();
    if (!cap) return;
    bool clear_unchanged = false;
    m_Crouching = scale_capsule_for_crouching(*cap, m_IsGrounded, crouch, m_Crouching, m_CapsuleHeight,
                                              m_CapsuleCenter, [&] {
                                                  const bool blocked = headroom_blocked();
                                                  const Vec3 c = cap->center();
                                                  // Reusable only if the cast was clear and the
                                                  // capsule already had its exact standing height and
                                                  // centre. If the callback is not called, the flag
                                                  // stays false and the next step does its own cast.
                                                  clear_unchanged = !blocked && cap->height() == m_CapsuleHeight &&
                                                                    c.x == m_CapsuleCenter.x && c.y == m_CapsuleCenter.y &&
                                                                    c.z == m_CapsuleCenter.z;
                                                  return blocked;
                                              });
    headroom_clear_unchanged_ = clear_unchanged;
}

void EnemySubscribe::PreventStandingInLowHeadroom() {
    // The crouch step's cast just now saw a clear way up with the capsule standing as it is:
    // the same cast again cannot hit.
    const bool known_clear = headroom_clear_unchanged_;
    // Used up at once, so that a result from this frame cannot excuse a later one from its cast.
    headroom_clear_unchanged_ = false;
    if (!m_Crouching && !known_clear && headroom_blocked()) m_Crouching = true;
}

void EnemySubscribe::UpdateAnimator(Vec3 move) {
    Animator* an = m_Animator.get();
    if (!an) return;
    const float dt = time::delta_time();
    an->set_float(anim::Forward, m_ForwardAmount, 0.1f, dt);
    an->set_float(anim::Turn, m_TurnAmount, 0.1f, dt);
    an->set_bool(anim::OnGround, m_IsGrounded);
    if (!m_IsGrounded) {
        if (const Rigidbody* rb = m_Rigidbody.get()) an->set_float(anim::Jump, rb->velocity().y);
    }
    // The animator's time may run past 1 as the clip loops, so it is wrapped: 3.4 plus an offset
    // of 0.2 gives 0.6. The side of k_Half on which it falls sets the sign of JumpLeg.
    const float cycle = repeat(an->normalized_time(0) + TP_character_ai.m_RunCycleLegOffset, 1.0f);
    if (m_IsGrounded) {
        an->set_float(anim::JumpLeg, (cycle < k_Half ? 1.0f : -1.0f) * m_ForwardAmount);
        // Playback speed also changes ground speed, since on_animator_move takes the velocity from
        // the animation's displacement. Standing or airborne characters play at 1.
        an->set_speed(move.magnitude() > 0.0f ? TP_character_ai.m_AnimSpeedMultiplier : 1.0f);
    } else {
        an->set_speed(1.0f);
    }
}

// Turns the clip's displacement into a velocity: 0.03 m in a frame of 0.02 s gives 1.5 m/s at
// multiplier 1. A frame with no elapsed time is skipped, as it would divide by zero.
void EnemySubscribe::on_animator_move(Animator& animator) {
    const float dt = time::delta_time();
    Rigidbody* rb = m_Rigidbody.get();
    if (!m_IsGrounded || !(dt > 0.0f) || !rb) return;
    Vec3 v = animator.delta_position() * TP_character_ai.m_MoveSpeedMultiplier / dt;
    // The vertical part stays with the rigid body, so the animation does not cancel falling.
    v.y = rb->velocity().y;
    rb->set_velocity(v);
}

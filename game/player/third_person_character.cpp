/*
 * Drives the hero's body for one physics step at a time: Move turns a world-space input vector
 * into a local forward and turn amount, then rotates, handles ground or air, fits the capsule and
 * feeds the animator. The steps share state through the members, so their order matters: the
 * ground check settles m_IsGrounded before the grounded or airborne branch runs, and the animator
 * is written last from the results. On the ground the animation's root motion sets the horizontal
 * velocity in on_animator_move; in the air the rigid body keeps its own. In flight the ground
 * check is skipped and the position is moved directly toward or away from the aim point.
 */
#include "game/player/third_person_character.h"

#include <algorithm>
#include <cmath>

#include "engine/core/layers.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "game/characters/capsule_crouch.h"
#include "game/foundation/vocabulary.h"
#include "game/frontend/tutorial_ingame.h"
#include "game/player/player_tps_controller.h"

using namespace engine;

NIMBUS_REGISTER(ThirdPersonCharacter) {
    t.field("jump_joystick_guide", &ThirdPersonCharacter::jump_joystick_guide)
        .field("vexor_fly", &ThirdPersonCharacter::vexor_fly)
        .field("m_MovingTurnSpeed", &ThirdPersonCharacter::m_MovingTurnSpeed)
        .field("m_StationaryTurnSpeed", &ThirdPersonCharacter::m_StationaryTurnSpeed)
        .field("m_JumpPower", &ThirdPersonCharacter::m_JumpPower)
        .field("m_GravityMultiplier", &ThirdPersonCharacter::m_GravityMultiplier)
        .field("m_RunCycleLegOffset", &ThirdPersonCharacter::m_RunCycleLegOffset)
        .field("m_MoveSpeedMultiplier", &ThirdPersonCharacter::m_MoveSpeedMultiplier)
        .field("m_AnimSpeedMultiplier", &ThirdPersonCharacter::m_AnimSpeedMultiplier)
        .field("m_GroundCheckDistance", &ThirdPersonCharacter::m_GroundCheckDistance)
        .field("m_Rigidbody", &ThirdPersonCharacter::m_Rigidbody)
        .field("m_Animator", &ThirdPersonCharacter::m_Animator)
        .field("m_IsGrounded", &ThirdPersonCharacter::m_IsGrounded)
        .field("m_OrigGroundCheckDistance", &ThirdPersonCharacter::m_OrigGroundCheckDistance)
        .field("m_TurnAmount", &ThirdPersonCharacter::m_TurnAmount)
        .field("m_ForwardAmount", &ThirdPersonCharacter::m_ForwardAmount)
        .field("m_GroundNormal", &ThirdPersonCharacter::m_GroundNormal)
        .field("m_CapsuleHeight", &ThirdPersonCharacter::m_CapsuleHeight)
        .field("m_CapsuleCenter", &ThirdPersonCharacter::m_CapsuleCenter)
        .field("m_Capsule", &ThirdPersonCharacter::m_Capsule)
        .field("m_Crouching", &ThirdPersonCharacter::m_Crouching)
        .field("ground_layer", &ThirdPersonCharacter::ground_layer);
    t.method("default_player_rot_pos", &ThirdPersonCharacter::default_player_rot_pos);
}

namespace {

// What the foot sweeps meet: anything but the hero's own body and limbs.
constexpr std::uint32_t kAllButTheHero =
    ~(layers::bit(layer_slots::Player) | layers::bit(layer_slots::RagdollLayer));

// Looked up afresh on each call, and null when the controller or its crosshair is missing, so
// callers must test it.
GameObject* aim_point() {
    Player_Tps_Controller* c = Player_Tps_Controller::tps_controller.get();
    return c ? c->crosshair.get() : nullptr;
}

}  // namespace

void ThirdPersonCharacter::awake() {
    if (!tp_character) tp_character = this;
}

void ThirdPersonCharacter::start() {
    m_Animator = get_component<Animator>();
    m_Rigidbody = get_component<Rigidbody>();
    m_Capsule = get_component<CapsuleCollider>();
    // The standing size is recorded once, before any crouch can change the capsule; both the
    // headroom cast and the crouch scaling measure against it.
    if (CapsuleCollider* cap = m_Capsule.get()) {
        m_CapsuleHeight = cap->height();
        m_CapsuleCenter = cap->center();
    }
    if (Rigidbody* body = m_Rigidbody.get())
        body->set_constraints(body->constraints() | RigidbodyConstraints::FreezeRotation);
    // Must be saved before the first Move: jumping and rising overwrite m_GroundCheckDistance with
    // 0.3, and falling restores it from this copy.
    m_OrigGroundCheckDistance = m_GroundCheckDistance;
}

void ThirdPersonCharacter::Move(Vec3 move, bool crouch, bool jump) {
    // A straight run keeps length 2; a run with any sideways input drops to length 1.
    if (move.magnitude() > 2.0f) move.normalize();
    move = transform().inverse_transform_direction(move);
    if (Player_Tps_Controller::isflying) {
        m_ForwardAmount = move.z;
    } else {
        StandUpright();
        CheckGroundStatus();
        move = project_on_plane(move, m_GroundNormal);
        // Zero input gives 0, so a standing hero does not turn. Equal forward and right input
        // gives about 0.785 (45 degrees), and straight back gives about 3.14 in size, the largest
        // turn.
        m_TurnAmount = std::atan2(move.x, move.z);
        m_ForwardAmount = move.z;
    }
    ApplyExtraTurnRotation();

    if (m_IsGrounded) {
        HandleGroundedMovement(crouch, jump);
    } else {
        HandleAirborneMovement();
    }

    ScaleCapsuleForCrouching(crouch);
    PreventStandingInLowHeadroom();
    UpdateAnimator(move);
}

void ThirdPersonCharacter::StandUpright() {
    // A flight faces the aim point with its pitch, and nothing else levels the hero when it
    // ends: his frozen rotation would keep him leaning for good, the capsule resting on its
    // side and the ground ray from his origin missing whatever he stands on.
    const Vec3 up = transform().up();
    // 0.9999 allows a tilt of about 0.8 degrees, so rounding error does not rewrite the rotation
    // on each step. This has to happen before the ground check, which measures from the hero's
    // origin.
    if (up.y < 0.9999f) default_player_rot_pos();
}

bool ThirdPersonCharacter::FootSupport(physics::RaycastHit& hit) const {
    // What the round bottom of the capsule rests on when the ray from its centre misses: a
    // roof's or a prop's edge, a kerb, a car roof. The foot sphere is swept down as far below
    // the feet as the ray reaches, plus a little for a body resting on its contact margin.
    CapsuleCollider* cap = m_Capsule.get();
    if (!cap) return false;
    const float r = cap->radius();
    const float foot = r * 0.9f;
    // The 0.3 taken off is the height at which the ground ray starts. With a radius of 0.3 and a
    // check distance of 0.3, the foot is 0.27, its underside starts 0.03 above the feet and the
    // reach is 0.03 + 0 + 0.02 = 0.05, so it probes 0.02 below them.
    const float reach = (r - foot) + std::max(m_GroundCheckDistance - 0.3f, 0.0f) + 0.02f;
    if (!physics::sphere_cast(transform().position() + Vec3::up() * r, foot, Vec3::down(), &hit,
                              reach, kAllButTheHero, physics::Triggers::Ignore))
        return false;
    // Only the first surface met is judged. A steep one returns false although hit is filled in,
    // and the caller then ignores hit.
    return hit.normal.y >= kWalkableNormalY;
}

void ThirdPersonCharacter::CheckGroundStatus() {
    physics::RaycastHit hit;
    Vec3 origin = transform().position() + Vec3::up() * 0.3f;
    Animator* anim = m_Animator.get();
    // The ray starts 0.3 above the feet, so a check distance of 0.3 ends exactly at them and only
    // the excess reaches below. FootSupport runs only when the ray misses, and then its hit
    // supplies the normal.
    if (physics::raycast(origin, Vec3::down(), &hit, m_GroundCheckDistance) || FootSupport(hit)) {
        m_GroundNormal = hit.normal;
        m_IsGrounded = true;
        if (anim) anim->set_apply_root_motion(true);
    } else {
        m_IsGrounded = false;
        m_GroundNormal = Vec3::up();
        if (anim) anim->set_apply_root_motion(false);
    }
}

void ThirdPersonCharacter::ApplyExtraTurnRotation() {
    float turn_speed = engine::lerp(m_StationaryTurnSpeed, m_MovingTurnSpeed, m_ForwardAmount);
    GameObject* aim = aim_point();
    // Moving while shooting takes its yaw straight from the aim point, so the turn amount is not
    // applied. With no aim point the rotation stays as it is.
    if (Player_Tps_Controller::shoot_pressed && m_ForwardAmount != 0.0f) {
        // Facing where it aims while moving.
        if (aim) {
            Vec3 e = aim->transform().euler_angles();
            transform().set_rotation(Quat::euler(0.0f, e.y, e.z));
        }
        return;
    }
    // The radian turn amount scales a rate in degrees. Pure right input has a forward amount of 0,
    // so 1.571 * 180 * 0.02 s turns about 5.7 degrees in one step, and the turn eases off as the
    // hero comes round.
    float degrees = m_TurnAmount * turn_speed * time::delta_time();
    if (Player_Tps_Controller::flash_mode) degrees *= m_MoveSpeedMultiplier;
    transform().rotate(Vec3{0.0f, degrees, 0.0f});
}

void ThirdPersonCharacter::HandleGroundedMovement(bool crouch, bool jump) {
    Animator* anim = m_Animator.get();
    if (crouch || !jump || !anim) return;
    // A jump starts only from one of these three states; a press during any other is dropped, not
    // queued.
    if (!(anim->is_in_state(anim::Grounded) || anim->is_in_state(anim::GroundedWithBigGuns) ||
          anim->is_in_state(anim::GroundedWithShortGuns)))
        return;
    if (Rigidbody* body = m_Rigidbody.get()) {
        Vec3 v = body->velocity();
        // The vertical speed is replaced, not added to, so slopes and bumps do not change the
        // take-off speed; the horizontal run-up is kept.
        body->set_velocity(Vec3{v.x, m_JumpPower, v.z});
    }
    // Clearing the flag now makes the rest of this step treat him as airborne: crouch scaling, the
    // animator and root motion. The short check distance keeps the next ground ray from reaching
    // below the feet and landing him while he is still rising.
    m_IsGrounded = false;
    anim->set_apply_root_motion(false);
    m_GroundCheckDistance = 0.3f;
}

void ThirdPersonCharacter::HandleAirborneMovement() {
    Rigidbody* body = m_Rigidbody.get();
    if (!body) return;
    Vec3 g = physics::gravity();
    // Only the part beyond one gravity is added: a multiplier of 2 adds one more g, and 1 adds
    // nothing.
    body->add_force(g * m_GravityMultiplier - g);
    // This step's ground check has already run, so the distance chosen here serves the next one.
    m_GroundCheckDistance = body->velocity().y < 0.0f ? m_OrigGroundCheckDistance : 0.3f;
    SlowFallBeforeImpact();
}

void ThirdPersonCharacter::SlowFallBeforeImpact() {
    // A long fall crosses a street slab (half a metre) in one physics step, and the solver then
    // pushes the capsule out below it: the hero drops out of the world. When this step's fall
    // would reach a surface, he is slowed to arrive on it instead.
    Rigidbody* body = m_Rigidbody.get();
    CapsuleCollider* cap = m_Capsule.get();
    const float dt = time::fixed_delta_time();
    // The step length is a divisor below, so a zero step must leave here.
    if (!body || !cap || !(dt > 0.0f)) return;
    Vec3 v = body->velocity();
    const float r = cap->radius();
    // Falling at 30 m/s with a 0.02 s step gives about 0.6 m of travel. Against a radius of 0.3
    // that is swept; a surface 0.4 m down then sets v.y to -20. A rising body gives a negative
    // travel and returns.
    const float travel = (-v.y + -physics::gravity().y * dt) * dt;
    if (!(travel > r)) return;  // slow falls land by themselves
    physics::RaycastHit hit;
    if (!physics::sphere_cast(transform().position() + Vec3::up() * r, r * 0.9f, Vec3::down(), &hit,
                              travel, kAllButTheHero, physics::Triggers::Ignore))
        return;
    v.y = -hit.distance / dt;
    body->set_velocity(v);
}

// Casts the standing height even while crouched, so it answers whether he could stand up. The
// sphere has half the capsule's radius: for radius 0.3 and height 1.8 it starts 0.15 up and
// travels 1.65. A missing capsule or body counts as not blocked.
bool ThirdPersonCharacter::headroom_blocked() const {
    CapsuleCollider* cap = m_Capsule.get();
    Rigidbody* body = m_Rigidbody.get();
    if (!cap || !body) return false;
    float r = cap->radius() * k_Half;
    Vec3 origin = body->position() + Vec3::up() * r;
    return physics::sphere_cast(origin, r, Vec3::up(), nullptr, m_CapsuleHeight - r, ground_layer,
                                physics::Triggers::Ignore);
}

void ThirdPersonCharacter::ScaleCapsuleForCrouching(bool crouch) {
    CapsuleCollider* cap = m_Capsule.get();
    if (!cap) return;
    // Runs after the jump handling, so a jump begun this step already counts as off the ground.
    // The result is both this step's crouch state and the previous state passed in next time.
    m_Crouching = scale_capsule_for_crouching(*cap, m_IsGrounded, crouch, m_Crouching, m_CapsuleHeight,
                                              m_CapsuleCenter, [this] { return headroom_blocked(); });
}

// Sets only the flag: the animator sees it in this step, while the capsule is next handled by the
// following step's scaling call.
void ThirdPersonCharacter::PreventStandingInLowHeadroom() {
    // Keeps the crouch going under something low even without the key.
    if (!m_Crouching && headroom_blocked()) m_Crouching = true;
}

void ThirdPersonCharacter::UpdateAnimator(Vec3 move) {
    Animator* anim = m_Animator.get();
    if (!anim) return;
    const float dt = time::delta_time();
    Animator* visual = vexor_fly.get();
    Rigidbody* body = m_Rigidbody.get();
    GameObject* aim = aim_point();

    // The first matching mode wins, so shooting in flight takes this branch and not the flight
    // one. Its values are written without damping, unlike the other modes.
    if (Player_Tps_Controller::shoot_pressed) {
        anim->set_float(anim::Forward, m_ForwardAmount);
        anim->set_float(anim::Turn, m_TurnAmount);
        if (Player_Tps_Controller::isflying && aim) {
            // A negative forward amount moves away from the aim point.
            transform().set_position(move_towards(transform().position(),
                                                  aim->transform().position(),
                                                  m_ForwardAmount * 8.0f * dt));
        }
    } else if (Player_Tps_Controller::isflying) {
        // Counting flight as grounded keeps the next step out of the airborne branch and its extra
        // gravity. Zeroing the velocity stops a fall from building up while the position is set
        // directly.
        m_IsGrounded = true;
        if (body) body->set_velocity(Vec3::zero());
        if (visual) visual->set_bool(anim::vexor_fly, true);
        float rate = 10.0f;
        if (input::get_button("Run")) {
            if (aim) transform().look_at(aim->transform().position());
            m_ForwardAmount = 2.0f;
            rate = 12.0f;  // 24 metres per second at a forward amount of 2
        } else if (m_ForwardAmount != 0.0f) {
            // Facing the aim point and then levelling leaves only the yaw, so slower flight stays
            // upright, whereas the Run button keeps the pitch.
            if (aim) transform().look_at(aim->transform().position());
            default_player_rot_pos();
        }
        // Move does not compute the turn amount in flight, so it is set here and used by the next
        // step's turn.
        m_TurnAmount = std::atan2(move.x, move.z);
        anim->set_float(anim::Forward, m_ForwardAmount, 0.1f, dt);
        if (aim) {
            transform().set_position(move_towards(transform().position(),
                                                  aim->transform().position(),
                                                  m_ForwardAmount * rate * dt));
        }
        anim->set_float(anim::Turn, m_TurnAmount, 0.2f, dt);
        if (visual) visual->set_float(anim::vexor_speed, m_ForwardAmount);
    } else if (Player_Tps_Controller::flash_mode) {
        if (Tutorial_ingame::tutorial_mode) {
            GameObject* guide = jump_joystick_guide.get();
            if (guide && guide->active_self()) {
                guide->set_active(false);
                if (Tutorial_ingame* tut = Tutorial_ingame::tutorial_ingame_script.get())
                    tut->next_tutorial(2);
            }
        }
        anim->set_float(anim::Forward, m_ForwardAmount * m_MoveSpeedMultiplier, 0.1f, dt);
        anim->set_float(anim::Turn, m_TurnAmount * m_MoveSpeedMultiplier, 0.2f, dt);
        if (visual) {
            visual->set_float(anim::vexor_speed, m_ForwardAmount);
            visual->set_bool(anim::vexor_fly, false);
        }
    } else {
        anim->set_float(anim::Forward, m_ForwardAmount, 0.1f, dt);
        anim->set_float(anim::Turn, m_TurnAmount, 0.2f, dt);
        if (visual) {
            visual->set_float(anim::vexor_speed, m_ForwardAmount);
            visual->set_bool(anim::vexor_fly, false);
        }
    }

    anim->set_bool(anim::Crouch, m_Crouching);
    anim->set_bool(anim::OnGround, m_IsGrounded);
    if (!m_IsGrounded) {
        if (body) anim->set_float(anim::Jump, body->velocity().y);
    } else {
        // The normalized time keeps counting past 1 with each loop, so it is wrapped. At 3.45 with
        // an offset of 0.2 the cycle is 0.65, in the second half, and the sign is negative; at 3.1
        // it is 0.3 and positive.
        float cycle = repeat(anim->normalized_time(0) + m_RunCycleLegOffset, 1.0f);
        float jump_leg = (cycle < 0.5f ? 1.0f : -1.0f) * m_ForwardAmount;
        anim->set_float(anim::JumpLeg, jump_leg);
    }
    // The multiplier applies only while moving on the ground; idle and airborne animation return
    // to normal speed.
    if (m_IsGrounded && move.sqr_magnitude() > 0.0f) {
        anim->set_speed(m_AnimSpeedMultiplier);
    } else {
        anim->set_speed(1.0f);
    }
}

void ThirdPersonCharacter::default_player_rot_pos() {
    Vec3 e = transform().local_euler_angles();
    transform().set_local_euler_angles(Vec3{0.0f, e.y, 0.0f});
}

// Turns the animation's displacement into a velocity: 0.05 m in 0.02 s is 2.5 m/s, or 5 with a
// multiplier of 2. The body's vertical speed is kept so that root motion does not cancel gravity.
// Off the ground nothing is written, which preserves the momentum of a jump.
void ThirdPersonCharacter::on_animator_move(Animator& animator) {
    const float dt = time::delta_time();
    Rigidbody* body = m_Rigidbody.get();
    if (!m_IsGrounded || !(dt > 0.0f) || !body) return;
    Vec3 v = animator.delta_position() * m_MoveSpeedMultiplier / dt;
    v.y = body->velocity().y;
    body->set_velocity(v);
}

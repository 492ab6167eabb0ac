/*
 * Switches a body between animation and ragdoll physics, and blends it from the lying pose back
 * into a get-up animation. A hard contact starts the fall: ragdoll_on frees the limbs and stops
 * the animator, brain and agent. ragdoll_off stores the lying pose and picks the get-up, then
 * late_update runs blend_step until its weight reaches 0 and control goes back to the brain and
 * agent. For characters the way up leads through the health component, which recover_ragdoll calls
 * after a wait; the hero is raised by a timed player_retrive. The references and limb lists are
 * filled in start, so the rest depends on it.
 */
#include "game/characters/ragdoll_helper.h"

#include <algorithm>

#include "engine/animation/humanoid.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/characters/character_callouts.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/generic_health_system.h"
#include "game/player/player_tps_controller.h"

using namespace engine;

NIMBUS_REGISTER(RagdollHelper) {
    using R = RagdollHelper;
    t.field("state", &R::state)
        .field("ragdollToMecanimBlendTime", &R::ragdollToMecanimBlendTime)
        .field("human_collide_car", &R::human_collide_car)
        .field("mecanimToGetUpTransitionTime", &R::mecanimToGetUpTransitionTime)
        .field("audio_source", &R::audio_source)
        .field("ragdollingEndTime", &R::ragdollingEndTime)
        .field("ragdolledHipPosition", &R::ragdolledHipPosition)
        .field("ragdolledHeadPosition", &R::ragdolledHeadPosition)
        .field("ragdolledFeetPosition", &R::ragdolledFeetPosition)
        .field("bodyParts", &R::bodyParts)
        .field("anim", &R::anim)
        .field("agent", &R::agent)
        .field("enemy_script", &R::enemy_script)
        .field("enemy_collider", &R::enemy_collider)
        .field("m_rigidbody", &R::m_rigidbody)
        .field("health_system", &R::health_system)
        .field("not_first_time", &R::not_first_time)
        .field("must_have_enemy", &R::must_have_enemy)
        .field("components", &R::components)
        .field("colliders", &R::colliders);
    // invoke is given "player_retrive" and "delay" as strings further down, so a name changed here
    // has to change there as well.
    t.method("player_retrive", &R::player_retrive)
        .method("ragdoll_to_anim_with_time", &R::ragdoll_to_anim_with_time)
        .method("patrolling_now", &R::patrolling_now)
        .method("delay", &R::delay)
        .method("setKinematic", &R::setKinematic)
        .method("optimised_set_kinematic", &R::optimised_set_kinematic);
    t.routine("recover_ragdoll", &R::recover_ragdoll);
}

// The list is written by hand and includes the private agent flags, so a copy taken while the
// agent is held still knows which settings to give back. A new field must be added here too, or
// copies start with its default.
RagdollHelper::RagdollHelper(const RagdollHelper& o)
    : Behaviour(o),
      state(o.state),
      ragdollToMecanimBlendTime(o.ragdollToMecanimBlendTime),
      human_collide_car(o.human_collide_car),
      mecanimToGetUpTransitionTime(o.mecanimToGetUpTransitionTime),
      audio_source(o.audio_source),
      ragdollingEndTime(o.ragdollingEndTime),
      ragdolledHipPosition(o.ragdolledHipPosition),
      ragdolledHeadPosition(o.ragdolledHeadPosition),
      ragdolledFeetPosition(o.ragdolledFeetPosition),
      bodyParts(o.bodyParts),
      anim(o.anim),
      agent(o.agent),
      enemy_script(o.enemy_script),
      enemy_collider(o.enemy_collider),
      m_rigidbody(o.m_rigidbody),
      health_system(o.health_system),
      not_first_time(o.not_first_time),
      must_have_enemy(o.must_have_enemy),
      components(o.components),
      colliders(o.colliders),
      agent_held_(o.agent_held_),
      realigned_(o.realigned_),
      agent_moved_body_(o.agent_moved_body_),
      agent_turned_body_(o.agent_turned_body_) {}

// Saves whether the agent moves and turns the body, then switches both off. The agent_held_ test
// keeps a second call from saving the values that are already false, which release_agent would
// then restore as if they were the originals.
void RagdollHelper::hold_agent() {
    NavMeshAgent* ag = agent.get();
    if (!ag || agent_held_) return;
    agent_moved_body_ = ag->update_position;
    agent_turned_body_ = ag->update_rotation;
    ag->update_position = false;
    ag->update_rotation = false;
    agent_held_ = true;
}

// Without a hold this does nothing, so on_enable can call it on every re-use. The flag is cleared
// before the agent is looked up, so a hold ends even when the agent is gone.
void RagdollHelper::release_agent() {
    if (!agent_held_) return;
    agent_held_ = false;
    NavMeshAgent* ag = agent.get();
    if (!ag) return;
    // Taken to where the body stands now, at rest, before it may move the body again.
    if (ag->is_active_and_enabled()) ag->warp(transform().position());
    ag->update_position = agent_moved_body_;
    ag->update_rotation = agent_turned_body_;
}

// ---- set-up and activation

void RagdollHelper::start() {
    audio_source = get_component<AudioSource>();
    // The limb lists must be filled first: setKinematic loops over them and would change nothing
    // while they are empty.
    optimised_set_kinematic();
    setKinematic(true);
    Rigidbody* rb = get_component<Rigidbody>();
    CapsuleCollider* cap = get_component<CapsuleCollider>();
    bool free_body = true;
    if (is_character()) {
        enemy_script = get_component<EnemySubscribe>();
        const EnemySubscribe* b = enemy_script.get();
        // A character sitting in a car keeps its root body and capsule as they were; neither is in
        // the limb lists, so setKinematic has not touched them.
        free_body = !(b && b->types_of_ai == AI_Types::Sit_in_car);
    }
    if (free_body) {
        if (rb) rb->set_kinematic(false);
        if (cap) cap->set_enabled(true);
    }
    agent = get_component<NavMeshAgent>();
    m_rigidbody = rb;
    enemy_collider = cap;
    health_system = get_component<Generic_Health_System>();
    bodyParts.clear();
    // Collects the root first and then its descendants, depth first. The poses entered here are
    // placeholders until ragdoll_off stores the real ones.
    const std::function<void(Transform&)> walk = [&](Transform& t) {
        bodyParts.push_back({t.game_object(), Vec3{}, Quat::identity()});
        for (int i = 0; i < t.child_count(); ++i) walk(*t.child(i));
    };
    walk(transform());
    anim = get_component<Animator>();
    if (Animator* a = anim.get()) {
        a->set_bool(anim::GetUpFromBelly, false);
        a->set_bool(anim::GetUpFromBack, false);
    }
    // Until this is set, on_enable and on_disable return at once, so an activation before set-up
    // does not work with references that have not been fetched.
    not_first_time = true;
}

// Brings a re-used character back to the animated state. A body that went to rest as a ragdoll
// still has its animator off, the ragdoll layer and a held agent, and each of these is undone
// here.
void RagdollHelper::on_enable() {
    if (!not_first_time || !is_character()) return;
    if (Animator* a = anim.get()) a->set_enabled(true);
    if (EnemySubscribe* b = enemy_script.get()) b->set_enabled(true);
    game_object()->set_layer(layer_slots::Enemy);
    state = RagdollState::animated;
    realigned_ = false;
    release_agent();
    setKinematic(true);
    if (NavMeshAgent* a = agent.get()) a->speed = 0.5f;
    if (Animator* a = anim.get()) {
        a->set_bool(anim::GetUpFromBelly, false);
        a->set_bool(anim::GetUpFromBack, false);
    }
}

void RagdollHelper::on_disable() {
    if (!not_first_time || !is_character()) return;
    if (EnemySubscribe* b = enemy_script.get()) b->set_enabled(false);
    setKinematic(true);
}

// ---- the limbs

void RagdollHelper::optimised_set_kinematic() {
    components.clear();
    colliders.clear();
    if (transform().child_count() == 0) return;
    // Only the first child's subtree is searched, which keeps the root's own body and capsule out
    // of setKinematic. A limb placed under another child would not be switched with the rest.
    GameObject* first = transform().child(0)->game_object();
    for (Rigidbody* rb : first->get_components_in_children<Rigidbody>(true)) components.emplace_back(rb);
    for (Collider* c : first->get_components_in_children<Collider>(true)) colliders.emplace_back(c);
}

// True hands the limbs to the animation, with kinematic bodies and colliders off; false hands them
// to physics, with free bodies and colliders on.
void RagdollHelper::setKinematic(bool newValue) {
    for (const Ref<Rigidbody>& r : components)
        if (Rigidbody* rb = r.get()) rb->set_kinematic(newValue);
    for (const Ref<Collider>& r : colliders)
        if (Collider* c = r.get()) c->set_enabled(!newValue);
}

// ---- the switch

void RagdollHelper::set_ragdolled(bool value) {
    // Two requests act: animated to ragdolled, and ragdolled to the blend. A repeated request is
    // ignored, and so is either one while the blend is running.
    if (value && state == RagdollState::animated) ragdoll_on();
    else if (!value && state == RagdollState::ragdolled) ragdoll_off();
}

void RagdollHelper::ragdoll_on() {
    setKinematic(false);
    Animator* a = anim.get();
    if (is_character()) {
        if (a) {
            // Both layers stay at 0 through the get-up; delay sets them back to 1 some time after
            // the blend has ended.
            a->set_layer_weight(1, 0);
            a->set_layer_weight(2, 0);
        }
        if (EnemySubscribe* b = enemy_script.get()) b->set_enabled(false);
    }
    // An animator left running would keep writing the bones over the pose that physics gives them.
    if (a) a->set_enabled(false);
    game_object()->set_layer(layer_slots::RagdollLayer);
    // The limbs carry the motion from here. A free root body would be moved by physics as well,
    // apart from the limbs; blend_step frees it again at the end.
    if (Rigidbody* rb = m_rigidbody.get()) rb->set_kinematic(true);
    state = RagdollState::ragdolled;
    if (NavMeshAgent* ag = agent.get()) ag->speed = 0;
    // Until the body stands again nothing walks the root: the agent would otherwise turn it
    // toward its path, or put it on its own idea of the ground, under the lying body.
    hold_agent();
}

void RagdollHelper::ragdoll_off() {
    setKinematic(true);
    ragdollingEndTime = static_cast<float>(time::game_time());
    Animator* a = anim.get();
    if (a) a->set_enabled(true);
    state = RagdollState::blendToAnim;
    realigned_ = false;
    // The lying pose has to be stored before the animator poses the bones again, because
    // blend_step starts from it. World positions are kept, so moving the root later does not shift
    // them.
    for (BodyPart& p : bodyParts) {
        if (GameObject* go = p.transform.get()) {
            p.storedPosition = go->transform().position();
            p.storedRotation = go->transform().rotation();
        }
    }
    if (a) {
        const Transform* lt = a->bone(HumanBone::LeftToes);
        const Transform* rt = a->bone(HumanBone::RightToes);
        if (lt && rt) ragdolledFeetPosition = (lt->position() + rt->position()) * 0.5f;
        if (const Transform* head = a->bone(HumanBone::Head)) ragdolledHeadPosition = head->position();
        if (const Transform* hips = a->bone(HumanBone::Hips)) {
            ragdolledHipPosition = hips->position();
            // Hips facing up: the body lies on its back.
            if (hips->forward().y > 0) a->set_bool(anim::GetUpFromBack, true);
            else a->set_bool(anim::GetUpFromBelly, true);
        }
    }
    if (CapsuleCollider* cap = enemy_collider.get()) cap->set_enabled(true);
    if (is_player())
        if (NavMeshAgent* ag = agent.get()) ag->speed = 3.5f;
}

// ---- the get-up blend

void RagdollHelper::late_update() {
    // blend_step reads the hips as the animator posed them and writes over the result, so it has
    // to come after the frame's animation.
    if (state == RagdollState::blendToAnim) blend_step();
}

// The root itself counts as part of the body; a null transform does not.
bool RagdollHelper::part_of_body(const Transform* t) const {
    return t && (t == &transform() || t->is_child_of(transform()));
}

// Shifts the root so that the animated hips land where the ragdoll's hips lay. With the root at x
// 3.2, the animated hips at 3 and the stored hips at 5, the root goes to 3.2 + (5 - 3) = 5.2.
// Without a hips bone nothing moves and realigned_ stays false.
void RagdollHelper::realign_root() {
    Animator* a = anim.get();
    Transform* hips = a ? a->bone(HumanBone::Hips) : nullptr;
    if (!hips) return;
    Vec3 root = transform().position() + (ragdolledHipPosition - hips->position());
    // The ground under the lying hips; never below 0, as the search starts there.
    float height = 0;
    // The highest hit wins, whatever order the hits come in: points at 0.1 and 0.4 give 0.4. The
    // body's own colliders are skipped, or it would be stood on top of itself.
    for (const physics::RaycastHit& h : physics::raycast_all(root, Vec3::down()))
        if (!part_of_body(h.transform())) height = std::max(height, h.point.y);
    root.y = height;
    // The root is put there, not walked there: the agent must not take the jump for a speed
    // and carry the body on with it once the blend stops moving the root.
    if (NavMeshAgent* ag = agent.get(); ag && ag->is_active_and_enabled()) ag->warp(root);
    transform().set_position(root);

    // Heights are dropped from both directions, so the turn matches the heading and leaves out the
    // slope of the lying body.
    Vec3 ragdoll_dir = ragdolledHeadPosition - ragdolledFeetPosition;
    ragdoll_dir.y = 0;
    const Transform* head = a->bone(HumanBone::Head);
    const Transform* lf = a->bone(HumanBone::LeftFoot);
    const Transform* rf = a->bone(HumanBone::RightFoot);
    if (!head || !lf || !rf) return;
    Vec3 animated_dir = head->position() - (lf->position() + rf->position()) * 0.5f;
    // The full length is the yardstick for the test below: at 1.6 the flattened line must measure
    // at least 0.8. An upright pose gives almost 0 and returns with realigned_ still false, so
    // blend_step tries again next frame.
    const float body_length = animated_dir.magnitude();
    animated_dir.y = 0;
    // The animator shows the lying get-up pose from the pass after it was switched back on; a
    // pose still standing has no head-to-feet line along the ground to turn by.
    if (animated_dir.magnitude() < 0.5f * body_length) return;
    // Set before the next test on purpose of order: a ragdoll with no head-to-feet line along the
    // ground keeps its heading, yet counts as realigned.
    realigned_ = true;
    if (ragdoll_dir.sqr_magnitude() < 1e-8f) return;
    transform().set_rotation(transform().rotation() *
                             from_to_rotation(animated_dir.normalized(), ragdoll_dir.normalized()));
}

void RagdollHelper::blend_step() {
    const float t = static_cast<float>(time::game_time());
    // A tiny slack so a frame that lands on the end of the window still realigns; at a low
    // frame rate the window may pass before the animator shows the lying pose, and the root is
    // then realigned once more, in the first frame that does.
    if (t <= ragdollingEndTime + mecanimToGetUpTransitionTime + 1e-5f || !realigned_) realign_root();
    // Weight 1 is the stored pose and 0 the animation. The clamp holds 1 during the transition
    // time; then, with a transition of 0.1 and a blend time of 0.5, the weight is 0.5 at 0.35
    // seconds after the end of the ragdoll and 0 from 0.6 on. The blend time must be above 0.
    const float b = std::clamp(
        1.0f - (t - ragdollingEndTime - mecanimToGetUpTransitionTime) / ragdollToMecanimBlendTime, 0.0f, 1.0f);
    Animator* a = anim.get();
    if (Transform* hips = a ? a->bone(HumanBone::Hips) : nullptr) {
        // Only the hips are blended. The limbs below follow them as children, while their own
        // joint angles come straight from the animator.
        for (const BodyPart& p : bodyParts) {
            if (p.transform.get() != hips->game_object()) continue;
            hips->set_position(lerp(hips->position(), p.storedPosition, b));
            hips->set_rotation(slerp(hips->rotation(), p.storedRotation, b));
            break;
        }
    }
    // The clamp yields an exact 0, so this comparison is reliable. The hand-over below runs once
    // per get-up, as the state set next stops late_update from calling again.
    if (b != 0.0f) return;
    state = RagdollState::animated;
    realigned_ = false;
    // Released only after the last move of the root, so the agent is warped to the final place.
    release_agent();
    if (is_character()) {
        game_object()->set_layer(layer_slots::Enemy);
        if (EnemySubscribe* e = enemy_script.get()) e->set_enabled(true);
        invoke("delay", kUpperLayersDelay);
    }
    if (is_player()) {
        game_object()->set_layer(layer_slots::Player);
        if (Player_Tps_Controller* c = get_component<Player_Tps_Controller>()) {
            if (GameObject* ui = c->car.drive_car_ui.get()) ui->set_active(false);
            if (GameObject* ui = c->car.player_control_ui.get()) ui->set_active(true);
        }
    }
    // The capsule has been on since ragdoll_off, so the root body has a shape to stand on when
    // physics takes it over.
    if (Rigidbody* rb = m_rigidbody.get()) rb->set_kinematic(false);
    // Both flags are cleared so the next fall can choose afresh; one left set would compete with
    // the other get-up.
    if (a) {
        a->set_bool(anim::GetUpFromBack, false);
        a->set_bool(anim::GetUpFromBelly, false);
    }
}

// ---- small operations

float RagdollHelper::body_health() const {
    // A character without a health component counts as alive with 1, so player_retrive can still
    // raise it.
    if (is_character()) {
        if (const Generic_Health_System* h = health_system.get()) return static_cast<float>(h->health);
        return 1;
    }
    if (const Player_Tps_Controller* c = get_component<Player_Tps_Controller>()) return c->health.player_health;
    return 1;
}

void RagdollHelper::player_retrive() {
    // A release that was scheduled before the body died stands nobody up.
    if (body_health() <= 0) return;
    ragdolled = false;
}

void RagdollHelper::ragdoll_to_anim_with_time() { invoke("player_retrive", 3.0f); }

void RagdollHelper::patrolling_now() {
    if (!is_character()) return;
    if (EnemySubscribe* b = enemy_script.get()) b->set_enabled(true);
    if (NavMeshAgent* a = agent.get()) a->speed = 0.5f;
}

void RagdollHelper::delay() {
    if (Animator* a = anim.get()) {
        a->set_layer_weight(1, 1);
        a->set_layer_weight(2, 1);
    }
}

// The damage lands after the wait, not at the contact, and the health component then decides. From
// health 40, a damage of 15 leaves 25 and the body gets up; a damage of 100 leaves -60 and it
// stays down through its death steps. From health 150, even 100 leaves 50 and the body rises.
Routine RagdollHelper::recover_ragdoll(int damage) {
    co_await wait_seconds(damage >= 100 ? kRecoverSecondsFatal : kRecoverSeconds);
    if (Generic_Health_System* h = health_system.get()) h->health_system_ai_ragdoll(damage);
}

// ---- contacts

void RagdollHelper::on_collision_enter(const Collision& collision) {
    // Contacts with walls or ground that have no rigid body are ignored.
    const Rigidbody* other = collision.rigidbody;
    if (!other || !collision.collider) return;
    // This is the other body's own speed, not the relative one, so running into something at rest
    // counts as 0.
    const float v = other->velocity().magnitude();
    if (is_character()) knock_down(collision, v);
    else if (is_player()) hero_struck(collision, v);
}

// Sets the AI type and action from the body's tag; a tag outside the table leaves both as they
// were.
void RagdollHelper::kind_change() {
    EnemySubscribe* b = enemy_script.get();
    if (!b) return;
    struct Kind {
        const char* tag;
        AI_Types ai;
        AI_Behaviour_Actions action;
    };
    static const Kind kinds[] = {
        {tags::Enemy_Civilian, AI_Types::Civilian_AI, AI_Behaviour_Actions::Fear_and_run},
        {tags::Enemy_Police, AI_Types::Police_AI, AI_Behaviour_Actions::Melee_Fight_and_shooting},
        {tags::Enemy_Gangster, AI_Types::Gangster_AI, AI_Behaviour_Actions::Melee_Fight_and_shooting},
        {tags::Enemy_Army, AI_Types::Army_AI, AI_Behaviour_Actions::Melee_Fight_and_shooting},
    };
    for (const Kind& k : kinds) {
        if (!compare_tag(k.tag)) continue;
        b->types_of_ai = k.ai;
        b->ai_behaviour_action = k.action;
        return;
    }
}

// A car contact can sound at any speed, but the fall needs more than kKnockDownSpeed. Damage then
// goes in steps: 15, 30 from kHardHitSpeed and 100 from kFatalHitSpeed.
void RagdollHelper::knock_down(const Collision& collision, float v) {
    const Collider& other = *collision.collider;
    const bool car = other.compare_tag(tags::AI_Cars);
    if (audio_source && (car || other.compare_tag(tags::Five_Star)))
        if (AudioSource* s = audio_source.get(); s && human_collide_car) s->play_one_shot(human_collide_car.get());
    EnemySubscribe* b = enemy_script.get();
    // Written as a negated test so that a speed that is not a number is turned away too.
    if (!(v > kKnockDownSpeed) || !b) return;
    b->set_enabled(false);
    // A body already lying or getting up ignores this, yet each further hit still schedules its
    // own damage below.
    ragdolled = true;
    if (v >= kFatalHitSpeed) {
        // The value 100 also selects the kRecoverSecondsFatal wait in recover_ragdoll.
        start_routine(recover_ragdoll(100));
        character_callouts::report_crime();
        if (car) {
            kind_change();
            // The root object of the car carries its script.
            GameObject* driver = nullptr;
            if (character_callouts::car_player_driver(other.transform().root().game_object(), driver))
                b->which_action_behaviour_should_perform_next(driver, 15);
        }
        return;
    }
    character_callouts::report_crime();
    start_routine(recover_ragdoll(v >= kHardHitSpeed ? 30 : 15));
    // The brain is given whoever caused the hit: the player when struck directly, or the player
    // found driving the car. Without such a driver no reaction is requested.
    if (other.compare_tag(tags::Player)) {
        b->which_action_behaviour_should_perform_next(other.game_object(), 5);
    } else if (car) {
        kind_change();
        // The collider hangs two levels under the car's script.
        const Transform* p = other.transform().parent();
        const Transform* gp = p ? p->parent() : nullptr;
        GameObject* driver = nullptr;
        if (gp && character_callouts::car_player_driver(gp->game_object(), driver))
            b->which_action_behaviour_should_perform_next(driver, 15);
    }
}

void RagdollHelper::hero_struck(const Collision& collision, float v) {
    const Rigidbody* other = collision.rigidbody;
    // A character's body is its own rigid body or one of its ragdoll limbs (they hang under
    // the character's root and carry no tag of their own).
    const bool character_body = is_character_tag(other->tag(), must_have_enemy) ||
                                is_character_tag(other->transform().root().game_object()->tag(), must_have_enemy);
    // Contact with a character, upright or as a ragdoll, does not fell the hero at any speed.
    if (!(v > kHeroFallSpeed) || character_body) return;
    ragdolled = true;
    // Damage comes first because a rise is scheduled only for a hero with health left.
    // player_retrive checks again when the timer fires, as more damage may arrive during the wait.
    const float left = character_callouts::damage_hero(game_object(), kHeroFallDamage);
    if (left > 0) invoke("player_retrive", kRecoverSeconds);
}

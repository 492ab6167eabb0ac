// A character's bare-handed fighting: the close-in approach, the random combo cycle, the
// facing, the hit events of the attack clips with their reactions on the hero, and the
// weapon-pickup target search.
#include <limits>

#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/physics/physics.h"
#include "game/characters/character_callouts.h"
#include "game/characters/enemy_subscribe.h"

using namespace engine;

namespace {
constexpr float kCloseInReach = 1.1f;   // metres: near enough to start hitting
constexpr float kCloseInSpeed = 2.0f;   // metres per second of the last approach
constexpr float kBlowRadius = 0.15f;    // metres around the striking limb
// Added to collider_of_enemy_when_fight_radius afresh each frame, so the growth does not pile up;
// the chase branch of fight_step sets the plain radius again.
constexpr float kFightCapsuleGrowth = 0.3f;
constexpr float kFacingRate = 250.0f;   // slerp factor per second toward the target
}  // namespace

// Switches off the previous combo's animator bool before its name is overwritten; in the other
// order the old bool would stay on with nothing left here to clear it.
void EnemySubscribe::combo_draw() {
    // r indexes names, so it must stay within 0 to 3; a fifth combo needs both the range and the
    // array extended.
    const int r = random::range(0, 4);
    rand = static_cast<float>(r);
    if (Animator* an = m_Animator.get(); an && !melee_combos_name.empty()) an->set_bool(melee_combos_name, false);
    const std::string* names[] = {&first_melee_combo_name, &secnd_melee_combo_name, &third_melee_combo_name,
                                  &fourth_melee_combo_name};
    melee_combos_name = *names[r];
}

void EnemySubscribe::melee_wait_and_combo() {
    time_to_melee_attack = random::range(min_time_to_melee_attack, max_time_to_melee_attack);
    combo_draw();
}

// Runs once per frame from fight_step while the target is within stopping distance.
// go_near_to_target latches the end of the approach; a chase frame clears it, so the steps in and
// the first draw happen again at the next close-in.
void EnemySubscribe::melee_cycle() {
    GameObject* t = target.get();
    if (!t) return;
    Animator* an = m_Animator.get();
    const float dt = time::delta_time();
    // 1. The last steps in.
    if (!go_near_to_target) {
        const Vec3 here = transform().position();
        const Vec3 there = t->transform().position();
        if (distance(here, there) > kCloseInReach) {
            // fight_step has set the agent's speed to 0, so this step moves the transform itself.
            // At 2 m/s a gap of 2.0 m shrinks to 1.1 m in about 0.45 s.
            transform().set_position(move_towards(here, there, kCloseInSpeed * dt));
            if (an) {
                an->set_bool(anim::has_short_guns, false);
                an->set_bool(anim::has_big_guns, false);
            }
        } else {
            Change_behaviour_AI_from_shooting_Imediate();
            go_near_to_target = true;
            melee_wait_and_combo();
        }
    }
    // 2. A blow for a second, then a wait.
    time_to_melee_attack -= dt;
    // The timer runs on below zero: a drawn wait of 2 s turns the combo bool on when it reaches 0
    // and leaves it on until -1, about a second later, when melee_wait_and_combo turns it off and
    // draws afresh.
    if (time_to_melee_attack <= 0 && an && !melee_combos_name.empty()) an->set_bool(melee_combos_name, true);
    if (time_to_melee_attack <= -1) melee_wait_and_combo();
    // 3.
    if (CapsuleCollider* cap = m_Capsule.get()) cap->set_radius(collider_of_enemy_when_fight_radius + kFightCapsuleGrowth);
    // 4. Facing the target.
    lookPos = t->transform().position() - transform().position();
    // Height is dropped so the body turns about the vertical only. A target straight above leaves
    // no direction to face, and the rotation is then kept.
    lookPos.y = 0;
    if (lookPos.sqr_magnitude() > 1e-8f) {
        rotation = look_rotation(lookPos);
        transform().set_rotation(slerp(transform().rotation(), rotation, kFacingRate * dt));
    }
}

// Tests a small sphere around the limb at the moment of the event; without a limb there is no
// blow. The reaction and the damage go to the root of the touched collider, because the tagged
// collider may sit on a child of the object that holds the Animator.
void EnemySubscribe::melee_hit(const GameObjectRef& limb, const char* reaction, int damage, const ClipRef& impact) {
    const GameObject* l = limb.get();
    if (!l) return;
    const Vec3 at = l->transform().position();
    std::vector<Collider*> found;
    physics::overlap_sphere(at, kBlowRadius, found);
    hit_front_hurt_boxes.assign(found.begin(), found.end());
    for (Collider* c : found) {
        if (!c->compare_tag(tags::Player)) continue;
        play_one_shot(impact);
        if (Animator* a = c->transform().root().game_object()->get_component<Animator>()) a->play(reaction);
        character_callouts::damage_hero(c->transform().root().game_object(), damage);
        if (ParticleSystem* blood = melee_blood.get()) {
            blood->transform().set_position(at);
            blood->play();
        }
    }
}

void EnemySubscribe::LeftPunchHitAnim() { melee_hit(Left_hand, anim::Hit_Front_Weak, 1, left_punch_hit_audio); }
void EnemySubscribe::RightPunchHitAnim() { melee_hit(Right_hand, anim::Hit_Front_Medium, 1, right_punch_hit_audio); }
void EnemySubscribe::MidKickLeftHitAnim() { melee_hit(Left_foot, anim::Hit_MidLeft_Medium, 2, left_kick_hit_audio); }
void EnemySubscribe::LeftPunchHitRoundAnim() {
    melee_hit(Left_hand, anim::Hit_High_Front_Right_Medium, 2, left_punch_hit_audio);
}
void EnemySubscribe::RightKickMidHitAnim() {
    melee_hit(Right_foot, anim::Hit_Mid_Kick_Right_Weak, 1, right_kick_hit_audio);
}

// These swing sounds need no overlap test, so they play whether or not the blow lands, unlike the
// impact clip in melee_hit.
void EnemySubscribe::Left_Punch_Sound_Effect() { play_one_shot(left_punch_idle_audio); }
void EnemySubscribe::Right_Punch_Sound_Effect() { play_one_shot(right_punch_idle_audio); }
void EnemySubscribe::Left_Kick_Sound_Effect() { play_one_shot(left_kick_idle_audio); }
void EnemySubscribe::Right_Kick_Sound_Effect() { play_one_shot(right_kick_idle_audio); }

// Squared distances order the same as real ones and need no root. The search starts from the
// character itself, so with no active candidate the target becomes its own object, not null; on a
// tie the first one found stays.
void EnemySubscribe::FindClosestTarget(const std::string& tag) {
    GameObject* best = game_object();
    float best_d = std::numeric_limits<float>::infinity();
    const Vec3 here = transform().position();
    for (GameObject* g : GameObject::find_objects_with_tag(tag)) {
        if (g == game_object() || !g->active_in_hierarchy()) continue;
        const float d = (g->transform().position() - here).sqr_magnitude();
        if (d < best_d) {
            best_d = d;
            best = g;
        }
    }
    target = best;
    if (NavMeshAgent* a = agent.get()) a->stopping_distance = tag == tags::Pickable ? 0.0f : 5.0f;
}

// Searches again only when the pickup it was heading for has been switched off; an active pickup,
// or a target with another tag, is left alone.
void EnemySubscribe::pickable_disbale_message_call() {
    const GameObject* t = target.get();
    if (t && t->compare_tag(tags::Pickable) && !t->active_self()) FindClosestTarget(tags::Pickable);
}

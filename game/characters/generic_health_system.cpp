#include "game/characters/generic_health_system.h"

#include "engine/core/time.h"
#include "engine/core/type_info.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/ragdoll_helper.h"
#include "game/player/player_tps_controller.h"

using namespace engine;

NIMBUS_REGISTER(Generic_Health_System) {
    using H = Generic_Health_System;
    t.field("health", &H::health)
        .field("m_anim", &H::m_anim)
        .field("ragdoll_script", &H::ragdoll_script)
        .field("agent", &H::agent)
        .field("enemy_subscribe", &H::enemy_subscribe)
        .field("rb", &H::rb)
        .field("collider_capsule", &H::collider_capsule)
        .field("money_pay_off", &H::money_pay_off)
        .field("life", &H::life)
        .field("died_in_life", &H::died_in_life);
    t.method("health_system_AI_Melee_Death", &H::health_system_AI_Melee_Death)
        .method("health_system_AI_Melee_force_fantacy_Death", &H::health_system_AI_Melee_force_fantacy_Death)
        .method("health_system_ai_ragdoll", &H::health_system_ai_ragdoll)
        .method("health_system_AI", &H::health_system_AI)
        .method("Enemy_Off", &H::Enemy_Off);
}

namespace {

// A component of another subsystem reached by its registered name, so a mission piece that
// an object carries is told without this module knowing its class.
Component* component_named(const GameObject& go, const char* type_name) { return go.get_component(type_name); }

// The object a registered reference field of `c` points at, or nullptr.
GameObject* referenced_object(Component& c, const char* field) {
    GameObject* out = nullptr;
    c.type().for_each_field([&](const FieldInfo& f) {
        if (out || f.name != field || !f.visit_refs) return;
        f.visit_refs(c, [&](RefBase& r) {
            if (!out) out = dynamic_cast<GameObject*>(r.get_object());
        });
    });
    return out;
}

}  // namespace

void Generic_Health_System::start() {
    m_anim = get_component<Animator>();
    ragdoll_script = get_component<RagdollHelper>();
    agent = get_component<NavMeshAgent>();
    enemy_subscribe = get_component<EnemySubscribe>();
    rb = get_component<Rigidbody>();
    collider_capsule = get_component<CapsuleCollider>();
    this_object_default_health_save = health;
    health = this_object_default_health_save;
}

void Generic_Health_System::on_enable() { restore_health(); }

void Generic_Health_System::on_disable() { restored_this_life_ = false; }

void Generic_Health_System::restore_health() {
    if (!enemy_subscribe || restored_this_life_) return;
    restored_this_life_ = true;
    ++life;
    health = this_object_default_health_save;
    // The animator keeps its parameters while the body rests; a re-used body must not come
    // back lying in its death or knock-out state.
    if (Animator* an = m_anim.get()) {
        an->set_int(anim::Health, health);
        an->set_bool(anim::Death, false);
    }
}

void Generic_Health_System::disable_brain() {
    if (EnemySubscribe* b = enemy_subscribe.get()) b->set_enabled(false);
}

void Generic_Health_System::drop_money() {
    const Vec3 at = transform().position();
    if (GameObject* t = money_pay_off.get()) instantiate(*t, at, Quat::identity());
    EnemySubscribe* b = enemy_subscribe.get();
    if (Player_Tps_Controller* p = Player_Tps_Controller::tps_controller.get())
        p->health.how_much_person_can_pay = b ? b->how_much_it_can_pay : 0;
}

void Generic_Health_System::put_gun_away() {
    if (EnemySubscribe* b = enemy_subscribe.get())
        if (GameObject* gun = b->Gun_to_be_active_while_shooting_AI.get()) gun->set_active(false);
}

void Generic_Health_System::report_to_mission() {
    EnemySubscribe* b = enemy_subscribe.get();
    if (!b || !b->mission_enemy) return;
    GameObject& go = *game_object();
    if (Component* judge = component_named(go, "enemy_death_mission_based")) {
        judge->call(go.compare_tag(tags::Enemy_Army) ? "army_mission_complate" : "mission_complete_enemy_death");
    } else if (Component* giver = component_named(go, "Give_player_target_to_enemy_mission_based")) {
        if (GameObject* counter = referenced_object(*giver, "multi_enemy_count_judge"))
            if (Component* multi = component_named(*counter, "multiple_enemy_death_judge_mission_based"))
                multi->call("mission_pass");
    }
    // Either way, a death on a body carrying the broadcaster reaches every subscribed judge; the
    // event is the class's own, so calling it through this body's instance is the singleton's.
    if (Component* d = component_named(go, "Delegate_Creator_mission_based")) d->call("call_event");
}

void Generic_Health_System::schedule_enemy_off() {
    died_in_life = life;
    enemy_off_due = time::game_time() + kEnemyOffDelay;
    invoke("Enemy_Off", kEnemyOffDelay);
}

void Generic_Health_System::Enemy_Off() {
    // Only the timer of this life's death, and only once it is due: a body re-used from the
    // pool is not switched off by the timer of the life before.
    if (!dead_this_life() || time::game_time() + 1e-4 < enemy_off_due) return;
    if (Rigidbody* body = rb.get()) body->set_kinematic(true);
    if (auto* brain = get_component<EnemySubscribe>()) brain->put_to_rest();
    else game_object()->set_active(false);
}

void Generic_Health_System::health_system_AI_Melee_Death(int damage) {
    const bool was_alive = health >= 1;
    health -= damage;
    if (health > 0 || !was_alive) return;
    Player_Tps_Controller::nearest_enemy_target_melee = nullptr;
    NavMeshAgent* a = agent.get();
    if (a) a->speed = 0;
    drop_money();
    if (a) a->set_enabled(false);
    put_gun_away();
    disable_brain();
    if (Rigidbody* body = rb.get()) body->set_kinematic(true);
    Animator* an = m_anim.get();
    if (an) an->play(anim::Down_Back_KO);
    if (CapsuleCollider* cap = collider_capsule.get()) cap->set_enabled(false);
    if (an) an->set_int(anim::Health, health);
    report_to_mission();
    schedule_enemy_off();
}

void Generic_Health_System::health_system_AI_Melee_force_fantacy_Death() {
    const bool was_alive = health >= 1;
    health = 0;
    if (!was_alive) return;
    Player_Tps_Controller::nearest_enemy_target_melee = nullptr;
    if (NavMeshAgent* a = agent.get()) a->speed = 0;
    drop_money();
    put_gun_away();
    report_to_mission();
    schedule_enemy_off();
}

void Generic_Health_System::health_system_ai_ragdoll(int damage) {
    const bool was_alive = health >= 1;
    health -= damage;
    RagdollHelper* rag = ragdoll_script.get();
    if (health >= 1) {
        // A survivor that lies as a ragdoll gets up; an animated one is unaffected.
        if (rag) rag->ragdolled = false;
        return;
    }
    if (!was_alive) return;
    put_gun_away();
    drop_money();
    disable_brain();
    if (rag) rag->ragdolled = true;
    if (CapsuleCollider* cap = collider_capsule.get()) cap->set_enabled(false);
    report_to_mission();
    schedule_enemy_off();
}

void Generic_Health_System::health_system_AI(int damage) {
    const bool was_alive = health >= 1;
    health -= damage;
    if (health > 0 || !was_alive) return;
    if (NavMeshAgent* a = agent.get()) {
        a->speed = 0;
        a->set_enabled(false);
    }
    drop_money();
    put_gun_away();
    disable_brain();
    if (Rigidbody* body = rb.get()) body->set_kinematic(true);
    if (Animator* an = m_anim.get()) an->set_bool(anim::Death, true);
    if (CapsuleCollider* cap = collider_capsule.get()) cap->set_enabled(false);
    report_to_mission();
    schedule_enemy_off();
}

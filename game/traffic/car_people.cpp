// The people a car deals with: its driver (copied once at start-up, seated on every
// activation, let out of a police car, hurt when the car explodes) and everyone the blast
// throws, the hero included.
#include "engine/animation/animator.h"
#include "engine/math/random.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/generic_health_system.h"
#include "game/characters/ragdoll_helper.h"
#include "game/player/player_tps_controller.h"
#include "game/traffic/main_car_ai_script.h"

using engine::GameObject;
using engine::Vec3;

namespace {

void set_ragdolled(GameObject& body, bool on) {
    if (auto* r = body.get_component<RagdollHelper>()) r->ragdolled = on;
}

// The hero's health after `damage`, through his own health entry point (bar, defeat, panel).
float hero_damage(GameObject& hero, int damage) {
    auto* c = hero.get_component<Player_Tps_Controller>();
    if (!c) return 0;
    return c->player_health_functionality(damage);
}

}  // namespace

void main_car_ai_script::make_driver() {
    // An empty template list leaves the car without a driver (the draw over [0, -1) would
    // otherwise index an empty list).
    if (Drivers.empty()) return;
    rand_numb_generator_for_driver = engine::random::range(0, static_cast<int>(Drivers.size()) - 1);
    if (environment_car) return;
    const GameObject* tmpl = Drivers[static_cast<std::size_t>(rand_numb_generator_for_driver)].get();
    GameObject* seat = car_sit_transform.get();
    if (!tmpl || !seat) return;
    GameObject* d = engine::instantiate(*tmpl, seat->transform().position(), engine::Quat::identity());
    Driver = d;
    if (compare_tag(tags::Five_Star)) {
        d->transform().set_position_and_rotation(seat->transform().position(), seat->transform().rotation());
        d->transform().set_parent(&seat->transform());
        d->set_active(true);
        if (GameObject* b = main_body_collider.get()) b->set_layer(engine::layers::index_of(layer_names::five_star_cop));
    } else {
        d->set_active(false);
    }
    driver_enemy_subscribe_script = d->get_component<EnemySubscribe>();
    driver_health_system = d->get_component<Generic_Health_System>();
    driver_anim = d->get_component<engine::Animator>();
    driver_rigid = d->get_component<engine::Rigidbody>();
    driver_capsule = d->get_component<engine::CapsuleCollider>();
    driver_agent = d->get_component<engine::NavMeshAgent>();
}

void main_car_ai_script::seat_driver() {
    GameObject* d = Driver.get();
    GameObject* seat = car_sit_transform.get();
    if (!d || !seat) return;
    d->transform().set_position_and_rotation(seat->transform().position(), seat->transform().rotation());
    d->transform().set_parent(&seat->transform());
    EnemySubscribe* brain = driver_enemy_subscribe_script.get();
    if (brain) brain->types_of_ai = AI_Types::Sit_in_car;
    d->set_active(true);
    if (brain) brain->ai_behaviour_action = AI_Behaviour_Actions::Sit_Car;
    if (engine::Animator* a = driver_anim.get()) {
        a->set_bool(anim::Sit_Idle_In_Car, true);
        a->set_bool(anim::out_car, false);  // a driver thrown out last time sits still again
    }
    if (engine::Rigidbody* rb = driver_rigid.get()) rb->set_kinematic(true);
    if (engine::CapsuleCollider* c = driver_capsule.get()) c->set_enabled(false);
    if (engine::NavMeshAgent* a = driver_agent.get()) a->set_enabled(false);
    if (Generic_Health_System* h = driver_health_system.get()) h->health = 100;
}

void main_car_ai_script::release_officer() {
    GameObject* d = Driver.get();
    if (!d) return;
    EnemySubscribe* brain = driver_enemy_subscribe_script.get();
    if (brain) {
        brain->types_of_ai = AI_Types::Police_AI;
        brain->ai_behaviour_action = AI_Behaviour_Actions::Melee_Fight_and_shooting;
        brain->destroyed_at_rest = true;  // out of the car it belongs to no pool
    }
    if (engine::CapsuleCollider* c = driver_capsule.get()) c->set_enabled(true);
    if (engine::NavMeshAgent* a = driver_agent.get()) a->set_enabled(true);
    if (brain) brain->define_statically_target(target.get());
    if (engine::Animator* a = driver_anim.get()) a->set_bool(anim::Sit_Idle_In_Car, false);
    d->transform().set_parent(nullptr);
    not_more_police = true;
    if (engine::Rigidbody* rb = driver_rigid.get()) rb->set_kinematic(false);
    check_player = false;
}

void main_car_ai_script::hurt_seated_driver() {
    // Only a driver sitting in this car is hurt: one dragged out long ago stays unhurt (the
    // reference stays, since a re-used car seats its driver again).
    GameObject* d = seated_driver();
    if (!d) return;
    if (Generic_Health_System* h = driver_health_system.get()) h->health_system_ai_ragdoll(100);
    set_ragdolled(*d, true);
}

void main_car_ai_script::blast_character(engine::Collider& c) {
    engine::Rigidbody* rb = c.attached_rigidbody();
    if (!rb) return;
    rb->add_explosion_force(200, transform().position(), 5);
    GameObject* body = rb->game_object();
    if (!body) return;
    set_ragdolled(*body, true);
    if (auto* h = body->get_component_in_parent<Generic_Health_System>()) h->health_system_ai_ragdoll(100);
}

void main_car_ai_script::blast_hero(GameObject& hero) {
    if (auto* rb = hero.get_component<engine::Rigidbody>()) rb->add_explosion_force(200, transform().position(), 5);
    set_ragdolled(hero, true);
    if (hero_damage(hero, 100) > 0) set_ragdolled(hero, false);
}

void main_car_ai_script::rescue_hero_from_seat() {
    // The hero is taken out whenever this car is in his car sequence (walking to its door,
    // seated, getting out), not only once the door has closed: otherwise an explosion while
    // getting in or out would leave him in the steps of a wreck, or switch him off with it.
    Player_Tps_Controller* pc = Player_Tps_Controller::tps_controller.get();
    const bool in_sequence = hero_in_sequence(pc);
    // One who finished getting out in the 0.2 s since the blast was still out of its reach
    // (his capsule was off), and is thrown now.
    const bool caught = in_sequence || hero_at_door_at_blast;
    hero_at_door_at_blast = false;
    GameObject* seat = car_sit_transform.get();
    GameObject* hero = nullptr;
    if (seat)
        for (engine::Transform* c : seat->transform().children())
            if (c->game_object()->compare_tag(tags::Player) && c->game_object()->active_self()) hero = c->game_object();
    check_player = false;
    if (!hero) {
        // Still on the way to the door: back on foot, and the blast reaches him as it reaches
        // the street (his capsule was off, so the blast's query missed him).
        if (!caught || !pc) return;
        if (in_sequence) pc->player_things_recover_after_blast();
        GameObject* walker = pc->game_object();
        if ((walker->transform().position() - transform().position()).magnitude() <= kBlastRadius)
            blast_hero(*walker);
        return;
    }
    if (auto* hc = hero->get_component<Player_Tps_Controller>()) hc->player_things_recover_after_blast();
    set_ragdolled(*hero, true);
    if (hero_damage(*hero, 100) > 0) set_ragdolled(*hero, false);
    hero->transform().set_parent(nullptr);
}

bool main_car_ai_script::hero_in_sequence(const Player_Tps_Controller* pc) const {
    return pc && pc->car.Drive && pc->car.car() == static_cast<const Hero_Drivable*>(this);
}

engine::NavMeshObstacle* main_car_ai_script::nav_obstacle() const {
    return get_component<engine::NavMeshObstacle>();
}

GameObject* main_car_ai_script::seated_driver() const {
    GameObject* d = Driver.get();
    GameObject* seat = car_sit_transform.get();
    if (!d || !seat || !d->active_in_hierarchy() || d->transform().parent() != &seat->transform()) return nullptr;
    return d;
}

void main_car_ai_script::hold_for_hero() {
    inputY = 0;
    if (!check_player) isbrake = true;
}

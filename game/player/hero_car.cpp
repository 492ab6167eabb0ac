// The car sequence: the buttons, the events and the late update's steps, in the game's order.
#include "game/player/hero_car.h"

#include <string>

#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "game/camera/free_look_cam.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/generic_health_system.h"
#include "game/characters/ragdoll_helper.h"
#include "game/foundation/vocabulary.h"
#include "game/frontend/touch_joystick_optimise.h"
#include "game/player/hero_drivable.h"
#include "game/player/player_shared.h"
#include "game/player/third_person_character.h"
#include "game/player/third_person_user_control.h"

using namespace engine;

namespace {

constexpr float kDoorReach = 0.5f;       // the walk ends this close to the door point
constexpr float kTurnSpeed = 550.0f;     // degrees per second: facing along the door
constexpr float kDoorOpenSpeed = 300.0f;  // degrees per second
constexpr float kDoorCloseSpeed = 400.0f;  // after sitting down
constexpr float kSlideSpeed = 3.0f;      // metres per second: into the seat, out to the door
constexpr float kStepOutTurnSpeed = 250.0f;
constexpr int kDragOutDamage = 10;

const Quat kDoorOpen = Quat::euler(0, 45, 0);
const Quat kDoorClosed = Quat::identity();

using Rig = AbstractTargetFollower::UpdateType;

void set_rig_mode(const Car_Parts& c, Rig mode) {
    if (c.hero.rig) c.hero.rig->m_UpdateType = mode;
}
void rig_follow(const Car_Parts& c, GameObject* who) {
    if (c.hero.rig) c.hero.rig->SetTarget(who);
}
bool door_at(const GameObject* door, Quat q) {
    return door && approx_equal(door->transform().local_rotation(), q);
}
void turn_door(GameObject* door, Quat q, float degrees_per_second) {
    if (!door) return;
    Transform& t = door->transform();
    t.set_local_rotation(rotate_towards(t.local_rotation(), q, time::delta_time() * degrees_per_second));
}
// The door's parent object switched off means the car was put away (rested or wrecked).
bool car_gone(const GameObject* door) {
    const Transform* p = door ? door->transform().parent() : nullptr;
    return p && !p->game_object()->active_in_hierarchy();
}
// Keeps the yaw: the x and z parts of the rotation dropped and the rest normalised.
void level(Transform& t) {
    const Quat q = t.rotation();
    t.set_rotation(Quat{0, q.y, 0, q.w}.normalized());
}
// The car of a seat trigger: the nearest ancestor carrying the car's script (the trigger sits
// under the door area, under the car; a pooled car may sit under its pool's object). By type
// name, so the player module needs no include of the car's script.
Component* car_of_seat(const GameObject& seat_trigger) {
    for (Transform* t = seat_trigger.transform().parent(); t; t = t->parent())
        if (Component* script = t->game_object()->get_component(std::string("main_car_ai_script"))) return script;
    return nullptr;
}
GameObject* door_point(const Hero_Drivable& car) {
    GameObject* area = car.door_area();
    if (!area || area->transform().child_count() < 2) return nullptr;
    return area->transform().child(1)->game_object();
}

}  // namespace

Hero_Drivable* Hero_Car::car() const {
    return dynamic_cast<Hero_Drivable*>(car_ai_get_components.get());
}

GameObject* Hero_Car::driving() const {
    const Hero_Drivable* vehicle = car();
    if (!Drive || !vehicle || !vehicle->player_driving()) return nullptr;
    return car_ai_get_components->game_object();
}

void Hero_Car::start_visit(GameObject& hero) {
    agent = hero.get_component<NavMeshAgent>();
    obstacle_player = hero.get_component<NavMeshObstacle>();
    Drive = false;
    clear_steps();
    player_shared.not_allowed_to_walk = false;
    player_shared.switch_camera_towards_car = false;
}

void Hero_Car::clear_steps() {
    go_towards_car_door = car_door_open_smoothness = car_door_close_smoothness = false;
    get_out_of_car = close_door_outing_car = false;
}

bool Hero_Car::seat_entered(Collider& seat) {
    if (!seat.compare_tag(tags::car_sit_trigger) || Drive) return false;
    player_detail::set_active(car_drive_btn, true);
    object_that_hit = seat.game_object();
    return true;
}

void Hero_Car::seat_left(Collider& seat) {
    if (!seat.compare_tag(tags::car_sit_trigger)) return;
    player_detail::set_active(car_drive_btn, false);
    car_ai_get_components = car_of_seat(*seat.game_object());
}

// ------------------------------------------------------------------ entering

void Hero_Car::drive_car(const Car_Parts& c) {
    set_rig_mode(c, Rig::LateUpdate);
    player_detail::set_active(near_bullet_sound, false);
    player_detail::set_active(car_drive_btn, false);
    Drive = true;
    if (GameObject* seat_trigger = object_that_hit.get()) car_drive_door_functionality(seat_trigger, c);
    if (c.kick_btn) c.kick_btn->set_active(false);
}

void Hero_Car::car_drive_door_functionality(GameObject* object_that_collide, const Car_Parts& c) {
    if (!object_that_collide) return;
    car_ai_get_components = car_of_seat(*object_that_collide);
    Hero_Drivable* vehicle = car();
    if (!vehicle) return;
    object_hit_obstacle_car_ai = vehicle->nav_obstacle();
    if (NavMeshObstacle* o = object_hit_obstacle_car_ai.get()) o->set_enabled(true);
    sit_place = vehicle->seat_node();
    driver = vehicle->seated_driver();
    car_door = vehicle->door_node();
    target = door_point(*vehicle);
    character_components(false, c);
    go_towards_car_door = true;
}

void Hero_Car::character_components(bool active, const Car_Parts& c) {
    if (c.tp_character) c.tp_character->set_enabled(active);
    if (c.user_control) c.user_control->set_enabled(active);
    if (c.capsule) c.capsule->set_enabled(active);
    if (c.hero.body) c.hero.body->set_kinematic(!active);
    // The sequence places the hero itself (the agent, the slides); with the locomotion off the
    // animator would otherwise move him by the clips' root motion too.
    if (c.hero.animator) c.hero.animator->set_apply_root_motion(active);
}

void Hero_Car::car_door_functionality_when_needed(const Car_Parts& c) {
    if (Hero_Drivable* vehicle = car()) vehicle->hold_for_hero();
    if (car_gone(car_door.get())) {
        open_door_only_when_there_is_Car(c);
        return;
    }
    if (c.hero.self && sit_place) c.hero.self->set_parent(&sit_place->transform());
}

void Hero_Car::Open_car_door(const Car_Parts& c) {
    player_detail::set_bool(c.hero.animator, anim::drive_car, true);
}

void Hero_Car::door_open_event() {
    player_detail::play_on(car_door_audio_source.get(), car_door_open_sound);
    car_door_open_smoothness = true;
}

void Hero_Car::door_roll_event() {
    player_detail::play_on(car_door_audio_source.get(), car_door_close_sound);
    player_detail::set_active(player_control_ui, false);
    player_detail::set_active(drive_car_ui, true);
    car_door_close_smoothness = true;
    player_detail::set_active(car_exit_btn, true);
}

// ------------------------------------------------------------------ leaving

void Hero_Car::Exit_car(const Car_Parts& c) {
    Hero_Drivable* vehicle = car();
    if (!vehicle) return;
    set_rig_mode(c, Rig::FixedUpdate);
    vehicle->set_throttle(0);
    target = door_point(*vehicle);
    car_door = vehicle->door_node();
    player_detail::set_active(car_exit_btn, false);
    player_detail::set_bool(c.hero.animator, anim::drive_car, false);
    player_detail::set_bool(c.hero.animator, anim::exit_car, true);
}

void Hero_Car::out_of_car() {
    player_detail::play_on(car_door_audio_source.get(), car_door_open_sound);
    player_detail::set_active(player_control_ui, true);
    player_detail::set_active(drive_car_ui, false);
    get_out_of_car = true;
}

void Hero_Car::out_car_door_close() {
    player_detail::play_on(car_door_audio_source.get(), car_door_close_sound);
    close_door_outing_car = true;
    player_detail::set_active(near_bullet_sound, true);
}

void Hero_Car::open_door_only_when_there_is_Car(const Car_Parts& c) {
    go_towards_car_door = false;
    if (NavMeshAgent* a = agent.get()) a->set_enabled(false);
    target = nullptr;
    character_components(true, c);
    Drive = false;
    player_detail::set_bool(c.hero.animator, anim::drive_car, false);
    // A seat reached before the car went away leaves its steps behind; the next entry starts
    // from the walk.
    clear_steps();
    if (c.hero.self) c.hero.self->set_parent(nullptr);
    set_rig_mode(c, Rig::FixedUpdate);
}

void Hero_Car::player_things_recover_after_blast(const Car_Parts& c) {
    set_rig_mode(c, Rig::FixedUpdate);
    if (Hero_Drivable* vehicle = car()) {
        vehicle->set_throttle(0);
        target = door_point(*vehicle);
        car_door = vehicle->door_node();
    }
    player_detail::set_active(car_exit_btn, false);
    player_detail::set_bool(c.hero.animator, anim::drive_car, false);
    player_detail::set_bool(c.hero.animator, anim::exit_car, true);

    if (c.camera_pivot) c.camera_pivot->transform().set_local_position(c.first_pos);
    player_detail::set_active(near_bullet_sound, true);
    character_components(true, c);
    Drive = false;
    player_detail::set_bool(c.hero.animator, anim::exit_car, false);
    player_shared.not_allowed_to_walk = false;
    player_shared.switch_camera_towards_car = false;
    if (c.hero.self) level(*c.hero.self);
    rig_follow(c, c.player_from_tag);
    // Whatever step the blast cut short ends too, and the walk's agent stops: the next entry
    // starts from the walk, and no door or seat step runs on a car that is gone.
    clear_steps();
    if (NavMeshAgent* a = agent.get()) a->set_enabled(false);
    if (NavMeshObstacle* o = obstacle_player.get()) o->set_enabled(true);
    // Back on foot, so back to the play controls: the door step that swaps them never comes,
    // and a hero who lives through the blast would be left with the pedals and no HUD.
    player_detail::set_active(player_control_ui, true);
    player_detail::set_active(drive_car_ui, false);
}

void Hero_Car::leave_on_revival(const Car_Parts& c) {
    if (!Drive) return;
    Hero_Drivable* vehicle = car();
    // The revival has the camera stop following until the hero is home again.
    GameObject* followed = c.hero.rig ? c.hero.rig->Target() : nullptr;
    player_things_recover_after_blast(c);
    rig_follow(c, followed);
    if (c.hero.self) c.hero.self->set_parent(nullptr);
    if (!vehicle) return;
    vehicle->set_player_driving(false);
    vehicle->BrakeApply_whenplayergetoutofcar();
}

// ------------------------------------------------------------------ the late update's car part

void Hero_Car::car_section(const Car_Parts& c, const GameObjectRef& move_hint) {
    if (Touch_joystick_optimise::move_joystick_touch) {
        player_detail::tutorial_hint_done(move_hint, 2);
        if (!player_shared.not_allowed_to_walk) {
            open_door_only_when_there_is_Car(c);
            return;
        }
    }
    if (go_towards_car_door) walk_to_door(c);
    if (!Drive) return;  // abandoned on the way
    if (car_door_open_smoothness) open_and_sit(c);
    if (!Drive) return;
    if (car_door_close_smoothness) close_and_drive(c);
    if (get_out_of_car) step_out(c);
    if (close_door_outing_car) close_after_leaving(c);
}

void Hero_Car::walk_to_door(const Car_Parts& c) {
    GameObject* point = target.get();
    Transform* self = c.hero.self;
    if (!point || !self) return;
    if (NavMeshObstacle* o = obstacle_player.get()) o->set_enabled(false);
    NavMeshAgent* a = agent.get();
    if (a) {
        a->set_enabled(true);
        a->set_destination(point->transform().position());
    }
    // Move animates the walk; the agent carries him (Move's ground check would switch the
    // root motion back on).
    auto animate = [&](Vec3 v) {
        if (c.tp_character) c.tp_character->Move(v, false, false);
        if (c.hero.animator) c.hero.animator->set_apply_root_motion(false);
    };
    if ((self->position() - point->transform().position()).magnitude() > kDoorReach) {
        animate(a ? a->desired_velocity() : Vec3{});
        return;
    }
    car_door_functionality_when_needed(c);
    if (!Drive) return;
    animate(Vec3{});
    const Quat want = point->transform().local_rotation();
    const Quat now = self->local_rotation();
    const Quat turned = approx_equal(now, want)
                            ? want  // close enough: land on it, or the turn would never end
                            : rotate_towards(now, want, time::delta_time() * kTurnSpeed);
    self->set_local_rotation(turned);
    if (turned.x == want.x && turned.y == want.y && turned.z == want.z) {
        if (a) a->set_enabled(false);
        go_towards_car_door = false;
        player_shared.not_allowed_to_walk = true;
        Open_car_door(c);
    }
}

void Hero_Car::open_and_sit(const Car_Parts& c) {
    GameObject* door = car_door.get();
    if (!door_at(door, kDoorOpen)) {
        turn_door(door, kDoorOpen, kDoorOpenSpeed);
        return;
    }
    GameObject* seat = sit_place.get();
    Transform* self = c.hero.self;
    if (!seat || !self) return;
    // Seated ends the step once the driver is out too: the hero may reach the seat first (his
    // walk ends up to half a metre short of the door point), and a driver left half-way would
    // ride on in the seat beside him.
    if (approx_equal(self->position(), seat->transform().position()) && !driver_in_seat()) {
        car_door_open_smoothness = false;
        if (car_gone(door)) {
            open_door_only_when_there_is_Car(c);
            return;
        }
    }
    self->set_position(move_towards(self->position(), seat->transform().position(),
                                    time::delta_time() * kSlideSpeed));
    self->set_rotation(seat->transform().rotation());
    drag_out_driver(c);
}

bool Hero_Car::driver_in_seat() const {
    const GameObject* d = driver.get();
    const GameObject* seat = sit_place.get();
    return d && seat && d->active_in_hierarchy() && d->transform().parent() == &seat->transform();
}

void Hero_Car::drag_out_driver(const Car_Parts& c) {
    GameObject* d = driver.get();
    GameObject* point = target.get();
    // Only a driver still in the seat is dragged out: once thrown it is the street's, so the
    // drag-out happens once per entry, however long the hero takes to sit down.
    if (!driver_in_seat() || !point) return;
    const Vec3 door_pos = point->transform().position();
    if (!approx_equal(d->transform().position(), door_pos)) {
        d->transform().set_position(move_towards(d->transform().position(), door_pos,
                                                 time::delta_time() * kSlideSpeed));
        if (auto* ragdoll = d->get_component<RagdollHelper>()) ragdoll->set_enabled(true);
        if (auto* a = d->get_component<Animator>()) a->set_bool(anim::out_car, true);
        return;
    }
    auto* ragdoll = d->get_component<RagdollHelper>();
    if (ragdoll) ragdoll->ragdolled = true;
    if (auto* h = d->get_component<Generic_Health_System>()) h->health -= kDragOutDamage;
    if (auto* brain = d->get_component<EnemySubscribe>()) {
        struct Answer {
            const char* tag;
            AI_Types kind;
            AI_Behaviour_Actions action;
        };
        static constexpr Answer answers[] = {
            {tags::Enemy_Civilian, AI_Types::Civilian_AI, AI_Behaviour_Actions::Fear_and_run},
            {tags::Enemy_Police, AI_Types::Police_AI, AI_Behaviour_Actions::Melee_Fight_and_shooting},
            {tags::Enemy_Gangster, AI_Types::Gangster_AI, AI_Behaviour_Actions::Melee_Fight_and_shooting},
            {tags::Enemy_Army, AI_Types::Army_AI, AI_Behaviour_Actions::Melee_Fight_and_shooting},
        };
        for (const Answer& ans : answers) {
            if (!d->compare_tag(ans.tag)) continue;
            brain->types_of_ai = ans.kind;
            brain->ai_behaviour_action = ans.action;
        }
        if (auto* a = d->get_component<NavMeshAgent>()) a->set_enabled(true);
        brain->define_statically_target(c.hero.self ? c.hero.self->game_object() : nullptr);
    } else if (auto* a = d->get_component<NavMeshAgent>()) {
        a->set_enabled(true);
    }
    if (auto* a = d->get_component<Animator>()) a->set_bool(anim::Sit_Idle_In_Car, false);
    d->transform().set_parent(nullptr);
    if (ragdoll) ragdoll->ragdoll_to_anim_with_time();
}

void Hero_Car::close_and_drive(const Car_Parts& c) {
    GameObject* door = car_door.get();
    turn_door(door, kDoorClosed, kDoorCloseSpeed);
    if (!door_at(door, kDoorClosed)) return;
    if (Hero_Drivable* vehicle = car()) vehicle->set_player_driving(true);
    rig_follow(c, c.player_from_tag);
    set_rig_mode(c, Rig::FixedUpdate);
    player_shared.switch_camera_towards_car = true;
    car_door_close_smoothness = false;
    if (NavMeshObstacle* o = object_hit_obstacle_car_ai.get()) o->set_enabled(false);
}

void Hero_Car::step_out(const Car_Parts& c) {
    GameObject* door = car_door.get();
    GameObject* point = target.get();
    Transform* self = c.hero.self;
    if (door_at(door, kDoorOpen) && point && self) {
        const Transform& to = point->transform();
        if (approx_equal(self->position(), to.position()) && approx_equal(self->rotation(), to.rotation()))
            get_out_of_car = false;
        if (c.camera_pivot) c.camera_pivot->transform().set_local_position(c.first_pos);
        rig_follow(c, c.player_from_tag);
        const float dt = time::delta_time();
        self->set_position(move_towards(self->position(), to.position(), dt * kSlideSpeed));
        self->set_rotation(rotate_towards(self->rotation(), to.rotation(), dt * kStepOutTurnSpeed));
    }
    if (Hero_Drivable* vehicle = car()) {
        vehicle->set_player_driving(false);
        vehicle->BrakeApply_whenplayergetoutofcar();
    }
    turn_door(door, kDoorOpen, kDoorOpenSpeed);
}

void Hero_Car::close_after_leaving(const Car_Parts& c) {
    GameObject* door = car_door.get();
    if (door_at(door, kDoorClosed) || !door) {
        character_components(true, c);
        close_door_outing_car = false;
        Drive = false;
        player_detail::set_bool(c.hero.animator, anim::exit_car, false);
        if (c.hero.self) c.hero.self->set_parent(nullptr);
        player_shared.not_allowed_to_walk = false;
        player_shared.switch_camera_towards_car = false;
        if (c.hero.self) level(*c.hero.self);
        if (NavMeshObstacle* o = obstacle_player.get()) o->set_enabled(true);
    }
    // After the test, so the test sees the previous frame's door.
    turn_door(door, kDoorClosed, kDoorOpenSpeed);
}

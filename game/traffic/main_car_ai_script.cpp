// The city car: set-up, activation, the mode step, braking and the horn chain.
#include "game/traffic/main_car_ai_script.h"

#include "engine/core/time.h"
#include "game/characters/character_callouts.h"
#include "game/frontend/pause_functionality.h"
#include "game/traffic/path_maker.h"

using engine::GameObject;
using engine::Vec3;

NIMBUS_REGISTER(main_car_ai_script) {
    using C = main_car_ai_script;
    t.field("mission_car", &C::mission_car)
        .field("environment_car", &C::environment_car)
        .field("isbrake", &C::isbrake)
        .field("path_ref", &C::path_ref)
        .field("currentnode", &C::currentnode)
        .field("Sensor_collider", &C::Sensor_collider)
        .field("start_method_has_passed", &C::start_method_has_passed)
        .field("distance_measure_sqrt", &C::distance_measure_sqrt)
        .field("cam", &C::cam)
        .field("distance_measure_car_cam", &C::distance_measure_car_cam)
        .field("inputY", &C::inputY)
        .field("inputX", &C::inputX)
        .field("tiresOnGround", &C::tiresOnGround)
        .field("FtiresOnGround", &C::FtiresOnGround)
        .field("BtiresOnGround", &C::BtiresOnGround)
        .field("horsepower", &C::horsepower)
        .field("steering", &C::steering)
        .field("tireGrip", &C::tireGrip)
        .field("horsepower_save", &C::horsepower_save)
        .field("steering_save", &C::steering_save)
        .field("tiregrip_save", &C::tiregrip_save)
        .field("player_horse_power", &C::player_horse_power)
        .field("player_steering", &C::player_steering)
        .field("player_tire_grip", &C::player_tire_grip)
        .field("main_body_collider", &C::main_body_collider)
        .field("xVel", &C::xVel)
        .field("zVel", &C::zVel)
        .field("touchLB", &C::touchLB)
        .field("touchLF", &C::touchLF)
        .field("touchRB", &C::touchRB)
        .field("touchRF", &C::touchRF)
        .field("Body", &C::Body)
        .field("Wheel_Meshes", &C::Wheel_Meshes)
        .field("Wheel_Colliders", &C::Wheel_Colliders)
        .field("Exploded_objects_parent", &C::Exploded_objects_parent)
        .field("Car_health", &C::Car_health)
        .field("all_exploding_objects", &C::all_exploding_objects)
        .field("rigid_for_exploded_objects", &C::rigid_for_exploded_objects)
        .field("explode_once", &C::explode_once)
        .field("tag_must", &C::tag_must)
        .field("car_health_down_smoke", &C::car_health_down_smoke)
        .field("car_health_smoke_bool", &C::car_health_smoke_bool)
        .field("check_player", &C::check_player)
        .field("police_car", &C::police_car)
        .field("once", &C::once)
        .field("center_of_mass", &C::center_of_mass)
        .field("car_audio_source", &C::car_audio_source)
        .field("car_collision_audiosource", &C::car_collision_audiosource)
        .field("car_horn", &C::car_horn)
        .field("car_collide_sound", &C::car_collide_sound)
        .field("human_collide_sound", &C::human_collide_sound)
        .field("car_Trigger", &C::car_Trigger)
        .field("car_trigger_radius", &C::car_trigger_radius)
        .field("car_sit_transform", &C::car_sit_transform)
        .field("car_door", &C::car_door)
        .field("Drivers", &C::Drivers)
        .field("Driver", &C::Driver)
        .field("Player_Driver", &C::Player_Driver)
        .field("driver_enemy_subscribe_script", &C::driver_enemy_subscribe_script)
        .field("driver_anim", &C::driver_anim)
        .field("driver_rigid", &C::driver_rigid)
        .field("driver_capsule", &C::driver_capsule)
        .field("driver_agent", &C::driver_agent)
        .field("driver_health_system", &C::driver_health_system)
        .field("collision_particle", &C::collision_particle)
        .field("particle_for_collision", &C::particle_for_collision)
        .field("path", &C::path)
        .field("car_rigidbody", &C::car_rigidbody)
        .field("car_speed_axis", &C::car_speed_axis)
        .field("rand_numb_generator_for_driver", &C::rand_numb_generator_for_driver)
        .field("target", &C::target)
        .field("police_distance_measure_sqrt", &C::police_distance_measure_sqrt)
        .field("police_idle_pos", &C::police_idle_pos)
        .field("not_more_police", &C::not_more_police)
        .field("pause_once", &C::pause_once);
    // The horn chain passes two of these names to invoke as strings, so renaming repeat_horn or
    // repeat_horn2 means changing the string here and at the call.
    t.method("BrakeApply", &C::BrakeApply)
        .method("No_Brake", &C::No_Brake)
        .method("BrakeApply_whenplayergetoutofcar", &C::BrakeApply_whenplayergetoutofcar)
        .method("repeat_horn", &C::repeat_horn)
        .method("repeat_horn2", &C::repeat_horn2)
        .method("Explode", &C::Explode)
        .method("Blast_surrounding_effect", &C::Blast_surrounding_effect)
        .method("time", &C::time)
        .method("deactive", &C::deactive);
}

NIMBUS_REGISTER(car_mechanics) { (void)t; }
NIMBUS_REGISTER(explode_force) { (void)t; }

// A collider with fewer than two ancestors gives nullptr, and so does a grandparent without the
// script, so the result has to be checked.
main_car_ai_script* car_of_body_collider(const engine::Collider& c) {
    const engine::Transform* p = c.transform().parent();
    p = p ? p->parent() : nullptr;
    return p ? p->game_object()->get_component<main_car_ai_script>() : nullptr;
}

GameObject* main_car_ai_script::seated_body() const {
    GameObject* seat = car_sit_transform.get();
    if (!seat) return nullptr;
    // The test is on the child's own active flag, so a seated body is still found while an object
    // above it is switched off.
    for (engine::Transform* c : seat->transform().children())
        if (c->game_object()->active_self()) return c->game_object();
    return nullptr;
}

engine::Camera* main_car_ai_script::main_camera() const {
    engine::Camera* c = cam.get();
    // The cached camera counts only while it is enabled and still tagged as main. Otherwise the
    // current one is looked up on each call, and cam keeps its old value.
    if (c && c->is_active_and_enabled() && c->compare_tag("MainCamera")) return c;
    return engine::Camera::main();
}

// ------------------------------------------------------------------ set-up and activation

namespace {
// How the people and the hero reach a car: the car script on the object they name (a shot's or a collider's
// root). Its health is public; the explosion follows from the car's own frame step.
bool damage_car_by_people(GameObject* car, int amount, float* health_left) {
    main_car_ai_script* c = car->get_component<main_car_ai_script>();
    if (!c) return false;
    // Health is not clamped: 10 minus a hit of 25 leaves -15, and health_left, which may be null,
    // receives that same -15.
    c->Car_health -= static_cast<float>(amount);
    if (health_left) *health_left = c->Car_health;
    return true;
}
bool set_car_health_by_people(GameObject* car, float health) {
    main_car_ai_script* c = car->get_component<main_car_ai_script>();
    if (!c) return false;
    c->Car_health = health;
    return true;
}
// True means that a car script was found, not that somebody sits in it: driver can come back null.
// On false, driver is left untouched.
bool car_player_driver_for_people(GameObject* car, GameObject*& driver) {
    main_car_ai_script* c = car->get_component<main_car_ai_script>();
    if (!c) return false;
    driver = c->Player_Driver.get();
    return true;
}
}  // namespace

void main_car_ai_script::start() {
    // Each car installs the same three functions. They hold no state and take the car as an
    // argument, so it does not matter which car came last.
    character_callouts::install_car_calls(
        {damage_car_by_people, set_car_health_by_people, car_player_driver_for_people});
    car_rigidbody = get_component<engine::Rigidbody>();
    engine::Rigidbody* rb = car_rigidbody.get();
    if (rb && center_of_mass) rb->set_center_of_mass(center_of_mass->transform().local_position());
    if (GameObject* cp = collision_particle.get(); cp && cp->transform().child_count() > 0)
        particle_for_collision = cp->transform().child(0)->game_object()->get_component<engine::ParticleSystem>();
    // An enable that comes before this point is ignored by on_enable, because the references and
    // part lists are not filled yet. Later enables run activate.
    start_method_has_passed = true;
    cam = engine::Camera::main();
    target = GameObject::find_with_tag(tags::Player);

    const bool five_star = compare_tag(tags::Five_Star);
    if (five_star) {
        if (GameObject* p = target.get()) transform().look_at(p->transform());
    }

    if (GameObject* trig = car_Trigger.get()) {
        // Kept so that the traffic mode can put the door area back to its scene size after the
        // player has driven the car.
        if (auto* sphere = trig->get_component<engine::SphereCollider>()) car_trigger_radius = sphere->radius();
        if (trig->transform().child_count() > 1) police_idle_pos = trig->transform().child(1)->game_object();
    }

    def_pos_for_exploded_objects.clear();
    rigid_for_exploded_objects.clear();
    // The three part lists share one index. A missing part still adds a zero position and a null
    // body, since skipping it would shift the later entries onto the wrong parts.
    for (const GameObjectRef& part : all_exploding_objects) {
        GameObject* p = part.get();
        def_pos_for_exploded_objects.push_back(p ? p->transform().local_position() : Vec3{});
        rigid_for_exploded_objects.emplace_back(p ? p->get_component<engine::Rigidbody>() : nullptr);
    }

    make_driver();
    // A mission car stays where the scene put it and is never activated by the pools, so its
    // driver would stay the switched-off copy, set up by nothing: it takes its seat now, and
    // is a live, started character by the time the hero or an explosion reaches it.
    if (mission_car && !environment_car && !five_star && Driver) seat_driver();

    // Saved before a player's drive can overwrite them; the traffic mode copies them back
    // afterwards.
    horsepower_save = horsepower;
    steering_save = steering;
    tiregrip_save = tireGrip;
    inputY = xVel = zVel = 0;

    // A pooled car rests until the population manager places it on a node.
    if (!five_star && !mission_car && !environment_car) game_object()->set_active(false);
}

void main_car_ai_script::on_enable() {
    if (start_method_has_passed) activate();
}

// Gives a reused car a fresh life: full health, the whole body shown in place of the wreck, the
// driver seated and the brake off. The reset comes before the early returns, so scenery and police
// cars get it too; only path traffic goes on to the node lookup.
void main_car_ai_script::activate() {
    Car_health = 100;
    if (engine::Rigidbody* rb = car_rigidbody.get()) rb->set_kinematic(false);
    if (GameObject* g = Exploded_objects_parent.get()) g->set_active(false);
    for (const GameObjectRef* r : {&Body, &Wheel_Meshes, &Wheel_Colliders})
        if (GameObject* g = r->get()) g->set_active(true);
    explode_once = true;
    car_health_smoke_bool = true;
    // The flag once is not cleared here. If the player's tuning is still applied, the next traffic
    // step sees once and restores the saved values.
    check_player = false;

    if (Driver) seat_driver();
    isbrake = false;

    if (environment_car) return;
    if (police_car) {
        // With its sensor off, a police car is not braked by traffic ahead; Police_Mechanics sets
        // its brake from distance and speed. It follows the player and not a path, hence the
        // return before the path lookup.
        if (GameObject* s = Sensor_collider.get()) s->set_active(false);
        if (GameObject* b = main_body_collider.get()) b->set_layer(engine::layers::index_of(layer_names::five_star_cop));
        return;
    }
    GameObject* po = path_ref.get();
    path = po ? po->get_component<Path_maker>() : nullptr;
    Path_maker* p = path.get();
    if (!p) return;
    // The path's own start may not have run yet, which would leave the list empty and the car
    // without a direction to face.
    if (p->optimized_list_of_nodes.empty()) p->collect_nodes();
    const auto& nodes = p->optimized_list_of_nodes;
    if (nodes.empty()) return;
    const int n = static_cast<int>(nodes.size());
    // With 5 nodes, currentnode 3 gives 4, and 4 wraps to 0. A negative result is clamped to 0 at
    // the lookup. This only turns the car; currentnode itself stays as it was.
    const int next = currentnode + 1 >= n ? 0 : currentnode + 1;
    if (GameObject* node = nodes[static_cast<std::size_t>(next < 0 ? 0 : next)].get())
        transform().look_at(node->transform().position());
}

// ------------------------------------------------------------------ the mode step

void main_car_ai_script::late_update() {
    // The order of the tests sets the priority: pause beats everything, then the player, then
    // parked, police and traffic. A police car driven by the player therefore runs the player's
    // step.
    engine::Rigidbody* rb = car_rigidbody.get();
    if (Pause_functionality::pause) {
        if (rb) rb->set_kinematic(true);
        pause_once = true;
        return;
    }
    // pause_once remembers that the pause froze the body, so it is released in the first frame
    // after the pause and not in each one.
    if (pause_once) {
        if (rb) rb->set_kinematic(false);
        pause_once = false;
    }

    health_check();

    // The wheel flags become counts before a mode step runs. Both front wheels and one rear wheel
    // down give 2, 1 and 3.
    FtiresOnGround = (touchLF ? 1 : 0) + (touchRF ? 1 : 0);
    BtiresOnGround = (touchLB ? 1 : 0) + (touchRB ? 1 : 0);
    tiresOnGround = FtiresOnGround + BtiresOnGround;

    if (check_player) {
        // Runs in the first frame of a player's drive. By default it lifts horsepower from 45 to
        // 110 and tireGrip from 60 to 80.
        if (!once) {
            horsepower = player_horse_power;
            steering = player_steering;
            tireGrip = player_tire_grip;
            if (environment_car) {
                // A scenery car may hang under a scene object; it is detached and made dynamic so
                // that physics alone moves it.
                transform().set_parent(nullptr);
                if (rb) rb->set_kinematic(false);
            }
            if (police_car)
                if (GameObject* b = main_body_collider.get()) b->set_layer(engine::layers::index_of(layer_names::Enemy));
            // Whoever is the first active child of the seat in this frame is kept, and
            // car_player_driver_for_people hands that body out later.
            Player_Driver = seated_body();
            once = true;
        }
        GetInput();
        Accelerate_steer_mechanics();
        Engine_sound_and_gear();
    } else if (mission_car || environment_car) {
        inputY = 0;
        Accelerate_steer_mechanics();
    } else if (police_car) {
        // Once the police are called off, such a car is destroyed only beyond the radius from the
        // camera. Until then the return skips its chase and driving steps.
        if (not_more_police && compare_tag(tags::Five_Star)) {
            police_car_destroy();
            return;
        }
        // Read before Police_Mechanics, which may set isbrake, so a brake requested there reaches
        // this line in the next frame.
        inputY = isbrake ? 0.0f : 1.0f;
        horsepower = 90;
        Police_Mechanics();
        Police_steer_method_ai();
        Accelerate_steer_mechanics();
        once = false;
    } else {
        // A set flag means the player's tuning is still in place, so the saved values and the door
        // sphere's radius go back once.
        if (once) {
            horsepower = horsepower_save;
            steering = steering_save;
            tireGrip = tiregrip_save;
            if (GameObject* trig = car_Trigger.get())
                if (auto* sphere = trig->get_component<engine::SphereCollider>()) sphere->set_radius(car_trigger_radius);
        }
        once = false;
        inputY = isbrake ? 0.0f : 1.0f;
        Check_Waypoint_Distance();
        if (!game_object()->active_self()) return;  // rested beyond the radius
        Steer_Method_AI();
        Accelerate_steer_mechanics();
    }
}

// ------------------------------------------------------------------ braking and the horn

void main_car_ai_script::BrakeApply() {
    if (check_player) return;
    isbrake = true;
    invoke("repeat_horn", 1.0f);
}

void main_car_ai_script::No_Brake() {
    if (!check_player) isbrake = false;
}

// Brakes without starting the horn chain. check_player has to be cleared first, or the call
// returns and the car is not held.
void main_car_ai_script::BrakeApply_whenplayergetoutofcar() {
    if (check_player) return;
    isbrake = true;
    if (engine::AudioSource* a = car_audio_source.get()) a->pitch = 1;
}

// The two horn methods schedule each other with gaps of 5 and 12 seconds. After a brake at 0 the
// horn sounds at 1, 6, 18 and 23 seconds, and so on. Nothing cancels the chain; it ends when a
// link finds the brake released or the player driving.
void main_car_ai_script::repeat_horn() {
    if (check_player || !isbrake) return;
    play_once(car_horn, car_audio_source.get());
    invoke("repeat_horn2", 5.0f);
}

void main_car_ai_script::repeat_horn2() {
    if (check_player || !isbrake) return;
    play_once(car_horn, car_audio_source.get());
    invoke("repeat_horn", 12.0f);
}

void main_car_ai_script::play_once(const ClipRef& clip, engine::AudioSource* source) {
    // A car without a source or a clip stays silent.
    if (source && clip) source->play_one_shot(clip.get());
}

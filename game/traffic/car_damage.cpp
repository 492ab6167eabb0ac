// Car damage: the health checks (smoke at 10, explosion at 0), the explosion with its wreck
// parts and blast, the tidying of the wreck and the car's return to the pool, and the car's
// own contact handling with other cars, buildings and props.
#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/player/player_tps_controller.h"
#include "game/traffic/main_car_ai_script.h"

using engine::GameObject;
using engine::Vec3;

void main_car_ai_script::health_check() {
    // A car that drops from above 10 to 0 at once smokes for one frame and explodes the next.
    if (Car_health <= 10 && car_health_smoke_bool) {
        if (GameObject* s = car_health_down_smoke.get()) s->set_active(true);
        car_health_smoke_bool = false;
    } else if (Car_health <= 0 && explode_once) {
        Explode();
        explode_once = false;
    }
}

void main_car_ai_script::Explode() {
    if (engine::Rigidbody* rb = car_rigidbody.get()) rb->set_kinematic(true);
    if (GameObject* g = Exploded_objects_parent.get()) g->set_active(true);
    for (const GameObjectRef* r : {&Body, &Wheel_Meshes, &Wheel_Colliders})
        if (GameObject* g = r->get()) g->set_active(false);
    if (!check_player) hurt_seated_driver();
    hero_at_door_at_blast = hero_in_sequence(Player_Tps_Controller::tps_controller.get());
    invoke("time", 0.2f);
    const Vec3 centre = transform().position();
    for (const engine::Ref<engine::Rigidbody>& r : rigid_for_exploded_objects) {
        engine::Rigidbody* part = r.get();
        if (!part) continue;
        part->set_kinematic(false);
        part->add_explosion_force(2000, centre, 25);
    }
    Blast_surrounding_effect();
}

void main_car_ai_script::Blast_surrounding_effect() {
    const Vec3 centre = transform().position();
    engine::physics::overlap_sphere(centre, kBlastRadius, blast_surrounding);
    // A body with several colliders inside the sphere is handled once per collider.
    for (std::size_t i = 0; i < blast_surrounding.size(); ++i) {
        engine::Collider* c = blast_surrounding[i];
        if (!c) continue;
        if (is_character_tag(c->tag(), tag_must) && c->attached_rigidbody()) {
            blast_character(*c);
        } else if (c->compare_tag(tags::Player)) {
            blast_hero(*c->game_object());
        } else if (c->compare_tag(tags::AI_Cars)) {
            engine::Rigidbody* rb = c->attached_rigidbody();
            if (rb && !rb->is_kinematic())
                if (auto* other = c->transform().root().game_object()->get_component<engine::Rigidbody>())
                    other->add_explosion_force(10, centre, 5);
        }
    }
    blast_surrounding.clear();  // the pointers live no longer than this call
}

void main_car_ai_script::time() {
    engine::time::set_time_scale(1.0f);
    engine::time::set_fixed_delta_time(0.02f * engine::time::time_scale());
    if (GameObject* s = car_health_down_smoke.get()) s->set_active(false);
    rescue_hero_from_seat();
    invoke("deactive", 5.0f);
}

void main_car_ai_script::deactive() {
    for (std::size_t i = 0; i < all_exploding_objects.size(); ++i) {
        GameObject* part = all_exploding_objects[i].get();
        if (!part) continue;
        if (i < def_pos_for_exploded_objects.size()) part->transform().set_local_position(def_pos_for_exploded_objects[i]);
        if (engine::Transform* p = part->transform().parent()) part->transform().set_local_rotation(p->local_rotation());
        if (i < rigid_for_exploded_objects.size())
            if (engine::Rigidbody* rb = rigid_for_exploded_objects[i].get()) rb->set_kinematic(true);
    }
    // A police car belongs to no pool (each is a copy made for its chase): its wreck goes, or
    // every one blown up would stay switched off for the rest of the play.
    if (compare_tag(tags::Five_Star)) engine::destroy(game_object());
    else game_object()->set_active(false);
}

void main_car_ai_script::on_collision_enter(const engine::Collision& collision) {
    engine::Collider* other = collision.collider;
    if (!other) return;
    const bool car = other->compare_tag(tags::AI_Cars) || other->compare_tag(tags::Five_Star);
    auto sparks_at_contact = [&] {
        point_hit = collision.point;
        rot = engine::from_to_rotation(Vec3::up(), collision.normal);
        pos = point_hit;
        if (GameObject* p = collision_particle.get()) p->transform().set_position_and_rotation(pos, rot);
    };
    auto play_sparks = [&] {
        if (engine::ParticleSystem* ps = particle_for_collision.get()) ps->play();
    };
    if (check_player) {
        if (car) {
            if (main_car_ai_script* hit = car_of_body_collider(*other)) hit->Car_health -= 5;
            sparks_at_contact();
            play_sparks();
            play_once(car_collide_sound, car_collision_audiosource.get());
        } else if (other->compare_tag(tags::Buildings)) {
            Car_health -= 10;
            play_once(human_collide_sound, car_collision_audiosource.get());
            play_sparks();
        } else if (other->compare_tag(tags::props)) {
            other->transform().set_parent(nullptr);
            if (engine::Rigidbody* rb = other->attached_rigidbody()) rb->set_kinematic(false);
            play_sparks();
            play_once(car_collide_sound, car_collision_audiosource.get());
        }
    } else {
        if (car) {
            if (main_car_ai_script* hit = car_of_body_collider(*other)) hit->Car_health -= 10;
            sparks_at_contact();
            play_once(car_collide_sound, car_collision_audiosource.get());
        } else if (other->compare_tag(tags::Buildings)) {
            Car_health -= 10;
            play_once(human_collide_sound, car_collision_audiosource.get());
        }
    }
}

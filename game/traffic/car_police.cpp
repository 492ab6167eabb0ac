// The police car: the chase, the officer getting out once the car has stopped near the hero,
// and the end of a police car far from the camera (police cars are not pooled).
#include <cmath>

#include "engine/core/time.h"
#include "engine/animation/animator.h"
#include "engine/math/mathf.h"
#include "game/traffic/main_car_ai_script.h"

using engine::GameObject;
using engine::Vec3;

namespace {
// The door counts as open once its yaw has landed on 45 degrees (rotate_towards lands on it).
constexpr float kDoorOpenYaw = 45.0f;
bool door_open(const GameObject& door) {
    return std::fabs(engine::delta_angle(door.transform().local_euler_angles().y, kDoorOpenYaw)) < 1e-3f;
}
}  // namespace

void main_car_ai_script::Police_Mechanics() {
    GameObject* player = target.get();
    engine::Rigidbody* rb = car_rigidbody.get();
    if (!player || !rb) return;
    manual_distance_police_car_ai = player->transform().position() - transform().position();
    police_distance_measure = manual_distance_police_car_ai.sqr_magnitude();
    police_distance_measure_sqrt = std::sqrt(police_distance_measure);
    const float d = police_distance_measure_sqrt;
    const float speed = rb->velocity().magnitude();
    if (d <= 10) {
        isbrake = true;
        if (speed <= 1) police_out_of_car_mechanics();
    } else if (speed <= 1 && d <= 60) {
        isbrake = true;
        police_out_of_car_mechanics();
    }
}

void main_car_ai_script::police_out_of_car_mechanics() {
    const float dt = engine::time::delta_time();
    GameObject* door = car_door.get();
    GameObject* officer = Driver.get();
    if (door && officer && door_open(*door)) {
        GameObject* spot = police_idle_pos.get();
        const Vec3 here = officer->transform().position();
        const Vec3 there = spot ? spot->transform().position() : here;
        if (engine::approx_equal(here, there)) release_officer();
        else officer->transform().set_position(engine::move_towards(here, there, 3.0f * dt));
    }
    if (door) {
        const engine::Quat open = engine::Quat::euler(0, kDoorOpenYaw, 0);
        door->transform().set_local_rotation(engine::rotate_towards(door->transform().local_rotation(), open, 300.0f * dt));
    }
    if (engine::Animator* a = driver_anim.get()) a->set_bool(anim::out_car, true);
}

void main_car_ai_script::police_car_destroy() {
    engine::Camera* c = main_camera();
    if (!c) return;
    if ((transform().position() - c->transform().position()).magnitude() > static_cast<float>(radius_to_destroy_vehicle))
        engine::destroy(game_object());
}

// The car's force model on its one rigid body, path steering, waypoints and the player's input.
// The force step runs in the frame step (after animation), so forces are continuous forces
// scaled by the frame time and act over the next physics step.
#include <cmath>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "game/traffic/main_car_ai_script.h"
#include "game/traffic/path_maker.h"

using engine::GameObject;
using engine::Vec3;

void main_car_ai_script::Accelerate_steer_mechanics() {
    engine::Rigidbody* rb = car_rigidbody.get();
    if (!rb) return;
    const float dt = engine::time::delta_time();
    engine::Transform& tr = transform();
    const Vec3 local_v = tr.inverse_transform_direction(rb->velocity());
    xVel = local_v.x;
    zVel = local_v.z;
    const Vec3 fwd = tr.forward(), up = tr.up(), right = tr.right();

    // Drive. A braking traffic car is pinned to the road by a speed-dependent down force
    // instead of being driven backwards.
    const Vec3 drive = fwd * (inputY * horsepower * 400.0f * dt);
    if (inputY > 0) {
        if (FtiresOnGround > 0) rb->add_force(drive);
    } else if (BtiresOnGround > 0 && !check_player) {
        rb->add_force(up * (std::fabs(zVel) * -250.0f));
    } else if (FtiresOnGround > 0) {
        rb->add_force(drive);
    }

    // Grip on the ground; extra gravity in the air.
    if (tiresOnGround == 4) {
        rb->add_force(right * (xVel * tireGrip * -140.0f * dt));
        rb->add_force(up * (std::fabs(zVel) * -5000.0f * dt));
    } else {
        rb->add_force(up * (-1.0f * dt));
        rb->add_force(engine::physics::gravity() * rb->mass());
    }

    // Steering turns the body itself, never faster than the speed allows.
    const float limit = std::fabs(zVel * 0.2f);
    const float s = engine::clamp(inputX * dt * steering, -limit, limit);
    const Vec3 av = rb->angular_velocity();
    rb->set_angular_velocity({av.x, 0, av.z});
    const float yaw = zVel < 0 ? -2.0f * s : 2.0f * s;
    if (yaw != 0) tr.rotate({0, yaw, 0}, engine::Space::Self);
}

void main_car_ai_script::GetInput() {
    namespace in = engine::input;
    const float dt = engine::time::delta_time();
    inputY = in::get_button("Race") ? 1.0f : in::get_button("Brake") ? -1.0f : 0.0f;
    if (in::get_button("Left")) {
        if (car_speed_axis > -1) car_speed_axis -= 3 * dt;
    } else if (in::get_button("Right")) {
        if (car_speed_axis < 1) car_speed_axis += 3 * dt;
    } else {
        inputX = 0;
        car_speed_axis = 0;
        return;
    }
    inputX = car_speed_axis * steering * 0.03f;
}

void main_car_ai_script::Engine_sound_and_gear() {
    if (engine::AudioSource* a = car_audio_source.get(); a && player_horse_power != 0)
        a->pitch = zVel / player_horse_power + 1;
}

void main_car_ai_script::Check_Waypoint_Distance() {
    if (check_player) return;
    if (Path_maker* p = path.get(); p && !p->optimized_list_of_nodes.empty()) {
        const auto& nodes = p->optimized_list_of_nodes;
        const int n = static_cast<int>(nodes.size());
        if (currentnode < 0 || currentnode >= n) currentnode = 0;
        if (GameObject* node = nodes[static_cast<std::size_t>(currentnode)].get()) {
            manual_distance_car_ai = node->transform().position() - transform().position();
            distance_measure = manual_distance_car_ai.sqr_magnitude();
            distance_measure_sqrt = std::sqrt(distance_measure);
            if (distance_measure_sqrt < 3) currentnode = currentnode == n - 1 ? 0 : currentnode + 1;
        }
    }
    if (engine::Camera* c = main_camera()) {
        manual_distance_car_ai_cam = transform().position() - c->transform().position();
        distance_measure_car_cam = manual_distance_car_ai_cam.magnitude();
        if (distance_measure_car_cam > static_cast<float>(radius_to_destroy_vehicle)) game_object()->set_active(false);
    }
}

void main_car_ai_script::steer_toward(Vec3 world_target) {
    relative_vector = transform().inverse_transform_point(world_target);
    const float len = relative_vector.magnitude();
    if (len <= 0) return;  // standing on the target: no direction to steer for
    const float t = engine::clamp01(steering * 0.2f * engine::time::delta_time());
    inputX = engine::smooth_step(inputX, relative_vector.x / len, t);
}

void main_car_ai_script::Steer_Method_AI() {
    Path_maker* p = path.get();
    if (!p || p->optimized_list_of_nodes.empty()) return;
    const auto& nodes = p->optimized_list_of_nodes;
    const std::size_t i = currentnode >= 0 && currentnode < static_cast<int>(nodes.size())
                              ? static_cast<std::size_t>(currentnode) : 0;
    if (GameObject* node = nodes[i].get()) steer_toward(node->transform().position());
}

void main_car_ai_script::Police_steer_method_ai() {
    if (GameObject* p = target.get()) steer_toward(p->transform().position());
}

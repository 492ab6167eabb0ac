// Staging for scripted runs and the console: a traffic car held for the player to take.
#include <cmath>

#include "engine/physics/physics.h"
#include "game/camera/free_look_cam.h"
#include "game/player/player_tps_controller.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/main_car_ai_script.h"

main_car_ai_script* AI_Manager::nearest_driven_car(engine::Vec3 p) const {
    main_car_ai_script* best = nullptr;
    float best_d = 0;
    for (const GameObjectRef& r : all_cars_spawned) {
        engine::GameObject* g = r.get();
        if (!g || !g->active_in_hierarchy()) continue;
        auto* ai = g->get_component<main_car_ai_script>();
        if (!ai || !ai->seated_driver()) continue;
        const float d = (g->transform().position() - p).sqr_magnitude();
        if (!best || d < best_d) best = ai, best_d = d;
    }
    return best;
}

void AI_Manager::hold_nearest_car_for_player() {
    engine::GameObject* player = Player.get();
    if (!player) return;
    const engine::Vec3 p = player->transform().position();
    main_car_ai_script* best = nearest_driven_car(p);
    if (!best) return;
    best->isbrake = true;
    if (best->car_rigidbody) best->car_rigidbody->set_velocity({});

    // A step behind the driver's door, on the car's left, facing along the car.
    const engine::Transform& ct = best->transform();
    const engine::Vec3 fwd = engine::Vec3{ct.forward().x, 0, ct.forward().z}.normalized();
    const engine::Vec3 left{-fwd.z, 0, fwd.x};
    const engine::Vec3 at = ct.position() + left * 1.6f - fwd * 2.5f;
    const float yaw = std::atan2(fwd.x, fwd.z) * 57.29578f;
    player->transform().set_position({at.x, at.y + 0.1f, at.z});  // on the car's road, not in the air
    player->transform().set_rotation(engine::Quat::euler(0, yaw, 0));
    if (auto* c = player->get_component<Player_Tps_Controller>()) {
        if (c->rb) c->rb->set_velocity({});
        if (c->free_look_cam_script) c->free_look_cam_script->m_LookAngle = yaw;
    }
}

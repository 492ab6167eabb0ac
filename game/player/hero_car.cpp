#include "game/player/hero_car.h"

#include <string>

#include "game/camera/free_look_cam.h"
#include "game/foundation/vocabulary.h"
#include "game/frontend/touch_joystick_optimise.h"
#include "game/player/player_shared.h"

using namespace engine;

void Hero_Car::start_visit(GameObject& hero) {
    agent = hero.get_component<NavMeshAgent>();
    obstacle_player = hero.get_component<NavMeshObstacle>();
    Drive = false;
    go_towards_car_door = car_door_open_smoothness = car_door_close_smoothness = false;
    get_out_of_car = close_door_outing_car = false;
    player_shared.not_allowed_to_walk = false;
    player_shared.switch_camera_towards_car = false;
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
    // By type name, so the player module needs no include of the car's script.
    car_ai_get_components =
        seat.transform().root().game_object()->get_component(std::string("main_car_ai_script"));
}

void Hero_Car::car_section(const Hero_Parts& p, const GameObjectRef& move_hint) {
    if (!Touch_joystick_optimise::move_joystick_touch) return;
    player_detail::tutorial_hint_done(move_hint, 2);
    if (player_shared.not_allowed_to_walk) return;
    go_towards_car_door = false;
    if (NavMeshAgent* a = agent.get()) a->set_enabled(false);
    target = nullptr;
    Drive = false;
    if (p.self) p.self->set_parent(nullptr);
    if (p.rig) p.rig->m_UpdateType = AbstractTargetFollower::UpdateType::FixedUpdate;
}

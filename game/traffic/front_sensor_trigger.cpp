/*
 * Turns trigger contacts at the car's nose into orders for the car script on the parent object,
 * looked up in start. Entering goes through BrakeApply, which also sets off the horn chain;
 * leaving only clears isbrake.
 */
#include "game/traffic/front_sensor_trigger.h"

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "game/foundation/vocabulary.h"
#include "game/traffic/main_car_ai_script.h"

NIMBUS_REGISTER(front_sensor_trigger) { t.field("parent_script", &front_sensor_trigger::parent_script); }

void front_sensor_trigger::start() {
    // Only the direct parent is searched; without a car script there, both trigger handlers do
    // nothing.
    engine::Transform* p = transform().parent();
    parent_script = p ? p->game_object()->get_component<main_car_ai_script>() : nullptr;
}

void front_sensor_trigger::on_trigger_enter(engine::Collider& other) {
    main_car_ai_script* car = parent_script.get();
    if (!car) return;
    if (other.compare_tag(tags::Player) || other.compare_tag(tags::AI_Cars)) {
        car->BrakeApply();
    } else if (other.compare_tag(tags::props) && car->check_player) {
        // A kinematic body is not moved by collisions, so it is made dynamic.
        if (engine::Rigidbody* rb = other.attached_rigidbody(); rb && rb->is_kinematic()) rb->set_kinematic(false);
    }
}

void front_sensor_trigger::on_trigger_exit(engine::Collider& other) {
    main_car_ai_script* car = parent_script.get();
    if (!car) return;
    if ((other.compare_tag(tags::Player) || other.compare_tag(tags::AI_Cars)) && !car->check_player) car->isbrake = false;
}

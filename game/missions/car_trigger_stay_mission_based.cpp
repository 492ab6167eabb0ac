/*
 * Trigger events keep one entry per car in inside_, holding how many of its colliders are in the
 * zone. The first collider in adds the car and raises count; the last one out removes it and
 * lowers count. Counting goes on after the mission has passed, but without the text.
 */
#include "game/missions/car_trigger_stay_mission_based.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "game/foundation/vocabulary.h"
#include "game/missions/mission_generic_system.h"
#include "game/traffic/main_car_ai_script.h"

using Drop_zone = Car_Trigger_stay_mission_based;

NIMBUS_REGISTER(Car_Trigger_stay_mission_based) {
    t.field("mission_system", &Drop_zone::mission_system)
        .field("steal_car_text", &Drop_zone::steal_car_text)
        .field("count", &Drop_zone::count)
        .field("mission_passed", &Drop_zone::mission_passed);
}

void Drop_zone::start() {
    if (engine::Text* t = steal_car_text.get()) {
        // The goal line stays only until the count first changes, because write_count replaces the
        // whole text.
        t->set_text(std::string(kGoalLine) + kCountPrefix + std::to_string(count));
        t->game_object()->set_active(true);
    }
}

void Drop_zone::write_count() {
    if (engine::Text* t = steal_car_text.get()) t->set_text(kCountPrefix + std::to_string(count));
}

void Drop_zone::on_trigger_enter(engine::Collider& other) {
    if (!other.compare_tag(tags::AI_Cars)) return;
    main_car_ai_script* car = car_of_body_collider(other);
    if (!car) return;
    auto it = std::find_if(inside_.begin(), inside_.end(),
                           [car](const CarInside& c) { return c.car.get() == car; });
    if (it != inside_.end()) {
        // If a body and two wheels enter, colliders goes 1, 2, 3 while count rises by one; it
        // takes three exits to remove the car.
        ++it->colliders;  // another collider of a car already counted
        return;
    }
    inside_.push_back({car, 1});
    ++count;
    if (engine::Text* t = steal_car_text.get()) t->game_object()->set_active(true);
    if (engine::GameObject* sensor = car->Sensor_collider.get()) sensor->set_active(false);
    write_count();
    if (count >= kCarsToSteal && !mission_passed) {
        // Once: a car leaving and coming back would otherwise pass the next open mission too.
        mission_passed = true;
        if (Mission_Generic_System* m = mission_system.get()) m->Mission_Complete();
        if (engine::Text* t = steal_car_text.get()) engine::destroy(t->game_object());
        // With the reference cleared, later write_count calls skip the destroyed text.
        steal_car_text = nullptr;
    }
}

void Drop_zone::on_trigger_exit(engine::Collider& other) {
    if (!other.compare_tag(tags::AI_Cars)) return;
    main_car_ai_script* car = car_of_body_collider(other);
    // The null test on car keeps a collider with no car behind it from matching an entry whose own
    // reference has become empty.
    auto it = std::find_if(inside_.begin(), inside_.end(),
                           [car](const CarInside& c) { return car && c.car.get() == car; });
    if (it == inside_.end()) return;
    if (--it->colliders > 0) return;  // the car is still partly inside
    inside_.erase(it);
    --count;
    write_count();
}

#include "game/missions/car_trigger_mission_based.h"

#include "engine/physics/collider.h"
#include "game/foundation/vocabulary.h"
#include "game/missions/generic_dialogues.h"
#include "game/missions/mission_generic_system.h"
#include "game/missions/mission_guide_panel.h"
#include "game/traffic/main_car_ai_script.h"

using Delivery = Car_Trigger_Mission_based;

NIMBUS_REGISTER(Car_Trigger_Mission_based) {
    t.field("Next_destiny", &Delivery::Next_destiny)
        .field("guide_text", &Delivery::guide_text)
        .field("mission_guide", &Delivery::mission_guide)
        .field("mission", &Delivery::mission);
}

namespace {

// The car behind a collider tagged as a car: on the collider's own object, or, as the city's
// cars are built, two levels up (their colliders sit under the body and wheel groups).
main_car_ai_script* car_behind(const engine::Collider& c) {
    if (auto* own = c.game_object()->get_component<main_car_ai_script>()) return own;
    return car_of_body_collider(c);
}

}  // namespace

void Delivery::lead_on(bool wake_sphere, const std::string& text) {
    engine::GameObject* next = Next_destiny.get();
    if (next) {
        if (wake_sphere)
            if (auto* sphere = next->get_component<engine::SphereCollider>()) sphere->set_enabled(true);
        next->set_active(true);
        if (next->get_component<Generic_Dialogues>()) missions::show_guide(mission_guide.get(), text);
    }
    if (Mission_Generic_System* m = mission.get()) m->destiny_point_selected = next;
}

void Delivery::on_trigger_enter(engine::Collider& other) {
    if (other.compare_tag(tags::AI_Cars)) {
        const main_car_ai_script* car = car_behind(other);
        if (!car || !car->check_player) return;  // only a car the hero drives delivers
        lead_on(true, guide_text);
    } else if (other.compare_tag(tags::Player)) {
        lead_on(true, kOnFootGuide);
    } else if (other.compare_tag(tags::mission_player_detector)) {
        lead_on(false, guide_text);
        other.game_object()->set_active(false);
    } else {
        return;
    }
    game_object()->set_active(false);
}

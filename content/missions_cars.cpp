// Missions 3 and 4, the story's car jobs on the plaza. 3: Dario shows five of Bro's cars
// parked in a row; each driven onto the kerb-side yard counts, the fifth passes the mission.
// 4: one more car, driven to Marco's corner, leads to Marco, whose last words pass it.
#include <cmath>

#include "content/missions_kit.h"
#include "content/traffic.h"
#include "content/ui_builders.h"
#include "engine/physics/collider.h"
#include "game/missions/car_trigger_mission_based.h"
#include "game/missions/car_trigger_stay_mission_based.h"
#include "game/missions/cars_active_mission_based.h"
#include "game/missions/generic_dialogues.h"
#include "game/missions/mission_generic_system.h"
#include "game/traffic/main_car_ai_script.h"

using engine::GameObject;
using engine::Vec3;

namespace content::story {

namespace {

// Where things stand, metres east and north of the hero's start.
struct Spot {
    float east, north;
};
struct CarsLayout {
    Spot dario{10, 1};
    Spot row{0, -7.5f};          // the middle of the five cars' row; they face south
    float row_spacing = 6;       // between neighbours, east to west
    Spot yard{0, -15.75f};       // the drop zone: south strip of the plaza and the sidewalk
    Vec3 yard_size{32, 4, 8.5f};
    Spot dario_buyer{18, -3};
    Spot delivery_car{23, -8};   // faces north, toward Marco's corner
    Spot corner{24, 5};          // the delivery point
    Vec3 corner_size{8, 3, 8};
    Spot marco{17, 12};
};
constexpr CarsLayout kCars{};

// Bro's cars: saloons and hatchbacks in his crew's dark colours.
const engine::Color kBroColours[] = {{0.08f, 0.08f, 0.1f, 1}, {0.35f, 0.05f, 0.08f, 1},
                                     {0.55f, 0.45f, 0.1f, 1}};

// A parked mission car: it never rests and drives only while someone drives it.
GameObject* mission_car(const std::string& name, GameObject* parent, Vec3 at, float yaw,
                        int look) {
    const CarKind kind = look % 2 ? CarKind::Hatchback : CarKind::Saloon;
    GameObject* t = build_car_template(kind, kBroColours[look % 3], name + "_template");
    GameObject* car =
        engine::instantiate(*t, at + Vec3{0, 0.02f, 0}, engine::Quat::euler(0, yaw, 0),
                            &parent->transform());
    car->set_name(name);
    auto* ai = car->get_component<main_car_ai_script>();
    ai->mission_car = true;
    ai->Drivers.clear();
    return car;
}

}  // namespace

MissionStart build_steal_five_cars(const Kit& kit, GameObject* group) {
    const CarsLayout& c = kCars;
    GameObject* yard = volume("Car_drop_zone", group, kit.at(c.yard.east, c.yard.north),
                              c.yard_size, false);
    auto* zone = yard->add_component<Car_Trigger_stay_mission_based>();
    zone->mission_system = kit.system;
    GameObject* goal = ui::widget("Steal_car_text", kit.hud, {0.5f, 1}, {0, -120}, {560, 90});
    auto* goal_text = goal->add_component<engine::Text>();
    goal_text->font_size = 30;
    goal_text->alignment = engine::TextAlign::MiddleCenter;
    goal_text->shadow = true;
    goal->set_active(false);
    zone->steal_car_text = goal_text;

    // The cars appear when the hero comes to Dario, and stay in the square till the job's done.
    GameObject* cars = place("Bro_cars", group, kit.at(c.row.east, c.row.north), false);
    for (int i = 0; i < 5; ++i) {
        const float east = c.row.east + (static_cast<float>(i) - 2) * c.row_spacing;
        mission_car("Bro_car_" + std::to_string(i + 1), cars, kit.at(east, c.row.north), 180, i);
    }
    GameObject* watch =
        volume("Bro_cars_watch", group, kit.at(c.dario.east, c.dario.north), {6, 3, 6});
    watch->add_component<cars_active_mission_based>()->cars_object = cars;

    Generic_Dialogues* dario =
        dialogue_point(kit, fixer_cars(), group, kit.at(c.dario.east, c.dario.north), yard);
    return {dario->game_object()};
}

MissionStart build_deliver_the_car(const Kit& kit, GameObject* group) {
    const CarsLayout& c = kCars;
    GameObject* complete = place(Generic_Dialogues::kCompleteName, group, {}, false);
    Generic_Dialogues* marco =
        dialogue_point(kit, buyer_marco(), group, kit.at(c.marco.east, c.marco.north), complete);
    // Marco waits out of reach until the car (or the hero) reaches his corner.
    marco->get_component<engine::SphereCollider>()->set_enabled(false);
    marco->game_object()->set_active(false);

    GameObject* corner = volume("Marco_corner", group, kit.at(c.corner.east, c.corner.north),
                                c.corner_size, false);
    auto* delivery = corner->add_component<Car_Trigger_Mission_based>();
    delivery->Next_destiny = marco->game_object();
    delivery->guide_text = story_texts().delivery_by_car;
    delivery->mission_guide = kit.guide;
    delivery->mission = kit.system;

    mission_car("Delivery_car", group, kit.at(c.delivery_car.east, c.delivery_car.north), 0, 4);
    Generic_Dialogues* dario = dialogue_point(kit, fixer_buyer(), group,
                                              kit.at(c.dario_buyer.east, c.dario_buyer.north),
                                              corner);
    return {dario->game_object()};
}

}  // namespace content::story

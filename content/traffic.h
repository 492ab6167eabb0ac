#pragma once
// The living streets of "first": the car templates, the path network over the city's lane and
// sidewalk loops, the population manager that keeps them filled, parked scenery cars along the
// kerbs and one arcade car in a corner of the city. Units: metres, kilograms, seconds, degrees.
#include <string>
#include <vector>

#include "content/city/city.h"
#include "engine/core/game_object.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"

namespace content {

// ---- layers of the streets (traffic_paths.cpp)
namespace traffic_layers {
inline constexpr int Cars = 20;          // car bodies, wheels, sensors and door areas
inline constexpr int PathForward = 21;   // car nodes of loops running +X or +Z there
inline constexpr int PathBackward = 22;  // car nodes running -X or -Z there
inline constexpr int PathHuman = 23;     // pedestrian nodes
}  // namespace traffic_layers
// Names the street layers and keeps path nodes out of every collision pair (the searches
// still find them). Calling it again changes nothing.
void define_traffic_layers();

// ---- the cars (cars.cpp)
enum class CarKind { Saloon, Hatchback, Taxi, Van, Police };
const char* car_kind_name(CarKind kind);

// What a kind of car is: its shape, its tuning and its look.
struct CarShape {
    CarKind kind;
    engine::Vec3 body;        // lower body box: width, height, length
    engine::Vec3 cabin;       // glass house box
    float cabin_offset_z;     // cabin centre behind the body centre (negative: toward the back)
    float wheel_radius;
    float wheelbase;          // front to rear axle
    // The driving model pushes with horsepower x 400 N per second against the wheels' sliding
    // friction, and its down force grows with speed, which caps it: these light bodies settle
    // near 8 m/s in traffic (tight right turns at junctions need no more) and over 20 m/s for
    // the police car's 90.
    float mass;
    float horsepower, steering, tire_grip;  // traffic tuning
};
const CarShape& car_shape(CarKind kind);
// The colours a kind comes in.
const std::vector<engine::Color>& car_colours(CarKind kind);

// A car template: everything a city car carries (body, glass, lights, four wheels with sphere
// colliders and wheel_script, seat, door, door area with the seat trigger, front sensor,
// centre of mass, crash sparks, smoke and fire, wreck parts with the explosion's flash, fire
// and sound, engine hum and horn). Police cars carry the tag "Five_Star", a flashing light bar
// and a siren. `drivers` become the car's driver templates.
engine::GameObject* build_car_template(CarKind kind, engine::Color colour, const std::string& name,
                                       const std::vector<engine::GameObject*>& drivers = {});
// One template per traffic kind and colour, under one template parent.
std::vector<engine::GameObject*> build_traffic_car_templates(const std::vector<engine::GameObject*>& drivers);

// ---- the path network (traffic_paths.cpp)
struct PathNetwork {
    engine::GameObject* root = nullptr;
    int car_paths = 0, pedestrian_paths = 0, nodes = 0;
    std::vector<engine::Ref<engine::Collider>> node_colliders;
};
// Makes the city's loop objects (children of `paths`, one per loop of the layout, named after
// it, its nodes as children) into paths: Path_maker on each, and on each node a small trigger
// sphere on the forward or backward car layer by the way the loop runs there, or on the
// pedestrian layer. The generator spaces lane nodes at most 20 m apart on straights (closer
// on the corners through junctions) and sidewalk nodes at most 10 m.
PathNetwork build_path_network(const content::city::CityLayout& layout, engine::GameObject* paths);
// Keeps only the nodes within reach of the population manager's searches in the physics world
// (the rest are switched off until the follower comes near).
void keep_path_nodes_near(engine::GameObject& follower, const PathNetwork& network);
// The car layer of node `i` of a lane loop: forward while the loop runs toward +X or +Z there.
int car_node_layer(const std::vector<engine::Vec3>& nodes, std::size_t i);

// ---- the population (traffic.cpp)
struct PopulationSettings {
    int cars_pool = 20;
    int pedestrians_pool = 30;
    int officers_pool = 6;
    int parked_cars = 24;
};
PopulationSettings& population_settings();

// The people the pools and the cars copy: pedestrians of every walking kind, one template per
// pooled officer, and the drivers seated in traffic cars.
struct PopulationTemplates {
    std::vector<engine::GameObject*> pedestrians, officers, drivers;
    // The officer who drives a police car: seated from his start, out to fight once the car
    // stops near the hero.
    engine::GameObject* police_car_officer = nullptr;
};
PopulationTemplates build_population_templates();

struct TrafficObjects {
    engine::GameObject* manager = nullptr;  // AI_Manager, kept with the hero
    engine::GameObject* arcade_car = nullptr;
    engine::GameObject* arcade_camera = nullptr;
    std::vector<engine::GameObject*> parked;
    PathNetwork paths;
};
// `hero` is the hero's root; `people` the pedestrian templates, `officers` one template per
// pooled officer, `drivers` the car drivers' templates, `police_car_officer` the police cars'
// driver (any may be empty).
TrafficObjects build_traffic(const content::city::CityLayout& layout, engine::GameObject* paths, engine::GameObject* hero,
                             const std::vector<engine::GameObject*>& people = {},
                             const std::vector<engine::GameObject*>& officers = {},
                             const std::vector<engine::GameObject*>& drivers = {},
                             engine::GameObject* police_car_officer = nullptr);

}  // namespace content

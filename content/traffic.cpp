// The population of "first": the manager with its pools (kept with the hero), parked scenery
// cars along the city's outer kerbs and an arcade car with its own chase camera in a corner.
#include <cmath>

#include "content/traffic.h"

#include "content/characters.h"
#include "game/characters/enemy_subscribe.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/foundation/vocabulary.h"
#include "game/player/third_person_user_control.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/car_controller.h"
#include "game/traffic/main_car_ai_script.h"

namespace content {

namespace cc = content::city;
using engine::Color;
using engine::GameObject;
using engine::Vec3;

namespace {

// Hands the driving keys to the arcade car and its camera while the hero stands beside it:
// the key 'c' switches in and out.
class Arcade_car_switch : public engine::Behaviour {
    NIMBUS_COMPONENT(Arcade_car_switch, engine::Behaviour)
public:
    static constexpr int kKey = 'c';
    float reach = 6;  // metres from the hero within which the switch works
    engine::Ref<GameObject> chase_camera;
    // Follows set_driving, which also switches the controller, the camera and the hero's control;
    // writing the flag alone leaves those three as they were.
    bool driving = false;

    // Brings the car, its camera and the hero's control into step before the first key press,
    // whatever state they were built in.
    void start() override { set_driving(false); }
    void update() override {
        if (engine::input::get_key_down(kKey)) toggle();
    }
    // The reach is checked only on the way in. Getting out works at any distance, and even with no
    // hero in the scene, so the player can't be stuck in the car.
    void toggle() {
        GameObject* hero = GameObject::find_with_tag(tags::Player);
        if (!driving && (!hero || (hero->transform().position() - transform().position()).magnitude() > reach)) return;
        set_driving(!driving);
    }
    // Car and hero get opposite states, so the driving keys move one of them at a time. Each part
    // is skipped when it is absent, so a car without a camera still switches.
    void set_driving(bool on) {
        driving = on;
        if (auto* c = get_component<CarController>()) c->set_enabled(on);
        if (GameObject* cam = chase_camera.get()) {
            cam->set_active(on);
            if (auto* cc = cam->get_component<CarCam>()) cc->Switch = on ? 0 : 1;
        }
        // Looked up by tag on each switch rather than stored, so a hero created after this car is
        // still found.
        if (GameObject* hero = GameObject::find_with_tag(tags::Player))
            if (auto* u = hero->get_component<ThirdPersonUserControl>()) u->set_enabled(!on);
    }
};

GameObject* child(GameObject* parent, const std::string& name, Vec3 local = {}) {
    GameObject* go = GameObject::create(name);
    go->transform().set_parent(&parent->transform(), false);
    // Set after parenting, so `local` counts in the parent's frame and not in the world's.
    go->transform().set_local_position(local);
    return go;
}

// Only a drawn part: it gets no collider, so the shape that collides is set apart from the look.
// The scale sits on the part's own object, where the parent's other children don't inherit it.
void box_part(GameObject* parent, const std::string& name, Vec3 centre, Vec3 size, Color c) {
    GameObject* go = child(parent, name, centre);
    auto* mr = go->add_component<engine::MeshRenderer>();
    mr->mesh = engine::meshes::unit_box();
    mr->material.color = c;
    go->transform().set_local_scale(size);
}

// The arcade car: a box body on four sphere feet, drawn as a small open racer.
GameObject* build_arcade_car(Vec3 at, float yaw) {
    GameObject* car = GameObject::create("Arcade_car");
    car->transform().set_position(at);
    car->transform().set_euler_angles({0, yaw, 0});
    car->add_component<car_mechanics>();
    auto* rb = car->add_component<engine::Rigidbody>();
    rb->set_mass(400);
    rb->set_angular_drag(0.9f);
    auto* body = car->add_component<engine::BoxCollider>();
    // With its centre at 0.6 the box spans heights 0.35 to 0.85, so it hangs clear of the ground
    // while the feet, which reach down to 0, carry the car.
    body->set_size({1.6f, 0.5f, 3.6f});
    body->set_center({0, 0.6f, 0});
    box_part(car, "chassis", {0, 0.55f, 0}, {1.6f, 0.4f, 3.6f}, {0.1f, 0.6f, 0.2f, 1});
    box_part(car, "cockpit", {0, 0.9f, -0.3f}, {1.0f, 0.35f, 1.2f}, {0.08f, 0.1f, 0.12f, 1});
    box_part(car, "spoiler", {0, 1.05f, -1.7f}, {1.5f, 0.06f, 0.4f}, {0.05f, 0.05f, 0.05f, 1});
    auto* ctl = car->add_component<CarController>();
    // The sign of x tells left from right and `front` tells the axle; the loop picks the
    // controller's wheel fields from these two, not from the names.
    const struct {
        const char* name;
        Vec3 at;
        bool front;
    } wheels[] = {{"LF", {-0.85f, 0.35f, 1.2f}, true}, {"RF", {0.85f, 0.35f, 1.2f}, true},
                  {"LB", {-0.85f, 0.35f, -1.2f}, false}, {"RB", {0.85f, 0.35f, -1.2f}, false}};
    for (const auto& w : wheels) {
        GameObject* foot = child(car, std::string("foot_") + w.name, w.at);
        // The spheres hang on the car itself and not under the wheel meshes, so steering or
        // spinning a mesh doesn't move what the car stands on.
        foot->add_component<engine::SphereCollider>()->set_radius(0.35f);
        GameObject* holder = car;
        if (w.front) {
            // A front wheel gets a pivot at its centre, given to the controller apart from the
            // mesh, so the two can be turned independently.
            holder = child(car, std::string("pivot_") + w.name, w.at);
            (w.at.x < 0 ? ctl->LFWheelTransform : ctl->RFWheelTransform) = holder;
        }
        // Under a pivot the offset is zero because the pivot already stands at the wheel's place;
        // adding it again would put the left front wheel at x = -1.7 instead of -0.85.
        GameObject* mesh = child(holder, std::string("wheel_") + w.name, w.front ? Vec3{} : w.at);
        GameObject* tyre = child(mesh, "tyre");
        auto* mr = tyre->add_component<engine::MeshRenderer>();
        mr->mesh = engine::meshes::unit_cylinder();
        mr->material.color = {0.07f, 0.07f, 0.07f, 1};
        tyre->transform().set_local_euler_angles({0, 0, 90});
        // The scale works along the tyre's own axes, before the quarter turn: 0.28 on its y ends
        // up across the car, and 0.7 is twice the foot's radius of 0.35.
        tyre->transform().set_local_scale({0.7f, 0.28f, 0.7f});
        box_part(mesh, "hub", {w.at.x < 0 ? -0.15f : 0.15f, 0, 0}, {0.02f, 0.4f, 0.12f}, {0.8f, 0.8f, 0.8f, 1});
        // The controller gets the parent of tyre and hub, so turning it carries both along and
        // leaves the tyre's own quarter turn and scale alone.
        if (w.front) (w.at.x < 0 ? ctl->frontleftwheel : ctl->frontrightwheel) = mesh;
        else (w.at.x < 0 ? ctl->rearleftwheel : ctl->rearRightwheel) = mesh;
    }
    return car;
}

}  // namespace

NIMBUS_REGISTER(Arcade_car_switch) {
    t.field("reach", &Arcade_car_switch::reach)
        .field("chase_camera", &Arcade_car_switch::chase_camera)
        .field("driving", &Arcade_car_switch::driving);
    t.method("toggle", &Arcade_car_switch::toggle);
}

PopulationTemplates build_population_templates() {
    PopulationTemplates t;
    GameObject* money = build_money_template();
    GameObject* parent = GameObject::create_template("Population_templates");
    auto make = [&](CharacterKind kind, std::size_t look, const std::string& name) {
        const auto& looks = character_looks(kind);
        // The index wraps, so more officers than looks is fine: with 3 looks, number 4 takes look
        // 1. A kind must have at least one look.
        GameObject* g = build_character_template(kind, looks[look % looks.size()], name, money);
        g->transform().set_parent(&parent->transform(), false);
        return g;
    };
    for (CharacterKind k : {CharacterKind::Civilian, CharacterKind::Gangster, CharacterKind::Thug}) {
        const std::size_t n = character_looks(k).size();
        for (std::size_t i = 0; i < n; ++i)
            t.pedestrians.push_back(make(k, i, std::string("pool_") + character_kind_name(k) + "_" + std::to_string(i)));
    }
    // One template per pooled officer: police for one to four stars, soldiers for five.
    const int officers = population_settings().officers_pool;
    for (int i = 0; i < officers; ++i) {
        // The last two are soldiers: a pool of 6 gives police 0 to 3 and soldiers 4 and 5, and a
        // pool of 2 or fewer is all soldiers. The look index runs on across both kinds.
        const CharacterKind k = i < officers - 2 ? CharacterKind::Police : CharacterKind::Soldier;
        t.officers.push_back(make(k, static_cast<std::size_t>(i), std::string("pool_") + character_kind_name(k) + "_" + std::to_string(i)));
    }
    const std::size_t drivers = character_looks(CharacterKind::Driver).size();
    for (std::size_t i = 0; i < drivers; ++i) t.drivers.push_back(make(CharacterKind::Driver, i, "car_driver_" + std::to_string(i)));
    // A police officer of the seated kind: one of the pool's kind would put himself to rest at
    // his start inside the car, and the car would let nobody out.
    t.police_car_officer = make(CharacterKind::Police, 0, "police_car_officer");
    t.police_car_officer->get_component<EnemySubscribe>()->types_of_ai = AI_Types::Sit_in_car;
    return t;
}

// One shared, changeable set of values. The builders read it when they run, so a change has to
// come before them to count.
PopulationSettings& population_settings() {
    static PopulationSettings s;
    return s;
}

TrafficObjects build_traffic(const cc::CityLayout& L, GameObject* paths, GameObject* hero,
                             const std::vector<GameObject*>& people, const std::vector<GameObject*>& officers,
                             const std::vector<GameObject*>& drivers, GameObject* police_car_officer) {
    define_traffic_layers();
    const PopulationSettings& cfg = population_settings();
    TrafficObjects out;
    out.paths = build_path_network(L, paths);

    // ---- the manager and its pools
    const std::vector<GameObject*> car_templates = build_traffic_car_templates(drivers);
    // The police car's officer drives it: its draw over [0, count - 1) takes the first template.
    std::vector<GameObject*> police_drivers;
    // Without an officer the list stays empty, and the police car's template is built with no
    // driver.
    if (police_car_officer) police_drivers.push_back(police_car_officer);
    GameObject* police_template =
        build_car_template(CarKind::Police, car_colours(CarKind::Police)[0], "police_car", police_drivers);
    GameObject* manager = GameObject::create("AI_Manager");
    // As the hero's child the manager moves with him, and so does the area in which path nodes are
    // kept switched on, since the manager is the follower passed below.
    if (hero) manager->transform().set_parent(&hero->transform(), false);
    out.manager = manager;
    keep_path_nodes_near(*manager, out.paths);
    auto* m = manager->add_component<AI_Manager>();
    m->total_cars_pool_spawned = cfg.cars_pool;
    m->total_human_pool_spawned = people.empty() ? 0 : cfg.pedestrians_pool;
    // Each pooled officer has his own template, so the pool can't exceed them: 6 asked for with 4
    // templates gives 4.
    m->Police_human = std::min(cfg.officers_pool, static_cast<int>(officers.size()));
    for (GameObject* t : car_templates) m->cars_ai.emplace_back(t);
    m->police_cars_ai.emplace_back(police_template);
    for (GameObject* p : people) m->humans_ai.emplace_back(p);
    for (GameObject* o : officers) m->police_humans_ai.emplace_back(o);
    // The radii and masks below are written after the preset, so they hold whatever it sets.
    m->apply_population_preset(engine::time::quality_level());
    m->radius_avoid_near_obstacle = 6;
    m->radius_avoid_near_human = 1.2f;
    m->mask_for_forward_path = engine::layers::bit(traffic_layers::PathForward);
    m->mask_for_backward_path = engine::layers::bit(traffic_layers::PathBackward);
    m->mask_for_humanai_path = engine::layers::bit(traffic_layers::PathHuman);
    const std::uint32_t bodies = engine::layers::bit(traffic_layers::Cars) | engine::layers::bit(layer_slots::Enemy) |
                                 engine::layers::bit(layer_slots::Player) | engine::layers::bit(layer_slots::five_star_cop);
    m->mask_for_near_cars = bodies;
    m->mask_for_near_human = bodies;

    // ---- parked scenery cars along the city's outer kerbs, facing along the road
    engine::random::State keep = engine::random::state();
    // Seeding from the city makes the same layout park the same cars. The remainder keeps the
    // number small enough for an int: 123456 becomes 23456.
    engine::random::seed(static_cast<int>(L.params.seed % 100000));
    const cc::Box& b = L.bounds;
    const float out_by = 2.2f;
    for (int i = 0; i < cfg.parked_cars; ++i) {
        const int side = i % 4;
        // Cars share the four sides in turn, each in the middle of an equal slot. With 24 cars a
        // side has (24 + 3) / 4 = 6 slots: car 0 stands at 0.5 / 6 = 0.08 of its side and car 23
        // at 5.5 / 6 = 0.92, so none sits on a corner.
        const float t = (static_cast<float>(i / 4) + 0.5f) / static_cast<float>((cfg.parked_cars + 3) / 4);
        Vec3 at;
        float yaw = 0;
        // The sides follow one another round the city, and each yaw faces the way its side is
        // walked: yaw 90 looks toward +X on side 0, and 270 toward -X on side 2, where the ends
        // are swapped.
        switch (side) {
            case 0: at = {engine::lerp(b.min.x, b.max.x, t), 0, b.min.z - out_by}; yaw = 90; break;
            case 1: at = {b.max.x + out_by, 0, engine::lerp(b.min.z, b.max.z, t)}; yaw = 0; break;
            case 2: at = {engine::lerp(b.max.x, b.min.x, t), 0, b.max.z + out_by}; yaw = 270; break;
            default: at = {b.min.x - out_by, 0, engine::lerp(b.max.z, b.min.z, t)}; yaw = 180; break;
        }
        // Needs at least one car template whenever any cars are to be parked.
        const GameObject* tmpl = car_templates[static_cast<std::size_t>(engine::random::range(0, static_cast<int>(car_templates.size())))];
        GameObject* car = engine::instantiate(*tmpl, at + Vec3{0, 0.02f, 0}, engine::Quat::euler(0, yaw, 0));
        car->set_name("parked_" + std::to_string(i));
        auto* ai = car->get_component<main_car_ai_script>();
        ai->environment_car = true;
        // Cleared on the copy, because the manager's pool uses the same templates and its cars
        // need their drivers.
        ai->Drivers.clear();
        out.parked.push_back(car);
    }
    // Puts the generator back where it was, so the number of parked cars doesn't shift later
    // random draws.
    engine::random::set_state(keep);

    // ---- the arcade car in the north-east corner, beyond the ring road, with its camera
    const Vec3 corner{b.max.x + 8, 0.05f, b.max.z + 8};
    // Yaw 225 points toward -X and -Z, from the corner back at the city.
    out.arcade_car = build_arcade_car(corner, 225);
    GameObject* cam = GameObject::create("Arcade_car_camera");
    auto* camera = cam->add_component<engine::Camera>();
    camera->depth = 10;  // drawn over the main view while it is on
    auto* chase = cam->add_component<CarCam>();
    chase->target = out.arcade_car;
    chase->distance = 7;
    chase->height = 1.6f;
    cam->transform().set_position(corner + Vec3{0, 3, -6});
    out.arcade_camera = cam;
    // The switch sits on the car itself because it measures the hero's distance from its own
    // transform and looks for the controller on its own object.
    out.arcade_car->add_component<Arcade_car_switch>()->chase_camera = cam;
    return out;
}

}  // namespace content

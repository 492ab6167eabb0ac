// The police of "first". The wanted level's officers come by the manager's police loops; this
// file adds what the scene decides: the star strip, police cars called from three stars on to
// lane nodes behind the camera with a clear run to the hero, the police car's lamps and siren
// only while the level is three stars or more, and the periodic interstitial.
#include <vector>

#include "content/police.h"
#include "engine/core/component.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/ads/ads_ai.h"
#include "game/foundation/vocabulary.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/main_car_ai_script.h"

using engine::GameObject;
using engine::Vec3;

namespace content {

namespace {

bool chase_level() { return AI_Manager::police_star >= five_star_police::third_star; }

// Calls for a police car every `interval` seconds while the level is three stars or more: on
// the first lane node within `search_radius` of the manager that is farther than
// `min_distance`, out of the camera's view, free of cars and people, and has no building
// between it and the hero (a police car steers straight at the hero, so it needs a clear run).
// A police car that stands within 60 m of the hero stops for good and lets its officer out, so
// one made nearer would never drive. The manager's own limits decide whether a car is made,
// counted over the police cars still on the streets: the manager only ever adds to its count,
// and police cars destroy themselves beyond the rest radius, so without the recount the first
// six of a scene would be its last.
class Police_car_dispatch : public engine::Behaviour {
    NIMBUS_COMPONENT(Police_car_dispatch, engine::Behaviour)
public:
    float interval = 6;       // seconds of game time between calls
    float search_radius = 100;  // metres; the path nodes are in the world to 110 m
    float min_distance = 62;    // metres from the manager
    std::uint32_t mask_for_buildings = engine::layers::bit(0);
    std::vector<engine::Collider*> nodes;  // scratch of one call

    void start() override { invoke_repeating("dispatch", interval, interval); }

    void dispatch() {
        AI_Manager* m = get_component<AI_Manager>();
        const engine::Camera* cam = engine::Camera::main();
        if (!m || !cam || !chase_level()) return;
        m->count_police_active_cars = police_cars_on_streets();
        const Vec3 here = transform().position();
        engine::physics::overlap_sphere(here, search_radius, nodes, m->mask_for_forward_path | m->mask_for_backward_path);
        for (engine::Collider* node : nodes) {
            if (!node || !usable(*m, *cam, *node, here)) continue;
            m->Create_police_cars_smartly(node->game_object());
            break;
        }
        nodes.clear();
    }

private:
    bool usable(const AI_Manager& m, const engine::Camera& cam, const engine::Collider& node, Vec3 here) const {
        const Vec3 at = node.transform().position();
        const Vec3 run = here - at;
        if (run.magnitude() <= min_distance) return false;
        const engine::physics::Bounds b = node.bounds();
        if (cam.in_view(engine::Bounds{b.min, b.max})) return false;
        if (!engine::physics::overlap_sphere(at, m.radius_avoid_near_obstacle, m.mask_for_near_cars).empty()) return false;
        const Vec3 up{0, 1, 0};
        return !engine::physics::raycast(at + up, run, nullptr, run.magnitude(), mask_for_buildings,
                                         engine::physics::Triggers::Ignore);
    }
};

// A police car's lamps and siren run only while the level is three stars or more; below that
// (the ad timer's one-star call) the car keeps its bar dark and quiet.
class Police_lights_by_level : public engine::Behaviour {
    NIMBUS_COMPONENT(Police_lights_by_level, engine::Behaviour)
public:
    std::vector<engine::Ref<GameObject>> lamps;  // the light bar's lamp objects
    engine::Ref<GameObject> siren;
    bool lit = true;

    void start() override { show(chase_level()); }
    void update() override {
        if (chase_level() != lit) show(!lit);
    }
    void show(bool on) {
        lit = on;
        for (const auto& l : lamps)
            if (GameObject* g = l.get()) g->set_active(on);
        if (GameObject* s = siren.get()) s->set_active(on);
    }
};

}  // namespace

NIMBUS_REGISTER(Police_car_dispatch) {
    t.field("interval", &Police_car_dispatch::interval)
        .field("search_radius", &Police_car_dispatch::search_radius)
        .field("min_distance", &Police_car_dispatch::min_distance)
        .field("mask_for_buildings", &Police_car_dispatch::mask_for_buildings);
    t.method("dispatch", &Police_car_dispatch::dispatch);
}

NIMBUS_REGISTER(Police_lights_by_level) {
    t.field("lamps", &Police_lights_by_level::lamps)
        .field("siren", &Police_lights_by_level::siren)
        .field("lit", &Police_lights_by_level::lit);
}

void build_police(GameObject* manager, GameObject* canvas) {
    auto* m = manager ? manager->get_component<AI_Manager>() : nullptr;
    if (!m) return;
    if (canvas) m->police_star_img = build_wanted_strip(canvas);
    manager->add_component<Police_car_dispatch>();
    for (const auto& r : m->police_cars_ai) {
        GameObject* car = r.get();
        if (!car) continue;
        auto* lights = car->add_component<Police_lights_by_level>();
        if (engine::Transform* bar = car->transform().find("Body/light_bar"))
            for (const char* name : {"lamp_red", "lamp_blue"})
                if (engine::Transform* lamp = bar->find(name)) lights->lamps.emplace_back(lamp->game_object());
        if (engine::Transform* s = car->transform().find("siren")) lights->siren = s->game_object();
    }
    GameObject::create("Ads_ai")->add_component<Ads_ai>();
}

int police_cars_on_streets() {
    int n = 0;
    for (const GameObject* g : GameObject::find_objects_with_tag(tags::Five_Star))
        if (!g->is_template() && g->get_component<main_car_ai_script>()) ++n;
    return n;
}

void add_wanted_state(nlohmann::json& state) {
    state["wanted_level"] = static_cast<int>(AI_Manager::police_star);
    state["wanted_countdown"] = AI_Manager::timer_decrement_police_stars;
    state["wanted_crimes"] = AI_Manager::counter_increment_star;
}

}  // namespace content

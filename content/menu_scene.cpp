// The menu scene "Menu": the city of "first" as the backdrop, seen from a camera that circles
// high over it, under the splash, the main menu and the loading panel.
#include "content/menu_scene.h"

#include <cmath>

#include "content/first_scene.h"
#include "engine/core/component.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "game/foundation/vocabulary.h"

using engine::GameObject;
using engine::Vec3;

namespace content {

namespace {

// Circles the city's centre, looking down at it: the menu's moving picture of the city. Real
// time, so a slow motion the play scene left behind does not slow the flight.
class Menu_backdrop_orbit : public engine::Behaviour {
    NIMBUS_COMPONENT(Menu_backdrop_orbit, engine::Behaviour)
public:
    Vec3 centre;
    float radius = 140;          // metres
    float height = 70;           // metres above the centre
    float degrees_per_second = 4;
    float angle = 30;            // degrees, where the flight starts

    void start() override { place(); }
    void update() override {
        angle += degrees_per_second * engine::time::unscaled_delta_time();
        place();
    }

private:
    void place() {
        const float a = angle * engine::kDeg2Rad;
        engine::Transform& t = transform();
        t.set_position(centre + Vec3{std::sin(a) * radius, height, std::cos(a) * radius});
        t.look_at(centre + Vec3{0, 8, 0});
    }
};

}  // namespace

NIMBUS_REGISTER(Menu_backdrop_orbit) {
    t.field("centre", &Menu_backdrop_orbit::centre)
        .field("radius", &Menu_backdrop_orbit::radius)
        .field("height", &Menu_backdrop_orbit::height)
        .field("degrees_per_second", &Menu_backdrop_orbit::degrees_per_second)
        .field("angle", &Menu_backdrop_orbit::angle);
}

void build_menu_scene(engine::Scene&) {
    define_game_layers();
    const content::city::CityLayout& L = first_city();
    build_city(L);
    build_atmosphere(L.atmosphere);

    GameObject* cam = GameObject::create("menu_camera");
    cam->set_tag("MainCamera");
    auto* c = cam->add_component<engine::Camera>();
    c->field_of_view = 55.0f;
    c->near_clip_plane = 0.5f;
    c->far_clip_plane = 900.0f;
    c->background = L.atmosphere.sky_horizon;
    auto* orbit = cam->add_component<Menu_backdrop_orbit>();
    orbit->centre = L.bounds.centre();

    build_menu_ui();
}

}  // namespace content

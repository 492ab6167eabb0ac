// The play scene "first": the city and its edge, its sky, the hero, the follow camera, the play
// HUD, the people of the street near the start and the story's missions.
#include "content/first_scene.h"

#include "content/characters.h"
#include "content/market.h"
#include "content/missions.h"
#include "content/police.h"
#include "content/quick_select_ui.h"
#include "content/world_edge.h"
#include "content/traffic.h"
#include "content/tutorial.h"

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/navigation/nav_mesh_world.h"
#include "engine/navigation/navigation.h"
#include "engine/storage/data_folder.h"
#include "game/foundation/vocabulary.h"

namespace content {

namespace {

// Bakes the navigation mesh once every source is live (sources only count on active
// objects, and the scene activates after it is built). Cached in the data folder, so later
// start-ups load it instead of baking.
class City_navigation : public engine::Behaviour {
    NIMBUS_COMPONENT(City_navigation, engine::Behaviour)
public:
    bool baked = false;
    void start() override {
        if (auto* s = game_object()->scene()) baked = s->system<engine::NavMeshWorld>().ensure_baked();
    }
};

}  // namespace

NIMBUS_REGISTER(City_navigation) { t.field("baked", &City_navigation::baked); }

content::city::CityParams first_city_params() {
    content::city::CityParams p;
    p.seed = kCitySeed;
    p.blocks_x = 8;
    p.blocks_z = 8;
    return p;
}

const content::city::CityLayout& first_city() {
    static const content::city::CityLayout layout = content::city::generate_city(first_city_params());
    return layout;
}

void build_first_scene(engine::Scene& scene) {
    define_game_layers();
    engine::navigation::set_cache_folder(engine::storage::data_folder());
    const content::city::CityLayout& L = first_city();

    CityObjects city = build_city(L);
    build_atmosphere(L.atmosphere);
    city.root->add_component<City_navigation>();

    HeroObjects hero = build_hero(L.hero_start + engine::Vec3{0, 0.02f, 0}, L.hero_start_yaw_degrees);
    CameraRigObjects rig = build_camera_rig(hero, L.atmosphere);
    HudObjects hud = build_hud(hero.root);
    wire_hero(hero, rig, hud);
    build_quick_select(hero.root, hud.player_control_ui, hud.canvas);
    place_weapon_pickups(L.hero_start, L.hero_start_yaw_degrees);
    build_street(L, city.paths, L.hero_start);
    build_world_edge(L, hero.root);
    const MissionObjects missions = build_missions(L, hud.canvas);
    const PopulationTemplates people = build_population_templates();
    const TrafficObjects traffic =
        build_traffic(L, city.paths, hero.root, people.pedestrians, people.officers, people.drivers,
                      people.police_car_officer);
    build_police(traffic.manager, hud.canvas);
    build_pause_ui(hud, hero.root, rig.camera);
    build_minimap(L, hud, hero.root);
    build_market(scene, hero, rig, hud);
    build_scene_props(scene, L, hero);
    build_tutorial(scene, L, hud, missions);
}

}  // namespace content

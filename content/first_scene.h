#pragma once
// The play scene "first", assembled in parts. Each builder makes ordinary scene objects in the
// scene being built; the scene owns them all. Units: metres, degrees, seconds.
#include <string>
#include <vector>

#include "content/city/city.h"
#include "engine/animation/controller.h"
#include "engine/core/game_object.h"

namespace engine {
class AudioClip;
class Scene;
}  // namespace engine

namespace content {

inline constexpr const char* kFirstScene = "first";
// The city is the same on every start: saves, tests and benchmarks all see one map.
inline constexpr std::uint64_t kCitySeed = 20240611;

content::city::CityParams first_city_params();
// The city layout of "first", generated once per process (the scene reloads from it).
const content::city::CityLayout& first_city();

void build_first_scene(engine::Scene& scene);

// ---- the city (city_objects.cpp)
struct CityObjects {
    engine::GameObject* root = nullptr;
    engine::GameObject* paths = nullptr;  // one child per loop, named after it
    int props = 0;
};
CityObjects build_city(const content::city::CityLayout& layout);
// Sun, fog, ambient light and the sky colour for the main camera.
void build_atmosphere(const content::city::Atmosphere& a);

// ---- sounds (sounds.cpp): every clip the hero uses, synthesized once per process.
struct HeroSounds {
    engine::AudioClip *walk = nullptr, *walk2 = nullptr, *jump_start = nullptr;
    engine::AudioClip *fly_loop = nullptr, *flash_run_loop = nullptr, *laser_loop = nullptr;
    engine::AudioClip *pickup = nullptr, *slow_motion = nullptr;
    engine::AudioClip *punch_swing_left = nullptr, *punch_swing_right = nullptr;
    engine::AudioClip *kick_swing_left = nullptr, *kick_swing_right = nullptr;
    engine::AudioClip *punch_hit_left = nullptr, *punch_hit_right = nullptr;
    engine::AudioClip *kick_hit_left = nullptr, *kick_hit_right = nullptr;
    engine::AudioClip *blood_impact = nullptr, *car_collide = nullptr;
    engine::AudioClip *car_door_open = nullptr, *car_door_close = nullptr;
    engine::AudioClip *button1 = nullptr, *button2 = nullptr, *button3 = nullptr;
    engine::AudioClip *pistol_fire = nullptr, *rifle_fire = nullptr, *heavy_rifle_fire = nullptr;
    engine::AudioClip *reload = nullptr;
};
const HeroSounds& hero_sounds();

// ---- the hero's animation (hero_animation.cpp)
engine::ControllerPtr hero_controller();
engine::ControllerPtr flight_visual_controller();
// The combos, firing and reload states on the hero's base layer (hero_fighting_animation.cpp).
void add_hero_fighting_states(engine::LayerBuilder& base);
// Names of the hero's guns: each gun object's name is also a bool of the hero's animator.
inline const std::vector<std::string>& hero_gun_names() {
    static const std::vector<std::string> names{"Pistol", "Rifle", "Heavy_Rifle"};
    return names;
}

// ---- the hero (hero.cpp)
struct WeaponStats {
    std::string name;
    bool rifle = false;
    int price, bullets, clip, damage, range;
    int add_bullets, add_damage, add_clip, add_range;
    int max_damage, max_clip, max_range;
    int bullets_cost, damage_cost, clip_cost, range_cost;
    int spine_x, spine_y, spine_z;
    bool owned;
};
// The scene values of the hero's weapons (what a first start-up writes to their records).
const std::vector<WeaponStats>& hero_weapons();

struct HeroObjects {
    engine::GameObject* root = nullptr;
    engine::GameObject* model = nullptr;        // the skeleton and figure (first child)
    engine::GameObject* right_hand = nullptr;
    engine::GameObject* left_hand = nullptr;
    engine::GameObject* left_foot = nullptr;
    engine::GameObject* right_foot = nullptr;
    engine::GameObject* spine = nullptr;
    engine::GameObject* eye1 = nullptr;
    engine::GameObject* eye2 = nullptr;
    engine::GameObject* body_part = nullptr;   // the renderer wearing the outfit
    engine::GameObject* jet_pack = nullptr;    // the flight visual
    std::vector<engine::GameObject*> trails;   // left hand, right hand, left foot, right foot
    std::vector<engine::GameObject*> guns;     // in hero_weapons() order
    std::vector<engine::GameObject*> muzzles;  // each gun's muzzle point
    engine::GameObject* fly_audio = nullptr;
    engine::GameObject* flash_run_audio = nullptr;
    engine::GameObject* laser_audio = nullptr;
    engine::GameObject* audio1 = nullptr;
    engine::GameObject* audio2 = nullptr;
    engine::GameObject* door_audio = nullptr;
    engine::GameObject* lazer_object = nullptr;
    engine::GameObject* laser_beam1 = nullptr;
    engine::GameObject* laser_beam2 = nullptr;
    engine::GameObject* melee_blood = nullptr;
    engine::GameObject* blood_impact_template = nullptr;
    engine::GameObject* blood_pool_parent = nullptr;
    engine::GameObject* muzzle_flash_template = nullptr;
    engine::GameObject* muzzle_pool_parent = nullptr;
    engine::GameObject* car_collide_particle = nullptr;
    engine::GameObject* near_bullet_sound = nullptr;
};
HeroObjects build_hero(engine::Vec3 position, float yaw_degrees);

// ---- the camera rig (camera_rig.cpp)
struct CameraRigObjects {
    engine::GameObject* root = nullptr;    // FreeLookCam
    engine::GameObject* pivot = nullptr;   // camera_pivot
    engine::GameObject* camera = nullptr;  // tagged "MainCamera", carries the shaker
    engine::GameObject* crosshair = nullptr;
};
CameraRigObjects build_camera_rig(const HeroObjects& hero, const content::city::Atmosphere& a);

// ---- the play HUD (hud.cpp)
struct HudObjects {
    engine::GameObject* canvas = nullptr;
    engine::GameObject* player_control_ui = nullptr;  // everything used on foot
    engine::GameObject* drive_car_ui = nullptr;       // driving controls (empty this round)
    engine::GameObject* health_bar = nullptr;
    engine::GameObject* health_text = nullptr;
    engine::GameObject* stamina_bar = nullptr;
    engine::GameObject* stamina_text = nullptr;
    engine::GameObject* money_text = nullptr;
    engine::GameObject* flyon_btn = nullptr;
    engine::GameObject* flyoff_btn = nullptr;
    engine::GameObject* no_stamina_panel = nullptr;
    engine::GameObject* watch_video_get_full_stamina = nullptr;
    engine::GameObject* move = nullptr;            // parent of the movement stick
    engine::GameObject* camera_rotate = nullptr;   // parent of the camera / action stick
    engine::GameObject* run_btn = nullptr;
    engine::GameObject* flash_btn = nullptr;
    engine::GameObject* jump_btn = nullptr;
    engine::GameObject* crosshair_widget = nullptr;
    engine::GameObject* bullets_counter = nullptr;
    engine::GameObject* bullets_in_clip = nullptr;
    engine::GameObject* total_bullets = nullptr;
    engine::GameObject* lose_panel = nullptr;
    engine::GameObject* retrieve_money_btn = nullptr;
    std::vector<engine::GameObject*> money_informer;  // floating money notices
    engine::GameObject* car_drive_btn = nullptr;
    engine::GameObject* car_exit_btn = nullptr;
    engine::GameObject* kick_btn = nullptr;
};
// `controller` is the object whose components the buttons call by name (the hero).
HudObjects build_hud(engine::GameObject* controller);
// The pause and settings panels with their manager (pause_ui.cpp) and the minimap (minimap.cpp).
void build_pause_ui(const HudObjects& hud, engine::GameObject* hero, engine::GameObject* camera);
void build_minimap(const content::city::CityLayout& layout, const HudObjects& hud, engine::GameObject* hero);

// One pickup of each weapon a few metres ahead of the hero's start (hero_pickups.cpp).
void place_weapon_pickups(engine::Vec3 hero_start, float yaw_degrees);

// Wires the game components onto the hero, the rig and the HUD (hero_wiring.cpp).
void wire_hero(const HeroObjects& hero, const CameraRigObjects& rig, const HudObjects& hud);

// The run report's game state: "hero" and "weapons" (state_report.cpp).
void install_state_reporter();

}  // namespace content

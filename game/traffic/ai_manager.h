#pragma once
// The population manager: keeps the streets around the player filled from three pools made at
// start-up (traffic cars, pedestrians, officers), without creating anything during play. Two
// pairs of routines take turns placing one resting pool member at a time on a path node near
// the manager, alternately in the camera's view and out of it, subject to a free-space test
// and to limits on how many pooled objects may be active. Pooled objects rest themselves when
// they drift beyond their rest radius, which hands them back.
//
// Every node search is centred on the manager's own position and nothing moves it, so the
// scene keeps its object with the player. The wanted level lives here too (its crime reports,
// direct setters, countdown, police loops and the police-car operation: ai_manager_police.cpp).
//
// Units: metres and seconds. The pools hold weak handles to objects the scene owns.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/widgets.h"
#include "game/foundation/vocabulary.h"
#include "game/traffic/traffic_shared.h"

class main_car_ai_script;

// What one graphics-quality preset gives the population.
struct Population_preset {
    int quality_level;
    int cars;
    int human;
    int radius_for_creating_ai_cars;
    int radius_for_creating_ai_humans;
};
// One row per wanted level: how far the crime counter (cumulative, cleared only at zero stars)
// goes at this level before the next crime raises it, the star strip's fill, the countdown set
// on reaching the level, and how many police cars the police-car operation makes in all at it.
struct Wanted_star_level {
    int crimes_before_next;  // crimes are only counted while the counter is below this
    float fill;              // star strip fill at this level
    float countdown;         // seconds set on reaching this level
    int police_car_limit;    // police cars made in all (the count is never lowered)
};
// Indexed by level, zero to five stars. Five stars counts no crimes: each one sets 20 seconds.
inline constexpr std::array<Wanted_star_level, 6> kWantedStarLevels{{
    {.crimes_before_next = 2, .fill = 0.0f, .countdown = 0, .police_car_limit = 0},
    {.crimes_before_next = 3, .fill = 0.2f, .countdown = 15, .police_car_limit = 0},
    {.crimes_before_next = 5, .fill = 0.4f, .countdown = 30, .police_car_limit = 0},
    {.crimes_before_next = 8, .fill = 0.6f, .countdown = 40, .police_car_limit = 3},
    {.crimes_before_next = 13, .fill = 0.8f, .countdown = 45, .police_car_limit = 5},
    {.crimes_before_next = 0, .fill = 1.0f, .countdown = 50, .police_car_limit = 6},
}};
inline constexpr float kCrimeAtFiveStarsCountdown = 20;

// Indexed by quality level: great, normal, low, very low.
inline constexpr std::array<Population_preset, 4> kPopulationPresets{{
    {.quality_level = 0, .cars = 10, .human = 10, .radius_for_creating_ai_cars = 90, .radius_for_creating_ai_humans = 80},
    {.quality_level = 1, .cars = 7, .human = 7, .radius_for_creating_ai_cars = 80, .radius_for_creating_ai_humans = 60},
    {.quality_level = 2, .cars = 5, .human = 5, .radius_for_creating_ai_cars = 60, .radius_for_creating_ai_humans = 35},
    {.quality_level = 3, .cars = 3, .human = 3, .radius_for_creating_ai_cars = 40, .radius_for_creating_ai_humans = 25},
}};

class AI_Manager : public engine::Behaviour {
    NIMBUS_COMPONENT(AI_Manager, engine::Behaviour)
public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    static inline engine::Ref<AI_Manager>& ai_manager_singleton = traffic_shared.ai_manager_singleton;

    // ---- fields, in declaration order ("scene": set by content)
    int total_cars_pool_spawned = 0;   // scene
    int cars = 0;                      // car limit (quality presets)
    int total_human_pool_spawned = 0;  // scene
    int human = 0;                     // pedestrian limit (quality presets)
    int Police_human = 0;              // scene: officer pool size and limit
    int default_police_human = 0;
    std::vector<GameObjectRef> cars_ai;           // scene: traffic car templates
    std::vector<GameObjectRef> police_cars_ai;    // scene: police car templates
    std::vector<GameObjectRef> humans_ai;         // scene: pedestrian templates
    std::vector<GameObjectRef> police_humans_ai;  // scene: one template per officer
    std::vector<GameObjectRef> all_cars_spawned;
    std::vector<GameObjectRef> all_ai_characters_spawned;
    std::vector<GameObjectRef> all_ai_police_characters_spawned;
    int radius_for_creating_ai_cars = 0;    // scene, then quality presets
    int radius_for_creating_ai_humans = 0;  // scene, then quality presets
    float radius_avoid_near_obstacle = 0;   // scene
    float radius_avoid_near_human = 0;      // scene
    std::uint32_t mask_for_forward_path = engine::layers::kAll;   // scene
    std::uint32_t mask_for_backward_path = engine::layers::kAll;  // scene
    std::uint32_t mask_for_near_cars = engine::layers::kAll;      // scene
    std::uint32_t mask_for_near_human = engine::layers::kAll;     // scene
    std::uint32_t mask_for_humanai_path = engine::layers::kAll;   // scene
    engine::Ref<engine::Image> police_star_img;  // scene: the HUD's star strip
    static inline five_star_police& police_star = traffic_shared.police_star;
    int count_police_active_cars = 0;
    GameObjectRef cop_car;
    static inline float& timer_decrement_police_stars = traffic_shared.timer_decrement_police_stars;
    static inline int& counter_increment_star = traffic_shared.counter_increment_star;
    int repeat_for_cars_ai = 0, repeat_for_humans_ai = 0;
    // Results of the last searches; they hold colliders only while one pass runs.
    std::vector<engine::Collider*> ai_path_nodes, human_ai_path_nodes, avoid_near_obstacle;
    float distance_car_fwd_ai = 0, distance_sqrt_car_fwd_ai = 0;
    engine::Vec3 manual_distance_car_fwd_ai;
    float distance_car_bwd_ai = 0, distance_sqrt_car_bwd_ai = 0;
    engine::Vec3 manual_distance_car_bwd_ai;
    bool visible_fwd = false, visible_bwd = false;
    int random_car = 0, random_human = 0;
    static inline bool& create_car_or_not = traffic_shared.create_car_or_not;
    static inline bool& create_human_or_not = traffic_shared.create_human_or_not;
    static inline bool& once = traffic_shared.once;
    static inline bool& once_human_ai = traffic_shared.once_human_ai;
    static inline bool& once_police_ai = traffic_shared.once_police_ai;
    float random_starting_distance = 0;
    GameObjectRef Player;
    static inline int& count = traffic_shared.count;
    engine::Ref<engine::Camera> cam;
    int traffic_car_counter = 0, traffic_human_counter = 0, traffic_police_counter = 0;
    static inline int& quality_level = traffic_shared.quality_level;

    // ---- engine entry points
    void awake() override;
    void start() override;
    void late_update() override;
    void on_destroy() override;

    // ---- routines, each started by name by the one before it
    engine::Routine update_ai();
    engine::Routine update_ai_backward_path();
    engine::Routine update_human_ai();
    engine::Routine update_human_ai_back();

    // Place one pooled car / pedestrian on the node if allowed.
    void Create_cars_intelligently(engine::GameObject* current_node);
    void Create_humans_intelligently(engine::GameObject* current_node);

    // Writes a quality preset's values (the pause menu's quality buttons use it).
    void apply_population_preset(int level);

    // ---- the wanted level (ai_manager_police.cpp)
    // One crime: counts toward the next star, or raises the level and starts one more police
    // loop; at five stars each crime starts one more loop and sets the countdown to 20 s.
    void police_five_stars();
    // Set the level straight to one to five stars (the counter is left alone).
    void star_change_first();
    void star_change_secnd();
    void star_change_third();
    void star_change_fourth();
    void star_change_fifth();
    // The police loop; several instances run side by side, sharing `once_police_ai`.
    engine::Routine Update_police_ai();
    // Places one resting officer of the level's kind on the node, aimed at the player.
    void Create_police_man_intelligently(engine::GameObject* current_node);
    // At three stars and above makes a police car on the node (up to the level's limit).
    void Create_police_cars_smartly(engine::GameObject* current_node);
    // Runs the countdown by this frame's game time; at 0 the level drops to zero and the
    // officers on the streets stand down.
    void wanted_countdown();
    // Every officer of the pool fighting on the streets puts its gun away and walks the nearest
    // pavement loop like a pedestrian (and rests as one, far from the camera). One with no loop
    // within reach stands where it is.
    void officers_stand_down();

    // ---- staging for scripted runs and the console (ai_manager_stage.cpp)
    // The active traffic car with its driver in the seat nearest to the player is held in its
    // lane, and the player stands a step behind its door, facing along it, with the camera
    // looking the same way: the Drive button (E) then takes him in. Does nothing when no such
    // car is on the streets.
    void hold_nearest_car_for_player();
    // The active traffic car with its driver in the seat nearest to `p`; null when there is none.
    main_car_ai_script* nearest_driven_car(engine::Vec3 p) const;

private:
    // One pass of a car routine; `backward` picks the backward variant.
    void car_pass(bool backward);
    // One pass of a pedestrian routine: the first node in view (forward) or out of view.
    void human_pass(bool in_view);
    bool node_in_view(const engine::Collider& node) const;
    // Level `level` (1 to 5) with `countdown` seconds, the star fill and one more police loop.
    void set_wanted_level(int level, float countdown);
    void set_star_fill(float fill);
    // Copies template `index` (or a random one past the list) for a pool.
    void fill_pool(std::vector<GameObjectRef>& pool, const std::vector<GameObjectRef>& templates, int size,
                   int& scratch, bool random_past_end);
    // Picks a resting member of `pool` with up to N random tries; nullptr when all are busy.
    engine::GameObject* pick_resting(const std::vector<GameObjectRef>& pool, int& pick);
};

// Hands a placed pool member its path and node: a car's or a character's `path_ref` and
// `currentnode`.
void hand_path_node(engine::GameObject& member, engine::GameObject* path_object, int node);
// Writes the pooled objects' rest radii (cars and characters).
void set_rest_radii(int cars_radius, int humans_radius);

/*
 * Fills the streets by switching on pooled objects at path nodes. start copies the templates into
 * the pools and launches two chains of routines, one for cars and one for pedestrians; each link
 * runs a pass, waits, clears its chain's once flag and starts the other link. A pass searches the
 * nodes around the manager, picks one by view and gives it to a Create method, which tests space
 * and limits, draws an inactive member, places it, hands it its path and switches it on. The car
 * flag, the population counters and the pedestrian node list are also used by the police code in
 * ai_manager_police.cpp.
 */
#include "game/traffic/ai_manager.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/physics/physics.h"
#include "game/characters/enemy_subscribe.h"
#include "game/traffic/main_car_ai_script.h"
#include "game/traffic/path_maker.h"

using engine::Collider;
using engine::GameObject;
using engine::Vec3;

NIMBUS_REGISTER(AI_Manager) {
    using M = AI_Manager;
    t.field("total_cars_pool_spawned", &M::total_cars_pool_spawned)
        .field("cars", &M::cars)
        .field("total_human_pool_spawned", &M::total_human_pool_spawned)
        .field("human", &M::human)
        .field("Police_human", &M::Police_human)
        .field("default_police_human", &M::default_police_human)
        .field("cars_ai", &M::cars_ai)
        .field("police_cars_ai", &M::police_cars_ai)
        .field("humans_ai", &M::humans_ai)
        .field("police_humans_ai", &M::police_humans_ai)
        .field("all_cars_spawned", &M::all_cars_spawned)
        .field("all_ai_characters_spawned", &M::all_ai_characters_spawned)
        .field("all_ai_police_characters_spawned", &M::all_ai_police_characters_spawned)
        .field("radius_for_creating_ai_cars", &M::radius_for_creating_ai_cars)
        .field("radius_for_creating_ai_humans", &M::radius_for_creating_ai_humans)
        .field("radius_avoid_near_obstacle", &M::radius_avoid_near_obstacle)
        .field("radius_avoid_near_human", &M::radius_avoid_near_human)
        .field("mask_for_forward_path", &M::mask_for_forward_path)
        .field("mask_for_backward_path", &M::mask_for_backward_path)
        .field("mask_for_near_cars", &M::mask_for_near_cars)
        .field("mask_for_near_human", &M::mask_for_near_human)
        .field("mask_for_humanai_path", &M::mask_for_humanai_path)
        .field("police_star_img", &M::police_star_img)
        .field("count_police_active_cars", &M::count_police_active_cars)
        .field("cop_car", &M::cop_car)
        .field("repeat_for_cars_ai", &M::repeat_for_cars_ai)
        .field("repeat_for_humans_ai", &M::repeat_for_humans_ai)
        .field("distance_sqrt_car_fwd_ai", &M::distance_sqrt_car_fwd_ai)
        .field("distance_sqrt_car_bwd_ai", &M::distance_sqrt_car_bwd_ai)
        .field("visible_fwd", &M::visible_fwd)
        .field("visible_bwd", &M::visible_bwd)
        .field("random_car", &M::random_car)
        .field("random_human", &M::random_human)
        .field("random_starting_distance", &M::random_starting_distance)
        .field("Player", &M::Player)
        .field("cam", &M::cam)
        .field("traffic_car_counter", &M::traffic_car_counter)
        .field("traffic_human_counter", &M::traffic_human_counter)
        .field("traffic_police_counter", &M::traffic_police_counter);
    // These names are the strings given to start_routine, here and in ai_manager_police.cpp, so
    // renaming a routine means changing both places.
    t.routine("update_ai", &M::update_ai)
        .routine("update_ai_backward_path", &M::update_ai_backward_path)
        .routine("update_human_ai", &M::update_human_ai)
        .routine("update_human_ai_back", &M::update_human_ai_back)
        .routine("Update_police_ai", &M::Update_police_ai);
    t.method("Create_cars_intelligently", &M::Create_cars_intelligently)
        .method("Create_humans_intelligently", &M::Create_humans_intelligently)
        .method("apply_population_preset", &M::apply_population_preset)
        .method("police_five_stars", &M::police_five_stars)
        .method("star_change_first", &M::star_change_first)
        .method("star_change_secnd", &M::star_change_secnd)
        .method("star_change_third", &M::star_change_third)
        .method("star_change_fourth", &M::star_change_fourth)
        .method("star_change_fifth", &M::star_change_fifth)
        .method("Create_police_man_intelligently", &M::Create_police_man_intelligently)
        .method("Create_police_cars_smartly", &M::Create_police_cars_smartly)
        .method("hold_nearest_car_for_player", &M::hold_nearest_car_for_player);
    t.static_field("police_star", &M::police_star)
        .static_field("timer_decrement_police_stars", &M::timer_decrement_police_stars)
        .static_field("counter_increment_star", &M::counter_increment_star)
        .static_field("once_police_ai", &M::once_police_ai);
}

void AI_Manager::awake() {
    if (!ai_manager_singleton) ai_manager_singleton = this;
    cam = engine::Camera::main();
}

void AI_Manager::on_destroy() {
    // Only the registered manager empties the slot; destroying a second one must not unregister
    // the first.
    if (ai_manager_singleton.get() == this) ai_manager_singleton = nullptr;
}

void AI_Manager::start() {
    Player = GameObject::find_with_tag(tags::Player);
    if (!cam) cam = engine::Camera::main();  // a manager made before the camera takes it now
    default_police_human = Police_human;
    const int q = engine::time::quality_level();
    // A level outside 0 to 3 leaves the shared quality_level as it was. Only the level is taken
    // here: the car and pedestrian limits and the radii change through apply_population_preset.
    if (q >= 0 && q <= 3) quality_level = q;

    fill_pool(all_cars_spawned, cars_ai, total_cars_pool_spawned, repeat_for_cars_ai, true);
    fill_pool(all_ai_characters_spawned, humans_ai, total_human_pool_spawned, repeat_for_humans_ai, true);
    all_ai_police_characters_spawned.clear();
    // Passing false keeps officers at one copy per template, so the pool's mix of police and army
    // tags is the one the list gives.
    fill_pool(all_ai_police_characters_spawned, police_humans_ai, Police_human, repeat_for_humans_ai, false);

    set_rest_radii(radius_for_creating_ai_cars, radius_for_creating_ai_humans);
    start_routine("update_ai");
    start_routine("update_human_ai");

    if (engine::Image* img = police_star_img.get()) img->set_fill_amount(0);
    // The crime counter and the level live in shared state, not in this object, so without a reset
    // a new manager would begin with whatever they last held.
    counter_increment_star = 0;
    police_star = five_star_police::zero_star;
}

// Builds a pool in template order first, then by random draw. With size 10 and 4 templates, copies
// 0 to 3 use each template once and 4 to 9 draw from all four; with random_past_end false the pool
// stops at 4. A null template is skipped without a replacement, so the pool can end up smaller
// than size. scratch keeps the last index used.
void AI_Manager::fill_pool(std::vector<GameObjectRef>& pool, const std::vector<GameObjectRef>& templates, int size,
                           int& scratch, bool random_past_end) {
    pool.clear();
    const int n = static_cast<int>(templates.size());
    for (int i = 0; i < size; ++i) {
        // The scene keeps at least one template per pool (one per officer); a shorter list
        // copies what there is.
        if (n == 0 || (!random_past_end && i >= n)) break;
        scratch = i < n ? i : engine::random::range(0, n);
        const GameObject* t = templates[static_cast<std::size_t>(scratch)].get();
        if (!t) continue;
        GameObject* copy = engine::instantiate(*t, t->transform().position(), engine::Quat::identity());
        // Copies start active, so pick_resting cannot hand one out until it has been switched off.
        copy->set_active(true);
        pool.emplace_back(copy);
    }
}

void AI_Manager::late_update() {
    // Must run once a frame: it subtracts the frame's whole delta time, so a second call would
    // make the wanted level expire twice as fast.
    wanted_countdown();
    Path_maker::draw_overlay();
}

// Passes and requests read these fields afresh, so a preset acts from the next one on. The pools
// keep the size start gave them, and officers are not affected: level 2 gives limits of 5 and 5
// and search radii of 60 and 35 metres.
void AI_Manager::apply_population_preset(int level) {
    if (level < 0 || level > 3) return;
    const Population_preset& p = kPopulationPresets[static_cast<std::size_t>(level)];
    quality_level = p.quality_level;
    cars = p.cars;
    human = p.human;
    radius_for_creating_ai_cars = p.radius_for_creating_ai_cars;
    radius_for_creating_ai_humans = p.radius_for_creating_ai_humans;
}

// Tests the node's whole bounds, so a node partly on screen can count as seen. Without a camera
// every node is out of view, which leaves the in-view pedestrian pass with nothing to place.
bool AI_Manager::node_in_view(const Collider& node) const {
    engine::Camera* c = cam.get();
    if (!c) return false;
    const engine::physics::Bounds b = node.bounds();
    return c->in_view(engine::Bounds{b.min, b.max});
}

// ------------------------------------------------------------------ the car routines

void AI_Manager::car_pass(bool backward) {
    const Vec3 here = transform().position();
    std::vector<Collider*>& nodes = ai_path_nodes;
    engine::physics::overlap_sphere(here, static_cast<float>(radius_for_creating_ai_cars), nodes,
                                    backward ? mask_for_backward_path : mask_for_forward_path);
    // Nodes up to this distance are skipped, which varies how near cars appear. With a radius of
    // 90 and a draw of 50, only nodes beyond 50 metres remain.
    random_starting_distance = static_cast<float>(engine::random::range(backward ? 30 : 20, radius_for_creating_ai_cars));
    bool& visible = backward ? visible_bwd : visible_fwd;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        Collider* node = nodes[i];
        if (!node) continue;
        const Vec3 offset = node->transform().position() - here;
        float& sq = backward ? distance_car_bwd_ai : distance_car_fwd_ai;
        float& d = backward ? distance_sqrt_car_bwd_ai : distance_sqrt_car_fwd_ai;
        (backward ? manual_distance_car_bwd_ai : manual_distance_car_fwd_ai) = offset;
        sq = offset.sqr_magnitude();
        d = std::sqrt(sq);
        if (d <= random_starting_distance) continue;
        const bool in_view = node_in_view(*node);
        // The forward pass wants a node in view while its flag is clear, the backward pass one
        // out of view; each flips its flag with every node it takes.
        const bool wanted = backward ? (!visible && !in_view) || (visible && in_view)
                                     : (!visible && in_view) || (visible && !in_view);
        if (!wanted) continue;
        // The flag outlives the pass and flips even if the request is then refused. Starting
        // clear, successive forward passes that each take one node ask for in view, out of view,
        // in view, and backward passes the reverse.
        visible = !visible;
        // A police-car request can also have set once. The pass then places nothing but still
        // walks the remaining nodes, flipping the flag at each match.
        if (once) continue;
        Create_cars_intelligently(node->game_object());
        break;
    }
    // The list holds raw collider pointers, which must not be kept past the pass because the scene
    // may destroy their objects.
    nodes.clear();
}

// The two car routines start each other, so a single start keeps one chain going, with a full
// cycle of about two seconds. Starting either again would add a second chain sharing the same
// flags.
engine::Routine AI_Manager::update_ai() {
    car_pass(false);
    co_await engine::wait_seconds(1);
    once = false;
    start_routine("update_ai_backward_path");
}

engine::Routine AI_Manager::update_ai_backward_path() {
    car_pass(true);
    co_await engine::wait_seconds(1);
    once = false;
    start_routine("update_ai");
}

// ------------------------------------------------------------------ the pedestrian routines

void AI_Manager::human_pass(bool want_in_view) {
    // This list is shared with the police loop and the officers' stand-down. That works because
    // the pass never suspends: it fills, reads and clears the list before any other routine can
    // run.
    std::vector<Collider*>& nodes = human_ai_path_nodes;
    engine::physics::overlap_sphere(transform().position(), static_cast<float>(radius_for_creating_ai_humans), nodes,
                                    mask_for_humanai_path);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        Collider* node = nodes[i];
        if (!node || once_human_ai || node_in_view(*node) != want_in_view) continue;
        Create_humans_intelligently(node->game_object());
        // Set even when the request was refused, so a pass tries one node at most; the calling
        // routine clears it after its wait.
        once_human_ai = true;
        break;
    }
    nodes.clear();
}

engine::Routine AI_Manager::update_human_ai() {
    human_pass(true);
    co_await engine::wait_seconds(1);
    once_human_ai = false;
    start_routine("update_human_ai_back");
}

engine::Routine AI_Manager::update_human_ai_back() {
    human_pass(false);
    // The out-of-view pass waits twice as long as the in-view one, so a full pedestrian cycle
    // takes about three seconds.
    co_await engine::wait_seconds(2);
    once_human_ai = false;
    start_routine("update_human_ai");
}

// ------------------------------------------------------------------ requests

namespace {
int active_members(const std::vector<engine::Ref<GameObject>>& pool) {
    int n = 0;
    for (const auto& r : pool)
        if (const GameObject* g = r.get(); g && g->active_in_hierarchy()) ++n;
    return n;
}
}  // namespace

// Draws with replacement, so null means that no try hit a resting member, not that none exists:
// with one resting among ten, ten tries miss it about 35 times in 100. An empty pool returns null
// and leaves pick unchanged.
GameObject* AI_Manager::pick_resting(const std::vector<GameObjectRef>& pool, int& pick) {
    const int n = static_cast<int>(pool.size());
    for (int tries = 0; tries < n; ++tries) {
        pick = engine::random::range(0, n);
        GameObject* g = pool[static_cast<std::size_t>(pick)].get();
        if (g && !g->active_self()) return g;
    }
    return nullptr;
}

void AI_Manager::Create_cars_intelligently(GameObject* current_node) {
    if (!current_node) return;
    const Vec3 at = current_node->transform().position();
    // One collider on the mask within the radius is enough to refuse the node, which keeps a car
    // from appearing inside another object.
    if (engine::physics::overlap_sphere(at, radius_avoid_near_obstacle, avoid_near_obstacle, mask_for_near_cars) > 0) {
        avoid_near_obstacle.clear();
        create_car_or_not = false;
        return;
    }
    traffic_car_counter += active_members(all_cars_spawned);
    const int sum = traffic_car_counter + traffic_human_counter + traffic_police_counter;
    // Two limits apply: the cars' own and one on the sum of the three counters. At quality 0 a sum
    // of 15 passes and 16 is refused; at other levels 10 passes and 11 is refused.
    if (traffic_car_counter > cars || sum >= 16 || (quality_level != 0 && sum > 10)) {
        create_car_or_not = false;
        traffic_car_counter = 0;
        return;
    }
    create_car_or_not = true;
    traffic_car_counter = 0;
    GameObject* car = pick_resting(all_cars_spawned, random_car);
    if (!car) return;
    // Position and path are set while the car is still inactive, so it already has both when it is
    // switched on below.
    car->transform().set_position(at);
    engine::Transform* path = current_node->transform().parent();
    hand_path_node(*car, path ? path->game_object() : nullptr, current_node->transform().sibling_index());
    // Reached only when a car was really placed; create_car_or_not above says only that space and
    // limits allowed one.
    once = true;
    car->set_active(true);
}

void AI_Manager::Create_humans_intelligently(GameObject* current_node) {
    if (!current_node) return;
    const Vec3 at = current_node->transform().position();
    if (engine::physics::overlap_sphere(at, radius_avoid_near_human, avoid_near_obstacle, mask_for_near_human) > 0) {
        avoid_near_obstacle.clear();
        create_human_or_not = false;
        return;
    }
    // The count is not cleared on acceptance: a request right after an accepted one counts the
    // same active pedestrians again.
    traffic_human_counter += active_members(all_ai_characters_spawned);
    // The police and car counters hold what their own last requests left in them; only pedestrians
    // are counted afresh here.
    const int sum = traffic_human_counter + traffic_police_counter + traffic_car_counter;
    if (traffic_human_counter > human || sum >= 16 || (quality_level != 0 && sum > 10)) {
        create_human_or_not = false;
        traffic_human_counter = 0;
        return;
    }
    create_human_or_not = true;
    GameObject* person = pick_resting(all_ai_characters_spawned, random_human);
    if (!person) return;
    person->transform().set_position(at);
    engine::Transform* path = current_node->transform().parent();
    hand_path_node(*person, path ? path->game_object() : nullptr, current_node->transform().sibling_index());
    person->set_active(true);
    if (count >= 2) count = 0;
}

// ------------------------------------------------------------------ what the pools need of members

void hand_path_node(GameObject& member, GameObject* path_object, int node) {
    // Officers also get their loop through here, when they stand down. Only the path object and
    // node index are written, so that caller sets the brain's path and target itself. A member
    // with neither component is left unchanged.
    if (auto* car = member.get_component<main_car_ai_script>()) {
        car->path_ref = path_object;
        car->currentnode = node;
    } else if (auto* brain = member.get_component<EnemySubscribe>()) {
        brain->path_ref = path_object;
        brain->currentnode = node;
    }
}

void set_rest_radii(int cars_radius, int humans_radius) {
    // Both radii are static members, so one write covers all cars and all characters, officers
    // included.
    main_car_ai_script::radius_to_destroy_vehicle = cars_radius;
    EnemySubscribe::radius_to_destroy_human = humans_radius;
}

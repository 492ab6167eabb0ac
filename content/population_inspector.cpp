/*
 * Shows the state of the streets' population to a developer, as text lines for the inspector and
 * as coloured lines drawn in the world. The install function registers both: the text is tied to
 * the manager's type name, the lines to a named overlay. Both read the live objects when called
 * and keep nothing between calls. The text comes from the manager's pools and counters, while the
 * lines come from a walk over the scene's characters, so the two need not cover the same set.
 */
#include "content/population_inspector.h"

#include <array>
#include <cstdio>

#include "engine/core/scene.h"
#include "engine/render/renderer.h"
#include "engine/runtime/debug_overlays.h"
#include "engine/ui/inspector.h"
#include "game/characters/enemy_subscribe.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/main_car_ai_script.h"
#include "game/traffic/path_maker.h"

namespace content {

namespace {

// Text beyond 159 characters is cut off, not overrun. The format arrives as a plain pointer, so
// its specifiers must be matched to the arguments by hand, and only numbers and C strings may be
// passed.
std::string format(const char* f, auto... a) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

// Destroyed entries read as null and are not counted, nor are objects under a switched-off parent.
// The pool sizes printed beside this count are plain vector sizes and still include such entries.
int active_members(const std::vector<engine::Ref<engine::GameObject>>& pool) {
    int n = 0;
    for (const auto& r : pool)
        if (const engine::GameObject* g = r.get(); g && g->active_in_hierarchy()) ++n;
    return n;
}

// Where the character is headed: what it chases or flees, else the node of its path.
const engine::GameObject* heading_for(const EnemySubscribe& b) {
    // A live target wins over the path, even when the character has both.
    if (const engine::GameObject* t = b.target.get()) return t;
    const Path_maker* p = b.path.get();
    // An index outside the list gives null: with five nodes, 0 to 4 are valid and 5 is not. The
    // caller then draws no line.
    if (!p || b.currentnode < 0 || static_cast<std::size_t>(b.currentnode) >= p->optimized_list_of_nodes.size())
        return nullptr;
    return p->optimized_list_of_nodes[static_cast<std::size_t>(b.currentnode)].get();
}

}  // namespace

std::vector<std::string> describe_population(const AI_Manager& m) {
    std::vector<std::string> out;
    out.push_back(format("cars: %d active, limit %d, pool %d", active_members(m.all_cars_spawned), m.cars,
                         int(m.all_cars_spawned.size())));
    out.push_back(format("pedestrians: %d active, limit %d, pool %d", active_members(m.all_ai_characters_spawned),
                         m.human, int(m.all_ai_characters_spawned.size())));
    out.push_back(format("officers: %d active, limit %d, pool %d",
                         active_members(m.all_ai_police_characters_spawned), m.Police_human,
                         int(m.all_ai_police_characters_spawned.size())));
    // This is the manager's counter, not a fresh count. The police dispatcher resets it from the
    // streets only on its calls at three stars or more, so it can lag behind.
    out.push_back(format("police cars: %d active", m.count_police_active_cars));
    out.push_back(format("placed so far: %d cars, %d pedestrians, %d officers", m.traffic_car_counter,
                         m.traffic_human_counter, m.traffic_police_counter));
    out.push_back(format("spawn radius: cars %d m, people %d m; rest radius: cars %d m, people %d m",
                         m.radius_for_creating_ai_cars, m.radius_for_creating_ai_humans,
                         main_car_ai_script::radius_to_destroy_vehicle, EnemySubscribe::radius_to_destroy_human));
    // The star level is an enumeration, so it is cast to int to match %d.
    out.push_back(format("wanted level: %d stars, countdown %.1f s, crimes %d, quality level %d",
                         static_cast<int>(AI_Manager::police_star), AI_Manager::timer_decrement_police_stars,
                         AI_Manager::counter_increment_star, AI_Manager::quality_level));
    return out;
}

void add_character_target_lines(const engine::Scene& scene) {
    // One list per colour: fighting red, fleeing yellow, everyone else (walking a path,
    // sitting) green.
    std::array<std::vector<engine::Vec3>, 3> lists;
    const engine::Vec3 chest{0, 1.2f, 0};
    scene.for_each_object([&](const engine::GameObject& go) {
        if (go.is_template() || !go.active_in_hierarchy()) return;
        const EnemySubscribe* b = go.get_component<EnemySubscribe>();
        if (!b) return;
        const engine::GameObject* to = heading_for(*b);
        if (!to) return;
        const std::size_t list = b->ai_behaviour_action == AI_Behaviour_Actions::Melee_Fight_and_shooting ? 0
                                 : b->ai_behaviour_action == AI_Behaviour_Actions::Fear_and_run            ? 1
                                                                                                            : 2;
        // Points go in as pairs, start then end, so both pushes must stay together. Both ends are
        // raised 1.2 m to keep the line off the ground.
        lists[list].push_back(go.transform().position() + chest);
        lists[list].push_back(to->transform().position() + chest);
    });
    // The colours follow the list indices chosen above, so the two orders must change together.
    constexpr engine::Color kColours[3] = {{1, 0.2f, 0.2f, 1}, {1, 0.9f, 0.2f, 1}, {0.3f, 1, 0.4f, 1}};
    for (std::size_t i = 0; i < lists.size(); ++i)
        if (!lists[i].empty()) engine::render::add_debug_lines(std::move(lists[i]), kColours[i]);
}

void install_population_inspector() {
    // The cast holds because the describer is registered under AI_Manager's own type name.
    engine::ui::inspector::set_describer(AI_Manager::static_type().name, [](const engine::Component& c) {
        return describe_population(static_cast<const AI_Manager&>(c));
    });
    engine::runtime::offer_overlay(kCharacterTargetsOverlay, add_character_target_lines);
}

}  // namespace content

/*
 * Turns a character's state into text lines for the inspector. install_character_inspector
 * registers a callback under the EnemySubscribe type name, and that callback hands the component
 * to describe_character, which only reads it. Four lines are always present; health and agent
 * lines are added when those references are set.
 */
#include "game/characters/character_inspector.h"

#include <cstdio>

#include "engine/ui/inspector.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/generic_health_system.h"
#include "game/traffic/path_maker.h"

namespace {

const char* behaviour_name(AI_Behaviour_Actions a) {
    switch (a) {
        case AI_Behaviour_Actions::Sit_Car: return "Sit_Car";
        case AI_Behaviour_Actions::Wander: return "Wander";
        case AI_Behaviour_Actions::Melee_Fight_and_shooting: return "Melee_Fight_and_shooting";
        case AI_Behaviour_Actions::Fear_and_run: return "Fear_and_run";
        case AI_Behaviour_Actions::Death: return "Death";
    }
    // Reached when the stored number matches no enumerator. With no default case in the switch,
    // compilers can warn when a new enumerator is not handled.
    return "?";
}

const char* kind_name(AI_Types t) {
    switch (t) {
        case AI_Types::Civilian_AI: return "Civilian_AI";
        case AI_Types::Police_AI: return "Police_AI";
        case AI_Types::Army_AI: return "Army_AI";
        case AI_Types::Gangster_AI: return "Gangster_AI";
        case AI_Types::Thugs_AI: return "Thugs_AI";
        case AI_Types::Sit_in_car: return "Sit_in_car";
    }
    return "?";
}

// The arguments go straight to snprintf, so they must match the format and be plain values, with
// strings passed as c_str(). Text beyond 159 characters is cut off.
std::string format(const char* f, auto... a) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

}  // namespace

std::vector<std::string> describe_character(const EnemySubscribe& b) {
    std::vector<std::string> out;
    // Any value other than Wandering_forward is shown as backward.
    const bool forward = b.ai_behaviour_wandering == AI_Behaviour_Wander::Wandering_forward;
    out.push_back(format("behaviour: %s (%s, walks %s)", behaviour_name(b.ai_behaviour_action), kind_name(b.types_of_ai),
                         forward ? "forward" : "backward"));
    // Each word brings its own trailing space, so the flags join without separators; with none set
    // the list is blank.
    out.push_back(format("abilities: %s%s%s%s", b.run_away ? "runs " : "", b.can_fight ? "fists " : "",
                         b.can_shoot_short_guns ? "short-gun " : "", b.can_shoot_big_guns ? "long-gun" : ""));
    const engine::GameObject* t = b.target.get();
    // Joined as strings and not through format, so a long object name is not cut.
    out.push_back("target: " + (t ? t->name() : std::string("none")));
    const Path_maker* p = b.path.get();
    const std::size_t n = p ? p->optimized_list_of_nodes.size() : 0;
    // The node count is cast to int because %d does not fit a size_t.
    out.push_back(p ? format("path: %s, node %d of %d", p->game_object()->name().c_str(), b.currentnode, int(n))
                    : std::string("path: none"));
    // The second figure is a static member, the same for all characters, and not this one's own
    // starting health.
    if (const Generic_Health_System* h = b.health_script.get())
        out.push_back(format("health: %d of %d%s", h->health, Generic_Health_System::this_object_default_health_save,
                             h->dead_this_life() ? " (dead)" : ""));
    if (const engine::NavMeshAgent* a = b.agent.get()) {
        const engine::Vec3 v = a->desired_velocity();
        out.push_back(format("agent: %s, %s, speed %.2f, stop at %.1f m, %.1f m to go, wants %.2f m/s",
                             a->enabled() ? "on" : "off", a->is_on_nav_mesh() ? "on the mesh" : "off the mesh",
                             a->speed, a->stopping_distance, a->remaining_distance(), v.magnitude()));
    }
    return out;
}

void install_character_inspector() {
    // The cast in the callback relies on the inspector passing it only components of the type
    // named here.
    engine::ui::inspector::set_describer(EnemySubscribe::static_type().name, [](const engine::Component& c) {
        return describe_character(static_cast<const EnemySubscribe&>(c));
    });
}

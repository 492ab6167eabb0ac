/*
 * Looks up the guide panel at start, then answers the player's entry by showing the guide text,
 * activating up to two enemies and switching its own object off.
 */
#include "game/missions/trigger_judge_player_mission_based.h"

#include "engine/physics/collider.h"
#include "game/foundation/vocabulary.h"
#include "game/missions/mission_guide_panel.h"

using Trigger_Judge = Trigger_Judge_player_mission_based;

NIMBUS_REGISTER(Trigger_Judge_player_mission_based) {
    t.field("mission_guide", &Trigger_Judge::mission_guide)
        .field("text_to_guide", &Trigger_Judge::text_to_guide)
        .field("mission_guide_script", &Trigger_Judge::mission_guide_script)
        .field("enemy1", &Trigger_Judge::enemy1)
        .field("enemy2", &Trigger_Judge::enemy2);
}

void Trigger_Judge::start() {
    // With no mission_guide set, mission_guide_script keeps whatever value it already had.
    if (engine::GameObject* g = mission_guide.get())
        mission_guide_script = g->get_component<Mission_Guide_panel>();
}

void Trigger_Judge::on_trigger_enter(engine::Collider& other) {
    // Other colliders leave the trigger armed, since they return before anything is switched.
    if (!other.compare_tag(tags::Player)) return;
    missions::show_guide(mission_guide_script.get(), text_to_guide);
    if (engine::GameObject* e = enemy1.get()) e->set_active(true);
    if (engine::GameObject* e = enemy2.get()) e->set_active(true);
    // Comes last, after the guide and enemies are handled; this is what makes the trigger fire
    // once.
    game_object()->set_active(false);
}

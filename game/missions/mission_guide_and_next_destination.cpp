/*
 * Gives the player a new goal inside a running mission: awake claims the shared instance, start
 * looks up the panel's script, and next_destiny sets the destination, opens the guide and
 * activates the next object.
 */
#include "game/missions/mission_guide_and_next_destination.h"

#include "game/missions/mission_generic_system.h"
#include "game/missions/mission_guide_panel.h"

using Guide_and_next = Mission_Guide_and_next_destination_On_mission_based;

NIMBUS_REGISTER(Mission_Guide_and_next_destination_On_mission_based) {
    t.static_field("instance", &Guide_and_next::instance);
    t.field("missions_system", &Guide_and_next::missions_system)
        .field("guide_text", &Guide_and_next::guide_text)
        .field("mission_guide", &Guide_and_next::mission_guide)
        .field("mission_guide_script", &Guide_and_next::mission_guide_script)
        .field("next_destination", &Guide_and_next::next_destination);
    t.method("next_destiny", &Guide_and_next::next_destiny);
}

void Guide_and_next::awake() {
    // `instance` refers to the slot in missions_shared; only an empty slot is taken, so a later
    // object does not replace the first.
    if (!instance) instance = this;
}

void Guide_and_next::start() {
    if (engine::GameObject* g = mission_guide.get())
        mission_guide_script = g->get_component<Mission_Guide_panel>();
}

void Guide_and_next::next_destiny() {
    Mission_Guide_panel* panel = mission_guide_script.get();
    // Covers a call that comes before start has filled in the script.
    if (!panel && mission_guide) panel = mission_guide->get_component<Mission_Guide_panel>();
    // The text has to be in place before the panel is activated below, because the panel's
    // on_enable starts typing from guide_text.
    if (panel) panel->guide_text = guide_text;
    if (Mission_Generic_System* m = missions_system.get())
        m->destiny_point_selected = next_destination;
    if (panel) panel->game_object()->set_active(true);
    if (engine::GameObject* next = next_destination.get()) next->set_active(true);
}

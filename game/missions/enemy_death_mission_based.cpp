/*
 * Turns an enemy's death into story progress: one handler passes the first open mission, at most
 * once for this enemy, and the other makes the boss the HUD's destination and switches it on.
 */
#include "game/missions/enemy_death_mission_based.h"

#include "game/missions/mission_generic_system.h"

NIMBUS_REGISTER(enemy_death_mission_based) {
    t.field("missions_system", &enemy_death_mission_based::missions_system)
        .field("goto_boss", &enemy_death_mission_based::goto_boss)
        .field("mission_passed", &enemy_death_mission_based::mission_passed);
    t.method("mission_complete_enemy_death",
             &enemy_death_mission_based::mission_complete_enemy_death)
        .method("army_mission_complate", &enemy_death_mission_based::army_mission_complate);
}

void enemy_death_mission_based::mission_complete_enemy_death() {
    if (mission_passed) return;  // a second report would pass the next open mission
    Mission_Generic_System* m = missions_system.get();
    if (!m) return;
    // Set only once the mission system has been found, so a report that arrives without one does
    // not use up this enemy's single pass.
    mission_passed = true;
    m->Mission_Complete();
}

void enemy_death_mission_based::army_mission_complate() {
    engine::GameObject* boss = goto_boss.get();
    if (Mission_Generic_System* m = missions_system.get()) m->destiny_point_selected = boss;
    if (boss) boss->set_active(true);
}

/*
 * Tallies the dead among a listed set of enemies and finishes the mission once the tally covers
 * the list. A mission_pass call rescans enemy_health and remembers the dead in counted;
 * little_late, run after a delay, changes the texts and completes the mission.
 */
#include "game/missions/multiple_enemy_death_judge_mission_based.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/characters/generic_health_system.h"
#include "game/missions/mission_generic_system.h"

using Judge = multiple_enemy_death_judge_mission_based;

NIMBUS_REGISTER(multiple_enemy_death_judge_mission_based) {
    t.field("count", &Judge::count)
        .field("enemy_health", &Judge::enemy_health)
        .field("mission", &Judge::mission)
        .field("win_text", &Judge::win_text)
        .field("kill_people_text_off", &Judge::kill_people_text_off);
    t.method("mission_pass", &Judge::mission_pass).method("little_late", &Judge::little_late);
}

void Judge::mission_pass() {
    bool newly_dead = false;
    for (const engine::Ref<Generic_Health_System>& e : enemy_health) {
        Generic_Health_System* h = e.get();
        if (!h || h->health >= 1) continue;
        if (std::find(counted.begin(), counted.end(), e) != counted.end()) continue;
        counted.push_back(e);
        newly_dead = true;
    }
    if (!newly_dead) return;
    // Taken from the list, not incremented, because one scan can find several deaths: with three
    // enemies, two dead at once take count from 0 to 2, and the third gives 3 >= 3.
    count = static_cast<int>(counted.size());
    engine::log::info(std::to_string(count));
    if (count >= static_cast<int>(enemy_health.size())) invoke("little_late", 2.0f);
}

void Judge::little_late() {
    if (engine::GameObject* off = kill_people_text_off.get()) off->set_active(false);
    if (engine::Text* t = win_text.get()) t->font_size = 20;
    if (Mission_Generic_System* m = mission.get()) {
        // Set before Mission_Complete so that the message is already in place when the mission
        // completes.
        m->mission_passed_message = kPassedMessage;
        m->Mission_Complete();
    }
}

/*
 * The judge listens while it is enabled, adds each report to its total and, from the goal onward,
 * schedules late two seconds ahead. That call moves the guide on or completes the mission, and
 * completing it ends the listening by switching the object off.
 */
#include "game/missions/delegate_subscriber_mission_based.h"

#include "engine/core/game_object.h"
#include "game/missions/delegate_creator_mission_based.h"
#include "game/missions/mission_generic_system.h"
#include "game/missions/mission_guide_and_next_destination.h"

using Subscriber = Delegate_Subscriber_mission_based;

NIMBUS_REGISTER(Delegate_Subscriber_mission_based) {
    t.field("count_enemy", &Subscriber::count_enemy)
        .field("deaths", &Subscriber::deaths)
        .field("end_this_mission", &Subscriber::end_this_mission)
        .field("last_level", &Subscriber::last_level)
        .field("missions_system", &Subscriber::missions_system)
        .field("mission_passed", &Subscriber::mission_passed);
    t.method("enemy_death", &Subscriber::enemy_death).method("late", &Subscriber::late);
}

void Subscriber::on_enable() {
    // The handler captures a raw this, so on_disable must remove it; the same pointer serves as
    // the key for that.
    Delegate_Creator_mission_based::subscribe(this, [this](int n) { enemy_death(n); });
}

void Subscriber::on_disable() {
    Delegate_Creator_mission_based::unsubscribe(this);
}

void Subscriber::enemy_death(int count) {
    // Nothing in this class resets the total, so a judge enabled again goes on from its old count.
    deaths += count;
    if (deaths >= count_enemy) invoke("late", 2.0f);
}

void Subscriber::late() {
    if (!end_this_mission) {
        if (auto* guide = Mission_Guide_and_next_destination_On_mission_based::instance.get())
            guide->next_destiny();
        return;
    }
    // Reports past the goal each schedule one more late; only the first passes a mission, or
    // the next open one would be passed and paid as well.
    if (mission_passed) return;
    mission_passed = true;
    Mission_Generic_System* m = missions_system.get();
    if (m) {
        // Set before Mission_Complete, so the message is already in place when the mission
        // completes.
        if (last_level) m->mission_passed_message = kLastLevelMessage;
        m->Mission_Complete();
        m->clear_destination();
    }
    game_object()->set_active(false);
}

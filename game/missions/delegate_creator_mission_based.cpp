/*
 * Handlers sit in one static list keyed by owner, so subscribing needs no instance. A reported
 * death walks a copy of that list.
 */
#include "game/missions/delegate_creator_mission_based.h"

#include <algorithm>

NIMBUS_REGISTER(Delegate_Creator_mission_based) {
    t.static_field("delegate_creator_singleton",
                   &Delegate_Creator_mission_based::delegate_creator_singleton);
    t.method("call_event", &Delegate_Creator_mission_based::call_event);
}

void Delegate_Creator_mission_based::subscribe(const void* owner,
                                               std::function<void(int)> handler) {
    // Removing the old entry first keeps one death from being counted twice by the same owner.
    unsubscribe(owner);
    all_enemy_died_event.push_back({owner, std::move(handler)});
}

void Delegate_Creator_mission_based::unsubscribe(const void* owner) {
    std::erase_if(all_enemy_died_event,
                  [owner](const AllEnemyDied& h) { return h.owner == owner; });
}

void Delegate_Creator_mission_based::awake() {
    // The first instance to wake keeps the place; later ones leave it alone.
    if (!delegate_creator_singleton) delegate_creator_singleton = this;
}

void Delegate_Creator_mission_based::call_event() {
    // A handler may switch its object off and so unsubscribe while the broadcast runs.
    const std::vector<AllEnemyDied> handlers = all_enemy_died_event;
    // Because this walks the copy, a handler unsubscribed during the broadcast is still called in
    // it.
    for (const AllEnemyDied& h : handlers)
        if (h.handler) h.handler(1);
}

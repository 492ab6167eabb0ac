#pragma once
// The death broadcast: a mission character that carries this reports its death here, and every
// judge subscribed while active hears it with a count of 1.
#include "engine/core/component.h"
#include "game/missions/missions_shared.h"

class Delegate_Creator_mission_based : public engine::Behaviour {
    NIMBUS_COMPONENT(Delegate_Creator_mission_based, engine::Behaviour)
  public:
    static inline engine::Ref<Delegate_Creator_mission_based>& delegate_creator_singleton =
        missions_shared.delegate_creator_singleton;
    static inline std::vector<AllEnemyDied>& all_enemy_died_event =
        missions_shared.all_enemy_died_event;

    // One handler per owner: subscribing again replaces it.
    static void subscribe(const void* owner, std::function<void(int)> handler);
    static void unsubscribe(const void* owner);

    void awake() override;
    // Every subscribed handler with enemy_count = 1; nothing without subscribers.
    void call_event();
};

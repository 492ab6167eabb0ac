#pragma once
// The missions subsystem's shared state, with its start-of-process values; the components
// name it through static references.
#include <functional>
#include <vector>

#include "engine/core/object.h"

class Delegate_Creator_mission_based;
class Mission_Guide_and_next_destination_On_mission_based;

// A handler of the death broadcast: who subscribed it, and what it does with the count.
struct AllEnemyDied {
    const void* owner = nullptr;
    std::function<void(int enemy_count)> handler;
};

struct Missions_Shared {
    engine::Ref<Delegate_Creator_mission_based> delegate_creator_singleton;  // first instance wins
    std::vector<AllEnemyDied> all_enemy_died_event;
    engine::Ref<Mission_Guide_and_next_destination_On_mission_based>
        guide_instance;  // first instance wins
};

inline Missions_Shared missions_shared;

inline void reset_missions_shared() {
    missions_shared = Missions_Shared{};
}

#pragma once
// What the story's mission builders share: the mission system, the dialogue and guide widgets,
// the money the men drop, and the way the story places things. Positions are metres east
// (+x) and north (+z) of the hero's start, on the plaza around him; dialogue spheres stand
// further apart than twice their radius.
#include <string>

#include "content/characters.h"
#include "content/city/city.h"
#include "content/missions.h"
#include "engine/core/game_object.h"
#include "engine/ui/widgets.h"

class Generic_Dialogues;
class Mission_Generic_System;

namespace content::story {

constexpr float kPointRadius = 1.5f;  // dialogue spheres

struct Kit {
    const content::city::CityLayout* layout = nullptr;
    Mission_Generic_System* system = nullptr;
    engine::Button* next_btn = nullptr;
    engine::GameObject* dialogue_bg = nullptr;
    engine::GameObject* guide = nullptr;  // the guide pop-up's object
    engine::GameObject* money = nullptr;  // the money template the men drop
    engine::GameObject* hud = nullptr;    // the missions' HUD root, for goal texts

    engine::Vec3 at(float east, float north) const;  // on the ground
};

// A dialogue point of one entry: a sphere the hero walks into, with a soft light column.
Generic_Dialogues* dialogue_point(const Kit& kit, const DialogueScript& script,
                                  engine::GameObject* group, engine::Vec3 at,
                                  engine::GameObject* next);
// An object under `parent` at a world position, switched on or off.
engine::GameObject* place(const std::string& name, engine::GameObject* parent, engine::Vec3 at,
                          bool active = true);
// A box trigger of `size` metres on the ground at `at` (its base on the ground).
engine::GameObject* volume(const std::string& name, engine::GameObject* parent, engine::Vec3 at,
                           engine::Vec3 size, bool active = true);
// A mission character of `kind` facing `yaw_degrees`, made to fight the hero when it wakes
// (mission flag, the generic target giver); `broadcast` adds the death broadcaster.
engine::GameObject* mission_man(const Kit& kit, CharacterKind kind, int look,
                                const std::string& name, engine::GameObject* parent,
                                engine::Vec3 at, float yaw_degrees, bool broadcast);

// The first point a mission's group shows when it comes on.
struct MissionStart {
    engine::GameObject* first_point = nullptr;
};
// Missions 3 and 4 (missions_cars.cpp): five cars to the yard, a car to the buyer.
MissionStart build_steal_five_cars(const Kit& kit, engine::GameObject* group);
MissionStart build_deliver_the_car(const Kit& kit, engine::GameObject* group);
// Missions 5 to 7 (missions_fights.cpp): the gun and the lookouts, the soldier and the
// lieutenant, Gangster Bro.
MissionStart build_pick_up_the_gun(const Kit& kit, engine::GameObject* group);
MissionStart build_the_soldier(const Kit& kit, engine::GameObject* group);
MissionStart build_gangster_bro(const Kit& kit, engine::GameObject* group);

}  // namespace content::story

// Missions 5 to 7, the story's fights on the plaza's north side. 5: a rifle in Bro's crate, two
// lookouts, and Dario's word. 6: a soldier on Bro's payroll, whose fall points to Bro's
// lieutenant, whose fall passes it. 7: Bro's hideout, his two guards and Bro: three down pass
// the story's last mission with its own message.
#include "content/first_scene.h"
#include "content/missions_kit.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/foundation/vocabulary.h"
#include "game/missions/delegate_subscriber_mission_based.h"
#include "game/missions/enemy_death_mission_based.h"
#include "game/missions/generic_dialogues.h"
#include "game/missions/mission_generic_system.h"
#include "game/missions/get_money_from_missions.h"
#include "game/missions/gun_get_mission_based.h"
#include "game/missions/jude_collider_active_enemies_gameobjects.h"
#include "game/missions/mission_guide_and_next_destination.h"
#include "game/missions/trigger_judge_player_mission_based.h"

using engine::GameObject;
using engine::Vec3;

namespace content::story {

namespace {

// Metres east and north of the hero's start, the pair that Kit::at turns into a world position on
// the ground.
struct Spot {
    float east, north;
};
// Positions and cash shared by the three builders. When moving points, keep the two Dario spheres
// more than twice kPointRadius apart: (11, 31) and (5, 35) are about 7.2 m apart, against the 3 m
// needed.
struct FightsLayout {
    Spot stash{20, 19};          // the crate: a rifle, and a roll of Bro's cash beside it
    int stash_cash = 300;
    Spot lookout_post{20, 27};
    Spot lookouts[2]{{15, 35}, {20, 38}};
    Spot dario_gun{11, 31};
    Spot dario_soldier{5, 35};
    Spot army_post{-9, 35};
    Spot soldier{-15, 39};
    Spot lieutenant{-18, 33};
    Spot hideout{-22, 25};
    Spot guards[2]{{-25, 13}, {-20, 11}};
    Spot bro{-23, 5};
};
constexpr FightsLayout kFights{};

// A weapon lying on the crate, as the city's pickups are: a trigger named after the weapon
// (the hero's trigger takes the weapon of that name and hides the pickup).
void weapon_pickup(const WeaponStats& w, GameObject* parent, Vec3 at) {
    // place takes world positions, so the same 0.9 m lift is given to parent and children alike
    // and does not add up. It puts the weapon just above the crate, whose top is at 0.8 m.
    GameObject* lying = place("Stash_" + w.name, parent, at + Vec3{0, 0.9f, 0});
    GameObject* trigger = place(w.name, lying, at + Vec3{0, 0.9f, 0});
    // The tag follows the weapon's own rifle flag, so a sidearm passed here would get the guns tag
    // without further changes.
    trigger->set_tag(w.rifle ? tags::Pickable_Rifles : tags::Pickable_guns);
    auto* box = trigger->add_component<engine::BoxCollider>();
    box->set_size({0.8f, 1.0f, 0.8f});
    box->set_trigger(true);
    GameObject* look = place("look", lying, at + Vec3{0, 0.9f, 0});
    auto* mr = look->add_component<engine::MeshRenderer>();
    mr->mesh = engine::meshes::unit_box();
    mr->material.color = {0.35f, 0.3f, 0.2f, 1};
    look->transform().set_local_scale({0.12f, 0.12f, 0.8f});
}

// A drawn box on the ground (the crate, the cash); no collider.
void prop(const std::string& name, GameObject* parent, Vec3 at, Vec3 size, engine::Color c) {
    // The box is raised by half its height so that its base rests on the ground: the 0.8 m crate
    // has its centre at 0.4 m.
    GameObject* go = place(name, parent, at + Vec3{0, size.y * 0.5f, 0});
    auto* mr = go->add_component<engine::MeshRenderer>();
    mr->mesh = engine::meshes::unit_box();
    mr->material.color = c;
    go->transform().set_local_scale(size);
}

// The first rifle in the hero's weapon list, so reordering that list can change what the crate
// holds.
const WeaponStats& rifle() {
    for (const WeaponStats& w : hero_weapons())
        if (w.rifle) return w;
    // With no rifle in the list, the crate offers the first weapon instead; the list must not be
    // empty.
    return hero_weapons().front();
}

Vec3 at(const Kit& kit, Spot s) { return kit.at(s.east, s.north); }

}  // namespace

// The steps are built from last to first, because each one stores a pointer to the one after it.
// In play they run stash, lookout post, the two lookouts, Dario, then the completion object. The
// post, the lookouts, Dario and the completion object start switched off, so the hero cannot set
// off a later step early.
MissionStart build_pick_up_the_gun(const Kit& kit, GameObject* group) {
    const FightsLayout& f = kFights;
    GameObject* complete = place(Generic_Dialogues::kCompleteName, group, {}, false);
    Generic_Dialogues* dario =
        dialogue_point(kit, fixer_after_lookouts(), group, at(kit, f.dario_gun), complete);
    // Dario's point stays hidden until the judge below has its count of fallen lookouts.
    dario->game_object()->set_active(false);

    // Both lookouts down: the guide, and Dario is the destination.
    GameObject* judges = place("Lookouts_judge", group, at(kit, f.lookout_post));
    auto* next = judges->add_component<Mission_Guide_and_next_destination_On_mission_based>();
    next->missions_system = kit.system;
    next->guide_text = story_texts().after_lookouts;
    next->mission_guide = kit.guide;
    next->next_destination = dario->game_object();
    auto* judge = judges->add_component<Delegate_Subscriber_mission_based>();
    // Must match the number of men built with the death broadcaster on, here the two lookouts.
    judge->count_enemy = 2;
    judge->missions_system = kit.system;

    GameObject* lookouts[2];
    for (int i = 0; i < 2; ++i) {
        // The last argument adds the death broadcaster that the judge's count relies on.
        lookouts[i] = mission_man(kit, CharacterKind::Gangster, i, "Lookout_" + std::to_string(i + 1),
                                  group, at(kit, f.lookouts[i]), 180, true);
        lookouts[i]->set_active(false);
    }
    // Off until the stash hands over to it through next_destiny. It lies 8 m north of the stash:
    // the stash box ends at 20.25 m north and this one begins at 25 m, so the two do not overlap.
    GameObject* post = volume("Lookout_post", group, at(kit, f.lookout_post), {6, 3, 4}, false);
    auto* ambush = post->add_component<Trigger_Judge_player_mission_based>();
    ambush->mission_guide = kit.guide;
    ambush->text_to_guide = story_texts().lookouts;
    ambush->enemy1 = lookouts[0];
    ambush->enemy2 = lookouts[1];

    GameObject* stash = volume("Gun_stash", group, at(kit, f.stash), {2.5f, 2, 2.5f});
    auto* gun = stash->add_component<gun_get_mission_based>();
    gun->next_destiny = post;
    gun->mission = kit.system;
    GameObject* crate = place("Bro_crate", group, at(kit, f.stash));
    prop("crate", crate, at(kit, f.stash), {1.2f, 0.8f, 0.8f}, {0.45f, 0.32f, 0.18f, 1});
    weapon_pickup(rifle(), crate, at(kit, f.stash));
    // The cash is a trigger of its own that no mission step points to, so the chain does not
    // depend on it. It spans 0.4 to 2 m east of the crate's centre and so overlaps the stash box,
    // which reaches 1.25 m.
    GameObject* cash =
        volume("Bro_cash", group, at(kit, f.stash) + Vec3{1.2f, 0, 0}, {1.6f, 1.5f, 1.6f});
    cash->add_component<Get_Money_from_missions>()->money = f.stash_cash;
    prop("cash_roll", cash, at(kit, f.stash) + Vec3{1.2f, 0, 0}, {0.3f, 0.15f, 0.2f},
         {0.3f, 0.6f, 0.3f, 1});
    // The stash is the one link of the chain built switched on.
    return {stash};
}

// Also built backwards: Dario's dialogue leads to the army post, the post wakes the soldier, and
// the soldier's death leads to the lieutenant. Each man carries his own death component, so no
// shared count is needed and the broadcaster is left off for both.
MissionStart build_the_soldier(const Kit& kit, GameObject* group) {
    const FightsLayout& f = kFights;
    GameObject* lieutenant = mission_man(kit, CharacterKind::Gangster, 2, "Bro_lieutenant", group,
                                         at(kit, f.lieutenant), 90, false);
    // goto_boss is left unset here, unlike on the soldier below: that is what marks the lieutenant
    // as the end of the chain.
    lieutenant->add_component<enemy_death_mission_based>()->missions_system = kit.system;
    lieutenant->set_active(false);

    GameObject* soldier = mission_man(kit, CharacterKind::Soldier, 0, "Soldier_Rex", group,
                                      at(kit, f.soldier), 135, false);
    auto* points = soldier->add_component<enemy_death_mission_based>();
    points->missions_system = kit.system;
    points->goto_boss = lieutenant;
    soldier->set_active(false);

    // Switched off until the dialogue, which receives it as its next step, has been held.
    GameObject* post = volume("Army_post", group, at(kit, f.army_post), {6, 3, 6}, false);
    auto* wake = post->add_component<Jude_collider_active_enemies_gameobjects>();
    wake->objecttoactive = soldier;
    wake->guide_text = story_texts().army_post;
    wake->mission_guide = kit.guide;

    Generic_Dialogues* dario =
        dialogue_point(kit, fixer_soldier(), group, at(kit, f.dario_soldier), post);
    return {dario->game_object()};
}

MissionStart build_gangster_bro(const Kit& kit, GameObject* group) {
    const FightsLayout& f = kFights;
    GameObject* judge_go = place("Bro_fight_judge", group, at(kit, f.hideout));
    auto* judge = judge_go->add_component<Delegate_Subscriber_mission_based>();
    // Two guards and Bro, all three built with the broadcaster on. Adding or removing a man means
    // changing this number too.
    judge->count_enemy = 3;
    judge->end_this_mission = true;
    judge->last_level = true;
    judge->missions_system = kit.system;

    // The trigger has only two enemy slots for three men, so both guards hang under one
    // switched-off parent that fills a single slot. The guards are not switched off themselves, so
    // waking the parent wakes them together. They are placed in world positions, so the parent's
    // own place does not shift them.
    GameObject* guards = place("Bro_guards", group, at(kit, f.guards[0]), false);
    for (int i = 0; i < 2; ++i)
        mission_man(kit, CharacterKind::Thug, i + 1, "Bro_guard_" + std::to_string(i + 1), guards,
                    at(kit, f.guards[i]), 0, true);
    GameObject* bro =
        mission_man(kit, CharacterKind::Gangster, 3, "Gangster_Bro", group, at(kit, f.bro), 0, true);
    // Bro fills the second slot directly, so he is switched off on his own.
    bro->set_active(false);

    GameObject* hideout = volume("Bro_hideout", group, at(kit, f.hideout), {6, 3, 6});
    auto* door = hideout->add_component<Trigger_Judge_player_mission_based>();
    door->mission_guide = kit.guide;
    door->text_to_guide = story_texts().hideout;
    door->enemy1 = guards;
    door->enemy2 = bro;
    return {hideout};
}

}  // namespace content::story

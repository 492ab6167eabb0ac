// The objective components: death judges reached through the characters' death tail, the
// death broadcast and its subscriber, and the trigger volumes.
#include "engine/core/log.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/generic_health_system.h"
#include "game/foundation/cash_manager.h"
#include "game/missions/cars_active_mission_based.h"
#include "game/missions/delegate_creator_mission_based.h"
#include "game/missions/delegate_subscriber_mission_based.h"
#include "game/missions/enemy_death_mission_based.h"
#include "game/missions/get_money_from_missions.h"
#include "game/missions/give_player_target_to_enemy_mission_based.h"
#include "game/missions/gun_get_mission_based.h"
#include "game/missions/jude_collider_active_enemies_gameobjects.h"
#include "game/missions/mission_guide_and_next_destination.h"
#include "game/missions/mission_guide_panel.h"
#include "game/missions/multiple_enemy_death_judge_mission_based.h"
#include "game/missions/trigger_judge_player_mission_based.h"
#include "missions_fixture.h"

namespace missiontest {
namespace {

// Drives the mission objective components against a real mission system and checks what they
// change in it. Deaths are caused by calling a character's health methods, reported by calling a
// judge or the broadcast directly, and trigger entries are made by calling `on_trigger_enter` with
// a chosen collider. Delayed results are then waited for in frames of 1/60 s. Tests share the run,
// hero and guide panel built in `SetUp`, so the number of missions passed is the usual proof that
// an objective acted once and not twice.
class ObjectivesTest : public MissionsTest {
  protected:
    // The base set-up has to come first: it resets the shared state and creates the texts, marker
    // and pass panel that `start_run_with_player` hands to the new mission system.
    void SetUp() override {
        MissionsTest::SetUp();
        start_run_with_player();
        guide_panel = GameObject::create("guide_panel");
        // Starting switched off makes an active panel in a test proof that an objective opened it.
        guide_panel->set_active(false);
        guide_panel->add_component<Mission_Guide_panel>();
    }
    // A mission character: its health and a brain that sits still (only its mission flag and
    // its alarm are used here).
    Generic_Health_System* character(const char* name, const char* tag = "Enemy_Gangster") {
        GameObject* go = GameObject::create(name);
        go->set_tag(tag);
        // Characters stand 3 units apart in creation order, so the first three get x = 0, 3 and 6,
        // at z = 10.
        go->transform().set_position({static_cast<float>(people_++) * 3, 0, 10});
        auto* brain = go->add_component<EnemySubscribe>();
        brain->mission_enemy = true;
        brain->types_of_ai = AI_Types::Gangster_AI;
        brain->can_fight = true;
        // A disabled brain can still be written to by other components, which is how a test reads
        // the target and action it was given.
        brain->set_enabled(false);
        auto* h = go->add_component<Generic_Health_System>();
        // With 100 health, the blows of 150 and 200 used in the tests kill at once.
        h->health = 100;
        return h;
    }
    // The box need not touch anything, because the tests pass it straight to `on_trigger_enter`;
    // its tag is what tells it from the hero's collider.
    engine::Collider* tagged_collider(const char* tag) {
        GameObject* go = GameObject::create(tag);
        go->set_tag(tag);
        return go->add_component<engine::BoxCollider>();
    }
    // Compares whole lines, adding 1 for a match and 0 otherwise, so looking for "1" does not
    // count a line such as "12".
    int count_lines(const std::string& text) const {
        int n = 0;
        for (const auto& l : engine::log::lines()) n += l.text == text;
        return n;
    }

    GameObject* guide_panel = nullptr;
    // Number of characters made so far in this test; it gives the next one its place in the row.
    int people_ = 0;
};

TEST_F(ObjectivesTest, KillThreeCountsThreePeopleAndPassesOnceTwoSecondsAfterTheThird) {
    GameObject* judge_go = GameObject::create("kill_three_judge");
    auto* judge = judge_go->add_component<multiple_enemy_death_judge_mission_based>();
    judge->mission = run.system;
    GameObject* goal_go = GameObject::create("kill_text");
    engine::Text* goal = goal_go->add_component<engine::Text>();
    // Hidden at first, so that finding it active after one frame shows that a giver switched it
    // on.
    goal_go->set_active(false);
    judge->kill_people_text_off = goal_go;
    judge->win_text = pass_text;
    std::vector<Generic_Health_System*> men;
    for (const char* name : {"thug_a", "thug_b", "thug_c"}) {
        Generic_Health_System* h = character(name);
        auto* giver = h->game_object()->add_component<Give_player_target_to_enemy_mission_based>();
        // The giver takes the judge's game object, while the mission characters are listed in the
        // judge component itself.
        giver->multi_enemy_count_judge = judge_go;
        giver->kill_people_text = goal;
        judge->enemy_health.push_back(h);
        men.push_back(h);
    }
    frames(1);
    EXPECT_EQ(goal->text, "Kill All 3 Men");
    EXPECT_TRUE(goal_go->active_self());
    frames(30);  // half a second on, every man is set on the hero
    for (Generic_Health_System* h : men) {
        EXPECT_EQ(h->get_component<EnemySubscribe>()->ai_behaviour_action,
                  AI_Behaviour_Actions::Melee_Fight_and_shooting);
        EXPECT_EQ(h->get_component<EnemySubscribe>()->target.get(), player);
    }

    // The three men die through three different health methods, so each of those paths has to
    // reach the judge. Here the first death is reported, then repeated by a blow on the corpse and
    // by a direct call, and the count must stay at 1.
    men[0]->health_system_AI(150);
    men[0]->health_system_AI(150);  // a blow on the corpse
    judge->mission_pass();          // and a stray report with the same corpse lying there
    EXPECT_EQ(judge->count, 1);
    men[1]->health_system_ai_ragdoll(150);
    EXPECT_EQ(judge->count, 2);
    // The log was cleared in the base set-up, so one line "1" and one line "2" mean that neither
    // count was announced again by the repeated reports.
    EXPECT_EQ(count_lines("1"), 1);
    EXPECT_EQ(count_lines("2"), 1);
    // 150 frames are 2.5 s, longer than the two-second delay, so a pass wrongly scheduled after
    // two deaths would show by now.
    frames(150);
    EXPECT_EQ(run.system->missions_passed(), 0);

    men[2]->health_system_AI_Melee_Death(150);
    judge->mission_pass();  // a second report of the third death schedules another pass
    frames(100);
    EXPECT_FALSE(run.system->missions[0].mission_cleared);  // 1.67 s
    frames(30);
    // 100 + 30 frames make 2.17 s, just past the delay. If the second scheduled pass also took
    // effect, it would clear m2 and the total would be 2.
    EXPECT_EQ(run.system->missions_passed(), 1);  // once, not the next open mission too
    EXPECT_FALSE(goal_go->active_self());
    EXPECT_EQ(pass_text->font_size, 20);
    // The 100 is the reward of m1, the first entry in the default list of `next_run`.
    EXPECT_EQ(pass_text->text,
              std::string(multiple_enemy_death_judge_mission_based::kPassedMessage) + "100 $");
}

TEST_F(ObjectivesTest, ASingleEnemyPassesOnceAndASoldierPointsAtTheBoss) {
    Generic_Health_System* boss = character("boss");
    auto* judge = boss->game_object()->add_component<enemy_death_mission_based>();
    judge->missions_system = run.system;
    Generic_Health_System* soldier = character("soldier", "Enemy_Army");
    // The same component serves both roles; the soldier differs in its tag and in having
    // `goto_boss` set.
    auto* pointer = soldier->game_object()->add_component<enemy_death_mission_based>();
    pointer->missions_system = run.system;
    GameObject* boss_spot = GameObject::create("boss_spot");
    boss_spot->set_active(false);
    pointer->goto_boss = boss_spot;
    frames(1);

    // The soldier's death must leave the mission open and make the boss's spot both visible and
    // the selected destination.
    soldier->health_system_AI(200);
    EXPECT_EQ(run.system->missions_passed(), 0);
    EXPECT_TRUE(boss_spot->active_self());
    EXPECT_EQ(run.system->destiny_point_selected.get(), boss_spot);

    boss->health_system_AI(200);
    judge->mission_complete_enemy_death();  // a second report of the same death
    // No frame runs between the death and this check, so here the pass is expected at once,
    // without the two-second wait of the three-man judge.
    EXPECT_EQ(run.system->missions_passed(), 1);
}

TEST_F(ObjectivesTest, TheSubscriberWinsItsFightOrPassesItsMissionOnce) {
    GameObject* creator_go = GameObject::create("death_broadcast");
    auto* creator = creator_go->add_component<Delegate_Creator_mission_based>();
    // Covers raising the event while its subscriber list is empty.
    creator->call_event();  // nobody listens yet: nothing happens
    EXPECT_EQ(Delegate_Creator_mission_based::delegate_creator_singleton.get(), creator);

    // The test never hands this guide to the subscriber, yet the round that does not end the
    // mission expects its roof and panel to appear.
    GameObject* guide_go = GameObject::create("guide_and_next");
    auto* guide = guide_go->add_component<Mission_Guide_and_next_destination_On_mission_based>();
    guide->missions_system = run.system;
    guide->mission_guide = guide_panel;
    guide->guide_text = "The boss is on the roof.";
    GameObject* roof = GameObject::create("roof");
    roof->set_active(false);
    guide->next_destination = roof;

    // `end_this_mission` chooses between showing the next destination and passing the mission;
    // `last_level` chooses the message of a pass.
    struct Case {
        bool end_this_mission;
        bool last_level;
    } cases[] = {{false, false}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.end_this_mission << c.last_level);
        // The rounds share one run, so the total carries over: it is 0 before the first two rounds
        // and 1 before the third, which therefore passes m2.
        const int passed_before = run.system->missions_passed();
        roof->set_active(false);
        guide_panel->set_active(false);
        GameObject* fight = GameObject::create("fight");
        // Built switched off so that the goal and flags are in place before activation lets the
        // component subscribe.
        fight->set_active(false);
        auto* sub = fight->add_component<Delegate_Subscriber_mission_based>();
        sub->count_enemy = 4;
        sub->end_this_mission = c.end_this_mission;
        sub->last_level = c.last_level;
        sub->missions_system = run.system;
        fight->set_active(true);
        // Three of the four deaths, followed by 2.5 s of waiting, must lead to nothing.
        for (int i = 0; i < 3; ++i) creator->call_event();
        frames(150);
        EXPECT_FALSE(roof->active_self());
        EXPECT_EQ(run.system->missions_passed(), passed_before);
        creator->call_event();
        // The fifth call comes while the win is still pending; a second win would raise the total
        // by 2 in the rounds that pass a mission.
        creator->call_event();  // past the goal: one more late
        frames(100);            // 1.67 s
        EXPECT_FALSE(roof->active_self());
        frames(30);
        if (!c.end_this_mission) {
            EXPECT_TRUE(roof->active_self());
            EXPECT_TRUE(guide_panel->active_self());
            EXPECT_EQ(run.system->destiny_point_selected.get(), roof);
            EXPECT_EQ(run.system->missions_passed(), passed_before);
            EXPECT_TRUE(fight->active_self());
            guide_panel->get_component<Mission_Guide_panel>()->continue_btn();
            fight->set_active(false);  // unsubscribed with its object
        } else {
            EXPECT_EQ(run.system->missions_passed(), passed_before + 1);
            // The test has not switched the fight off in this branch, so the pass itself must have
            // done it.
            EXPECT_FALSE(fight->active_self());
            EXPECT_FALSE(run.system->destiny_point_selected);
            const bool last = run.system->mission_passed_message ==
                              Delegate_Subscriber_mission_based::kLastLevelMessage;
            EXPECT_EQ(last, c.last_level);
        }
        // The event is static and outlives the fight object. A subscriber left in it would go on
        // counting deaths in the next round.
        EXPECT_TRUE(Delegate_Creator_mission_based::all_enemy_died_event.empty());
    }
}

TEST_F(ObjectivesTest, TriggerVolumesReactOnlyToTheHero) {
    // The stranger in this test: a collider with a tag other than "Player", which the volumes must
    // ignore.
    engine::Collider* car = tagged_collider("AI_Cars");

    GameObject* judge_go = GameObject::create("ambush");
    auto* ambush = judge_go->add_component<Trigger_Judge_player_mission_based>();
    ambush->mission_guide = guide_panel;
    ambush->text_to_guide = "Two of them. Fists up.";
    GameObject* e1 = GameObject::create("e1");
    GameObject* e2 = GameObject::create("e2");
    e1->set_active(false);
    e2->set_active(false);
    ambush->enemy1 = e1;
    ambush->enemy2 = e2;

    GameObject* gun_go = GameObject::create("gun_spot");
    auto* gun = gun_go->add_component<gun_get_mission_based>();
    GameObject* after_gun = GameObject::create("after_gun");
    after_gun->set_active(false);
    gun->next_destiny = after_gun;
    gun->mission = run.system;

    GameObject* lot_go = GameObject::create("lot");
    auto* lot = lot_go->add_component<cars_active_mission_based>();
    GameObject* cars = GameObject::create("cars");
    lot->cars_object = cars;

    GameObject* wake_go = GameObject::create("alley");
    auto* wake = wake_go->add_component<Jude_collider_active_enemies_gameobjects>();
    GameObject* crew = GameObject::create("crew");
    wake->objecttoactive = crew;

    GameObject* cash_go = GameObject::create("cash");
    auto* cash = cash_go->add_component<Cash_Manager>();
    cash->score_text = distance_text;
    GameObject* money_go = GameObject::create("reward_bag");
    auto* money = money_go->add_component<Get_Money_from_missions>();
    money->money = 750;
    frames(1);
    // Stored after the first frame, so the starting balance is 250 whatever start-up did with it.
    Save_Playerpref::Save_int(Enum_save_var::score, 250);

    for (engine::Component* c :
         std::initializer_list<engine::Component*>{ambush, gun, lot, wake, money})
        c->on_trigger_enter(*car);
    // Both objects were created switched on, so they are switched off here to let the hero's
    // entries turn them on.
    cars->set_active(false);
    crew->set_active(false);
    EXPECT_FALSE(e1->active_self());
    EXPECT_FALSE(after_gun->active_self());
    EXPECT_EQ(balance(), 250);

    ambush->on_trigger_enter(*player_collider);
    EXPECT_TRUE(e1->active_self() && e2->active_self());
    EXPECT_TRUE(guide_panel->active_self());
    EXPECT_EQ(guide_panel->get_component<Mission_Guide_panel>()->guide_text,
              "Two of them. Fists up.");
    // The ambush and the gun spot switch their own objects off once used, unlike the lot and the
    // alley below.
    EXPECT_FALSE(judge_go->active_self());

    gun->on_trigger_enter(*player_collider);
    EXPECT_TRUE(after_gun->active_self());
    EXPECT_EQ(run.system->destiny_point_selected.get(), after_gun);
    EXPECT_FALSE(gun_go->active_self());

    for (int i = 0; i < 2; ++i) {  // these two stay and act on every entry
        lot->on_trigger_enter(*player_collider);
        wake->on_trigger_enter(*player_collider);
        EXPECT_TRUE(cars->active_self() && crew->active_self());
        // Switched off again so that the second entry has to do the work anew.
        cars->set_active(false);
        crew->set_active(false);
    }
    EXPECT_TRUE(lot_go->active_self() && wake_go->active_self());

    money->on_trigger_enter(*player_collider);
    // 250 stored plus the bag's 750 gives 1000. No frame runs before the text is checked, so the
    // pickup itself must refresh the display.
    EXPECT_EQ(balance(), 1000);
    EXPECT_EQ(distance_text->text, "1000");
    EXPECT_FALSE(money_go->active_self());
}

}  // namespace
}  // namespace missiontest

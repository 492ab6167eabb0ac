// Health: the killing blow at exactly 0, the shared default health, the pickup's value, one
// death per life, the mission report by tag, and timers of an earlier life.
#include "character_fixture.h"

// Stand-in for the mission piece a mission character may carry, found by its registered name.
class enemy_death_mission_based : public engine::Behaviour {
    NIMBUS_COMPONENT(enemy_death_mission_based, engine::Behaviour)
public:
    // One string shared by every instance, appended in call order, so a test can check both which
    // report was made and how often, as in "death;" against "death;death;".
    static inline std::string calls;
    void army_mission_complate() { calls += "army;"; }
    void mission_complete_enemy_death() { calls += "death;"; }
};

NIMBUS_REGISTER(enemy_death_mission_based) {
    t.method("army_mission_complate", &enemy_death_mission_based::army_mission_complate)
        .method("mission_complete_enemy_death", &enemy_death_mission_based::mission_complete_enemy_death);
}


namespace chartest {
namespace {

using B = AI_Behaviour_Actions;

// The pay-off template carries this tag too, yet a count before the first death is expected to be
// 0, so only spawned copies are counted.
int money_count() { return static_cast<int>(GameObject::find_objects_with_tag(tags::Money).size()); }

class HealthTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        // The record is static and would otherwise carry over from one test to the next.
        enemy_death_mission_based::calls.clear();
        money_ = GameObject::create_template("money_pay_off");
        money_->set_tag(tags::Money);
        // The hero's controller, never started: the health writes the pickup value into it.
        hero_template_ = GameObject::create_template("HeroController");
        Player_Tps_Controller::tps_controller = hero_template_->add_component<Player_Tps_Controller>();
    }
    // Tests that kill must get their character here, because the pay-off template is set only
    // after the spawn and the money counts depend on it.
    Character victim(CharacterSetup setup = {}) {
        Character c = spawn(setup);
        c.health->money_pay_off = money_;
        return c;
    }
    GameObject* money_ = nullptr;
    GameObject* hero_template_ = nullptr;
};

TEST_F(HealthTest, ExactlyZeroKillsThroughEveryEntryPoint) {
    struct Row {
        const char* name;
        void (Generic_Health_System::*hit)(int);
    };
    // Each row is a pointer to one damage method, so the same two hits run through all three and a
    // boundary that differs in one of them shows under its trace name.
    const Row rows[] = {{"melee", &Generic_Health_System::health_system_AI_Melee_Death},
                        {"shot", &Generic_Health_System::health_system_ai_ragdoll},
                        {"plain", &Generic_Health_System::health_system_AI}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The hit of 9 leaves 1 and the hit of 1 leaves exactly 0, which tells a death at "zero or
        // less" from one at "below zero".
        Character c = victim({.health = 10});
        (c.health->*r.hit)(9);
        EXPECT_TRUE(c.brain->enabled()) << "1 left: alive";
        EXPECT_EQ(money_count(), 0);
        (c.health->*r.hit)(1);
        EXPECT_EQ(c.health->health, 0);
        EXPECT_FALSE(c.brain->enabled());
        EXPECT_FALSE(c.capsule->enabled());
        EXPECT_EQ(money_count(), 1);
        // The next row expects a count of 0 while its victim is still alive, so this row's pickup
        // has to be gone by then.
        for (GameObject* m : GameObject::find_objects_with_tag(tags::Money)) engine::destroy(m);
        frames(1);
        c.go->set_active(false);
    }
}

TEST_F(HealthTest, KillingBlowsLookTheirOwnWay) {
    Character ko = victim({.health = 5});
    ko.health->health_system_AI_Melee_Death(5);
    frames(1);
    EXPECT_TRUE(ko.animator->is_in_state(anim::Down_Back_KO));
    EXPECT_EQ(ko.animator->get_int(anim::Health), 0);
    EXPECT_TRUE(ko.body->is_kinematic());

    Character shot = victim({.health = 5, .at = {3, 0, 0}});
    shot.health->health_system_ai_ragdoll(5);
    EXPECT_TRUE(shot.go->get_component<RagdollHelper>()->ragdolled);

    Character plain = victim({.health = 5, .at = {6, 0, 0}});
    // A hit of 8 on 5 overshoots to -3, so this death is reached from below zero, unlike the two
    // above, which land on 0.
    plain.health->health_system_AI(8);
    EXPECT_TRUE(plain.animator->get_bool(anim::Death));
    EXPECT_FALSE(plain.agent->enabled());
}

TEST_F(HealthTest, AShotThatDoesNotKillARagdollMakesItGetUp) {
    Character c = victim({.health = 50});
    RagdollHelper* rag = c.go->get_component<RagdollHelper>();
    // Put down by hand, without damage, so the release checked below can only come from the hit of
    // 10, which leaves 40 of 50.
    rag->ragdolled = true;
    c.health->health_system_ai_ragdoll(10);
    EXPECT_EQ(rag->state, RagdollState::blendToAnim) << "released: the get-up begins";
    EXPECT_EQ(c.health->health, 40);
}

TEST_F(HealthTest, OneSharedDefaultHealthTheLastSetUpWins) {
    Character five = victim({.health = 5});
    Character eight = victim({.health = 8, .at = {3, 0, 0}});
    // The default is a static value, so the second spawn replaces the 5 saved by the first.
    EXPECT_EQ(Generic_Health_System::this_object_default_health_save, 8);
    for (Character* c : {&five, &eight}) {
        // The hits are not fatal: 5 drops to 3 and 8 drops to 6. Switching off and on then refills
        // both to the shared 8, even the one that was set up with 5.
        c->health->health_system_AI_Melee_Death(2);
        c->go->set_active(false);
        c->go->set_active(true);
        EXPECT_EQ(c->health->health, 8);
    }
}

TEST_F(HealthTest, ThePickupValueIsThatOfTheLastDeath) {
    Character cheap = victim({});
    Character dear = victim({.at = {3, 0, 0}});
    cheap.brain->how_much_it_can_pay = 10;
    dear.brain->how_much_it_can_pay = 50;
    // The amount goes into the one hero controller at the moment of death, so the second death
    // overwrites 10 with 50 although both pickups still exist.
    cheap.health->health_system_AI_Melee_Death(200);
    EXPECT_EQ(Player_Tps_Controller::tps_controller->health.how_much_person_can_pay, 10);
    dear.health->health_system_ai_ragdoll(200);
    EXPECT_EQ(Player_Tps_Controller::tps_controller->health.how_much_person_can_pay, 50);
    EXPECT_EQ(money_count(), 2);
}

TEST_F(HealthTest, ACharacterDiesOncePerLife) {
    Character c = victim({.tag = tags::Enemy_Police, .mission = true});
    c.go->add_component<enemy_death_mission_based>();
    // This takes 100 to -50 and is the one death that counts. The rounds below send every entry
    // point at the dead body, and neither the money nor the mission report may come a second time.
    c.health->health_system_AI_Melee_Death(150);
    for (int i = 0; i < 3; ++i) {
        c.health->health_system_AI_Melee_force_fantacy_Death();
        c.health->health_system_AI_Melee_Death(10);
        c.health->health_system_ai_ragdoll(10);
        c.health->health_system_AI(10);
    }
    EXPECT_LT(c.health->health, 0) << "every hit still subtracts";
    EXPECT_EQ(money_count(), 1);
    EXPECT_EQ(enemy_death_mission_based::calls, "death;");
    // Just past the five-second rest, counted from the first death; later hits must not push it
    // back.
    seconds(5.1f);
    EXPECT_FALSE(c.go->active_self()) << "put to rest five seconds after its one death";
}

TEST_F(HealthTest, ABodyOfNoPoolIsDestroyedAfterItsDeath) {
    Character c = victim({.tag = tags::Enemy_Police});
    c.brain->destroyed_at_rest = true;
    // The reference turns false once the object is destroyed, whereas the plain pointer in the
    // character could no longer be used for the check.
    engine::Ref<GameObject> body(c.go);
    c.health->health_system_AI_Melee_Death(150);
    seconds(5.1f);
    EXPECT_FALSE(body) << "a police car's officer is not switched off for a reuse that never comes";
}

TEST_F(HealthTest, TheMissionReportGoesByTag) {
    struct Row {
        const char* tag;
        bool mission;
        const char* calls;
    };
    // The kind is Army_AI in every row, so "army;" against "death;" is decided by the tag alone.
    // The last row still carries the mission piece, which shows that the mission flag, not the
    // component's presence, allows the report.
    const Row rows[] = {{tags::Enemy_Army, true, "army;"},
                        {tags::Enemy_Gangster, true, "death;"},
                        {tags::Enemy_Army, false, ""}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.tag) + (r.mission ? " mission" : ""));
        enemy_death_mission_based::calls.clear();
        Character c = victim({.kind = AI_Types::Army_AI, .tag = r.tag, .mission = r.mission});
        c.go->add_component<enemy_death_mission_based>();
        c.health->health_system_AI(500);
        EXPECT_EQ(enemy_death_mission_based::calls, r.calls);
        c.go->set_active(false);
    }
}

TEST_F(HealthTest, AnEarlierLifesTimerLeavesTheNextLifeAlone) {
    // The clock of this test: first death at 0 s with its timer due at 5 s, new life at 2 s,
    // second death at 3 s with its timer due at 8 s. The checks fall at 5.5 s and 8.1 s, each just
    // after one of the timers.
    Character c = victim({});
    c.health->health_system_AI_Melee_Death(100);
    seconds(2);
    c.go->set_active(true);  // re-used by the pool before its rest
    // Off and on again begins the new life while the first timer is still running, and health and
    // action are back at their starting values at once.
    c.go->set_active(false);
    c.go->set_active(true);
    EXPECT_EQ(c.health->health, 100);
    EXPECT_EQ(c.brain->ai_behaviour_action, B::Wander);
    seconds(1);
    c.health->health_system_AI_Melee_Death(100);  // dies again, 3 s after the first death
    seconds(2.5f);
    EXPECT_TRUE(c.go->active_self()) << "the first death's timer is due now and does nothing";
    seconds(2.6f);
    EXPECT_FALSE(c.go->active_self()) << "the second death's timer puts it to rest";
}

TEST_F(HealthTest, AReusedCharacterComesBackWanderingWhateverTheComponentOrder) {
    // Both orders of adding the components are tried, since the reset after reuse must not depend
    // on which of the two is switched on first.
    for (bool brain_first : {false, true}) {
        SCOPED_TRACE(brain_first ? "brain before health" : "health before brain");
        Character c = victim({.brain_before_health = brain_first});
        c.brain->ai_behaviour_action = B::Death;  // a finishing blow
        c.health->health_system_AI_Melee_force_fantacy_Death();
        // A hit of 1 could not use up a full health of 100 by itself, so the rest that follows
        // stems from the finishing blow before it.
        c.health->health_system_AI(1);
        seconds(5.1f);
        ASSERT_FALSE(c.go->active_self());
        c.go->set_active(true);
        EXPECT_EQ(c.health->health, 100);
        EXPECT_EQ(c.brain->ai_behaviour_action, B::Wander);
        EXPECT_FALSE(c.animator->get_bool(anim::Death));
        c.go->set_active(false);
    }
}

}  // namespace
}  // namespace chartest


// The brain's behaviour table: abilities drawn by kind, the walking direction, the rest radii,
// mission characters, the alarm and its neighbour scan, the revival flag, the pause.
#include <map>

#include "character_fixture.h"
#include "game/characters/character_inspector.h"

namespace chartest {
namespace {

using B = AI_Behaviour_Actions;

// Builds a gun entry with its muzzle left unset, since these guns are there to be chosen, not
// fired. The object's name matters: the tests compare it with which_gun_animation_will_run to see
// which gun the brain took.
ShootingAI gun(const char* name, bool small, bool big) {
    ShootingAI g;
    g.Gun_object = GameObject::create(name);
    g.gun_bullets = 6;
    g.max_reload = 2;
    g.gun_damage = 3;
    g.small_gun = small;
    g.big_gun = big;
    return g;
}

// The ability draw is random, so the test checks the rule on every civilian (one ability of two,
// no gun, at rest) and the split over the whole crowd.
TEST_F(CharacterTest, CiviliansFightOrRunAboutEquallyAndRestAfterSetUp) {
    constexpr int kCount = 400;
    std::vector<Character> all;
    // A grid 20 wide at 2 m spacing keeps the bodies apart: i = 45 stands at x = 10, z = 4.
    for (int i = 0; i < kCount; ++i) all.push_back(make({.at = {float(i % 20) * 2, 0, float(i / 20) * 2}}));
    frames(1);
    int fighters = 0;
    for (const Character& c : all) {
        // On two bools, "not equal" is an exclusive or, so having both abilities fails just as
        // having neither does.
        EXPECT_NE(c.brain->can_fight, c.brain->run_away) << "exactly one of the two";
        EXPECT_FALSE(c.brain->can_shoot_short_guns || c.brain->can_shoot_big_guns);
        EXPECT_EQ(c.brain->ai_behaviour_action, B::Wander);
        EXPECT_FALSE(c.go->active_self()) << "a pooled civilian rests after its set-up";
        fighters += c.brain->can_fight ? 1 : 0;
    }
    // With 400 civilians this accepts 160 to 240 fighters. A fair draw has a standard deviation of
    // 10, so the band is four deviations wide on either side.
    EXPECT_NEAR(fighters, kCount / 2, kCount / 10);
}

// Ability and gun are counted separately because they are independent here: a thug that drew fists
// or the short gun still has a long gun selected.
TEST_F(CharacterTest, ThugsDrawThreeWaysButAlwaysTakeALongGun) {
    std::vector<Character> thugs;
    // A second of frames: sixty different clock milliseconds, so sixty different seeds.
    for (int i = 0; i < 60; ++i) {
        Character c = make({.kind = AI_Types::Thugs_AI, .tag = "Enemy"});
        // The guns must be in place before the frame below, because the set-up that sorts them by
        // size and picks one runs in that frame.
        c.brain->ai_shooting = {gun("Pistol", true, false), gun("Rifle_A", false, true), gun("Rifle_B", false, true)};
        // Character holds plain pointers, so this copy refers to the same live object and shows
        // the results of the later set-up.
        thugs.push_back(c);
        // One set-up per frame: the gun choice reseeds from the clock's millisecond, so thugs
        // set up in one frame would all draw alike.
        frames(1);
    }
    std::map<std::string, int> ability, guns;
    for (const Character& c : thugs) {
        const EnemySubscribe& b = *c.brain;
        // Adding the three flags as integers catches both a thug with no ability and one with two.
        EXPECT_EQ(int(b.can_fight) + int(b.can_shoot_short_guns) + int(b.can_shoot_big_guns), 1);
        EXPECT_FALSE(b.run_away);
        ++ability[b.can_fight ? "fists" : b.can_shoot_short_guns ? "short" : "long"];
        ++guns[b.which_gun_animation_will_run];
        // Both lists are filled from the size flags whatever the ability drawn, so one pistol and
        // two rifles give sizes 1 and 2 for each thug.
        EXPECT_EQ(b.Big_guns_for_random_selection.size(), 2u);
        EXPECT_EQ(b.small_guns_for_random_selection.size(), 1u);
    }
    // Sixty thugs over three abilities average 20 each; 10 to 30 passes.
    for (const char* a : {"fists", "short", "long"}) EXPECT_NEAR(ability[a], 20, 10) << a;
    EXPECT_EQ(guns.count("Pistol"), 0u) << "a thug with a pistol drawn still carries a long gun";
    EXPECT_GT(guns["Rifle_A"], 0);
    EXPECT_GT(guns["Rifle_B"], 0);
}

// One row per case, all set up in the same frame. That is harmless here, unlike for the thugs:
// there is one gun of each size, so a shared seed cannot change which gun is picked.
TEST_F(CharacterTest, AbilitiesAndGunsByKind) {
    struct Row {
        AI_Types kind;
        const char* tag;
        bool mission;
        // When this is set, short_gun below is not compared, as the draw may go either way. The
        // gun name still is: the pistol is selected even for a gangster that drew fists.
        bool fists_or_short;  // gangsters draw one of the two
        bool short_gun, long_gun;
        const char* gun_name;
        B behaviour;
        // Pooled kinds switch themselves off after set-up; mission characters and seated ones stay
        // active.
        bool rests;
    };
    const Row rows[] = {
        {AI_Types::Police_AI, tags::Enemy_Police, false, false, true, false, "Pistol", B::Wander, true},
        {AI_Types::Army_AI, tags::Enemy_Army, false, false, false, true, "Rifle", B::Wander, true},
        {AI_Types::Army_AI, tags::Enemy_Army, true, false, false, true, "Rifle", B::Wander, false},
        {AI_Types::Gangster_AI, tags::Enemy_Gangster, false, true, false, false, "Pistol", B::Wander, true},
        {AI_Types::Sit_in_car, tags::Enemy_Police, false, false, true, false, "Pistol", B::Sit_Car, false},
        {AI_Types::Sit_in_car, tags::Enemy_Army, false, false, false, true, "Rifle", B::Sit_Car, false},
        {AI_Types::Sit_in_car, tags::Enemy_Civilian, false, false, false, false, "", B::Sit_Car, false},
    };
    std::vector<Character> made;
    for (const Row& r : rows) {
        Character c = make({.kind = r.kind, .tag = r.tag, .mission = r.mission});
        // Everyone is offered both guns, so the gun a row ends up with comes from its kind and,
        // for seated characters, from its tag, not from what was on offer.
        c.brain->ai_shooting = {gun("Pistol", true, false), gun("Rifle", false, true)};
        made.push_back(c);
    }
    frames(1);
    for (std::size_t i = 0; i < made.size(); ++i) {
        const Row& r = rows[i];
        const EnemySubscribe& b = *made[i].brain;
        SCOPED_TRACE(std::string(r.tag) + " kind " + std::to_string(int(r.kind)));
        if (r.fists_or_short) {
            EXPECT_NE(b.can_fight, b.can_shoot_short_guns);
        } else {
            EXPECT_EQ(b.can_shoot_short_guns, r.short_gun);
            EXPECT_FALSE(b.can_fight);
        }
        EXPECT_EQ(b.can_shoot_big_guns, r.long_gun);
        EXPECT_FALSE(b.run_away);
        EXPECT_EQ(b.which_gun_animation_will_run, r.gun_name);
        EXPECT_EQ(b.ai_behaviour_action, r.behaviour);
        EXPECT_EQ(made[i].go->active_self(), !r.rests);
        EXPECT_GE(b.default_stoppingdistance, 4.0f);
        EXPECT_LE(b.default_stoppingdistance, 9.0f);
        EXPECT_EQ(b.melee_combos_name, "Melee_Combo1");
        // A seated character must not be moved by physics or navigation or collide with the car
        // around it, so its body is kinematic and its capsule and agent are off.
        if (r.kind == AI_Types::Sit_in_car) {
            EXPECT_TRUE(made[i].animator->get_bool(anim::Sit_Idle_In_Car));
            EXPECT_TRUE(made[i].body->is_kinematic());
            EXPECT_FALSE(made[i].capsule->enabled());
            EXPECT_FALSE(made[i].agent->enabled());
        }
    }
}

// Direction depends on the order of activation, so the order of the two spawn calls is part of the
// test; swapping them would swap the expected directions.
TEST_F(CharacterTest, FirstActivatedWalksForwardTheNextOnesBackward) {
    GameObject* path = make_path();
    // Placed on a node, as the pools do.
    Character a = spawn({.at = {6, 0, -6}}, path, 1);
    Character b = spawn({.at = {6, 0, 6}}, path, 2);
    EXPECT_EQ(a.brain->ai_behaviour_wandering, AI_Behaviour_Wander::Wandering_forward);
    EXPECT_EQ(b.brain->ai_behaviour_wandering, AI_Behaviour_Wander::Wandering_backward);
    EXPECT_EQ(AI_Manager::count, 2);
    // Walking: each passes its node within 3 m and heads for the next in its own direction.
    seconds(25);
    EXPECT_NE(a.brain->currentnode, 1);
    EXPECT_NE(b.brain->currentnode, 2);
    // The node index changes as soon as a walker stands within reach of its node, so the distance
    // is checked as well to prove real movement.
    EXPECT_GT((a.go->transform().position() - Vec3{6, 0, -6}).magnitude(), 2.0f) << "it walked";
    EXPECT_EQ(a.brain->path.get(), path->get_component<Path_maker>());
}

TEST_F(CharacterTest, WalkersFollowTheirPathInTheirDirection) {
    GameObject* path = make_path(5);
    Character fwd = spawn({.at = {-5, 0, -5}}, path, 0);
    // The list starts at 1, not 0: the character is placed on node 0, and the frame run by spawn
    // already moves it on to the next index.
    std::vector<int> visited{fwd.brain->currentnode};
    // The cap is two minutes of frames. A side is 10 m and a node counts as passed within 3 m, so
    // the three changes need well under a minute; a stuck walker ends the loop with a short list
    // and fails the comparison.
    for (int i = 0; i < 60 * 120 && visited.size() < 4; ++i) {
        frames(1);
        if (fwd.brain->currentnode != visited.back()) visited.push_back(fwd.brain->currentnode);
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 0})) << "placed on node 0, it walks the indices upward";
    EXPECT_TRUE(fwd.brain->m_IsGrounded);
    EXPECT_NEAR(fwd.agent->speed, 0.5f, 1e-6f);
}

// Camera distances just inside and just outside each behaviour's rest distance.
TEST_F(CharacterTest, RestRadiiByBehaviour) {
    struct Row {
        const char* name;
        B behaviour;
        AI_Behaviour_Wander direction;
        // Metres added to radius_to_destroy_human. With 50 set below, a forward walker rests
        // beyond 80, so it is tried at 79 and 81; a runner is tried at 49 and 51.
        float margin;
    };
    const Row rows[] = {
        {"forward walker", B::Wander, AI_Behaviour_Wander::Wandering_forward, 30},
        {"backward walker", B::Wander, AI_Behaviour_Wander::Wandering_backward, 0},
        {"fighter", B::Melee_Fight_and_shooting, AI_Behaviour_Wander::Wandering_forward, 20},
        {"runner", B::Fear_and_run, AI_Behaviour_Wander::Wandering_forward, 0},
    };
    EnemySubscribe::radius_to_destroy_human = 50;
    for (const Row& r : rows) {
        for (float off : {-1.0f, 1.0f}) {
            SCOPED_TRACE(std::string(r.name) + (off < 0 ? " inside" : " outside"));
            // The previous round left the camera far away, and a new character would rest in its
            // very first frame, so the camera comes back before the spawn.
            camera_->transform().set_position({0, 3, -10});
            Character c = spawn({});
            // These are set after spawn, because activation itself chooses the walking direction.
            c.brain->ai_behaviour_action = r.behaviour;
            c.brain->ai_behaviour_wandering = r.direction;
            c.brain->target = player_;
            camera_at_distance(c, 50 + r.margin + off);
            frames(1);
            EXPECT_EQ(c.go->active_self(), off < 0);
            if (off > 0) {
                EXPECT_FALSE(c.brain->target) << "the target goes with the rest";
            }
            c.go->set_active(false);
        }
    }
}

// A pooled walker put to rest waits switched off for its reuse; a character of no pool (a
// police car's officer once out) is destroyed, or every released officer would stay for good.
TEST_F(CharacterTest, ACharacterOfNoPoolIsDestroyedWhenPutToRest) {
    EnemySubscribe::radius_to_destroy_human = 50;
    for (bool of_no_pool : {false, true}) {
        SCOPED_TRACE(of_no_pool ? "of no pool" : "pooled");
        camera_->transform().set_position({0, 3, -10});
        Character c = spawn({});
        c.brain->destroyed_at_rest = of_no_pool;
        c.brain->ai_behaviour_action = B::Melee_Fight_and_shooting;
        c.brain->target = player_;
        // The reference turns false once the object is destroyed, whereas c.go would be left
        // dangling; c.go is therefore read below only if the reference still holds.
        engine::Ref<GameObject> ref(c.go);
        // One metre past the fighter's limit of 50 + 20.
        camera_at_distance(c, 50 + 20 + 1);
        frames(2);
        ASSERT_EQ(static_cast<bool>(ref), !of_no_pool);
        if (ref) {
            EXPECT_FALSE(c.go->active_self());
            c.go->set_active(false);
        }
    }
}

// The camera stays 200 m away against a radius of 20, so distance alone would put the character to
// rest in all three behaviours; what differs is how a mission character answers.
TEST_F(CharacterTest, MissionCharactersStandAndRestOnlyWhenFleeing) {
    EnemySubscribe::radius_to_destroy_human = 20;
    GameObject* path = make_path();
    Character m = spawn({.at = {-6, 0, -6}, .mission = true}, path, 1);
    ASSERT_TRUE(m.go->active_self()) << "a mission character never rests at start-up";
    camera_at_distance(m, 200);
    seconds(2);
    EXPECT_TRUE(m.go->active_self());
    EXPECT_EQ(m.brain->currentnode, 1) << "it does not wander";
    EXPECT_LT((m.go->transform().position() - Vec3{-6, 0, -6}).magnitude(), 0.2f);

    m.brain->ai_behaviour_action = B::Melee_Fight_and_shooting;
    m.brain->target = player_;
    frames(1);
    EXPECT_TRUE(m.go->active_self()) << "not put to rest while fighting";
    // Being out of range still costs it its target, even though it stays active.
    EXPECT_FALSE(m.brain->target);

    m.brain->ai_behaviour_action = B::Fear_and_run;
    frames(1);
    EXPECT_FALSE(m.go->active_self()) << "but put to rest while fleeing";
}

// No frame runs between the alarms, so the behaviours checked are exactly what the calls left
// behind. just_one_time is the gate: the first alarm sets it and switching the object off and on
// clears it.
TEST_F(CharacterTest, TheSecondAlarmSkipsTheScanUntilReactivated) {
    Character victim = spawn({.at = {0, 0, 0}});
    Character runner = spawn({.at = {3, 0, 0}});
    // The draw made at set-up is random, so the abilities are overwritten to make the reaction
    // predictable.
    victim.brain->run_away = true;
    victim.brain->can_fight = false;
    runner.brain->run_away = true;
    runner.brain->can_fight = false;
    frames(1);
    victim.brain->which_action_behaviour_should_perform_next(player_, 30);
    EXPECT_EQ(runner.brain->ai_behaviour_action, B::Fear_and_run);
    EXPECT_EQ(victim.brain->ai_behaviour_action, B::Fear_and_run);
    EXPECT_TRUE(victim.brain->just_one_time);

    // Put back to wandering by hand, so that a second scan would show as a change.
    runner.brain->ai_behaviour_action = B::Wander;
    victim.brain->which_action_behaviour_should_perform_next(player_, 30);
    EXPECT_EQ(runner.brain->ai_behaviour_action, B::Wander) << "no second scan";

    victim.go->set_active(false);
    victim.go->set_active(true);
    EXPECT_FALSE(victim.brain->just_one_time);
    victim.brain->which_action_behaviour_should_perform_next(player_, 30);
    EXPECT_EQ(runner.brain->ai_behaviour_action, B::Fear_and_run) << "scans again after re-activation";
}

TEST_F(CharacterTest, NeighboursFightTheFighterAndFarOnesAreLeftAlone) {
    Character victim = spawn({.at = {0, 0, 0}});
    Character near_fighter = spawn({.kind = AI_Types::Gangster_AI, .tag = tags::Enemy_Gangster, .at = {2, 0, 0}});
    Character far_fighter = spawn({.kind = AI_Types::Gangster_AI, .tag = tags::Enemy_Gangster, .at = {40, 0, 0}});
    // A gangster may have drawn the short gun instead, so the ability is fixed. With an alarm
    // radius of 10, the one at 2 m is reached and the one at 40 m is not.
    for (Character* c : {&near_fighter, &far_fighter}) c->brain->can_fight = true;
    frames(1);
    victim.brain->which_action_behaviour_should_perform_next(player_, 10);
    EXPECT_EQ(near_fighter.brain->ai_behaviour_action, B::Melee_Fight_and_shooting);
    EXPECT_EQ(near_fighter.brain->target.get(), player_);
    EXPECT_EQ(far_fighter.brain->ai_behaviour_action, B::Wander);
    EXPECT_FALSE(far_fighter.brain->target);
}

TEST_F(CharacterTest, SoldiersAndThugsReactOnlyThroughTheScan) {
    for (AI_Types kind : {AI_Types::Army_AI, AI_Types::Thugs_AI}) {
        SCOPED_TRACE(int(kind));
        Character c = spawn({.kind = kind, .tag = tags::Enemy_Army});
        c.brain->can_fight = true;
        // An empty mask makes the scan find nobody, which leaves only the character's own
        // reaction, and these kinds have none.
        c.brain->Enemy_Layer = 0;  // its own body is not on a scanned layer
        c.brain->which_action_behaviour_should_perform_next(player_, 30);
        EXPECT_EQ(c.brain->ai_behaviour_action, B::Wander);

        // Re-activation clears just_one_time; without it the next alarm would skip the scan and
        // the character could not find itself.
        c.go->set_active(false);
        c.go->set_active(true);
        c.brain->Enemy_Layer = engine::layers::bit(layer_slots::Enemy);
        c.brain->which_action_behaviour_should_perform_next(player_, 30);
        EXPECT_EQ(c.brain->ai_behaviour_action, B::Melee_Fight_and_shooting) << "found itself";
        EXPECT_EQ(c.brain->target.get(), player_);
        c.go->set_active(false);
    }
}

TEST_F(CharacterTest, OwnReactionByKind) {
    Character police = spawn({.kind = AI_Types::Police_AI, .tag = tags::Enemy_Police});
    // With the scan finding nobody, the result can come only from the police officer's own
    // reaction.
    police.brain->Enemy_Layer = 0;
    police.brain->which_action_behaviour_should_perform_next(nullptr, 30);
    EXPECT_EQ(police.brain->ai_behaviour_action, B::Melee_Fight_and_shooting);
    EXPECT_EQ(police.brain->target.get(), player_) << "no fighter given: the player";

    Character civ = spawn({.at = {5, 0, 0}});
    civ.brain->Enemy_Layer = 0;
    civ.brain->run_away = false;
    civ.brain->can_fight = true;
    civ.brain->target = police.go;
    civ.brain->which_action_behaviour_should_perform_next(nullptr, 30);
    EXPECT_EQ(civ.brain->ai_behaviour_action, B::Melee_Fight_and_shooting);
    EXPECT_EQ(civ.brain->target.get(), police.go) << "no fighter given: keeps its target";

    // By name the alarm takes the radius and the player as the fighter.
    Character runner = spawn({.at = {10, 0, 0}});
    runner.brain->run_away = true;
    runner.brain->can_fight = false;
    EXPECT_TRUE(runner.brain->call("which_action_behaviour_should_perform_next", 5));
    EXPECT_EQ(runner.brain->ai_behaviour_action, B::Fear_and_run);
}

TEST_F(CharacterTest, TheRevivalFlagRestsEveryNonMissionFighter) {
    Character fighter = spawn({});
    Character mission = spawn({.at = {4, 0, 0}, .mission = true});
    for (Character* c : {&fighter, &mission}) {
        c->brain->ai_behaviour_action = B::Melee_Fight_and_shooting;
        c->brain->target = player_;
    }
    // A frame with the flag still clear shows that both fighters would otherwise stay, so the rest
    // that follows is due to the flag.
    frames(1);
    ASSERT_TRUE(fighter.go->active_self());
    Player_Tps_Controller::retrieve_now = true;
    frames(1);
    EXPECT_FALSE(fighter.go->active_self());
    EXPECT_TRUE(mission.go->active_self());
    EXPECT_FALSE(mission.brain->target);
}

TEST_F(CharacterTest, FightersChaseThenStandAndFight) {
    Character c = spawn({.at = {0, 0, 10}});
    c.brain->ai_behaviour_action = B::Melee_Fight_and_shooting;
    c.brain->target = player_;
    frames(2);
    EXPECT_NEAR(c.agent->speed, 0.9f, 1e-6f);
    EXPECT_FALSE(c.animator->get_bool(anim::Melee_attack));
    EXPECT_EQ(c.agent->stopping_distance, 2.0f);
    // The fighter starts 15 m from the player; 30 s at 0.9 m/s covers 27 m, so the cap is reached
    // only if it fails to close in.
    for (int i = 0; i < 60 * 30 && c.agent->speed != 0.0f; ++i) frames(1);
    EXPECT_EQ(c.agent->speed, 0.0f) << "closed in";
    EXPECT_TRUE(c.animator->get_bool(anim::Melee_attack));
    EXPECT_LT((c.go->transform().position() - player_->transform().position()).magnitude(), 3.0f);
}

TEST_F(CharacterTest, ARunnerWaitsForGroundedBeforeChoosingAndFollowing) {
    Character c = spawn({});
    c.brain->ai_behaviour_action = B::Fear_and_run;
    // The hit clip lasts 0.3 s and then returns to Grounded by itself, so the half second below is
    // enough to see it end.
    c.animator->play(anim::Hit_Front_Weak);
    frames(1);
    EXPECT_EQ(c.brain->target_pos, Vec3::zero()) << "still in the hit reaction";
    seconds(0.5f);
    ASSERT_TRUE(c.animator->is_in_state(anim::Grounded));
    const Vec3 dest = c.brain->target_pos;
    EXPECT_NE(dest, Vec3::zero());
    // The extra half metre covers the ground the runner may have gained before drawing its
    // destination, since the distance is measured from where it was spawned.
    EXPECT_LE((dest - Vec3{0, 0, 0}).magnitude(), 80.0f + 0.5f);
    engine::NavHit hit;
    EXPECT_TRUE(engine::navigation::sample_position(dest, 0.1f, c.brain->GroundLayer, &hit)) << "on the mesh";
    frames(2);
    EXPECT_NEAR(c.agent->speed, 1.5f, 1e-6f);
    EXPECT_FLOAT_EQ(c.brain->TP_character_ai.m_AnimSpeedMultiplier, 1.2f);

    c.animator->play(anim::Hit_Front_Weak);
    // A marker value: had the runner followed its destination, the speed would have been
    // overwritten with 1.5.
    c.agent->speed = 0.25f;
    frames(1);
    EXPECT_EQ(c.agent->speed, 0.25f) << "a runner in a reaction does not follow its destination";
}

TEST_F(CharacterTest, ThePauseFreezesAllButSeatedDrivers) {
    Character walker = spawn({});
    // Made without spawn, because a seated character does not rest after set-up and needs no
    // activation.
    Character driver = make({.kind = AI_Types::Sit_in_car, .at = {4, 0, 0}});
    frames(1);
    Pause_functionality::pause = true;
    frames(1);
    EXPECT_FALSE(walker.animator->enabled());
    EXPECT_FALSE(walker.agent->enabled());
    EXPECT_TRUE(walker.body->is_kinematic());
    EXPECT_TRUE(driver.animator->enabled()) << "a seated driver does nothing while paused";
    Pause_functionality::pause = false;
    frames(1);
    EXPECT_TRUE(walker.animator->enabled());
    EXPECT_TRUE(walker.agent->enabled());
    EXPECT_FALSE(walker.body->is_kinematic());
    EXPECT_FALSE(walker.brain->pause_once);
}

TEST_F(CharacterTest, FlightDestinationsKeepToTheAreasOfTheMask) {
    Character c = spawn({});
    const Vec3 origin{2, 0, 3};
    for (int i = 0; i < 50; ++i) {
        const Vec3 p = c.brain->RandomNavSphere(origin, 20, c.brain->GroundLayer);
        engine::NavHit hit;
        // The tiny search radius means the point itself must lie on the sidewalk, not merely near
        // it. The plane reaches 60 m each way, so a 20 m draw around the origin used here stays
        // clear of its edge.
        ASSERT_TRUE(engine::navigation::sample_position(p, 0.05f, c.brain->GroundLayer, &hit)) << "on the sidewalk";
        EXPECT_LE((p - origin).magnitude(), 20.0f + 1e-3f);
    }
    // No grass anywhere: the query's own point comes back, never the zero "no destination".
    const Vec3 p = c.brain->RandomNavSphere(origin, 20, engine::navigation::area_mask({engine::NavArea::Grass}));
    // A zero vector is read as having no destination, so a failed query must not return one.
    EXPECT_NE(p, Vec3::zero());
    EXPECT_LE((p - origin).magnitude(), 20.0f + 1e-3f);
}

TEST_F(CharacterTest, TheInspectorReadsOutBehaviourTargetPathHealthAndAgent) {
    GameObject* path = make_path();
    // Placed on node 1 and walking forward, it heads for node 2 after the placing frame, which is
    // why the target and path lines below name node 2.
    Character c = spawn({.at = {6, 0, -6}}, path, 1);
    frames(5);
    std::string all;
    // The lines are joined so that the searches do not depend on their order, and a failure prints
    // the whole description.
    for (const std::string& line : describe_character(*c.brain)) all += line + "\n";
    EXPECT_NE(all.find("behaviour: Wander (Civilian_AI, walks forward)"), std::string::npos) << all;
    EXPECT_NE(all.find("target: node_2"), std::string::npos) << all;
    EXPECT_NE(all.find("path: Path, node 2 of 4"), std::string::npos) << all;
    EXPECT_NE(all.find("health: 100 of 100"), std::string::npos) << all;
    EXPECT_NE(all.find("agent: on, on the mesh, speed 0.50"), std::string::npos) << all;
}

}  // namespace
}  // namespace chartest

// Characters fighting back: when a shooter aims and fires, its clip and reload budget, what a
// shot does by what it strikes, the close-in approach and the blows of the combos.
#include <algorithm>
#include <cmath>

#include "character_fixture.h"
#include "engine/physics/physics.h"
#include "game/characters/ai_towards_target.h"
#include "game/characters/character_callouts.h"

namespace chartest {
namespace {

using engine::HumanBone;

class CombatTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        // The hero: a capsule tagged "Player" with a humanoid to aim at, and its controller's
        // health.
        player_->set_layer(layer_slots::Player);
        player_->transform().set_position({0, 0, 0});
        player_->add_component<engine::Rigidbody>()->set_mass(70);
        auto* cap = player_->add_component<engine::CapsuleCollider>();
        cap->set_radius(0.3f);
        cap->set_height(1.8f);
        cap->set_center({0, 0.9f, 0});
        engine::HumanoidSkeleton::build(*player_);
        hero_anim_ = player_->add_component<engine::Animator>(test_controller());
        hero_ = player_->add_component<Player_Tps_Controller>();
        hero_->health.player_health = 100;
            }

    // An armed officer `gap` metres in front of the hero, fighting it. The pistol's clip and
    // reload budget are the row's; the gun bool "Test_Pistol" fires through the test
    // controller's layer 1 while it has rounds.
    Character officer(float gap, int clip = 3, int reloads = 2, const char* gun_name = "Test_Pistol") {
        Character c = make({.kind = AI_Types::Police_AI, .tag = tags::Enemy_Police, .at = {0, 0, -gap}});
        GameObject* hand = c.animator->bone(HumanBone::RightHand)->game_object();
        GameObject* gun = GameObject::create(gun_name);
        gun->transform().set_parent(&hand->transform(), false);
        GameObject* muzzle = GameObject::create("muzzle_effect_place");
        muzzle->transform().set_parent(&gun->transform(), false);
        gun->set_active(false);
        ShootingAI g;
        g.Gun_object = gun;
        g.gun_bullets = clip;
        g.gun_damage = 4;
        g.small_gun = true;
        g.max_reload = reloads;
        g.muzzle_effect_place = muzzle;
        c.brain->ai_shooting = {g};
        c.brain->distance_to_shoot = 20;
        c.brain->shoot_layer = engine::layers::kAll & ~engine::layers::bit(layer_slots::Enemy);
        c.brain->mission_enemy = true;  // stands until given its target
        frames(1);
        player_->transform().set_position({0, 0, 0});
        c.brain->target = player_;
        c.brain->ai_behaviour_action = AI_Behaviour_Actions::Melee_Fight_and_shooting;
        return c;
    }
    static GameObject* gun(const Character& c) { return c.brain->Gun_to_be_active_while_shooting_AI.get(); }

    Player_Tps_Controller* hero_ = nullptr;
    engine::Animator* hero_anim_ = nullptr;
};

// Out of range the officer runs with its gun drawn but does not aim; in range with a clear line
// it aims and fires, hits the hero and brakes to a stop at its own stopping distance.
TEST_F(CombatTest, AnOfficerAimsAndFiresOnlyInRangeWithAClearLine) {
    Character far = officer(25);
    frames(2);
    EXPECT_TRUE(gun(far)->active_self()) << "drawn while chasing";
    EXPECT_TRUE(far.animator->get_bool(anim::has_short_guns));
    EXPECT_FALSE(far.animator->get_bool("Test_Pistol")) << "no aim beyond distance_to_shoot";
    EXPECT_GT(far.agent->speed, 0.0f);
    far.go->set_active(false);

    Character near = officer(15, 30, 2);
    frames(2);
    EXPECT_TRUE(near.animator->get_bool("Test_Pistol"));
    EXPECT_TRUE(near.animator->get_bool(anim::Have_Bullets));
    EXPECT_EQ(near.agent->stopping_distance, near.brain->default_stoppingdistance);
    EXPECT_EQ(EnemySubscribe::get_target_for_bullets_to_go_towards.get(), player_);
    seconds(14);
    EXPECT_GT(CharacterCombatTally::shots, 10);
    // 4 a hit, down to the 0 a fallen hero's health stops at.
    EXPECT_EQ(hero_->health.player_health, std::max(0, 100 - 4 * CharacterCombatTally::hero_hits));
    EXPECT_GT(CharacterCombatTally::hero_hits, 0);
    const float gap = engine::distance(near.go->transform().position(), player_->transform().position());
    EXPECT_NEAR(gap, near.brain->default_stoppingdistance, 1.0f) << "braked at its stopping distance";
}

// A wall between them: no clear line, so the officer closes in to 1 and never fires; a car
// as the target is a clear line whatever the ray meets.
TEST_F(CombatTest, AWallBlocksTheLineButACarTargetIsAlwaysClear) {
    GameObject* wall = GameObject::create("Wall");
    wall->transform().set_position({0, 1, -5});
    wall->add_component<engine::BoxCollider>()->set_size({0.4f, 1.0f, 0.2f});  // chest high
    Character c = officer(10);
    frames(2);
    EXPECT_FALSE(c.animator->get_bool(anim::Have_Bullets));
    EXPECT_EQ(c.agent->stopping_distance, c.brain->default_stoppingdistance) << "something hit: it slows";
    wall->set_active(false);
    c.go->set_active(false);

    // Nothing hit at all (the hero out of the shot layers): it closes in to 1.
    Character open = officer(10);
    open.brain->shoot_layer = 0;
    frames(2);
    EXPECT_EQ(open.agent->stopping_distance, 1.0f);
    EXPECT_FALSE(open.animator->get_bool(anim::Have_Bullets));

    GameObject* car = GameObject::create("Car");
    car->set_tag(tags::AI_Cars);
    car->transform().set_position({3, 0.8f, 0});
    car->add_component<engine::BoxCollider>()->set_size({2, 1.4f, 4});
    open.brain->target = car;
    frames(1);
    EXPECT_TRUE(open.animator->get_bool(anim::Have_Bullets)) << "a car target is a clear line";
    EXPECT_EQ(open.agent->stopping_distance, open.brain->default_stoppingdistance);
}

// The clip and the reload budget: a clip of 3 with two reloads fires six shots, the reload
// refilling the clip 2 s after it ran dry; with one reload the gun goes after the first clip.
TEST_F(CombatTest, ClipsReloadsAndGivingUpTheGun) {
    struct Row {
        int reloads;
        int shots_before_giving_up;
    };
    for (const Row row : {Row{2, 6}, Row{1, 3}}) {
        SCOPED_TRACE(row.reloads);
        // The rifle bool has no firing state: shots are fired here by hand.
        Character c = officer(10, 3, row.reloads, "Test_Rifle");
        frames(1);
        int fired = 0;
        while (c.brain->can_shoot_short_guns && fired < 10) {
            ASSERT_EQ(c.brain->selected_local_bullets, 3);
            for (int i = 0; i < 3; ++i, ++fired) c.brain->Shoot_Event();
            frames(1);  // the clip is empty
            if (!c.brain->can_shoot_short_guns) break;
            EXPECT_TRUE(c.animator->get_bool(anim::Reloading));
            EXPECT_FALSE(c.animator->get_bool(anim::Have_Bullets));
            EXPECT_EQ(c.brain->selected_max_reload, row.reloads - fired / 3);
            seconds(1.9f);
            EXPECT_EQ(c.brain->selected_local_bullets, 0) << "still reloading";
            seconds(0.2f);
            // The refills scheduled in every reloading frame run out before the next clip.
            seconds(2.2f);
        }
        EXPECT_EQ(fired, row.shots_before_giving_up);
        EXPECT_FALSE(c.brain->can_shoot_big_guns);
        EXPECT_FALSE(gun(c)->active_self()) << "put away";
        EXPECT_FALSE(c.animator->get_bool("Test_Rifle"));
        EXPECT_EQ(c.brain->ai_behaviour_action, AI_Behaviour_Actions::Melee_Fight_and_shooting);
        c.go->set_active(false);
    }
}

// What one shot does by what it strikes: the hero (reaction bool, blood from the hero's pool,
// damage), a car (sparks where it struck, counted as a car hit), the hero's near-miss volume
// (the whizz), and with no target only the round and the muzzle.
TEST_F(CombatTest, AShotDoesWhatItsTargetCalls) {
    GameObject* pooled = GameObject::create("blood_0");
    pooled->set_active(false);
    hero_->firearms.all_blood_impacts_spawned = {pooled};
    GameObject* spark = GameObject::create_template("spark");
    spark->set_tag("spark");
    Character c = officer(8, 30, 2, "Test_Rifle");
    c.brain->car_blood_impact = spark;
    c.brain->blood_impact = GameObject::create_template("blood");
    frames(1);

    c.brain->Shoot_Event();
    EXPECT_TRUE(hero_anim_->get_bool(anim::player_hit_impact));
    EXPECT_TRUE(pooled->active_self()) << "the pool's first resting burst";
    EXPECT_LT(std::fabs(pooled->transform().position().z), 0.5f) << "at the hit point on the hero";
    EXPECT_EQ(hero_->health.player_health, 96);
    c.brain->Shoot_Event();
    EXPECT_EQ(hero_->firearms.all_blood_impacts_spawned.size(), 2u) << "all busy: the pool grows by one";

    GameObject* car = GameObject::create("Car");
    car->set_tag(tags::AI_Cars);
    car->transform().set_position({0, 0.8f, -4});
    car->add_component<engine::BoxCollider>()->set_size({2, 1.4f, 1});
    frames(1);
    const int hits = CharacterCombatTally::car_hits;
    c.brain->target = car;
    static int car_damage = 0;
    car_damage = 0;
    character_callouts::install_car_calls(
        {[](GameObject*, int amount, float*) { car_damage += amount; return true; }, nullptr, nullptr});
    c.brain->Shoot_Event();
    character_callouts::install_car_calls({});
    EXPECT_EQ(CharacterCombatTally::car_hits, hits + 1);
    EXPECT_EQ(car_damage, 5) << "each shot on a car takes exactly 5";
    EXPECT_EQ(GameObject::find_objects_with_tag("spark").size(), 1u);
    car->set_active(false);

    c.brain->target = nullptr;
    const int bullets = c.brain->selected_local_bullets;
    const int hero_hits = CharacterCombatTally::hero_hits;
    c.brain->Shoot_Event();
    EXPECT_EQ(c.brain->selected_local_bullets, bullets - 1);
    EXPECT_EQ(CharacterCombatTally::hero_hits, hero_hits) << "a character with no target fires at nothing";
}

// Shots of two characters in one frame share the one scatter value: a tracer starts in the
// frame after its shot and takes the value current then.
TEST_F(CombatTest, TracersOfOneFrameShareTheScatter) {
    Character a = officer(8, 30, 2, "Test_Rifle");
    Character b = make({.kind = AI_Types::Police_AI, .tag = tags::Enemy_Police, .at = {3, 0, -8}, .mission = true});
    frames(1);
    b.brain->target = player_;
    auto tracer = [&] {
        GameObject* t = GameObject::create("tracer");
        t->transform().set_position({0, 1.2f, -6});
        t->add_component<AI_towards_target>()->speed = 60;
        return t;
    };
    a.brain->Shoot_Event();
    const engine::Vec3 first = EnemySubscribe::rotation_random_shoot;
    GameObject* t1 = tracer();
    b.brain->Shoot_Event();
    const engine::Vec3 second = EnemySubscribe::rotation_random_shoot;
    GameObject* t2 = tracer();
    EXPECT_NE(first.x, second.x);
    EXPECT_EQ(second.y, 0.0f);
    EXPECT_LE(std::fabs(second.x), 0.09f);
    const engine::Vec3 from{0, 1.2f, -6};
    frames(1);
    const engine::Vec3 chest = hero_anim_->bone(HumanBone::Chest)->position();
    for (GameObject* t : {t1, t2}) {
        // Turned toward the hero's chest, stepped once with the scatter, once without.
        const engine::Vec3 f = t->transform().forward();
        EXPECT_GT(engine::dot(f, (chest - from).normalized()), 0.999f);
        const engine::Vec3 expected = from + (f + second) * (60.0f / 60.0f) + f * (60.0f / 60.0f);
        EXPECT_LT(engine::distance(t->transform().position(), expected), 1e-3f);
    }
    const engine::Vec3 p = t1->transform().position();
    frames(1);
    EXPECT_NEAR(engine::distance(t1->transform().position(), p), 1.0f, 1e-3f) << "then straight on at 60 m/s";
}

// The last steps in: from 1.5 units at 2 units per second until within 1.1, then a wait of 1
// to 4 seconds before the first attack bool comes on, for one second.
TEST_F(CombatTest, TheCloseInApproachAndTheFirstBlow) {
    Character c = make({.kind = AI_Types::Civilian_AI, .tag = tags::Enemy_Civilian, .at = {0, 0, -1.5f}});
    frames(1);
    place(c);
    c.brain->target = player_;
    c.brain->ai_behaviour_action = AI_Behaviour_Actions::Melee_Fight_and_shooting;
    const float start = engine::distance(c.go->transform().position(), player_->transform().position());
    frames(1);
    const float after = engine::distance(c.go->transform().position(), player_->transform().position());
    EXPECT_NEAR(start - after, 2.0f / 60.0f, 0.01f);
    EXPECT_FALSE(c.brain->go_near_to_target);
    int steps = 1;
    for (; !c.brain->go_near_to_target && steps < 60; ++steps) frames(1);
    EXPECT_NEAR(static_cast<float>(steps) / 60.0f, 0.4f / 2.0f, 0.05f) << "0.4 units at 2 per second";
    EXPECT_LE(engine::distance(c.go->transform().position(), player_->transform().position()), 1.1f + 1e-4f);
    // The wait was drawn this frame and has run for one frame already.
    const float wait = c.brain->time_to_melee_attack + 1.0f / 60.0f;
    EXPECT_GE(wait, 1.0f);
    EXPECT_LE(wait, 4.0f);
    const std::string combo = c.brain->melee_combos_name;
    EXPECT_FALSE(c.animator->get_bool(combo));
    seconds(wait - 0.05f);
    EXPECT_FALSE(c.animator->get_bool(combo));
    EXPECT_EQ(c.brain->melee_combos_name, combo);
    seconds(0.1f);
    EXPECT_TRUE(c.animator->get_bool(combo)) << "the blow comes on";
    EXPECT_GT(engine::dot(c.go->transform().forward(), engine::Vec3{0, 0, 1}), 0.999f) << "faces the hero";
}

// The five blows: each strikes the hero within reach of its own limb with its reaction and
// damage, and bursts the blood at that limb.
TEST_F(CombatTest, EachBlowStrikesFromItsOwnLimb) {
    Character c = make({.kind = AI_Types::Civilian_AI, .tag = tags::Enemy_Civilian, .at = {0, 0, -3}, .mission = true});
    auto limb = [&](const char* name, HumanBone bone) {
        GameObject* l = GameObject::create(name);
        l->transform().set_parent(c.animator->bone(bone), false);
        return l;
    };
    c.brain->Left_hand = limb("Left_hand", HumanBone::LeftHand);
    c.brain->Right_hand = limb("Right_hand", HumanBone::RightHand);
    c.brain->Left_foot = limb("Left_foot", HumanBone::LeftFoot);
    c.brain->Right_foot = limb("Right_foot", HumanBone::RightFoot);
    GameObject* blood = GameObject::create("melee_blood");
    c.brain->melee_blood = blood->add_component<engine::ParticleSystem>();
    frames(1);
    struct Row {
        void (EnemySubscribe::*blow)();
        GameObject* limb;
        const char* reaction;
        int damage;
    };
    // (The test hero's controller has only the first reaction state; the others are named
    // here for the table and played on the real hero.)
    const Row rows[] = {{&EnemySubscribe::LeftPunchHitAnim, c.brain->Left_hand.get(), anim::Hit_Front_Weak, 1},
                        {&EnemySubscribe::RightPunchHitAnim, c.brain->Right_hand.get(), anim::Hit_Front_Medium, 1},
                        {&EnemySubscribe::MidKickLeftHitAnim, c.brain->Left_foot.get(), anim::Hit_MidLeft_Medium, 2},
                        {&EnemySubscribe::LeftPunchHitRoundAnim, c.brain->Left_hand.get(),
                         anim::Hit_High_Front_Right_Medium, 2},
                        {&EnemySubscribe::RightKickMidHitAnim, c.brain->Right_foot.get(), anim::Hit_Mid_Kick_Right_Weak, 1}};
    // Nobody in reach: nothing happens.
    c.brain->LeftPunchHitAnim();
    EXPECT_EQ(hero_->health.player_health, 100);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reaction);
        // The hero's capsule just touching the striking limb.
        const engine::Vec3 at = row.limb->transform().position();
        player_->transform().set_position({at.x + 0.4f, 0, at.z});
        frames(1);
        const float before = hero_->health.player_health;
        (c.brain->*row.blow)();
        EXPECT_EQ(hero_->health.player_health, before - static_cast<float>(row.damage));
        EXPECT_LT(engine::distance(blood->transform().position(), row.limb->transform().position()), 1e-4f);
        if (row.reaction == anim::Hit_Front_Weak) {
            EXPECT_TRUE(hero_anim_->is_in_state(row.reaction));
        }
    }
}

}  // namespace
}  // namespace chartest

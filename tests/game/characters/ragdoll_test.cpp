// The ragdoll switch: knock-downs by the striking body's speed, the get-up blend, the hero's
// fall, and the releases that must not stand up a dead body.
#include <cmath>

#include "character_fixture.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"
#include "game/characters/character_callouts.h"

namespace chartest {
namespace {

using engine::HumanBone;

class RagdollTest : public CharacterTest {
protected:
    // A character with ragdoll limbs on its skeleton, set up and walking.
    Character body(CharacterSetup setup = {}) {
        Character c = make(setup);
        add_limbs(c.go);
        frames(1);
        place(c);
        return c;
    }
    static void add_limbs(GameObject* go) {
        auto* sk = go->get_component<engine::HumanoidSkeleton>();
        engine::physics::RagdollBones b;
        b.hips = sk->bone(HumanBone::Hips);
        b.chest = sk->bone(HumanBone::Chest);
        b.head = sk->bone(HumanBone::Head);
        b.left_upper_arm = sk->bone(HumanBone::LeftUpperArm);
        b.left_lower_arm = sk->bone(HumanBone::LeftLowerArm);
        b.right_upper_arm = sk->bone(HumanBone::RightUpperArm);
        b.right_lower_arm = sk->bone(HumanBone::RightLowerArm);
        b.left_upper_leg = sk->bone(HumanBone::LeftUpperLeg);
        b.left_lower_leg = sk->bone(HumanBone::LeftLowerLeg);
        b.right_upper_leg = sk->bone(HumanBone::RightUpperLeg);
        b.right_lower_leg = sk->bone(HumanBone::RightLowerLeg);
        b.left_hand = sk->bone(HumanBone::LeftHand);
        b.right_hand = sk->bone(HumanBone::RightHand);
        b.left_foot = sk->bone(HumanBone::LeftFoot);
        b.right_foot = sk->bone(HumanBone::RightFoot);
        ASSERT_TRUE(engine::physics::build_ragdoll(b));
        engine::physics::set_layer_collision(layer_slots::RagdollLayer, layer_slots::Enemy, false);
        engine::physics::set_layer_collision(layer_slots::RagdollLayer, layer_slots::Player, false);
    }
    static RagdollHelper* rag(const Character& c) { return c.go->get_component<RagdollHelper>(); }

    // A striking body moving at `speed` along +x, without gravity; the contact is handed to
    // the character directly so the speed is exact.
    struct Striker {
        GameObject* go;
        engine::Rigidbody* rb;
        engine::Collider* col;
    };
    Striker striker(const char* tag, float speed, GameObject* parent = nullptr) {
        Striker s;
        s.go = GameObject::create("Striker");
        if (parent) s.go->transform().set_parent(&parent->transform(), false);
        s.go->set_tag(tag);
        s.go->transform().set_position({30.0f + 3.0f * static_cast<float>(strikers_++), 0.5f, 30});
        s.rb = s.go->add_component<engine::Rigidbody>();
        s.rb->set_use_gravity(false);
        s.col = s.go->add_component<engine::BoxCollider>();
        frames(1);
        s.rb->set_velocity({speed, 0, 0});
        return s;
    }
    int strikers_ = 0;
    static void strike(RagdollHelper* r, const Striker& s) {
        engine::Collision hit;
        hit.collider = s.col;
        hit.rigidbody = s.rb;
        hit.game_object = s.go;
        r->on_collision_enter(hit);
    }
};

// The speed bands of a car striking a civilian: nothing at exactly 7; then a fall, a crime
// report and, after the lying time, the damage of the band.
TEST_F(RagdollTest, SpeedBandsDecideFallDamageAndWhenItLands) {
    struct Row {
        float speed;
        bool falls;
        int damage;
        float lies;  // seconds before the damage lands
    };
    const Row rows[] = {{7.0f, false, 0, 0}, {10.0f, true, 15, 3}, {17.9f, true, 15, 3}, {18.0f, true, 30, 3},
                        {29.9f, true, 30, 3}, {30.0f, true, 100, 5}, {35.0f, true, 100, 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.speed);
        Character c = body({.health = 200, .at = {0, 0, 0}});
        CharacterCombatTally::crimes = 0;
        Striker s = striker(tags::AI_Cars, row.speed);
        strike(rag(c), s);
        EXPECT_EQ(static_cast<bool>(rag(c)->ragdolled), row.falls);
        EXPECT_EQ(c.brain->enabled(), !row.falls);
        EXPECT_EQ(CharacterCombatTally::crimes, row.falls ? 1 : 0);
        if (!row.falls) continue;
        seconds(row.lies - 0.1f);
        EXPECT_EQ(c.health->health, 200) << "still lying, no damage yet";
        seconds(0.2f);
        EXPECT_EQ(c.health->health, 200 - row.damage);
        EXPECT_NE(rag(c)->state, RagdollState::ragdolled) << "a survivor gets up";
        c.go->set_active(false);
        s.go->set_active(false);
    }
}

// Who struck decides the reaction: a traffic car turns a civilian into a runner, an officer
// into a fighter; a police car and a fatal blow change nobody's mind; the hero's own body
// makes the victim fight the hero.
TEST_F(RagdollTest, KindChangeAndAlarmByWhatStruck) {
    struct Row {
        const char* name;
        CharacterSetup who;
        const char* striker_tag;
        float speed;
        AI_Behaviour_Actions after;
        bool targets_hero;
    };
    const Row rows[] = {
        {"car on civilian", {.kind = AI_Types::Civilian_AI, .tag = tags::Enemy_Civilian}, tags::AI_Cars, 10,
         AI_Behaviour_Actions::Fear_and_run, false},
        {"car on officer", {.kind = AI_Types::Police_AI, .tag = tags::Enemy_Police}, tags::AI_Cars, 10,
         AI_Behaviour_Actions::Melee_Fight_and_shooting, false},
        {"police car", {.kind = AI_Types::Civilian_AI, .tag = tags::Enemy_Civilian}, tags::Five_Star, 10,
         AI_Behaviour_Actions::Wander, false},
        {"fatal police car", {.kind = AI_Types::Police_AI, .tag = tags::Enemy_Police}, tags::Five_Star, 40,
         AI_Behaviour_Actions::Wander, false},
        {"hero's body", {.kind = AI_Types::Police_AI, .tag = tags::Enemy_Police}, tags::Player, 10,
         AI_Behaviour_Actions::Melee_Fight_and_shooting, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Character c = body(row.who);
        c.brain->can_shoot_short_guns = row.who.kind == AI_Types::Police_AI;
        const AI_Types kind = c.brain->types_of_ai;
        ASSERT_EQ(c.brain->ai_behaviour_action, AI_Behaviour_Actions::Wander);
        Striker s = striker(row.striker_tag, row.speed);
        strike(rag(c), s);
        EXPECT_TRUE(rag(c)->ragdolled);
        EXPECT_EQ(c.brain->ai_behaviour_action, row.after);
        EXPECT_EQ(c.brain->types_of_ai, kind);
        EXPECT_EQ(c.brain->target.get() == s.go, row.targets_hero);
        c.go->set_active(false);
        s.go->set_active(false);
    }
}

// A real car-sized body driven into a civilian through the physics world knocks it down.
TEST_F(RagdollTest, ACarDrivenIntoACivilianKnocksItDown) {
    Character c = body({.at = {0, 0, 0}});
    GameObject* car = GameObject::create("Car");
    car->set_tag(tags::AI_Cars);
    car->transform().set_position({-4, 0.8f, 0});
    auto* rb = car->add_component<engine::Rigidbody>();
    rb->set_mass(1200);
    rb->set_use_gravity(false);
    rb->set_freeze_rotation(true);
    car->add_component<engine::BoxCollider>()->set_size({2, 1.4f, 4});
    frames(1);
    rb->set_velocity({12, 0, 0});
    for (int i = 0; i < 60 && !rag(c)->ragdolled; ++i) {
        rb->set_velocity({12, 0, 0});
        frames(1);
    }
    EXPECT_TRUE(rag(c)->ragdolled);
    EXPECT_EQ(c.brain->ai_behaviour_action, AI_Behaviour_Actions::Fear_and_run);
}

// How the hips lie picks the get-up: face up "GetUpFromBack", face down "GetUpFromBelly".
TEST_F(RagdollTest, HowTheHipsLiePicksTheGetUp) {
    for (const float pitch : {-90.0f, 90.0f}) {
        SCOPED_TRACE(pitch);
        Character c = body();
        rag(c)->ragdolled = true;
        engine::Transform* hips = c.animator->bone(HumanBone::Hips);
        // Lying: pitched back (forward points up) or forward (forward points down).
        hips->set_rotation(engine::Quat::euler(pitch, 0, 0));
        rag(c)->ragdolled = false;
        const bool back = pitch < 0;
        EXPECT_EQ(c.animator->get_bool(anim::GetUpFromBack), back);
        EXPECT_EQ(c.animator->get_bool(anim::GetUpFromBelly), !back);
        c.go->set_active(false);
    }
}

// The get-up in time: the root moves only within the first 0.05 s, the hips blend until
// 0.55 s, then layer "Enemy" and the brain come back; the upper layers 2.1 s after that.
TEST_F(RagdollTest, TheGetUpBlendRunsOnItsClock) {
    Character c = body({.at = {0, 0, 0}});
    RagdollHelper* r = rag(c);
    r->ragdolled = true;
    EXPECT_EQ(c.go->layer(), layer_slots::RagdollLayer);
    EXPECT_EQ(c.animator->layer_weight(1), 0.0f);
    seconds(1.5f);  // lies on the ground
    const engine::Vec3 lying_hips = c.animator->bone(HumanBone::Hips)->position();
    EXPECT_LT(lying_hips.y, 0.5f) << "the body fell";
    r->ragdolled = false;
    const double released = engine::time::game_time();
    engine::Vec3 last = c.go->transform().position();
    double last_root_move = -1;
    bool hips_blended_at_start = false;
    while (r->state == RagdollState::blendToAnim && engine::time::game_time() < released + 2) {
        frames(1);
        const double t = engine::time::game_time() - released;
        // The last frame hands the root back to its rigid body, which may settle it.
        if (!(c.go->transform().position() == last) && r->state == RagdollState::blendToAnim) last_root_move = t;
        last = c.go->transform().position();
        EXPECT_GE(last.y, 0.0f);
        if (t < 0.05) {
            hips_blended_at_start |= engine::distance(c.animator->bone(HumanBone::Hips)->position(), lying_hips) < 1e-3f;
        }
    }
    const double ended = engine::time::game_time() - released;
    EXPECT_GT(last_root_move, 0.0);
    EXPECT_LE(last_root_move, 0.05 + 1e-6);
    EXPECT_TRUE(hips_blended_at_start) << "the hips stay where they lay while the blend is full";
    EXPECT_NEAR(ended, 0.55, 1.0 / 60 + 1e-6);
    EXPECT_EQ(r->state, RagdollState::animated);
    EXPECT_EQ(c.go->layer(), layer_slots::Enemy);
    EXPECT_TRUE(c.brain->enabled());
    EXPECT_FALSE(c.animator->get_bool(anim::GetUpFromBack) || c.animator->get_bool(anim::GetUpFromBelly));
    seconds(2.0f);
    EXPECT_EQ(c.animator->layer_weight(1), 0.0f);
    seconds(0.2f);
    EXPECT_EQ(c.animator->layer_weight(1), 1.0f);
    EXPECT_EQ(c.animator->layer_weight(2), 1.0f);
}

// Over ground lower than 0 the realigned root stays at height 0.
TEST_F(RagdollTest, TheRealignedRootNeverGoesBelowZero) {
    ground_->transform().set_position({0, -3.5f, 0});  // top at -3
    Character c = body({.at = {0, -3, 0}});
    rag(c)->ragdolled = true;
    seconds(1.0f);
    rag(c)->ragdolled = false;
    frames(2);
    EXPECT_EQ(c.go->transform().position().y, 0.0f);
}

// The hero falls when a body faster than 60 strikes it, loses 5 and gets up 3 s later; a
// character's body (its own or a limb) never knocks it down.
TEST_F(RagdollTest, TheHeroFallsOnlyUnderAFastBodyThatIsNoCharacter) {
    auto* hero_body = player_->add_component<engine::Rigidbody>();
    hero_body->set_mass(70);
    player_->add_component<engine::CapsuleCollider>();
    engine::HumanoidSkeleton::build(*player_);
    player_->add_component<engine::Animator>(test_controller());
    auto* hero_rag = player_->add_component<RagdollHelper>();
    auto* hero = player_->add_component<Player_Tps_Controller>();
    hero->health.player_health = 100;
    frames(1);
    Character c = body({.at = {10, 0, 10}});
    struct Row {
        const char* name;
        const char* tag;
        float speed;
        bool falls;
    };
    const Row rows[] = {{"a crate at 60", "props", 60, false},
                        {"a character at 61", tags::Enemy_Civilian, 61, false},
                        {"a crate at 61", "props", 61, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Striker s = striker(row.tag, row.speed);
        strike(hero_rag, s);
        EXPECT_EQ(static_cast<bool>(hero_rag->ragdolled), row.falls);
        s.go->set_active(false);
    }
    EXPECT_EQ(hero->health.player_health, 95);
    seconds(2.9f);
    EXPECT_EQ(hero_rag->state, RagdollState::ragdolled);
    seconds(0.2f);
    EXPECT_NE(hero_rag->state, RagdollState::ragdolled) << "up 3 s later";
    seconds(1.0f);
    EXPECT_EQ(player_->layer(), layer_slots::Player);

    // A limb of a fallen character striking the hero is a character's body too.
    rag(c)->ragdolled = true;
    engine::Rigidbody* limb = c.animator->bone(HumanBone::LeftLowerLeg)->game_object()->get_component<engine::Rigidbody>();
    ASSERT_NE(limb, nullptr);
    limb->set_velocity({70, 0, 0});
    engine::Collision hit;
    hit.collider = limb->game_object()->get_component<engine::Collider>();
    hit.rigidbody = limb;
    hero_rag->on_collision_enter(hit);
    EXPECT_FALSE(hero_rag->ragdolled);

    // A defeated hero stays down: no release is scheduled and a stale one does nothing.
    hero->health.player_health = 4;
    Striker s = striker("props", 80);
    strike(hero_rag, s);
    EXPECT_LE(hero->health.player_health, 0);
    hero_rag->player_retrive();
    seconds(4);
    EXPECT_EQ(hero_rag->state, RagdollState::ragdolled);
}

// Knock-downs stack: each routine applies its damage, but the body dies once; a driver killed
// while a release is pending stays down.
TEST_F(RagdollTest, StackedKnockDownsKillOnceAndTheDeadStayDown) {
    GameObject* money = GameObject::create_template("money");
    money->set_tag(tags::Money);
    Character c = body({.health = 100});
    c.health->money_pay_off = money;
    rag(c)->ragdoll_to_anim_with_time();  // a dragged-out driver's release, 3 s away
    strike(rag(c), striker(tags::AI_Cars, 10));   // 15 after 3 s
    strike(rag(c), striker(tags::AI_Cars, 35));   // 100 after 5 s
    strike(rag(c), striker(tags::AI_Cars, 40));   // 100 after 5 s
    EXPECT_EQ(c.brain->enabled(), false);
    seconds(3.1f);
    EXPECT_EQ(c.health->health, 85);
    // The survivor starts getting up and a car knocks it down again before the fatal blows.
    ASSERT_EQ(rag(c)->state, RagdollState::blendToAnim);
    seconds(1.0f);
    strike(rag(c), striker(tags::AI_Cars, 12));  // 15 more, 3 s later
    ASSERT_TRUE(rag(c)->ragdolled);
    seconds(1.0f);
    EXPECT_LE(c.health->health, 0);
    EXPECT_EQ(GameObject::find_objects_with_tag(tags::Money).size(), 1u);
    seconds(2.5f);
    EXPECT_EQ(GameObject::find_objects_with_tag(tags::Money).size(), 1u) << "no second death";
    EXPECT_EQ(c.health->health, -130);
    EXPECT_EQ(rag(c)->state, RagdollState::ragdolled) << "the dead body stays down";
    rag(c)->player_retrive();
    EXPECT_EQ(rag(c)->state, RagdollState::ragdolled);

    // A driver dragged out (released 3 s later) and killed while it lies stays down.
    Character driver = body({.health = 100, .at = {5, 0, 5}});
    rag(driver)->ragdolled = true;
    rag(driver)->ragdoll_to_anim_with_time();
    seconds(1);
    driver.health->health_system_ai_ragdoll(150);
    seconds(2.5f);
    EXPECT_EQ(rag(driver)->state, RagdollState::ragdolled);
}

// A body falls and settles as one piece: limbs stay joined, nothing sinks through the ground
// or flies off, and it lies still within three seconds, on flat ground and across a kerb.
TEST_F(RagdollTest, AFallenBodySettlesInOnePiece) {
    for (const bool kerb : {false, true}) {
        SCOPED_TRACE(kerb ? "kerb" : "flat");
        GameObject* step = nullptr;
        if (kerb) {
            step = GameObject::create("Kerb");
            step->transform().set_position({0.3f, 0.075f, 2});
            step->add_component<engine::BoxCollider>()->set_size({4, 0.15f, 4});
        }
        Character c = body({.at = {0, 0, 0}});
        c.go->transform().set_euler_angles({0, 0, 0});
        engine::Transform* hips = c.animator->bone(HumanBone::Hips);
        engine::Transform* head = c.animator->bone(HumanBone::Head);
        engine::Transform* shin = c.animator->bone(HumanBone::LeftLowerLeg);
        engine::Transform* thigh = c.animator->bone(HumanBone::LeftUpperLeg);
        const float leg = engine::distance(shin->position(), thigh->position());
        rag(c)->ragdolled = true;
        // A shove forward toward the kerb, as a car would give.
        for (auto& rb : rag(c)->components) rb->set_velocity({0, 1, 3});
        float lowest = 10, farthest = 0;
        engine::Vec3 at_two_and_a_half;
        for (int i = 0; i < 180; ++i) {
            frames(1);
            for (auto& rb : rag(c)->components) {
                lowest = std::min(lowest, rb->transform().position().y);
                farthest = std::max(farthest, engine::distance(rb->transform().position(), hips->position()));
            }
            if (i == 150) at_two_and_a_half = head->position();
        }
        EXPECT_LT(head->position().y, 0.7f) << "it lies down";
        EXPECT_GT(lowest, -0.05f) << "nothing through the ground";
        EXPECT_LT(farthest, 1.2f) << "no limb flies off";
        EXPECT_NEAR(engine::distance(shin->position(), thigh->position()), leg, 0.05f);
        EXPECT_LT(engine::distance(head->position(), at_two_and_a_half), 0.05f) << "still by 3 s";
        c.go->set_active(false);
        if (step) step->set_active(false);
    }
}

}  // namespace
}  // namespace chartest

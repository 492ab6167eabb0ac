// The melee concern alone: the release forgets the target and the attack, and the knock-back
// boost pushes only a hit character that is not limp.
#include "game/player/hero_melee.h"
#include "concern_fixture.h"
#include "engine/physics/rigidbody.h"
#include "game/characters/ragdoll_helper.h"
#include "game/player/player_shared.h"

using namespace herotest;
using engine::GameObject;

using MeleeConcernTest = ConcernTest;

// Each of the three values starts away from what release should leave, so a release that skipped
// one would be caught. Infinity is the cleared distance because no measured distance can be
// larger.
TEST_F(MeleeConcernTest, ReleaseForgetsTheTargetAndTheAttack) {
    Hero_Melee m;
    m.melee_attack = true;
    m.distance_near_enemy_melee = 2.0f;
    player_shared.nearest_enemy_target_melee = GameObject::create("enemy");
    m.release(parts_);
    EXPECT_FALSE(m.melee_attack);
    EXPECT_EQ(m.distance_near_enemy_melee, std::numeric_limits<float>::infinity());
    EXPECT_FALSE(player_shared.nearest_enemy_target_melee);
}

TEST_F(MeleeConcernTest, KnockBackBoostPushesOnlyAStandingHitCharacter) {
    struct Row {
        bool boost, ragdolled;
        bool pushed;
    };
    // The first row alone meets both conditions, boost on and body not limp. The second fails on
    // the ragdoll, the third on the boost flag.
    for (Row r : {Row{true, false, true}, Row{true, true, false}, Row{false, false, false}}) {
        SCOPED_TRACE(std::string(r.boost ? "boost" : "no boost") + (r.ragdolled ? ", limp" : ""));
        Hero_Melee m;
        GameObject* enemy = GameObject::create("enemy");
        auto* body = enemy->add_component<engine::Rigidbody>();
        body->set_use_gravity(false);
        // The body already moves at 2 along x, while the check below asks for more than 2.5. A
        // body that is merely left alone therefore counts as not pushed.
        body->set_velocity({2, 0, 0});
        auto* ragdoll = enemy->add_component<RagdollHelper>();
        ragdoll->ragdolled = r.ragdolled;
        // A finisher would normally fill the body cache and raise the boost flag. Here they are
        // set by hand, so the boost is tested without landing a blow.
        m.cache_rigidbody_enemy = body;
        m.cache_ragdoll_helper_check_body_collision = ragdoll;
        m.fighting_fantasy = r.boost;
        frames(1);
        m.knock_back_boost();
        EXPECT_EQ(body->velocity().x > 2.5f, r.pushed) << body->velocity().x;
    }
}

// ---- the blows of the combo clips, the finishers, slow motion, lunges and the super kick

#include "engine/animation/controller.h"
#include "engine/core/layers.h"
#include "engine/core/time.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/generic_health_system.h"
#include "game/effects/camera_shake_effect_action.h"
#include "game/foundation/vocabulary.h"

#include <set>

namespace {

using engine::Vec3;

// A character's animator with every reaction and knock-out state, each a still clip.
engine::ControllerPtr reactions() {
    engine::ControllerBuilder b("Reactions");
    b.add_int(anim::Health, 100);
    auto& base = b.base_layer();
    // No transitions are added between these states and the clips loop, so a character put into a
    // reaction stays there and a test can still read it after the blow.
    auto still = [](const char* n) {
        return engine::ClipBuilder(n, 1.0f).loop(true).build();
    };
    base.state("Idle").clip(still("Idle"));
    // Several blows may share one reaction. The set's insert reports whether the name is new, so a
    // state is built once per name however often the table repeats it.
    std::set<std::string> made;
    for (const Melee_Hit& h : Hero_Melee::hits())
        if (made.insert(h.reaction).second) base.state(h.reaction).clip(still(h.reaction));
    base.default_state("Idle");
    return b.build();
}

// Stage for the blow tests: four limbs, a shaker that also runs the hero's routines, and
// characters made on demand. A test places its characters, calls blow with a clip event's name,
// then reads health, animator, brain, money and time scale. The limbs sit at z 0.5 and a
// character's axis at z 0.8 with radius 0.4, so one at x 0 is 0.3 away and touched. At x 0.2 the
// distance is about 0.36, still a touch.
class BlowTest : public ConcernTest {
  protected:
    BlowTest() {
        define_game_layers();
        GameObject* rig = GameObject::create("camera_shake");
        shaker_ = rig->add_component<camera_shake_effect_action>();
        m_.hero = parts_;
        m_.hero.owner = shaker_;  // runs the hero's routines here
        m_.shaker = shaker_;
        // The four limbs share one point, so a blow lands whichever hand or foot its table entry
        // names.
        for (auto* limb : {&melee_.Left_hand, &melee_.Right_hand, &melee_.Left_foot,
                           &melee_.Right_foot}) {
            *limb = GameObject::create("limb");
            (*limb)->transform().set_position({0, 1, 0.5f});
        }
        money_ = GameObject::create_template("money");
        money_->set_tag(tags::Money);
    }
    // The time scale is shared by the whole process, and a test may end while a finisher still
    // holds it at 0.1. Without this the next test would run in slow motion.
    ~BlowTest() override { engine::time::set_time_scale(1.0f); }
    // A character whose capsule touches the limbs, `x` to the side.
    Generic_Health_System* character(int health, float x = 0, bool runs = true) {
        GameObject* c = GameObject::create("civilian");
        c->set_tag(tags::Enemy_Civilian);
        c->set_layer(layer_slots::Enemy);
        c->transform().set_position({x, 1, 0.8f});
        auto* cap = c->add_component<engine::CapsuleCollider>();
        cap->set_radius(0.4f);
        cap->set_height(1.8f);
        auto* body = c->add_component<engine::Rigidbody>();
        // Kinematic, so neither gravity nor contacts move the character out of the limbs' reach
        // between blows.
        body->set_kinematic(true);
        c->add_component<engine::Animator>(reactions());
        c->add_component<RagdollHelper>();
        auto* h = c->add_component<Generic_Health_System>();
        h->health = health;
        h->money_pay_off = money_;
        auto* brain = c->add_component<EnemySubscribe>();
        brain->mission_enemy = true;  // stays out of the pool's rest
        brain->Enemy_Layer = engine::layers::bit(layer_slots::Enemy);
        // The brain's set-up has to run before the two flags below are written, otherwise its own
        // draw would replace them.
        frames(1);
        brain->run_away = runs;  // the set-up draws it for a civilian
        brain->can_fight = !runs;
        return h;
    }
    static EnemySubscribe* brain(Generic_Health_System* h) {
        return h->get_component<EnemySubscribe>();
    }
    static int money_lying() {
        int n = 0;
        // The template carries the money tag as well, so it is skipped and only dropped copies
        // count.
        for (GameObject* g : GameObject::find_objects_with_tag(tags::Money))
            if (!g->is_template()) ++n;
        return n;
    }
    // The name must be in the hit table, because the entry found is dereferenced directly.
    void blow(const char* name) { melee_.hit(*Hero_Melee::find_hit(name), m_); }

    camera_shake_effect_action* shaker_ = nullptr;
    Melee_Parts m_;
    Hero_Melee melee_;
    GameObject* money_ = nullptr;
};

TEST_F(BlowTest, ALightHitReactsBeforeTheDamageAndAlarmsEvenWhenItKills) {
    struct Row {
        int health;
        bool kills;
    };
    for (Row r : {Row{100, false}, Row{10, true}}) {
        SCOPED_TRACE(r.health);
        Generic_Health_System* who = character(r.health);
        // Eight units to the side is far beyond the limbs, so any change in the bystander's
        // behaviour comes from the alarm and not from being struck.
        Generic_Health_System* bystander = character(100, 8.0f);
        brain(bystander)->ai_behaviour_action = AI_Behaviour_Actions::Wander;
        blow("LeftPunchHitAnim");
        EXPECT_EQ(who->health, r.health - 10);
        EXPECT_EQ(brain(bystander)->ai_behaviour_action, AI_Behaviour_Actions::Fear_and_run)
            << "the street flees";
        if (!r.kills) {
            EXPECT_TRUE(who->get_component<engine::Animator>()->is_in_state(anim::Hit_Front_Weak));
        }
        EXPECT_EQ(player_shared.crimes_reported, 0) << "light hits report no crime";
        // Both characters go before the next row, otherwise its blow would also strike the first
        // row's victim, who stands on the same spot.
        engine::destroy(who->game_object());
        engine::destroy(bystander->game_object());
        frames(1);
    }
}

TEST_F(BlowTest, OnlyTheRabbitPunchesLeaveTheCameraStill) {
    character(1000);
    for (const Melee_Hit& h : Hero_Melee::hits()) {
        // Finishers are left out because their slow motion runs on the same component, and the
        // routine count below could not tell it from a shake.
        if (h.heavy != Melee_Hit::Heavy::none) continue;
        SCOPED_TRACE(h.name);
        // A shake left over from the previous blow would still be counted, so every blow starts
        // from zero routines.
        shaker_->stop_all_routines();
        blow(h.name);
        EXPECT_EQ(shaker_->running_routines() > 0, h.shake);
    }
}

TEST_F(BlowTest, AHeavyHitOnTwentyHealthIsACrimePerCharacterSlowsTimeAndPaysOnce) {
    Generic_Health_System* a = character(20, -0.2f);
    Generic_Health_System* b = character(20, 0.2f);
    blow("Mid_kickRound_left");
    EXPECT_EQ(player_shared.crimes_reported, 2) << "once per character struck";
    for (Generic_Health_System* h : {a, b}) {
        EXPECT_LE(h->health, 0);
        EXPECT_FALSE(h->get_component<engine::Animator>()->is_in_state(anim::Back_Force_KO))
            << "no knock-out for the dead";
        EXPECT_EQ(brain(h)->ai_behaviour_action, AI_Behaviour_Actions::Death);
    }
    EXPECT_EQ(money_lying(), 2) << "the finisher after the killing blow pays nothing more";
    // The fixed step shrinks with the time scale, 0.02 * 0.1 = 0.002, so physics still takes about
    // 50 steps per real second and slow motion stays smooth.
    EXPECT_FLOAT_EQ(engine::time::time_scale(), 0.1f);
    EXPECT_FLOAT_EQ(engine::time::fixed_delta_time(), 0.002f);
    EXPECT_TRUE(melee_.fighting_fantasy);
    EXPECT_EQ(melee_.cache_rigidbody_enemy.get(), b->get_component<engine::Rigidbody>())
        << "the cache holds the last one struck";
}

TEST_F(BlowTest, SlowMotionLastsATenthOfAGameSecondAndTheFirstToEndRestores) {
    Generic_Health_System* who = character(200);
    blow("Superpunch_Right");
    EXPECT_TRUE(who->get_component<engine::Animator>()->is_in_state(anim::Back_Force_KO));
    frames(30);  // 0.05 s of game time
    blow("Superpunch_Right");  // a second finisher during the first
    EXPECT_FLOAT_EQ(engine::time::time_scale(), 0.1f);
    // A frame is 1/60 s, or 1/600 s of game time at scale 0.1. After 30 + 31 frames the first
    // routine has passed 0.1 s and restores time, while the second has had only about 0.052 s.
    frames(31);
    EXPECT_FLOAT_EQ(engine::time::time_scale(), 1.0f) << "the first routine ended";
    EXPECT_FLOAT_EQ(engine::time::fixed_delta_time(), 0.02f);
    frames(120);  // the second one ends too, and nothing slows time again
    EXPECT_FLOAT_EQ(engine::time::time_scale(), 1.0f);
    EXPECT_FALSE(melee_.fighting_fantasy);
    EXPECT_TRUE(who->get_component<RagdollHelper>()->ragdolled) << "limp after the knock-back";
}

TEST_F(BlowTest, TheDownKicksSetTheHealthIntAndNeitherCacheNorFling) {
    Generic_Health_System* who = character(100);
    blow("RightKickDownHitAnim");
    auto* a = who->get_component<engine::Animator>();
    EXPECT_EQ(who->health, 80);
    // The controller starts this int at 100, so reading 80 proves that the kick wrote it and did
    // not just lower the health field.
    EXPECT_EQ(a->get_int(anim::Health), 80);
    EXPECT_TRUE(a->is_in_state(anim::Down_Back_KO));
    EXPECT_FALSE(melee_.cache_rigidbody_enemy);
    EXPECT_FALSE(melee_.fighting_fantasy);
    EXPECT_EQ(player_shared.crimes_reported, 1);
    EXPECT_FALSE(who->get_component<engine::CapsuleCollider>()->enabled());
}

TEST_F(BlowTest, ASwingLungesOnlyTowardATargetOutOfReach) {
    GameObject* target = GameObject::create("target");
    struct Row {
        bool has_target;
        float distance;
        float moved;
    };
    // The lunge runs at 50 units a second for one frame of 1/60 s, about 0.83 units. A target 1
    // unit away is near enough already; one at 3 units is not.
    for (Row r : {Row{false, 0, 0}, Row{true, 1.0f, 0}, Row{true, 3.0f, 50.0f / 60.0f}}) {
        SCOPED_TRACE(r.distance);
        hero_->transform().set_position({});
        target->transform().set_position({0, 0, r.distance});
        player_shared.nearest_enemy_target_melee = r.has_target ? target : nullptr;
        frames(1);
        melee_.swing_start(melee_.left_punch_idle_audio, parts_);
        EXPECT_NEAR(hero_->transform().position().z, r.moved, 1e-4f);
    }
}

TEST_F(BlowTest, ASuperKickWithoutACarOnlyHidesTheButton) {
    melee_.kick_btn = GameObject::create("kick_btn");
    character(100);  // a person at the foot is no car
    melee_.Super_Kick_Event(parts_);
    EXPECT_FALSE(melee_.kick_btn->active_self());

    GameObject* car = GameObject::create("car");
    car->set_tag(tags::AI_Cars);
    // The box is one unit wide and centred at z 0.7, so it spans 0.2 to 1.2 and encloses the foot
    // at 0.5. The person from the first half still stands there, so the kick has to pick out the
    // car.
    car->transform().set_position({0, 1, 0.7f});
    auto* body = car->add_component<engine::Rigidbody>();
    body->set_use_gravity(false);
    car->add_component<engine::BoxCollider>()->set_size({1, 1, 1});
    melee_.kick_btn->set_active(true);
    // Hero and car share the same x and y, so the push away from him runs straight along z and the
    // upward part can be checked on its own.
    hero_->transform().set_position({0, 1, 0});
    frames(1);
    melee_.Super_Kick_Event(parts_);
    EXPECT_NEAR(body->velocity().z, 60.0f, 0.5f) << "away from the hero";
    EXPECT_NEAR(body->velocity().y, 6.0f, 0.5f) << "and a little up";
    EXPECT_FALSE(melee_.kick_btn->active_self());
}

}  // namespace

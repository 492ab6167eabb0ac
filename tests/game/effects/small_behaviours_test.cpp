// The small scene behaviours: a flicker inside its bounds, timed switch-offs that run again on
// every activation, the frame-based spin, the pass panel's one freeze, followers, and the
// sleeping prop group that wakes near the hero and is put back when anything leaves.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "game/effects/all_same_near_object_find_out.h"
#include "game/effects/false_object.h"
#include "game/effects/follow_child.h"
#include "game/effects/light_flicker.h"
#include "game/effects/muzzleparticle_off.h"
#include "game/effects/null_parent.h"
#include "game/effects/turners.h"
#include "game/effects/visible_invisible_object_script.h"
#include "game/effects/wait_and_off.h"
#include "game/foundation/vocabulary.h"

namespace {
using namespace engine;

// Shared fixture, also the base of PropGroup. The engine is a member, so it is built before the
// constructor body touches the log, the random seed and the time scale. The scale is put back to 1
// at both ends because the pass panel test sets it to 0, and a failed check there must not freeze
// a later test.
struct SmallBehaviours : ::testing::Test {
    Engine eng;
    SmallBehaviours() {
        log::set_echo(false);
        // The last test searches the log for a line, so one left by an earlier test must not
        // count.
        log::clear();
        random::seed(3);
        time::set_time_scale(1.0f);
    }
    ~SmallBehaviours() override { time::set_time_scale(1.0f); }
    // With the default step, 60 frames make one second, so a test's frame count divided by 60 is
    // its time in seconds.
    void frames(int n, float dt = 1.0f / 60) { eng.run_frames(n, dt); }
};

TEST_F(SmallBehaviours, FlickerStaysInsideItsBoundsAndMoves) {
    GameObject* lamp = GameObject::create("lamp");
    Light* light = lamp->add_component<Light>();
    light->light_type = LightType::Point;
    auto* flicker = lamp->add_component<Lightflicker>();
    flicker->minFlickerIntensity = 1.0f;
    flicker->maxFlickerIntensity = 3.0f;
    // Both start outside the 1 to 3 range on the wrong side, so the first sample replaces them
    // both.
    float lo = 10, hi = -10;
    for (int i = 0; i < 600; ++i) {
        frames(1);
        lo = std::min(lo, light->intensity);
        hi = std::max(hi, light->intensity);
    }
    // This field has a wider range than the light: 0 to 6 is accepted here, while the intensity
    // sampled each frame must stay within 1 to 3.
    EXPECT_GE(flicker->randomintensity, 0.0f);
    EXPECT_LE(flicker->randomintensity, 6.0f);
    EXPECT_GE(lo, 1.0f);
    EXPECT_LE(hi, 3.0f);
    // A light stuck at one value would pass the bounds checks with hi - lo at 0; 0.2 is a tenth of
    // the allowed span.
    EXPECT_GT(hi - lo, 0.2f);  // it does flicker
}

TEST_F(SmallBehaviours, TimedSwitchOffsRunAgainOnEveryActivation) {
    // Configured while inactive, as a pool's copies are, then switched on twice.
    GameObject* bullet = GameObject::create("sniper_bullet");
    // The copies are counted by this tag at the end, so the template carries it too and is part of
    // the total.
    bullet->set_tag("bullet_effect");
    bullet->transform().set_position({0, -50, 0});
    GameObject* flash = GameObject::create("flash");
    flash->set_active(false);
    auto* muzzle = flash->add_component<muzzleparticle_off>();
    muzzle->time_off = 0.5f;
    muzzle->sniperbullet = bullet;
    GameObject* pickup = GameObject::create("pickup");
    pickup->set_active(false);
    pickup->add_component<wait_and_off>()->off_val = 1.0f;

    // The checks fall on either side of each delay: 24 frames are before the flash's 0.5 s and 36
    // after it, where the pickup's 1.0 s is still running; 66 frames are past both. Each round
    // ends with both objects off, so the next set_active(true) is a real activation.
    for (int round = 1; round <= 2; ++round) {
        flash->set_active(true);
        pickup->set_active(true);
        frames(24);  // 0.4 s
        EXPECT_TRUE(flash->active_self()) << round;
        frames(12);  // 0.6 s
        EXPECT_FALSE(flash->active_self()) << round;
        EXPECT_TRUE(pickup->active_self()) << round;
        frames(30);  // 1.1 s
        EXPECT_FALSE(pickup->active_self()) << round;
    }
    // One bullet copy per activation, left where the flash stood.
    const auto bullets = GameObject::find_objects_with_tag("bullet_effect");
    EXPECT_EQ(bullets.size(), 3u);  // the template and two copies
}

TEST_F(SmallBehaviours, SpinIsPerFrameSoItRunsTwiceAsFastAtSixtyFrames) {
    GameObject* a = GameObject::create("a");
    a->add_component<rotation_script>();
    // Both runs cover one second, 60 steps of 1/60 and then 30 of 1/30. At half a degree per frame
    // they give 30 and 15 degrees; a spin scaled by elapsed time would give the same angle twice.
    frames(60, 1.0f / 60);
    const float at60 = a->transform().euler_angles().y;
    // Back to zero, or the second reading would include the first run's 30 degrees.
    a->transform().set_euler_angles({0, 0, 0});
    frames(30, 1.0f / 30);
    const float at30 = a->transform().euler_angles().y;
    EXPECT_NEAR(at60, 30.0f, 1e-3f);
    EXPECT_NEAR(at30, 15.0f, 1e-3f);
}

TEST_F(SmallBehaviours, PassPanelFreezesOnlyTheFirstTime) {
    GameObject* panel = GameObject::create("mission_pass_panel");
    // Inactive while the component is added and its panel field set, so the first showing happens
    // with the field already filled.
    panel->set_active(false);
    auto* freeze = panel->add_component<False_object>();
    freeze->mission_pass_panel = panel;

    panel->set_active(true);
    frames(1);
    EXPECT_EQ(time::time_scale(), 0.0f);
    freeze->Continue_btn();
    EXPECT_EQ(time::time_scale(), 1.0f);
    EXPECT_FALSE(panel->active_self());

    panel->set_active(true);  // shown again in the same scene load
    frames(2);
    // The panel is visible again here, yet the scale stays at the 1 that Continue_btn restored.
    EXPECT_EQ(time::time_scale(), 1.0f);
}

TEST_F(SmallBehaviours, FollowersKeepTheirPlace) {
    GameObject* root = GameObject::create("ragdoll_root");
    GameObject* hips = GameObject::create("hips");
    hips->transform().set_parent(&root->transform(), false);
    hips->transform().set_local_position({0, 1, 0});
    root->add_component<follow_child>();
    frames(1);
    // The child is moved, not the root. A root at (0, 1, 0) that simply jumped to (5, 1, 5) would
    // drag its child on to (10, 1, 10) and chase it every frame, which three frames would reveal.
    hips->transform().set_position({5, 1, 5});
    frames(3);
    // The root sits on the child, and the child does not run away with it.
    EXPECT_EQ(root->transform().position(), (Vec3{5, 1, 5}));
    EXPECT_EQ(hips->transform().position(), (Vec3{5, 1, 5}));

    GameObject* car = GameObject::create("car");
    car->transform().set_position({10, 0, 0});
    GameObject* smoke = GameObject::create("smoke");
    smoke->set_active(false);
    smoke->transform().set_parent(&car->transform(), false);
    smoke->add_component<null_parent>();
    // No frame runs before the checks, so the detaching has to happen during activation itself,
    // and without losing the world position taken from the car.
    smoke->set_active(true);
    EXPECT_EQ(smoke->transform().parent(), nullptr);
    EXPECT_EQ(smoke->transform().position(), (Vec3{10, 0, 0}));
}

// A trigger volume around a group of three children (two props, one sign), and a kinematic
// sphere that plays the hero's wake-up volume or a passer-by.
struct PropGroup : SmallBehaviours {
    GameObject* group = nullptr;
    GameObject* crate = nullptr;
    GameObject* barrel = nullptr;
    GameObject* sign = nullptr;
    visible_invisible_object_script* script = nullptr;

    PropGroup() {
        // Layer collision settings outlive a single test, so start from the defaults.
        physics::reset_layer_collisions();
        GameObject* ground = GameObject::create("ground");
        ground->transform().set_position({0, -0.5f, 0});
        ground->add_component<BoxCollider>()->set_size({100, 1, 100});

        group = GameObject::create("dynamic_objects");
        group->transform().set_position({0, 0, 0});
        crate = prop("crate", {1, 0.5f, 0}, tags::props);
        barrel = prop("barrel", {-1, 0.5f, 0}, tags::props);
        sign = prop("sign", {0, 0.5f, 1}, "Untagged");
        group->set_active(false);

        // The volume is not a child of the group, so it stays active and can detect visitors while
        // the group is switched off.
        GameObject* volume = GameObject::create("wake_volume");
        auto* box = volume->add_component<BoxCollider>();
        // Centred on the origin, this reaches 5 units along x and z and 2 along y. Visitors wait
        // at x = 30, well outside, and enter by being placed at z = 3 or -3.
        box->set_size({10, 4, 10});
        box->set_trigger(true);
        script = volume->add_component<visible_invisible_object_script>();
        script->dynamic_objects = group;
    }
    // The group sits at the origin unrotated, so a prop's local position is also its world
    // position.
    GameObject* prop(const char* name, Vec3 local, const char* tag) {
        GameObject* p = GameObject::create(name);
        p->set_tag(tag);
        p->transform().set_parent(&group->transform(), false);
        p->transform().set_local_position(local);
        p->add_component<BoxCollider>()->set_size({0.5f, 0.5f, 0.5f});
        p->add_component<Rigidbody>()->set_kinematic(true);
        return p;
    }
    GameObject* visitor(const char* name, const char* tag) {
        GameObject* v = GameObject::create(name);
        v->set_tag(tag);
        v->transform().set_position({30, 1, 0});
        v->add_component<SphereCollider>()->set_radius(0.5f);
        v->add_component<Rigidbody>()->set_kinematic(true);
        return v;
    }
    // Leaves a prop as a hit would: loose, detached from the group, moved and tilted. A reset
    // therefore has to restore the parent, the local pose and the kinematic flag. Once detached,
    // the prop no longer follows the group's active state.
    void knock(GameObject* p, Vec3 where) {
        p->get_component<Rigidbody>()->set_kinematic(false);
        p->transform().set_parent(nullptr, true);
        p->transform().set_position(where);
        p->transform().set_euler_angles({0, 40, 80});
    }
};

TEST_F(PropGroup, WakesForTheHeroAndIsPutBackWhenAnythingLeaves) {
    GameObject* hero = visitor("hero_volume", tags::dynamic_obj_player);
    GameObject* walker = visitor("pedestrian", "Enemy_Civilian");
    frames(2);
    EXPECT_EQ(script->all_child.size(), 2u);  // the sign is not a prop

    // The walker stays inside from here on, so that it can later leave while the hero remains.
    walker->transform().set_position({0, 1, 3});
    frames(2);
    EXPECT_FALSE(group->active_self()) << "only the hero's volume wakes the group";

    hero->transform().set_position({0, 1, -3});
    frames(2);
    ASSERT_TRUE(group->active_self());

    knock(crate, {20, 0.25f, 7});
    knock(sign, {-20, 0.25f, 7});
    // The passer-by leaves while the hero is still inside: the group is reset and hidden.
    walker->transform().set_position({30, 1, 0});
    frames(2);
    EXPECT_FALSE(group->active_self());
    EXPECT_EQ(crate->transform().parent(), &group->transform());
    EXPECT_EQ(crate->transform().local_position(), (Vec3{1, 0.5f, 0}));
    EXPECT_EQ(crate->transform().rotation(), Quat::identity());
    EXPECT_TRUE(crate->get_component<Rigidbody>()->is_kinematic());
    EXPECT_EQ(barrel->transform().local_position(), (Vec3{-1, 0.5f, 0}));  // untouched
    EXPECT_EQ(sign->transform().parent(), nullptr) << "a child that is not a prop is never reset";

    // The hero's next entry wakes it again.
    hero->transform().set_position({30, 1, 0});
    // The hero was still inside when the group was hidden, so it must be seen to leave before its
    // return counts as a new entry.
    frames(2);
    hero->transform().set_position({0, 1, -3});
    frames(2);
    EXPECT_TRUE(group->active_self());
}

TEST_F(SmallBehaviours, AllSameHeadsForTheNearestOther) {
    physics::reset_layer_collisions();
    GameObject* me = GameObject::create("me");
    // The searching object carries the same tag and is at distance 0 from itself, so the search
    // has to skip it to find another.
    me->set_tag(tags::AllSame);
    auto* trigger = me->add_component<SphereCollider>();
    trigger->set_radius(2.0f);
    trigger->set_trigger(true);
    auto* control = me->add_component<AICharacterControl>();
    me->add_component<AllSameNearObjectFindOut>()->ai_control = control;

    // It has no collider, so it cannot set off the trigger; it is just a rival candidate at
    // distance 9.
    GameObject* far = GameObject::create("far");
    far->set_tag(tags::AllSame);
    far->transform().set_position({9, 0, 0});
    GameObject* near = GameObject::create("near");
    near->set_tag(tags::AllSame);
    // Starts farther away than "far", at 30 against 9, and becomes the nearest once it moves to 1.
    // The choice must therefore use positions at the time of the trigger, not those at the start.
    near->transform().set_position({30, 0, 0});
    near->add_component<SphereCollider>()->set_radius(0.5f);
    near->add_component<Rigidbody>()->set_kinematic(true);
    // One frame with the sphere outside, so that the move to x = 1, within the radius of 2, is an
    // entry.
    frames(1);
    near->transform().set_position({1, 0, 0});  // walks into the trigger
    frames(2);
    EXPECT_EQ(control->target.get(), near);
    EXPECT_TRUE(log::contains("yeah"));
}

}  // namespace

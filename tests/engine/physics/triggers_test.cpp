// Triggers, contacts and layers.
#include "physics_fixture.h"

namespace physics_test {

// A kinematic capsule walked through a static trigger zone, one step at a time.
struct WalkThrough : PhysicsTest {
    GameObject* walker = nullptr;
    GameObject* zone = nullptr;
    Recorder* at_zone = nullptr;
    Recorder* at_walker = nullptr;
    void SetUp() override {
        PhysicsTest::SetUp();
        zone = box("zone", {0, 0, 0}, {2, 2, 2}, true);
        at_zone = zone->add_component<Recorder>();
        walker = GameObject::create("walker");
        walker->transform().set_position({-5, 0, 0});
        walker->add_component<CapsuleCollider>()->set_radius(0.3f);
        body(walker, true);
        at_walker = walker->add_component<Recorder>();
        step(1);
    }
    void walk_to(float x) {
        walker->transform().set_position({x, 0, 0});
        step(1);
    }
};

TEST_F(WalkThrough, EnterAndExitReachBothSidesOnce) {
    walk_to(-3);
    EXPECT_TRUE(at_zone->heard.empty());
    walk_to(0);
    walk_to(0.2f);
    walk_to(3);
    walk_to(5);
    ASSERT_EQ(at_zone->heard.size(), 2u);
    EXPECT_EQ(at_zone->heard[0].what, "enter");
    EXPECT_EQ(at_zone->heard[0].other, "walker");
    EXPECT_EQ(at_zone->heard[1].what, "exit");
    ASSERT_EQ(at_walker->heard.size(), 2u);
    EXPECT_EQ(at_walker->heard[0].what, "enter");
    EXPECT_EQ(at_walker->heard[0].other, "zone");
    EXPECT_EQ(at_walker->heard[1].what, "exit");
}

// One step from a zone into the one beside it: the walker leaves before it arrives (a mission
// volume judged on exit must not see the walker in both at once). The zone it leaves is the
// newer one, so creation order alone would put the enter first.
TEST_F(WalkThrough, AStepIntoTheNextZoneExitsTheFirstBeforeEnteringTheNext) {
    GameObject* before = box("zone_before", {-3, 0, 0}, {2, 2, 2}, true);
    auto* at_before = before->add_component<Recorder>();
    walk_to(-3);
    walk_to(0);
    ASSERT_EQ(at_walker->heard.size(), 3u);
    EXPECT_EQ(at_walker->heard[0].what + " " + at_walker->heard[0].other, "enter zone_before");
    EXPECT_EQ(at_walker->heard[1].what + " " + at_walker->heard[1].other, "exit zone_before");
    EXPECT_EQ(at_walker->heard[2].what + " " + at_walker->heard[2].other, "enter zone");
    EXPECT_EQ(at_before->count("exit", "walker"), 1);
    EXPECT_EQ(at_zone->count("enter", "walker"), 1);
}

TEST_F(WalkThrough, ExitIsReportedWhenTheColliderInsideIsDisabledOrDeactivated) {
    walk_to(0);
    ASSERT_EQ(at_zone->count("enter"), 1);
    walker->get_component<CapsuleCollider>()->set_enabled(false);
    step(1);
    EXPECT_EQ(at_zone->count("exit", "walker"), 1);
    EXPECT_EQ(at_walker->count("exit", "zone"), 1);  // its own object is still active
    walker->get_component<CapsuleCollider>()->set_enabled(true);
    step(1);
    EXPECT_EQ(at_zone->count("enter"), 2);
    walker->set_active(false);
    step(1);
    EXPECT_EQ(at_zone->count("exit"), 2);
    walker->set_active(true);
    step(1);
    EXPECT_EQ(at_zone->count("enter"), 3);
    // The zone switching itself off ends the pair for the walker too.
    zone->set_active(false);
    step(1);
    EXPECT_EQ(at_walker->count("exit", "zone"), 2);  // it heard nothing while inactive
}

TEST_F(WalkThrough, DestroyedColliderReportsNoExitAndCallbacksMayDestroy) {
    walk_to(0);
    destroy(walker);
    step(3);
    EXPECT_EQ(at_zone->count("exit"), 0);
    // A callback that destroys the other object and deactivates its own.
    GameObject* pickup = sphere("pickup", {10, 0, 0}, 0.5f, true);
    auto* rec = pickup->add_component<Recorder>();
    rec->on_enter = [pickup](Collider& other) {
        destroy(other.game_object());
        pickup->set_active(false);
    };
    GameObject* runner = sphere("runner", {6, 0, 0}, 0.3f);
    body(runner, true);
    step(1);
    runner->transform().set_position({10, 0, 0});
    step(3);
    EXPECT_EQ(rec->count("enter", "runner"), 1);
    EXPECT_FALSE(pickup->active_self());
}

TEST_F(PhysicsTest, TwoTriggersReportToEachOther) {
    GameObject* detector = sphere("mission_player_detector", {-4, 0, 0}, 0.5f, true);
    body(detector, true);
    auto* a = detector->add_component<Recorder>();
    GameObject* drop = box("drop", {0, 0, 0}, {3, 3, 3}, true);
    auto* b = drop->add_component<Recorder>();
    step(1);
    detector->transform().set_position({0, 0, 0});
    step(1);
    detector->transform().set_position({5, 0, 0});
    step(1);
    EXPECT_EQ(a->count("enter", "drop"), 1);
    EXPECT_EQ(a->count("exit", "drop"), 1);
    EXPECT_EQ(b->count("enter", "mission_player_detector"), 1);
    EXPECT_EQ(b->count("exit", "mission_player_detector"), 1);
}

TEST_F(PhysicsTest, StaticThingsNeverPair) {
    GameObject* zone = box("zone", {0, 0, 0}, {3, 3, 3}, true);
    auto* rec = zone->add_component<Recorder>();
    box("wall", {0, 0, 0}, {1, 1, 1});
    box("other_zone", {0.5f, 0, 0}, {1, 1, 1}, true);
    step(3);
    EXPECT_TRUE(rec->heard.empty());
}

// The car layout: a root with the body and the logic, the body colliders two levels down.
struct CarLayout : PhysicsTest {
    GameObject* car = nullptr;
    GameObject* panel = nullptr;
    Recorder* at_root = nullptr;
    void SetUp() override {
        PhysicsTest::SetUp();
        ground();
        car = GameObject::create("car");
        car->transform().set_position({-6, 0.6f, 0});
        GameObject* body_group = GameObject::create("Body");
        body_group->transform().set_parent(&car->transform(), false);
        panel = GameObject::create("panel");
        panel->transform().set_parent(&body_group->transform(), false);
        panel->add_component<BoxCollider>()->set_size({2, 1, 1});
        Rigidbody* rb = car->add_component<Rigidbody>();
        rb->set_mass(1000);
        at_root = car->add_component<Recorder>();
    }
};

TEST_F(CarLayout, ChildCollidersBelongToTheRootBodyAndContactsReachTheRoot) {
    EXPECT_EQ(panel->get_component<BoxCollider>()->attached_rigidbody(),
              car->get_component<Rigidbody>());
    GameObject* post = box("post", {0, 1, 0}, {0.5f, 2, 0.5f});
    post->set_tag("Buildings");
    auto* at_post = post->add_component<Recorder>();
    car->get_component<Rigidbody>()->set_velocity({10, 0, 0});
    step(40);
    ASSERT_EQ(at_root->count("collision", "post"), 1);
    const Collision* c = nullptr;
    for (const Heard& h : at_root->heard)
        if (h.what == "collision" && h.other == "post") c = &h.collision;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->collider, post->get_component<BoxCollider>());
    EXPECT_EQ(c->rigidbody, nullptr);
    EXPECT_EQ(c->game_object, post);
    EXPECT_GT(c->relative_velocity.x, -11.0f);
    EXPECT_LT(c->relative_velocity.x, -5.0f);  // the post relative to the car comes at it
    EXPECT_NEAR(c->point.x, -0.25f, 0.1f);     // the post's near face
    EXPECT_LT(c->normal.x, -0.9f);             // from the post toward the car
    EXPECT_GE(c->contact_count, 1);
    // The static side hears it too, with the car's collider, body and current velocity.
    ASSERT_EQ(at_post->count("collision", "panel"), 1);
    const Collision& pc = at_post->heard[0].collision;
    EXPECT_EQ(pc.rigidbody, car->get_component<Rigidbody>());
    EXPECT_EQ(pc.game_object, car);
    EXPECT_GT(pc.normal.x, 0.9f);
}

TEST_F(CarLayout, OtherVelocityIsTheStrikersOwnSpeed) {
    // A character standing still is struck: it hears the car's own speed, not the approach.
    GameObject* person = GameObject::create("person");
    person->transform().set_position({0, 1, 0});
    person->add_component<CapsuleCollider>()->set_radius(0.3f);
    person->add_component<Rigidbody>()->set_mass(70);
    auto* rec = person->add_component<Recorder>();
    car->get_component<Rigidbody>()->set_velocity({12, 0, 0});
    step(40);
    ASSERT_GE(rec->count("collision", "panel"), 1);
    const Collision* c = nullptr;
    for (const Heard& h : rec->heard)
        if (h.other == "panel") c = &h.collision;
    EXPECT_EQ(c->rigidbody, car->get_component<Rigidbody>());
    EXPECT_GT(c->other_velocity.magnitude(), 7.0f);
    EXPECT_LT(c->other_velocity.magnitude(), 12.5f);
}

TEST_F(PhysicsTest, RestingContactBeginsOnce) {
    ground();
    GameObject* crate = box("crate", {0, 1, 0}, {1, 1, 1});
    body(crate);
    auto* rec = crate->add_component<Recorder>();
    step(200);
    EXPECT_EQ(rec->count("collision", "ground"), 1);
}

TEST_F(PhysicsTest, LayerMatrixAndRunTimeLayerChangesRefilterPairs) {
    const int ragdoll = 9, enemy = 8;
    physics::set_layer_collision(ragdoll, enemy, false);
    EXPECT_FALSE(physics::layers_collide(enemy, ragdoll));
    EXPECT_TRUE(physics::layers_collide(enemy, enemy));
    GameObject* floor = box("floor", {0, -0.5f, 0}, {10, 1, 10});
    floor->set_layer(enemy);
    GameObject* crate = box("crate", {0, 0.5f, 0}, {1, 1, 1});
    body(crate);
    step(20);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    // Moving the crate to a layer that does not touch the floor drops it through.
    crate->set_layer(ragdoll);
    step(40);
    EXPECT_LT(crate->transform().position().y, -0.5f);
    // And back: a fresh crate on the enemy layer rests; switching a resting one off lets go.
    crate->set_layer(enemy);
    crate->transform().set_position({0, 0.5f, 0});
    crate->get_component<Rigidbody>()->set_velocity({});
    step(20);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    // Triggers follow the matrix too: an exit when the pair stops colliding.
    GameObject* zone = box("zone", {0, 0.5f, 0}, {3, 3, 3}, true);
    zone->set_layer(enemy);
    auto* rec = zone->add_component<Recorder>();
    step(2);
    EXPECT_EQ(rec->count("enter", "crate"), 1);
    crate->get_component<Rigidbody>()->set_kinematic(true);
    crate->set_layer(ragdoll);
    step(2);
    EXPECT_EQ(rec->count("exit", "crate"), 1);
    physics::set_layer_collision(ragdoll, enemy, true);
    step(2);
    EXPECT_EQ(rec->count("enter", "crate"), 2);
}

TEST_F(PhysicsTest, ChildColliderLayerCountsForItsOwnPairs) {
    const int ghost = 12;
    physics::set_layer_collision(ghost, 0, false);
    ground();
    GameObject* root = GameObject::create("root");
    root->transform().set_position({0, 2, 0});
    GameObject* part = box("part", {0, 2, 0}, {1, 1, 1});
    part->transform().set_parent(&root->transform());
    body(root);
    step(60);
    EXPECT_NEAR(root->transform().position().y, 0.5f, 0.05f);
    part->set_layer(ghost);
    step(30);
    EXPECT_LT(root->transform().position().y, 0.0f);
}

}  // namespace physics_test

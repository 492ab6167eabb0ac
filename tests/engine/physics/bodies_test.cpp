// Bodies, forces and transform writes.
#include <cmath>

#include "physics_fixture.h"

namespace physics_test {

TEST_F(PhysicsTest, DynamicBodyFallsAndRestsOnStaticGround) {
    ground();
    GameObject* b = box("crate", {0, 3, 0}, {1, 1, 1});
    body(b);
    step(150);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(b->get_component<Rigidbody>()->velocity().magnitude(), 0.0f, 0.05f);
}

TEST_F(PhysicsTest, GravityOffAndKinematicBodiesStayPut) {
    GameObject* floating = box("floating", {0, 5, 0}, {1, 1, 1});
    Rigidbody* f = body(floating, false, false);
    GameObject* kin = box("kin", {3, 5, 0}, {1, 1, 1});
    Rigidbody* k = body(kin, true);
    step(20);
    EXPECT_FLOAT_EQ(floating->transform().position().y, 5.0f);
    EXPECT_FLOAT_EQ(kin->transform().position().y, 5.0f);
    // Gravity back on, kinematic off: both fall.
    f->set_use_gravity(true);
    k->set_kinematic(false);
    step(10);
    EXPECT_LT(floating->transform().position().y, 4.9f);
    EXPECT_LT(kin->transform().position().y, 4.9f);
    // And kinematic again: it stops where it is.
    k->set_kinematic(true);
    step(1);
    float y = kin->transform().position().y;
    step(10);
    EXPECT_FLOAT_EQ(kin->transform().position().y, y);
    EXPECT_TRUE(k->velocity().exactly(Vec3{}));
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float expected_vx;  // after one 0.02 s step, mass 2, push 10 along x
    } cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        GameObject* g = sphere("ball", {0, 10, 0}, 0.5f);
        Rigidbody* rb = body(g, false, false);
        rb->set_mass(2.0f);
        rb->set_angular_drag(0);
        rb->add_force({10, 0, 0}, c.mode);
        step(1);
        EXPECT_NEAR(rb->velocity().x, c.expected_vx, 1e-4f) << static_cast<int>(c.mode);
        destroy(g);
        step(1);
    }
}

TEST_F(PhysicsTest, ContinuousForceAddsUpOverSteps) {
    GameObject* g = sphere("ball", {0, 10, 0}, 0.5f);
    Rigidbody* rb = body(g, false, false);
    for (int i = 0; i < 10; ++i) {
        rb->add_force({0, 0, 4});  // 4 N on 1 kg for 0.02 s each step
        step(1);
    }
    EXPECT_NEAR(rb->velocity().z, 0.8f, 1e-4f);
    EXPECT_GT(g->transform().position().z, 0.0f);
}

TEST_F(PhysicsTest, TorqueTurnsAndFrozenRotationDoesNot) {
    GameObject* free_box = box("free", {0, 10, 0}, {1, 1, 1});
    Rigidbody* a = body(free_box, false, false);
    GameObject* frozen = box("frozen", {5, 10, 0}, {1, 1, 1});
    Rigidbody* b = body(frozen, false, false);
    b->set_freeze_rotation(true);
    a->add_torque({0, 5, 0}, ForceMode::Impulse);
    b->add_torque({0, 5, 0}, ForceMode::Impulse);
    step(5);
    EXPECT_GT(a->angular_velocity().y, 1.0f);
    EXPECT_LT(angle(free_box->transform().rotation(), Quat::identity()), 179.0f);
    EXPECT_GT(angle(free_box->transform().rotation(), Quat::identity()), 1.0f);
    EXPECT_FLOAT_EQ(b->angular_velocity().y, 0.0f);
    EXPECT_TRUE(frozen->transform().rotation() == Quat::identity());
    // Angular velocity is read and written in degrees per second.
    a->set_angular_velocity({0, 90, 0});
    EXPECT_NEAR(a->angular_velocity().y, 90.0f, 1e-3f);
}

TEST_F(PhysicsTest, CentreOfMassMovesThePivotAndMassScalesImpulses) {
    GameObject* g = box("bar", {0, 10, 0}, {4, 0.2f, 0.2f});
    Rigidbody* rb = body(g, false, false);
    rb->set_mass(4.0f);
    rb->set_center_of_mass({1.5f, 0, 0});
    EXPECT_NEAR(rb->world_center_of_mass().x, 1.5f, 1e-5f);
    // A spin turns about the centre of mass: that point stays, the object origin circles it.
    rb->set_angular_drag(0);
    rb->set_angular_velocity({0, 180, 0});
    step(50);  // one second: half a turn
    EXPECT_NEAR(rb->world_center_of_mass().x, 1.5f, 1e-3f);
    EXPECT_NEAR(g->transform().position().x, 3.0f, 0.05f);
    rb->set_angular_velocity({});
    rb->add_force({8, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-4f);
}

TEST_F(PhysicsTest, ExplosionPushesAwayWithLinearFalloffWithinTheRadius) {
    struct Case {
        Vec3 at;
        float expect_speed;  // Impulse of 100 on 1 kg: 100 x (1 - d / 10)
    } cases[] = {{{2, 0, 0}, 80}, {{0, 0, -5}, 50}, {{0, 12, 0}, 0}};
    for (const Case& c : cases) {
        GameObject* g = sphere("victim", c.at + Vec3{0, 50, 0}, 0.2f);
        Rigidbody* rb = body(g, false, false);
        rb->add_explosion_force(100, {0, 50, 0}, 10);
        EXPECT_NEAR(rb->velocity().magnitude(), c.expect_speed, 1e-3f);
        if (c.expect_speed > 0) {
            EXPECT_GT(dot(rb->velocity(), c.at), 0.0f);
        }
        destroy(g);
        step(1);
    }
    // The upward modifier lifts a sideways push.
    GameObject* g = sphere("lifted", {3, 50, 0}, 0.2f);
    Rigidbody* rb = body(g, false, false);
    rb->add_explosion_force(100, {0, 50, 0}, 10, 2.0f);
    EXPECT_GT(rb->velocity().y, 10.0f);
    EXPECT_GT(rb->velocity().x, 10.0f);
}

TEST_F(PhysicsTest, TransformWritesOnBodiesTakeEffectAtOnce) {
    ground();
    GameObject* car = box("car", {0, 0.5f, 0}, {2, 1, 4});
    Rigidbody* rb = body(car);
    step(5);
    // Placing on a node: the next query finds it there, without a step in between.
    car->transform().set_position({40, 0.5f, 40});
    physics::RaycastHit hit;
    ASSERT_TRUE(physics::raycast({40, 10, 40}, Vec3::down(), &hit));
    EXPECT_EQ(hit.collider->game_object(), car);
    EXPECT_FALSE(physics::raycast({0, 10, 0}, Vec3::down(), &hit) && hit.collider->game_object() == car);
    EXPECT_NEAR(rb->position().x, 40.0f, 1e-5f);
    // Turning: a rotation write turns the body too.
    car->transform().set_rotation(Quat::euler(0, 90, 0));
    EXPECT_TRUE(rb->rotation() == Quat::euler(0, 90, 0));
    ASSERT_TRUE(physics::raycast({40 + 1.8f, 10, 40}, Vec3::down(), &hit));
    EXPECT_EQ(hit.collider->game_object(), car);  // 4 m long now along x
    // Velocity survives a teleport; the body keeps simulating from the new place.
    rb->set_velocity({0, 0, 3});
    car->transform().set_position({-20, 0.5f, 0});
    step(1);
    EXPECT_NEAR(car->transform().position().x, -20.0f, 1e-3f);
    EXPECT_GT(car->transform().position().z, 0.03f);
}

TEST_F(PhysicsTest, KinematicBodyUnderAMovingParentFollowsIt) {
    GameObject* parent = GameObject::create("carrier");
    GameObject* child = box("seat", {0, 0, 0}, {1, 1, 1});
    child->transform().set_parent(&parent->transform());
    body(child, true);
    GameObject* zone = box("zone", {10, 0, 0}, {2, 2, 2}, true);
    auto* rec = zone->add_component<Recorder>();
    step(2);
    for (int i = 0; i < 10; ++i) {
        parent->transform().set_position({i + 1.0f, 0, 0});
        step(1);
    }
    physics::RaycastHit hit;
    ASSERT_TRUE(physics::raycast({10, 5, 0}, Vec3::down(), &hit, kInfinity, layers::kAll,
                                 physics::Triggers::Ignore));
    EXPECT_EQ(hit.collider->game_object(), child);
    EXPECT_EQ(rec->count("enter", "seat"), 1);
    EXPECT_NEAR(child->get_component<Rigidbody>()->position().x, 10.0f, 1e-4f);
}

// Only the step moves the falling crate, so the world's bookkeeping sees nothing but its own
// writes; what hangs below the crate (a kinematic body and static mesh geometry) must still
// be found where the crate has carried it, after every step.
TEST_F(PhysicsTest, WhatHangsBelowAFallingBodyIsFoundWhereItWasCarried) {
    ground();
    box("post", {8, 1, 0}, {1, 2, 1});
    GameObject* crate = box("crate", {0, 5, 0}, {1, 1, 1});
    body(crate);
    GameObject* lamp = box("lamp", {3, 5, 0}, {0.5f, 0.5f, 0.5f});
    lamp->transform().set_parent(&crate->transform());
    Rigidbody* lamp_body = body(lamp, true);
    GameObject* sign = GameObject::create("sign");
    sign->transform().set_parent(&crate->transform());
    sign->transform().set_local_position({-3, 0, 0});
    sign->add_component<MeshCollider>()->set_mesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}},
                                                  {0, 2, 1, 0, 3, 2});
    physics::RaycastHit hit;
    for (int i = 0; i < 60; ++i) {
        step(1);
        const float y = crate->transform().position().y;
        ASSERT_TRUE(physics::raycast({3, 20, 0}, Vec3::down(), &hit)) << "step " << i;
        EXPECT_EQ(hit.game_object(), lamp) << "step " << i;
        EXPECT_NEAR(hit.point.y, y + 0.25f, 1e-3f) << "step " << i;
        EXPECT_NEAR(lamp_body->position().y, y, 1e-3f) << "step " << i;
        ASSERT_TRUE(physics::raycast({-3, 20, 0}, Vec3::down(), &hit)) << "step " << i;
        EXPECT_EQ(hit.game_object(), sign) << "step " << i;
        EXPECT_NEAR(hit.point.y, y, 1e-3f) << "step " << i;
        ASSERT_TRUE(physics::raycast({8, 20, 0}, Vec3::down(), &hit)) << "step " << i;
        EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f) << "step " << i;
    }
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
}

// A prop told to sleep while it is still being set up enters the world asleep, stays put
// without settling, and wakes when something lands on it; wake_up() before then cancels.
TEST_F(PhysicsTest, SleepAskedBeforeTheBodyExistsStartsItAsleep) {
    ground();
    GameObject* crate = box("crate", {0, 0.5f, 0}, {1, 1, 1});
    Rigidbody* rb = body(crate);
    rb->sleep();
    GameObject* hovering = box("hovering", {5, 3, 0}, {1, 1, 1});
    Rigidbody* hb = body(hovering);
    hb->sleep();
    hb->wake_up();
    step(1);
    EXPECT_TRUE(rb->is_sleeping());
    EXPECT_FALSE(hb->is_sleeping());
    step(20);
    EXPECT_TRUE(rb->is_sleeping());
    EXPECT_EQ(crate->transform().position().y, 0.5f);
    EXPECT_LT(hovering->transform().position().y, 2.5f);  // it fell
    GameObject* ball = sphere("ball", {0, 3, 0}, 0.3f);
    body(ball);
    step(40);
    EXPECT_FALSE(rb->is_sleeping());
}

TEST_F(PhysicsTest, KinematicMovePositionPushesDynamicBodies) {
    ground();
    GameObject* pusher = box("pusher", {0, 0.5f, 0}, {1, 1, 1});
    Rigidbody* p = body(pusher, true);
    GameObject* crate = box("crate", {1.6f, 0.5f, 0}, {1, 1, 1});
    body(crate);
    step(2);
    for (int i = 1; i <= 25; ++i) {
        p->move_position({i * 0.1f, 0.5f, 0});
        step(1);
    }
    EXPECT_NEAR(pusher->transform().position().x, 2.5f, 1e-4f);
    EXPECT_GT(crate->transform().position().x, 2.9f);
}

TEST_F(PhysicsTest, NonFiniteBodyIsLoggedOnceAndLeavesTheStep) {
    ground();
    GameObject* bad = box("bad", {0, 2, 0}, {1, 1, 1});
    Rigidbody* rb = body(bad);
    GameObject* good = box("good", {3, 2, 0}, {1, 1, 1});
    body(good);
    step(1);
    rb->set_velocity({std::nanf(""), 0, 0});
    step(5);
    rb->add_force({INFINITY, 0, 0});
    step(5);
    EXPECT_TRUE(rb->is_quarantined());
    int lines = 0;
    for (const auto& l : log::lines()) lines += l.text.find("'bad'") != std::string::npos;
    EXPECT_EQ(lines, 1);
    // The rest of the world goes on.
    step(100);
    EXPECT_NEAR(good->transform().position().y, 0.5f, 0.05f);
    EXPECT_TRUE(std::isfinite(good->get_component<Rigidbody>()->velocity().x));
    physics::RaycastHit hit;
    EXPECT_FALSE(physics::raycast({0, 10, 0}, Vec3::down(), &hit) && hit.collider->game_object() == bad);
    // A finite transform write puts it back, at rest.
    bad->transform().set_position({-3, 2, 0});
    step(100);
    EXPECT_FALSE(rb->is_quarantined());
    EXPECT_NEAR(bad->transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, CopiesOfABodyTemplateSimulateOnTheirOwn) {
    ground();
    GameObject* tpl = GameObject::create_template("crate");
    tpl->add_component<BoxCollider>();
    tpl->add_component<Rigidbody>()->set_mass(3);
    GameObject* a = instantiate(*tpl, {0, 2, 0}, Quat::identity());
    GameObject* b = instantiate(*tpl, {5, 4, 0}, Quat::identity());
    step(100);
    EXPECT_NEAR(a->transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(b->get_component<Rigidbody>()->mass(), 3.0f);
    EXPECT_FLOAT_EQ(tpl->transform().position().y, 0.0f);
}

// A kinematic body with its only collider off (an animated ragdoll limb) is left alone by the
// sync while its bone moves; switched back on, its collider is found where the bone now is.
TEST_F(PhysicsTest, ABodyWithItsCollidersOffIsPlacedWhenTheyComeBack) {
    GameObject* hips = GameObject::create("hips");
    GameObject* limb = box("limb", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
    limb->transform().set_parent(&hips->transform(), true);
    body(limb, true);
    auto* c = limb->get_component<BoxCollider>();
    c->set_enabled(false);
    step(2);
    hips->transform().set_position({6, 0, 0});  // the bone is carried by its parent
    step(2);
    EXPECT_FALSE(physics::raycast({6, 5, 0}, {0, -1, 0}, nullptr, 10));
    c->set_enabled(true);
    physics::RaycastHit hit;
    ASSERT_TRUE(physics::raycast({6, 5, 0}, {0, -1, 0}, &hit, 10));
    EXPECT_EQ(hit.game_object(), limb);
    EXPECT_NEAR(hit.point.y, 1.25f, 1e-3f);
    EXPECT_FALSE(physics::raycast({0, 5, 0}, {0, -1, 0}, nullptr, 10)) << "nothing left behind";
}

// Game code reads a body between writes to other transforms many times a frame; such a read
// brings only that body in line, and static colliders are looked at only when something they
// hang from was written. Neither may leave a query with a stale world: a static collider
// moved through a parent it got after the world first saw it, and a body moved after another
// body was read, are both found where their transforms say.
TEST_F(PhysicsTest, ReadsBetweenWritesLeaveQueriesInLineWithTheTransforms) {
    ground();
    GameObject* sign = box("sign", {20, 1, 0}, {1, 1, 1});
    GameObject* crate = box("crate", {0, 0.5f, 0}, {1, 1, 1});
    GameObject* barrow = box("barrow", {0, 0.5f, 10}, {1, 1, 1});
    Rigidbody* crate_body = body(crate, true);
    Rigidbody* barrow_body = body(barrow, true);
    step(2);
    physics::RaycastHit hit;
    ASSERT_TRUE(physics::raycast({20, 10, 0}, Vec3::down(), &hit));
    EXPECT_EQ(hit.game_object(), sign);

    // The sign goes under a stand the world has never seen, which then moves.
    GameObject* stand = GameObject::create("stand");
    sign->transform().set_parent(&stand->transform());
    step(1);
    ASSERT_TRUE(physics::raycast({20, 10, 0}, Vec3::down(), &hit));
    EXPECT_EQ(hit.game_object(), sign);
    stand->transform().set_position({0, 0, -30});
    ASSERT_TRUE(physics::raycast({20, 10, -30}, Vec3::down(), &hit));
    EXPECT_EQ(hit.game_object(), sign) << "the sign moved with a parent it got later";
    EXPECT_FALSE(physics::raycast({20, 10, 0}, Vec3::down(), &hit) && hit.game_object() == sign);

    // Write one body, read another, write the first again: the reads see their own bodies
    // placed, and the query that follows sees both where they are.
    crate->transform().set_position({5, 0.5f, 0});
    EXPECT_NEAR(barrow_body->position().z, 10.0f, 1e-5f);
    barrow->transform().set_position({-5, 0.5f, 10});
    EXPECT_NEAR(barrow_body->position().x, -5.0f, 1e-5f);
    EXPECT_NEAR(crate_body->position().x, 5.0f, 1e-5f);
    crate->transform().set_position({7, 0.5f, 0});
    EXPECT_NEAR(barrow_body->position().x, -5.0f, 1e-5f);
    ASSERT_TRUE(physics::raycast({7, 10, 0}, Vec3::down(), &hit));
    EXPECT_EQ(hit.game_object(), crate);
    ASSERT_TRUE(physics::raycast({-5, 10, 10}, Vec3::down(), &hit));
    EXPECT_EQ(hit.game_object(), barrow);
    EXPECT_FALSE(physics::raycast({5, 10, 0}, Vec3::down(), &hit) && hit.game_object() == crate);
}

}  // namespace physics_test

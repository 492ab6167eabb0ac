// Bodies of a single collider on their own object, and what happens to them when colliders,
// centres or the centre of mass change at run time.
#include "physics_fixture.h"

namespace physics_test {

using physics::RaycastHit;

namespace {

GameObject* with_shape(const std::string& name, int kind, Vec3 pos) {
    GameObject* g = GameObject::create(name);
    g->transform().set_position(pos);
    if (kind == 0) g->add_component<BoxCollider>()->set_size({1, 1, 1});
    else if (kind == 1) g->add_component<SphereCollider>()->set_radius(0.5f);
    else {
        auto* c = g->add_component<CapsuleCollider>();
        c->set_radius(0.3f);
        c->set_height(1.6f);
    }
    return g;
}

}  // namespace

TEST_F(PhysicsTest, OneColliderBodyIsFoundAsItsColliderByEveryQueryAndContact) {
    ground();
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE("shape " + std::to_string(kind));
        const float x = kind * 10.0f;
        GameObject* g = with_shape("prop" + std::to_string(kind), kind, {x, 1.5f, 0});
        Collider* c = g->get_component<Collider>();
        Rigidbody* rb = body(g);
        auto* heard = g->add_component<Recorder>();
        step(40);
        EXPECT_EQ(heard->count("collision", "ground"), 1);
        ASSERT_FALSE(heard->heard.empty());
        EXPECT_EQ(heard->heard[0].collision.collider->game_object()->name(), "ground");

        RaycastHit hit;
        ASSERT_TRUE(physics::raycast({x, 5, 0}, Vec3::down(), &hit));
        EXPECT_EQ(hit.collider, c);
        EXPECT_EQ(hit.rigidbody, rb);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
        std::vector<RaycastHit> all = physics::raycast_all({x, 5, 0}, Vec3::down(), 10.0f);
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[0].collider, c);
        std::vector<Collider*> found = physics::overlap_sphere(g->transform().position(), 0.1f);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], c);
        ASSERT_TRUE(physics::sphere_cast({x, 5, 0}, 0.2f, Vec3::down(), &hit));
        EXPECT_EQ(hit.collider, c);
        EXPECT_EQ(hit.rigidbody, rb);
        // The body's layer is its collider's: a mask without it sees the ground only.
        g->set_layer(3);
        ASSERT_TRUE(physics::raycast({x, 5, 0}, Vec3::down(), &hit, 10.0f, ~layers::bit(3)));
        EXPECT_EQ(hit.collider->game_object()->name(), "ground");
        EXPECT_TRUE(physics::overlap_sphere(g->transform().position(), 0.1f, ~layers::bit(3)).empty());
    }
}

TEST_F(PhysicsTest, CollidersAndCentresChangedAtRunTimeReshapeTheBody) {
    ground();
    GameObject* crate = box("crate", {0, 0.5f, 0}, {1, 1, 1});
    Rigidbody* rb = body(crate);
    step(10);
    RaycastHit hit;
    auto hits_at = [&](float x, float z) -> Collider* {
        return physics::raycast({x, 5, z}, Vec3::down(), &hit, 10.0f) ? hit.collider : nullptr;
    };
    Collider* own = crate->get_component<Collider>();
    EXPECT_EQ(hits_at(0, 0), own);

    // A second collider on a child joins the body; rays and contacts find each one.
    GameObject* handle = box("handle", {2, 0.5f, 0}, {1, 1, 1});
    handle->transform().set_parent(&crate->transform());
    Collider* second = handle->get_component<Collider>();
    EXPECT_EQ(hits_at(0, 0), own);
    EXPECT_EQ(hits_at(2, 0), second);
    EXPECT_EQ(hit.rigidbody, rb);
    handle->transform().set_local_position({0, 0, 2});  // moved within the body
    EXPECT_EQ(hits_at(0, 2), second);
    EXPECT_NE(hits_at(2, 0), second);

    // Gone again: the body is its own collider only, and still rests on the ground.
    destroy(handle);
    step(1);
    EXPECT_NE(hits_at(0, 2), second);
    EXPECT_EQ(hits_at(0, 0), own);

    // A centre moves the collider off the body's origin, and back.
    static_cast<BoxCollider*>(own)->set_center({0, 0, 3});
    EXPECT_EQ(hits_at(0, 3), own);
    EXPECT_NE(hits_at(0, 0), own);
    static_cast<BoxCollider*>(own)->set_center({});
    EXPECT_EQ(hits_at(0, 0), own);
    EXPECT_NE(hits_at(0, 3), own);
    step(25);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(hits_at(0, 0), own);
}

// The same shape turns the same under the same torque whether the body holds it alone or,
// with a centre of mass a hair off its origin, as one part among possibly several.
TEST_F(PhysicsTest, OneColliderBodyTurnsAsTheSameShapeHeldAsAPart) {
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE("shape " + std::to_string(kind));
        Rigidbody* alone = body(with_shape("alone", kind, {kind * 10.0f, 10, 0}), false, false);
        Rigidbody* part = body(with_shape("part", kind, {kind * 10.0f, 10, 5}), false, false);
        part->set_center_of_mass({0, 1e-5f, 0});
        for (Rigidbody* rb : {alone, part}) {
            rb->set_mass(3.0f);
            rb->set_angular_drag(0);
        }
        step(1);
        for (Rigidbody* rb : {alone, part}) rb->add_torque({0.2f, 0.5f, 0.1f}, ForceMode::Impulse);
        const Vec3 a = alone->angular_velocity(), p = part->angular_velocity();
        EXPECT_GT(a.magnitude(), 1.0f);
        EXPECT_NEAR(a.x, p.x, 1e-3f * p.magnitude());
        EXPECT_NEAR(a.y, p.y, 1e-3f * p.magnitude());
        EXPECT_NEAR(a.z, p.z, 1e-3f * p.magnitude());
    }
}

}  // namespace physics_test

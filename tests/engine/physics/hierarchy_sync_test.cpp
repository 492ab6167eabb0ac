// Queries after scattered writes across a hierarchy of plain objects, static colliders,
// kinematic bodies and the colliders they carry: every collider is found where its transform
// says, whatever was written (the object itself, a parent or grandparent, a new parent, the
// scale, the active flag) and however the writes, queries and steps interleave.
#include <random>

#include "physics_fixture.h"

namespace physics_test {

namespace {

struct Node {
    GameObject* object = nullptr;
    SphereCollider* sphere = nullptr;  // null on plain objects
};

// Where the physics world has the collider, as seen by the broadphase too: a ray from high
// above straight down through the centre the transform gives must meet it.
::testing::AssertionResult found_in_place(const Node& n) {
    const Vec3 centre = n.object->transform().position();
    const physics::Bounds b = n.sphere->bounds();
    if ((b.center() - centre).magnitude() > 1e-3f)
        return ::testing::AssertionFailure()
               << n.object->name() << " bounds centre (" << b.center().x << ", " << b.center().y << ", "
               << b.center().z << ") but transform at (" << centre.x << ", " << centre.y << ", "
               << centre.z << ")";
    for (const physics::RaycastHit& h : physics::raycast_all(centre + Vec3{0, 200, 0}, Vec3::down(), 400.0f))
        if (h.collider == n.sphere) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << n.object->name() << " not met by a ray through its centre";
}

}  // namespace

TEST_F(PhysicsTest, QueriesFindEveryColliderWhereScatteredWritesPutIt) {
    std::mt19937 rng(1234);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };

    // Kinds in turn: plain, static sphere, kinematic body with a sphere, trigger sphere.
    std::vector<Node> nodes;
    for (int i = 0; i < 24; ++i) {
        Node n;
        n.object = GameObject::create("n" + std::to_string(i));
        const int kind = i % 4;
        if (kind != 0) {
            n.sphere = n.object->add_component<SphereCollider>();
            n.sphere->set_radius(0.25f);
            n.sphere->set_trigger(kind == 3);
            if (kind == 2) body(n.object, true);
        }
        if (i > 0 && pick(3) != 0) n.object->transform().set_parent(&nodes[pick(nodes.size())].object->transform());
        n.object->transform().set_local_position({uniform(-30, 30), uniform(-5, 5), uniform(-30, 30)});
        nodes.push_back(n);
    }
    step(1);

    for (int op = 0; op < 600; ++op) {
        Node& n = nodes[pick(nodes.size())];
        Transform& t = n.object->transform();
        switch (pick(8)) {
        case 0:
        case 1:
        case 2: t.set_local_position({uniform(-30, 30), uniform(-5, 5), uniform(-30, 30)}); break;
        case 3: t.set_local_rotation(Quat::euler(uniform(-180, 180), uniform(-180, 180), uniform(-180, 180))); break;
        case 4: {
            const float s = uniform(0.5f, 1.5f);
            t.set_local_scale({s, s, s});
            break;
        }
        case 5: {
            Node& p = nodes[pick(nodes.size())];
            t.set_parent(pick(4) == 0 ? nullptr : &p.object->transform());  // refused when a cycle
            break;
        }
        case 6: n.object->set_active(!n.object->active_self()); break;
        case 7: step(1); break;
        }
        // Sometimes a query right after the write, sometimes after a few more writes.
        if (pick(3) == 0) continue;
        for (const Node& m : nodes)
            if (m.sphere && m.object->active_in_hierarchy()) {
                ASSERT_TRUE(found_in_place(m)) << "after op " << op;
            }
    }
}

}  // namespace physics_test

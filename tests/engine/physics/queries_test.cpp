// Ray, sphere and sweep queries; collider sizes and bounds.
#include "physics_fixture.h"

namespace physics_test {

using physics::RaycastHit;
using physics::Triggers;

TEST_F(PhysicsTest, RayFromInsideAColliderDoesNotHitIt) {
    ground();
    // The hero's capsule with a ground ray from inside it.
    GameObject* hero = GameObject::create("hero");
    hero->transform().set_position({0, 0, 0});
    auto* cap = hero->add_component<CapsuleCollider>();
    cap->set_center({0, 0.9f, 0});
    cap->set_height(1.8f);
    cap->set_radius(0.3f);
    body(hero, true);
    // A wheel sphere with a ray down from its centre.
    GameObject* wheel = sphere("wheel", {5, 0.4f, 0}, 0.4f);
    RaycastHit hit;
    ASSERT_TRUE(physics::raycast({0, 0.3f, 0}, Vec3::down(), &hit, 1.0f));
    EXPECT_EQ(hit.game_object()->name(), "ground");
    EXPECT_NEAR(hit.distance, 0.3f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    ASSERT_TRUE(physics::raycast({5, 0.4f, 0}, Vec3::down(), &hit));
    EXPECT_EQ(hit.game_object()->name(), "ground");
    // From outside, both are hit.
    ASSERT_TRUE(physics::raycast({0, 5, 0}, Vec3::down(), &hit));
    EXPECT_EQ(hit.game_object(), hero);
    EXPECT_NEAR(hit.point.y, 1.8f, 1e-3f);
    ASSERT_TRUE(physics::raycast({5, 5, 0}, Vec3::down(), &hit));
    EXPECT_EQ(hit.game_object(), wheel);
    // raycast_all skips the one it starts in as well.
    auto all = physics::raycast_all({0, 1, 0}, Vec3::down());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].game_object()->name(), "ground");
    (void)cap;
}

TEST_F(PhysicsTest, RayLengthDirectionMaskAndTriggers) {
    const int enemy = 8;
    GameObject* target = box("target", {0, 0, 10}, {1, 1, 1});
    target->set_layer(enemy);
    GameObject* seat = sphere("car_sit_trigger", {0, 0, 5}, 1.0f, true);
    RaycastHit hit;
    // Direction need not be unit length; triggers count by default.
    ASSERT_TRUE(physics::raycast({0, 0, 0}, {0, 0, 7}, &hit));
    EXPECT_EQ(hit.game_object(), seat);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    ASSERT_TRUE(physics::raycast({0, 0, 0}, {0, 0, 1}, &hit, kInfinity, layers::kAll, Triggers::Ignore));
    EXPECT_EQ(hit.game_object(), target);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    struct Case {
        float length;
        std::uint32_t mask;
        const char* expect;  // nullptr: no hit
    } cases[] = {
        {3.9f, layers::kAll, nullptr},
        {4.1f, layers::kAll, "car_sit_trigger"},
        {kInfinity, layers::bit(enemy), "target"},
        {9.4f, layers::bit(enemy), nullptr},
        {kInfinity, layers::bit(3), nullptr},
    };
    for (const Case& c : cases) {
        bool got = physics::raycast({0, 0, 0}, Vec3::forward(), &hit, c.length, c.mask);
        EXPECT_EQ(got, c.expect != nullptr) << c.length;
        if (got && c.expect) {
            EXPECT_EQ(hit.game_object()->name(), c.expect);
        }
    }
    EXPECT_FALSE(physics::raycast({0, 0, 0}, Vec3::zero(), &hit));
    auto all = physics::raycast_all({0, 0, -1}, Vec3::forward());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].game_object(), seat);
    EXPECT_EQ(all[1].game_object(), target);
}

TEST_F(PhysicsTest, ABatchOfRaysFindsWhatEachRayFindsAlone) {
    const int enemy = 8;
    ground();
    GameObject* wheel = sphere("wheel", {0, 0.4f, 0}, 0.4f);
    GameObject* crate = box("crate", {3, 0.5f, 0}, {1, 1, 1});
    crate->set_layer(enemy);
    sphere("seat", {6, 1, 0}, 0.5f, true);
    // Two slabs with the same top face: a ray down meets both at the same distance.
    box("slab_first", {9, 0.25f, 0}, {2, 0.5f, 2});
    box("slab_second", {9.5f, 0.25f, 0}, {2, 0.5f, 2});
    GameObject* hero = GameObject::create("hero");
    hero->transform().set_position({12, 0, 0});
    auto* cap = hero->add_component<CapsuleCollider>();
    cap->set_center({0, 0.9f, 0});
    cap->set_height(1.8f);
    cap->set_radius(0.3f);
    body(hero, true, false);
    step();
    // Moved after the step: the batch, like a lone ray, finds it where it now is.
    wheel->transform().set_position({0, 0.45f, 0});

    const std::vector<physics::Ray> rays = {
        {{0, 0.45f, 0}, Vec3::down(), 1},     // from inside the wheel: the ground below
        {{0, 3, 0}, Vec3::down(), 5},         // from above: the wheel
        {{3, 3, 0}, Vec3::down(), 5},         // the crate
        {{3, 3, 0}, Vec3::down(), 1.5f},      // too short for it
        {{6, 3, 0}, Vec3::down(), 5},         // through the seat trigger
        {{9.2f, 3, 0}, {0, -2, 0}, 5},        // onto both slabs at once; not unit length
        {{12, 3, 0.1f}, Vec3::down(), 5},     // the capsule's top
        {{12, 0.5f, 0}, Vec3::down(), 5},     // from inside the capsule
        {{-3, 0.5f, 0}, Vec3::right(), 10},   // sideways into the wheel
        {{0, 3, 0}, Vec3::zero(), 5},         // no direction: nothing
        {{0, 3, 0}, Vec3::down(), 0},         // no length: nothing
    };
    struct Setting {
        std::uint32_t mask;
        Triggers triggers;
    } settings[] = {{layers::kAll, Triggers::Include},
                    {layers::kAll, Triggers::Ignore},
                    {layers::kAll & ~layers::bit(enemy), Triggers::Ignore},
                    {layers::bit(enemy), Triggers::Include}};
    for (const Setting& g : settings) {
        std::vector<RaycastHit> hits(rays.size());
        const int found = physics::raycast_batch(rays, hits, g.mask, g.triggers);
        int alone_found = 0;
        for (std::size_t i = 0; i < rays.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "ray " << i << " mask " << g.mask);
            RaycastHit alone;
            const bool got = physics::raycast(rays[i].origin, rays[i].direction, &alone,
                                              rays[i].max_distance, g.mask, g.triggers);
            alone_found += got;
            ASSERT_EQ(hits[i].collider != nullptr, got);
            if (!got) continue;
            EXPECT_EQ(hits[i].distance, alone.distance);
            EXPECT_TRUE(hits[i].point.exactly(alone.point));
            EXPECT_TRUE(hits[i].normal.exactly(alone.normal));
            EXPECT_EQ(hits[i].rigidbody, alone.rigidbody);
            // Of two at the same distance the batch takes the one made first.
            if (i == 5) {
                EXPECT_EQ(hits[i].game_object()->name(), "slab_first");
            } else {
                EXPECT_EQ(hits[i].collider, alone.collider);
            }
        }
        EXPECT_EQ(found, alone_found);
    }
    // Spot checks of what the table compares.
    std::vector<RaycastHit> hits(rays.size());
    physics::raycast_batch(rays, hits);
    EXPECT_EQ(hits[0].game_object()->name(), "ground");
    EXPECT_NEAR(hits[0].distance, 0.45f, 1e-4f);
    EXPECT_EQ(hits[1].game_object(), wheel);
    EXPECT_NEAR(hits[1].point.y, 0.85f, 1e-4f);
    EXPECT_EQ(hits[3].collider, nullptr);
    EXPECT_EQ(hits[4].game_object()->name(), "seat");
    EXPECT_EQ(hits[6].game_object(), hero);
    EXPECT_EQ(hits[7].game_object()->name(), "ground");
    // Fewer hits than rays: only those are cast.
    std::vector<RaycastHit> two(2);
    EXPECT_EQ(physics::raycast_batch(rays, two), 2);
}

TEST_F(PhysicsTest, SphereOverlapIncludesTriggersInCreationOrder) {
    GameObject* late_node = nullptr;
    GameObject* node_a = sphere("node_a", {1, 0, 0}, 0.2f, true);
    GameObject* wall = box("wall", {-1, 0, 0}, {1, 1, 1});
    GameObject* node_b = sphere("node_b", {0, 1, 0}, 0.2f, true);
    GameObject* far_node = sphere("far", {10, 0, 0}, 0.2f, true);
    late_node = sphere("late", {0, -1, 0}, 0.2f, true);
    auto found = physics::overlap_sphere({0, 0, 0}, 1.5f);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0]->game_object(), node_a);
    EXPECT_EQ(found[1]->game_object(), wall);
    EXPECT_EQ(found[2]->game_object(), node_b);
    EXPECT_EQ(found[3]->game_object(), late_node);
    auto solid = physics::overlap_sphere({0, 0, 0}, 1.5f, layers::kAll, Triggers::Ignore);
    ASSERT_EQ(solid.size(), 1u);
    EXPECT_EQ(solid[0]->game_object(), wall);
    node_b->set_layer(8);
    std::vector<Collider*> out;
    EXPECT_EQ(physics::overlap_sphere({0, 0, 0}, 1.5f, out, layers::bit(8)), 1);
    EXPECT_EQ(out[0]->game_object(), node_b);
    // Disabled colliders are not found; bodies' child colliders are, each on its own.
    node_a->get_component<SphereCollider>()->set_enabled(false);
    EXPECT_EQ(physics::overlap_sphere({0, 0, 0}, 1.5f).size(), 3u);
    (void)far_node;
}

TEST_F(PhysicsTest, UpwardSphereCastIgnoresWhatItStartsIn) {
    ground();
    GameObject* hero = GameObject::create("hero");
    auto* cap = hero->add_component<CapsuleCollider>();
    cap->set_center({0, 0.9f, 0});
    cap->set_height(1.8f);
    cap->set_radius(0.3f);
    body(hero, true);
    GameObject* trigger_above = box("lamp_zone", {0, 1.4f, 0}, {2, 0.2f, 2}, true);
    RaycastHit hit;
    // Nothing overhead: the cast from inside the capsule finds nothing (not even the capsule).
    EXPECT_FALSE(physics::sphere_cast({0, 0.15f, 0}, 0.15f, Vec3::up(), &hit, 1.65f,
                                      layers::kAll, Triggers::Ignore));
    // Triggers count unless told otherwise.
    ASSERT_TRUE(physics::sphere_cast({0, 0.15f, 0}, 0.15f, Vec3::up(), &hit, 1.65f));
    EXPECT_EQ(hit.game_object(), trigger_above);
    // A low ceiling is found, at the distance the sphere's centre travelled.
    box("ceiling", {0, 1.6f, 0}, {4, 0.2f, 4});
    ASSERT_TRUE(physics::sphere_cast({0, 0.15f, 0}, 0.15f, Vec3::up(), &hit, 1.65f,
                                     layers::kAll, Triggers::Ignore));
    EXPECT_EQ(hit.game_object()->name(), "ceiling");
    EXPECT_NEAR(hit.distance, 1.5f - 0.15f - 0.15f, 0.02f);
    EXPECT_NEAR(hit.normal.y, -1.0f, 1e-3f);
}

TEST_F(PhysicsTest, CapsuleAndSphereSizesAreReadAndWrittenAtRunTime) {
    GameObject* hero = GameObject::create("hero");
    auto* cap = hero->add_component<CapsuleCollider>();
    cap->set_center({0, 0.9f, 0});
    cap->set_height(1.8f);
    cap->set_radius(0.3f);
    RaycastHit hit;
    ASSERT_TRUE(physics::raycast({0, 5, 0}, Vec3::down(), &hit));
    EXPECT_NEAR(hit.point.y, 1.8f, 1e-3f);
    // Crouching halves height and centre.
    cap->set_height(cap->height() * 0.5f);
    cap->set_center(cap->center() * 0.5f);
    EXPECT_FLOAT_EQ(cap->height(), 0.9f);
    ASSERT_TRUE(physics::raycast({0, 5, 0}, Vec3::down(), &hit));
    EXPECT_NEAR(hit.point.y, 0.9f, 1e-3f);
    cap->set_radius(0.6f);
    ASSERT_TRUE(physics::raycast({0.5f, 5, 0}, Vec3::down(), &hit));
    EXPECT_EQ(hit.game_object(), hero);
    GameObject* trig = sphere("car_trigger", {10, 0, 0}, 1.0f, true);
    auto* sc = trig->get_component<SphereCollider>();
    EXPECT_TRUE(physics::overlap_sphere({11.5f, 0, 0}, 0.1f).empty());
    sc->set_radius(2.0f);
    EXPECT_FLOAT_EQ(sc->radius(), 2.0f);
    EXPECT_EQ(physics::overlap_sphere({11.5f, 0, 0}, 0.1f).size(), 1u);
}

TEST_F(PhysicsTest, WorldBoundsFollowTransformAndScale) {
    GameObject* g = box("crate", {1, 2, 3}, {2, 4, 6});
    physics::Bounds b = g->get_component<BoxCollider>()->bounds();
    EXPECT_NEAR(b.min.x, 0.0f, 1e-4f);
    EXPECT_NEAR(b.max.y, 4.0f, 1e-4f);
    EXPECT_NEAR(b.size().z, 6.0f, 1e-4f);
    g->transform().set_local_scale({2, 1, 1});
    g->transform().set_position({10, 0, 0});
    b = g->get_component<BoxCollider>()->bounds();
    EXPECT_NEAR(b.size().x, 4.0f, 1e-4f);
    EXPECT_NEAR(b.center().x, 10.0f, 1e-4f);
    // Turned 90 degrees about y: x and z swap.
    g->transform().set_rotation(Quat::euler(0, 90, 0));
    b = g->get_component<BoxCollider>()->bounds();
    EXPECT_NEAR(b.size().x, 6.0f, 1e-3f);
    EXPECT_NEAR(b.size().z, 4.0f, 1e-3f);
}

TEST_F(PhysicsTest, MeshColliderIsStaticGeometryHitFromTheFrontOnly) {
    GameObject* city = GameObject::create("city");
    auto* mesh = city->add_component<MeshCollider>();
    mesh->set_mesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 2, 1, 0, 3, 2});
    RaycastHit hit;
    ASSERT_TRUE(physics::raycast({1, 5, 1}, Vec3::down(), &hit));
    EXPECT_EQ(hit.game_object(), city);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
    EXPECT_FALSE(physics::raycast({1, -5, 1}, Vec3::up(), &hit));
    GameObject* crate = box("crate", {0, 2, 0}, {1, 1, 1});
    body(crate);
    step(100);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(mesh->attached_rigidbody(), nullptr);
}

TEST_F(PhysicsTest, AttachedRigidbodyIsTheNearestBodyAbove) {
    GameObject* car = GameObject::create("car");
    car->add_component<Rigidbody>();
    GameObject* body_group = GameObject::create("Body");
    body_group->transform().set_parent(&car->transform());
    GameObject* panel = box("panel", {}, {1, 1, 1});
    panel->transform().set_parent(&body_group->transform());
    GameObject* loose = box("loose", {}, {1, 1, 1});
    EXPECT_EQ(panel->get_component<Collider>()->attached_rigidbody(), car->get_component<Rigidbody>());
    EXPECT_EQ(loose->get_component<Collider>()->attached_rigidbody(), nullptr);
    // Detaching a prop from its parent leaves it static; giving it a body of its own takes it.
    panel->transform().set_parent(nullptr);
    EXPECT_EQ(panel->get_component<Collider>()->attached_rigidbody(), nullptr);
    Rigidbody* own = panel->add_component<Rigidbody>();
    EXPECT_EQ(panel->get_component<Collider>()->attached_rigidbody(), own);
    RaycastHit hit;
    ASSERT_TRUE(physics::raycast({0, 5, 0}, Vec3::down(), &hit));
    EXPECT_EQ(hit.rigidbody, own);
}

}  // namespace physics_test

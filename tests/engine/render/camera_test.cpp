// Camera math without a window: projection to pixels, back-projection and the view test.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/effects.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"

#include <cstdlib>

using namespace engine;

namespace {

// Exercises cameras, mesh bounds and materials, generated meshes, particles, lines and static
// batching by calling them directly and comparing numbers, with no frame run. The camera tests
// share this fixture: gtest builds a new one per test, so the engine member exists before SetUp
// fixes the screen size and adds the tagged camera, and changes to the camera don't carry over.
// The later tests make their own Engine where they create objects. Static batches are held outside
// the Engine, so the batching test has to clear them itself.
class CameraMath : public ::testing::Test {
protected:
    void SetUp() override {
        // Expected pixels depend on this size: the centre is (640, 360) and the aspect 16:9.
        render::set_screen_size(1280, 720);
        GameObject* go = GameObject::create("Cam");
        go->set_tag("MainCamera");
        cam = go->add_component<Camera>();
        cam->field_of_view = 90;  // tan(45) = 1 keeps the expected pixels exact
        cam->near_clip_plane = 1;
        cam->far_clip_plane = 100;
    }
    Engine eng;
    Camera* cam = nullptr;
};

// Screen y grows upwards from the bottom and z carries the depth. For {0, -5, 10} the point is
// 5/10 of the half-height below the axis, so y = 360 - 0.5 * 360 = 180.
TEST_F(CameraMath, WorldToScreenOnKnownPoints) {
    struct Case { Vec3 world; Vec3 screen; };
    // Aspect 16:9: at depth 10 the half-width is 10 * 16/9 metres, the half-height 10.
    const Case cases[] = {
        {{0, 0, 10}, {640, 360, 10}},
        {{0, 10, 10}, {640, 720, 10}},
        {{0, -5, 10}, {640, 180, 10}},
        {{160.0f / 9.0f, 0, 10}, {1280, 360, 10}},
        {{0, 0, -10}, {640, 360, -10}},  // behind: negative depth
    };
    for (const Case& c : cases) {
        Vec3 s = cam->world_to_screen_point(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-2f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-2f);
        EXPECT_NEAR(s.z, c.screen.z, 1e-4f);
    }
    // A turned and moved camera: 90 degrees about Y looks along +X.
    cam->transform().set_position({5, 1, 0});
    cam->transform().set_rotation(Quat::euler(0, 90, 0));
    // Seen from {5, 1, 0} this point is 10 m along +X, the new view axis, so it lands in the
    // screen centre at depth 10.
    Vec3 s = cam->world_to_screen_point({15, 1, 0});
    EXPECT_NEAR(s.x, 640, 1e-2f);
    EXPECT_NEAR(s.y, 360, 1e-2f);
    EXPECT_NEAR(s.z, 10, 1e-4f);
    // +Z world is to the camera's left now.
    EXPECT_LT(cam->world_to_screen_point({15, 1, 3}).x, 640);
}

TEST_F(CameraMath, ScreenToWorldInvertsWorldToScreen) {
    cam->transform().set_position({3, 2, -4});
    cam->transform().set_rotation(Quat::euler(20, 35, 0));
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{4, 5, 6}, Vec3{-3, 1, 8}}) {
        Vec3 s = cam->world_to_screen_point(p);
        // The round trip is checked for points ahead of the camera; a depth of zero or less ends
        // the test here.
        ASSERT_GT(s.z, 0);
        Vec3 back = cam->screen_to_world_point(s);
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
        EXPECT_NEAR(back.z, p.z, 1e-3f);
    }
    // The screen centre at depth 70 is 70 m along the view axis.
    Vec3 c = cam->screen_to_world_point({640, 360, 70});
    // Screen z is depth along the view axis, which equals the distance from the camera just at the
    // screen centre.
    Vec3 expect = cam->transform().position() + cam->transform().forward() * 70.0f;
    EXPECT_NEAR((c - expect).magnitude(), 0, 1e-3f);
}

// Edge cases follow from planes at 1 and 100 and a half-width of depth * 16/9. The box just
// outside starts at x = 17.78 + 4 - 1 = 20.78, while even at its far face, depth 11, the view
// reaches only 19.56. A box that crosses a plane counts as inside.
TEST_F(CameraMath, FrustumTestOfBoxes) {
    struct Case { const char* what; Bounds box; bool inside; };
    const Case cases[] = {
        {"ahead", Bounds::from_center_size({0, 0, 10}, {1, 1, 1}), true},
        {"behind", Bounds::from_center_size({0, 0, -10}, {1, 1, 1}), false},
        {"far beyond the far plane", Bounds::from_center_size({0, 0, 150}, {1, 1, 1}), false},
        {"straddling the right edge", Bounds::from_center_size({160.0f / 9.0f, 0, 10}, {2, 2, 2}), true},
        {"just outside the right edge", Bounds::from_center_size({160.0f / 9.0f + 4, 0, 10}, {2, 2, 2}), false},
        {"above the view", Bounds::from_center_size({0, 20, 10}, {2, 2, 2}), false},
        {"around the camera", Bounds::from_center_size({0, 0, 0}, {4, 4, 4}), true},
        {"straddling the near plane", Bounds::from_center_size({0, 0, 1}, {0.5f, 0.5f, 0.5f}), true},
    };
    for (const Case& c : cases) EXPECT_EQ(cam->in_view(c.box), c.inside) << c.what;
}

TEST_F(CameraMath, FieldOfViewKeptExactlyAndMainCameraIsTheEnabledTaggedOne) {
    cam->field_of_view = 47.123456f;
    // Compared without a tolerance, so any conversion that rounds the stored angle fails here.
    EXPECT_EQ(cam->field_of_view, 47.123456f);
    EXPECT_EQ(Camera::main(), cam);
    cam->set_enabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject* other = GameObject::create("Other");
    auto* c2 = other->add_component<Camera>();
    // The first camera still has the tag but is disabled, and the second is enabled but untagged,
    // so neither qualifies.
    EXPECT_EQ(Camera::main(), nullptr) << "an untagged camera is not the main one";
    other->set_tag("MainCamera");
    // The tag was set after the component was added, so the lookup must notice later tag changes.
    EXPECT_EQ(Camera::main(), c2);
    other->set_active(false);
    // An inactive object rules its camera out just as a disabled component does.
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST(MeshRendering, WorldBoundsFollowTransformAndMaterialsAreOwnCopies) {
    Engine eng;
    textures::solid("test_red", Color::red());
    textures::solid("test_blue", Color::blue());
    GameObject* a = GameObject::create("A");
    auto* ra = a->add_component<MeshRenderer>();
    ra->mesh = meshes::box({2, 2, 2});
    a->transform().set_position({10, 0, 0});
    a->transform().set_local_scale({2, 1, 1});
    // The box reaches 1 m from its centre; the x scale of 2 makes that 2 m, giving 10 - 2 = 8 and
    // 10 + 2 = 12, while y stays at 1.
    Bounds b = ra->world_bounds();
    EXPECT_NEAR(b.min.x, 8, 1e-4f);
    EXPECT_NEAR(b.max.x, 12, 1e-4f);
    EXPECT_NEAR(b.max.y, 1, 1e-4f);
    ra->material.set_main_texture("test_red");
    // The copy starts with the original's material, and retexturing it must leave the original on
    // test_red.
    GameObject* copy = instantiate(*a);
    auto* rc = copy->get_component<MeshRenderer>();
    rc->material.set_main_texture("test_blue");
    EXPECT_EQ(ra->material.main_texture()->name(), "test_red");
    EXPECT_EQ(rc->material.main_texture()->name(), "test_blue");
    rc->material.set_main_texture("no_such_texture");
    // An unknown name clears the texture instead of keeping test_blue.
    EXPECT_EQ(rc->material.main_texture(), nullptr);
}

TEST(ProceduralMeshes, ClosedShapesFaceOutward) {
    // Every triangle's winding normal points away from the centre (the renderer culls by it).
    for (const MeshPtr& m : {meshes::box(), meshes::sphere(), meshes::cylinder(), meshes::capsule()}) {
        // Without this an empty mesh would pass, since the loop below would check nothing.
        ASSERT_GT(m->triangle_count(), 0u) << m->name;
        for (std::size_t i = 0; i < m->indices.size(); i += 3) {
            Vec3 a = m->vertices[m->indices[i]].position, b = m->vertices[m->indices[i + 1]].position,
                 c = m->vertices[m->indices[i + 2]].position;
            Vec3 n = cross(b - a, c - a);
            if (n.sqr_magnitude() < 1e-12f) continue;  // degenerate pole triangles
            // These shapes are convex around the origin, so the triangle's centroid serves as the
            // outward direction, and a positive dot product means the winding faces out.
            EXPECT_GT(dot(n, (a + b + c) / 3.0f), 0.0f) << m->name << " triangle " << i / 3;
        }
    }
    // The height of 2 includes the round caps, so the top is at 1; with the 0.5 radius added on it
    // would be 1.5.
    EXPECT_NEAR(meshes::capsule(0.5f, 2)->bounds().max.y, 1.0f, 1e-4f);
}

TEST(Particles, BurstsPlayStopAndLifetimes) {
    Engine eng;
    GameObject* go = GameObject::create("Fx");
    auto* ps = go->add_component<ParticleSystem>();
    ps->apply_preset(ParticlePreset::Blood);
    ps->settings.play_on_awake = false;
    EXPECT_EQ(ps->particle_count(), 0);
    ps->play();
    // The whole burst appears inside play(), before any time is simulated.
    EXPECT_EQ(ps->particle_count(), 30);
    ps->simulate(0.35f);
    EXPECT_FALSE(ps->is_playing()) << "a one-shot burst ends after its duration";
    ps->simulate(1.0f);
    EXPECT_EQ(ps->particle_count(), 0) << "every particle outlived";
    ps->apply_preset(ParticlePreset::Smoke);
    ps->play();
    ps->simulate(1.0f);
    // Kept for the comparison after stop(): in the following half second no particle may be born
    // or expire.
    int n = ps->particle_count();
    EXPECT_GE(n, 11);
    ps->stop();
    ps->simulate(0.5f);
    EXPECT_EQ(ps->particle_count(), n) << "stopping lets live particles finish";
    go->set_active(false);
    // Deactivating the object drops live particles at once, unlike stop().
    EXPECT_EQ(ps->particle_count(), 0);
}

TEST(Lines, LocalPointsFollowTheObject) {
    Engine eng;
    GameObject* go = GameObject::create("Beam");
    auto* lr = go->add_component<LineRenderer>();
    lr->use_world_space = false;
    lr->set_position(1, {0, 0, 5});
    // Point 0 is never set here, yet it must exist at the local origin, as the first world point
    // below shows.
    EXPECT_EQ(lr->position_count(), 2);
    go->transform().set_position({1, 2, 3});
    std::vector<Vec3> w = lr->world_points();
    EXPECT_TRUE(approx_equal(w[0], {1, 2, 3}));
    EXPECT_TRUE(approx_equal(w[1], {1, 2, 8}));
}

}  // namespace

namespace {
// Two static boxes in one cell with one texture, a static box far away, a moving box.
int batch_small_city() {
    GameObject* city = GameObject::create("City");
    auto add = [city](Vec3 pos, bool is_static) {
        GameObject* go = GameObject::create("Prop");
        go->transform().set_parent(&city->transform());
        go->transform().set_position(pos);
        auto* r = go->add_component<MeshRenderer>();
        r->mesh = meshes::box();
        r->is_static = is_static;
        return r;
    };
    // The first two boxes share a cell and the one at 500 gets another, hence two batches; the
    // moving box lies among the near ones but must stay out.
    add({1, 0, 1}, true);
    add({3, 0, 2}, true);
    add({500, 0, 500}, true);
    add({2, 0, 2}, false);
    return render::static_batch(*city);
}
}  // namespace

TEST(StaticBatching, MergesStaticRenderersPerCellAndOutlivesNothing) {
    {
        Engine eng;
        EXPECT_EQ(batch_small_city(), 2);
        int batched = 0, loose = 0;
        for (MeshRenderer* r : GameObject::find("City")->get_components_in_children<MeshRenderer>(false))
            (r->batched() ? batched : loose)++;
        // The far box counts as batched although it is alone in its cell.
        EXPECT_EQ(batched, 3);
        EXPECT_EQ(loose, 1);
        // Stops the test on a wrong count, because the next check indexes the first batch.
        ASSERT_EQ(render::detail::static_batches().size(), 2u);
        // The near cell merges both boxes at full detail.
        EXPECT_EQ(render::detail::static_batches()[0].levels.front().mesh->triangle_count(),
                  2 * meshes::box()->triangle_count());
        // Leaves the exit check below with just the batches it makes itself. There std::exit skips
        // the local Engine's destructor but still runs static destruction, so those batches are
        // released at that point.
        render::clear_static_batches();
    }
    // Batches still held when the process ends are released during static destruction, after
    // the renderer's own statics; that must be clean (the sanitizer build aborts otherwise).
    EXPECT_EXIT(
        {
            Engine eng;
            batch_small_city();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The inspector's overlays: the lines handed to the renderer for the navigation mesh and the
// physics shapes, and the animator read-out joined to the inspector.
#include <gtest/gtest.h>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/navigation/nav_mesh_source.h"
#include "engine/navigation/nav_mesh_world.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/runtime/debug_overlays.h"
#include "engine/ui/inspector.h"

using namespace engine;

namespace {

// Each test counts or measures the points an overlay adds to the renderer's shared debug line
// list. Lines are stored as pairs of end points, so a list of n segments holds 2n points. Some
// tests call the add functions directly; others install the overlays, tick them by name and let
// engine frames draw them. The list and the ticks are reached without the engine, so the fixture
// empties the list around each test and unticks the built-in overlays afterwards.
struct Overlays : ::testing::Test {
    void SetUp() override { render::detail::debug_lines() = {}; }
    void TearDown() override {
        render::detail::debug_lines() = {};
        render::set_debug_overlay("navigation mesh", false);
        render::set_debug_overlay("physics shapes", false);
        render::set_debug_overlay("trigger volumes", false);
    }
    static std::size_t points() { return render::detail::debug_lines().points.size(); }
    Engine eng;
};

TEST_F(Overlays, NavigationMeshEdgesLieOnTheBakedTriangles) {
    runtime::add_navigation_lines();
    EXPECT_EQ(points(), 0u) << "nothing baked, nothing drawn";

    auto* ground = GameObject::create("ground")->add_component<NavMeshSource>();
    // Both triangles are wound so that their normals point up: for 0, 3, 2 the cross product of
    // the edges (0,0,20) and (20,0,20) is (0,400,0).
    ground->set_mesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 3, 2, 0, 2, 1});
    ASSERT_TRUE(eng.active_scene().system<NavMeshWorld>().bake());
    const NavDebugGeometry g = navigation::debug_geometry();
    // Without at least one triangle the count below would be 0 == 0 and the loop would check
    // nothing.
    ASSERT_GE(g.triangles.size(), 3u);
    runtime::add_navigation_lines();
    const auto& dl = render::detail::debug_lines();
    // Three corners give three edges and so six points. An edge shared by two triangles is drawn
    // twice.
    EXPECT_EQ(dl.points.size(), g.triangles.size() * 2) << "three edges per triangle";
    for (const Vec3& p : dl.points) {
        EXPECT_LE(std::abs(p.x), 10.0f);
        EXPECT_LE(std::abs(p.z), 10.0f);
        EXPECT_NEAR(p.y, 0.05f, 0.5f);  // on the plane, lifted a little
    }
}

TEST_F(Overlays, PhysicsShapesAreEnabledCollidersOfActiveObjects) {
    auto* box = GameObject::create("box")->add_component<BoxCollider>();
    // Keeps the box clear of the zone at the origin along x, so the loop below can tell their
    // points apart by x alone.
    box->transform().set_position({5, 1, 0});
    auto* zone = GameObject::create("zone")->add_component<SphereCollider>();
    zone->set_trigger(true);
    auto* off = GameObject::create("off")->add_component<BoxCollider>();
    off->set_enabled(false);
    GameObject* hidden = GameObject::create("hidden");
    hidden->add_component<BoxCollider>();
    hidden->set_active(false);

    runtime::add_physics_lines(eng.active_scene());
    const auto& dl = render::detail::debug_lines();
    // Twelve edges have 24 end points. The disabled or the hidden collider would each add 24 more
    // if it were drawn.
    ASSERT_EQ(dl.points.size(), 2u * 24u) << "twelve edges for each of the box and the trigger";
    const physics::Bounds b = box->bounds();
    for (std::size_t i = 0; i < dl.points.size(); ++i) {
        const Vec3 p = dl.points[i];
        const bool on_box = p.x >= b.min.x - 1e-4f && p.x <= b.max.x + 1e-4f;
        if (i < 24) EXPECT_TRUE(on_box) << i;  // solid colliders come first
        else EXPECT_FALSE(on_box) << i;
    }
    EXPECT_NE(dl.colors.front(), dl.colors.back()) << "triggers are told apart by colour";
}

TEST_F(Overlays, TriggerVolumesAreDrawnInTheirOwnTurnedShapes) {
    GameObject::create("wall")->add_component<BoxCollider>();  // solid: not a volume
    GameObject* turned = GameObject::create("turned_zone");
    turned->transform().set_position({10, 0, 0});
    turned->transform().set_euler_angles({0, 45, 0});
    auto* zone = turned->add_component<BoxCollider>();
    // The half sizes are 2, 1 and 1, so each corner lies sqrt(6), about 2.45, from the centre.
    zone->set_size({4, 2, 2});
    zone->set_trigger(true);
    GameObject* point = GameObject::create("point");
    point->transform().set_position({-10, 1, 0});
    point->transform().set_local_scale({2, 2, 2});
    auto* sphere = point->add_component<SphereCollider>();
    // The object's scale of 2 makes this a world radius of 3, the distance checked for every
    // circle point.
    sphere->set_radius(1.5f);
    sphere->set_trigger(true);

    runtime::add_trigger_lines(eng.active_scene());
    const auto& dl = render::detail::debug_lines();
    // Each circle has 24 segments, so the sphere gives 144 points and the total is 168. The solid
    // wall would add 24.
    ASSERT_EQ(dl.points.size(), 24u + 3u * 24u * 2u) << "twelve box edges, three circles";
    // The box's corners are its own, turned: each lies at the half-diagonal from its centre,
    // and the far corner along its length is off the world axes.
    for (std::size_t i = 0; i < 24; ++i) {
        const Vec3 d = dl.points[i] - Vec3{10, 0, 0};
        EXPECT_NEAR(d.magnitude(), std::sqrt(4.0f + 1 + 1), 1e-4f) << i;
        // Turned by 45 degrees, a corner has 2.12 on one axis and 0.71 on the other, a gap of
        // 1.41. Corners of the world-aligned bounds would have 2.12 on both, a gap of 0.
        EXPECT_GT(std::abs(std::abs(d.x) - std::abs(d.z)), 0.5f) << i;
    }
    // This split relies on the box being drawn before the sphere.
    for (std::size_t i = 24; i < dl.points.size(); ++i)
        EXPECT_NEAR((dl.points[i] - Vec3{-10, 1, 0}).magnitude(), 3.0f, 1e-4f) << i;

    // Emptied so that the count below holds only what the single engine frame draws.
    render::detail::debug_lines() = {};
    runtime::install_debug_overlays(eng);
    render::set_debug_overlay("trigger volumes", true);
    eng.run_frames(1);
    EXPECT_EQ(points(), 24u + 144u);
}

TEST_F(Overlays, TickedOverlaysDrawEachFrameAndTheAnimatorIsDescribed) {
    runtime::install_debug_overlays(eng);
    GameObject::create("box")->add_component<BoxCollider>();
    eng.run_frames(1);
    EXPECT_EQ(points(), 0u) << "nothing ticked";
    render::set_debug_overlay("physics shapes", true);
    render::detail::debug_lines() = {};
    eng.run_frames(1);
    EXPECT_EQ(points(), 24u);
    // Unticked so that the box's 24 points stay out of the probe's counts.
    render::set_debug_overlay("physics shapes", false);

    // An overlay offered from above the engine: called with the scene only while ticked.
    int calls = 0;
    runtime::offer_overlay("probe", [&](const Scene& scene) {
        EXPECT_EQ(&scene, &eng.active_scene());
        ++calls;
        render::add_debug_lines({{0, 0, 0}, {1, 0, 0}}, Color::white());
    });
    render::detail::debug_lines() = {};
    eng.run_frames(2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(points(), 0u);
    render::set_debug_overlay("probe", true);
    eng.run_frames(2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(points(), 4u) << "two frames' lines (nothing renders them away here)";
    render::set_debug_overlay("probe", false);
    // The callback refers to this test's locals and fixture, so it must not stay registered once
    // they are gone.
    runtime::offer_overlay("probe", nullptr);

    auto* a = GameObject::create("hero")->add_component<Animator>();
    const std::vector<std::string> lines = ui::inspector::describe(*a);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines, animator_inspector_lines(*a));
    // A component type with no description of its own gives an empty list.
    EXPECT_TRUE(ui::inspector::describe(*GameObject::find("box")->get_component<BoxCollider>()).empty());
}

TEST_F(Overlays, TheConsoleSetsAndCallsThroughTheRegistry) {
    runtime::install_debug_overlays(eng);
    ASSERT_TRUE(ui::inspector::has_console());
    auto* cam = GameObject::create("cam")->add_component<Camera>();
    // The console line names the component type, not the object "cam".
    ui::inspector::submit_console_line("Camera.field_of_view = 50");
    EXPECT_EQ(cam->field_of_view, 50.0f);
    ui::inspector::submit_console_line("   ");  // a blank line is not kept
    const std::vector<std::string>& lines = ui::inspector::console_lines();
    // Also keeps the unsigned size() - 2 below from wrapping round.
    ASSERT_GE(lines.size(), 2u);
    // Counting from the end ignores earlier console output, and a kept blank line would shift both
    // entries.
    EXPECT_EQ(lines[lines.size() - 2], "> Camera.field_of_view = 50");
    EXPECT_EQ(lines.back(), "Camera.field_of_view = 50.0");
}

}  // namespace

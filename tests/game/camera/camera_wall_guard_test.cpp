// The wall guard: a wall between the pivot and the camera pulls the lens in front of it at
// once, the view from the camera to the pivot stays clear, and the camera slides back out to
// the rig's own place once the wall is gone; the rig's placement is never changed.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/camera/camera_wall_guard.h"

namespace {
using namespace engine;

struct WallGuard : ::testing::Test {
    Engine eng;
    GameObject* pivot = nullptr;
    GameObject* cam = nullptr;
    CameraWallGuard* guard = nullptr;
    const Vec3 rest{0, 0.5f, -4};

    WallGuard() {
        log::set_echo(false);
        physics::reset_layer_collisions();
        pivot = GameObject::create("pivot");
        pivot->transform().set_position({0, 1.7f, 0});
        cam = GameObject::create("camera");
        cam->transform().set_parent(&pivot->transform(), false);
        cam->transform().set_local_position(rest);
        Camera* c = cam->add_component<Camera>();
        c->near_clip_plane = 0.2f;
        c->field_of_view = 65;
        guard = cam->add_component<CameraWallGuard>();
    }
    GameObject* wall(float z, int layer = 0) {
        GameObject* w = GameObject::create("wall");
        w->set_layer(layer);
        w->transform().set_position({0, 2, z});
        w->add_component<BoxCollider>()->set_size({20, 10, 0.3f});
        return w;
    }
    void frames(int n) { eng.run_frames(n, 1.0f / 60); }
};

TEST_F(WallGuard, PullsInFrontOfAWallAndEasesBackWhenClear) {
    frames(2);
    EXPECT_FALSE(guard->pulled_in());
    EXPECT_EQ(cam->transform().local_position(), rest);

    GameObject* w = wall(-2.0f);
    frames(1);
    ASSERT_TRUE(guard->pulled_in());
    const Vec3 at = cam->transform().position();
    EXPECT_GT(at.z, -2.0f + 0.15f + 0.2f) << "the lens stays out of the wall";
    // Nothing between the lens and the pivot: the hero is never hidden behind the wall.
    const Vec3 to_pivot = pivot->transform().position() - at;
    EXPECT_FALSE(physics::raycast(at, to_pivot, nullptr, to_pivot.magnitude()));
    // Still on the line from the pivot to the rig's place.
    EXPECT_NEAR(at.x, 0.0f, 1e-4f);

    destroy(w);
    frames(1);
    // Out gently: not back yet one frame after the wall went.
    EXPECT_TRUE(guard->pulled_in());
    EXPECT_LT(guard->distance(), rest.magnitude() - 0.5f);
    frames(120);
    EXPECT_FALSE(guard->pulled_in());
    EXPECT_EQ(cam->transform().local_position(), rest) << "the rig's own place is kept exactly";
}

TEST_F(WallGuard, OnlySolidLayersCount) {
    wall(-2.0f, 8);  // a character's layer, say
    frames(2);
    EXPECT_FALSE(guard->pulled_in());
    EXPECT_EQ(cam->transform().local_position(), rest);
}

// Looking up with the camera below the pivot, the ground pulls the lens in under the hero: the
// hero's layer leaves the picture while the lens is that close and comes back once it is not.
// Pressed against a wall in a level view, nothing is hidden.
TEST_F(WallGuard, APitchedUpViewPulledInCloseHidesTheHerosLayerOnlyWhileClose) {
    constexpr int kHero = 9;
    guard->close_hidden_layers = layers::bit(kHero);
    Camera* c = cam->get_component<Camera>();
    const std::uint32_t all = c->culling_mask;

    GameObject* w = wall(-1.0f);
    frames(1);
    ASSERT_TRUE(guard->pulled_in());
    EXPECT_LT(guard->distance(), guard->hide_within);
    EXPECT_FALSE(guard->hiding()) << "a level view against a wall keeps the hero";
    EXPECT_EQ(c->culling_mask, all);
    destroy(w);
    frames(120);

    // Pitched up 50 degrees: the camera would sit 2 m under the pivot, inside the ground.
    pivot->transform().set_rotation(Quat::euler(-50, 0, 0));
    GameObject* ground = GameObject::create("ground");
    ground->transform().set_position({0, 0.6f, 0});
    ground->add_component<BoxCollider>()->set_size({40, 1.0f, 40});  // top at 1.1 m
    frames(1);
    ASSERT_TRUE(guard->pulled_in());
    ASSERT_LT(guard->distance(), guard->hide_within);
    EXPECT_TRUE(guard->hiding());
    EXPECT_EQ(c->culling_mask, all & ~layers::bit(kHero));
    EXPECT_GT(cam->transform().position().y, 1.1f) << "the lens stays above the ground";

    destroy(ground);
    frames(2);
    EXPECT_TRUE(guard->hiding()) << "still close while easing back out";
    frames(120);
    EXPECT_FALSE(guard->hiding());
    EXPECT_EQ(c->culling_mask, all);
}

}  // namespace

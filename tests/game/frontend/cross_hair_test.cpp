// Cross-hair placement: 70 metres in front of the main camera through the screen centre taken
// with whole-number halves; the topmost ancestor turns 180 degrees on first activation only.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "game/frontend/cross_hair.h"

namespace {
using namespace engine;

struct CrossHairTest : ::testing::Test {
    Engine eng;
    GameObject* cam_go = nullptr;
    Camera* cam = nullptr;
    CrossHairTest() {
        log::set_echo(false);
        render::set_screen_size(1280, 720);
        cam_go = GameObject::create("Main Camera");
        // No test hands this camera to a cross-hair, which has to find it by itself.
        cam_go->set_tag("MainCamera");
        // Away from the origin and tilted, so a placement that ignored the camera's position or
        // rotation would miss the expected point.
        cam_go->transform().set_position({1, 2, 3});
        cam_go->transform().set_euler_angles({10, 30, 0});
        cam = cam_go->add_component<Camera>();
    }
    // The screen size is not held by the engine object, so it is put back for the tests that
    // follow.
    ~CrossHairTest() override { render::set_screen_size(1280, 720); }
};

TEST_F(CrossHairTest, PlacedSeventyUnitsThroughTheWholeNumberScreenCentre) {
    GameObject* go = GameObject::create("crosshair");
    auto* ch = go->add_component<CrossHair>();
    eng.run_frames(1);
    ASSERT_EQ(ch->cam.get(), cam);
    struct Case {
        int w, h;
    };
    // Covers both sides even, both odd, only the width odd, and a tiny screen where half a pixel
    // is a large share of the width.
    for (Case c : {Case{1280, 720}, Case{1281, 721}, Case{801, 600}, Case{3, 5}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        render::set_screen_size(c.w, c.h);
        ch->resetpos_crosshair();
        // The integer division comes before the cast: a width of 1281 gives 640, while the true
        // centre is 640.5.
        const Vec3 expected = cam->screen_to_world_point(
            {static_cast<float>(c.w / 2), static_cast<float>(c.h / 2), 70.0f});
        EXPECT_TRUE(approx_equal(go->transform().position(), expected));
        // 70 metres along the view axis.
        const Vec3 local = cam_go->transform().inverse_transform_point(go->transform().position());
        // In camera space z is the depth, which the rounding leaves alone; only x and y can shift.
        EXPECT_NEAR(local.z, 70.0f, 1e-3f);
        const Vec3 true_centre = cam->screen_to_world_point({c.w / 2.0f, c.h / 2.0f, 70.0f});
        if (c.w % 2 == 0 && c.h % 2 == 0) {
            EXPECT_TRUE(approx_equal(go->transform().position(), true_centre));
            EXPECT_NEAR(local.x, 0.0f, 1e-3f);
            EXPECT_NEAR(local.y, 0.0f, 1e-3f);
        } else {
            // Half a pixel left and below the middle: noticeably off at 70 metres.
            EXPECT_GT((go->transform().position() - true_centre).magnitude(), 1e-3f);
            // Rounding an odd width down moves the point left, hence a negative x. The sign of y
            // is not checked, because 801 by 600 also comes this way and its height is even.
            EXPECT_LT(local.x, 0.0f);
        }
    }
}

TEST_F(CrossHairTest, TopmostAncestorTurnsHalfRoundOnFirstActivationOnly) {
    GameObject* root = GameObject::create("HUD");
    // The root stands off the world's origin, so a turn about the origin instead of the root's own
    // axis would put the cross-hair elsewhere.
    root->transform().set_position({4, 0, 0});
    GameObject* mid = GameObject::create("holder");
    mid->transform().set_parent(&root->transform());
    GameObject* go = GameObject::create("crosshair");
    go->transform().set_parent(&mid->transform());
    auto* ch = go->add_component<CrossHair>();
    eng.run_frames(1);

    EXPECT_NEAR(root->transform().euler_angles().y, 180.0f, 1e-3f);
    // The parent in between keeps its local rotation: the half turn is applied once, at the top,
    // not at each level.
    EXPECT_TRUE(mid->transform().local_rotation() == Quat::identity());
    // Placed first, then carried round by the turn of the root about its own axis.
    const Vec3 placed = cam->screen_to_world_point({640, 360, 70});
    // Turns the offset from the root by 180 degrees about y, which flips the signs of its x and z,
    // and adds it back to the root's position.
    const Vec3 turned = root->transform().position() +
                        Quat::euler(0, 180, 0) * (placed - root->transform().position());
    EXPECT_TRUE(approx_equal(go->transform().position(), turned));

    // Hiding and showing the root activates the cross-hair a second time. Another half turn would
    // bring the angle to 360, which is no turn at all.
    root->set_active(false);
    eng.run_frames(1);
    root->set_active(true);
    eng.run_frames(1);
    ch->resetpos_crosshair();
    EXPECT_NEAR(root->transform().euler_angles().y, 180.0f, 1e-3f);
    // The reset sets the world position again, so the cross-hair returns to the point in front of
    // the camera although its root is still turned.
    EXPECT_TRUE(approx_equal(go->transform().position(), placed));
}

TEST_F(CrossHairTest, ALoneCrossHairTurnsItselfAndNoCameraMeansNothing) {
    GameObject* go = GameObject::create("crosshair");
    go->add_component<CrossHair>();
    eng.run_frames(1);
    // Without a parent, the cross-hair is its own topmost ancestor.
    EXPECT_NEAR(go->transform().euler_angles().y, 180.0f, 1e-3f);

    // Switched off before the second cross-hair first activates, so its search finds no camera. It
    // then keeps its position, even through an explicit reset, and skips the half turn too.
    cam_go->set_active(false);
    GameObject* other = GameObject::create("crosshair 2");
    other->transform().set_position({1, 1, 1});
    auto* ch = other->add_component<CrossHair>();
    eng.run_frames(1);
    EXPECT_FALSE(ch->cam);
    ch->resetpos_crosshair();
    EXPECT_TRUE(approx_equal(other->transform().position(), {1, 1, 1}));
    EXPECT_TRUE(other->transform().rotation() == Quat::identity());
}

}  // namespace

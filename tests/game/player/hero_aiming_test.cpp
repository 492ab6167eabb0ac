// The aiming concern alone: an approach lands on its target within the arrival tolerance, and
// the view and pivot come back to rest, which ends the release step.
#include "game/player/hero_aiming.h"
#include "concern_fixture.h"
#include "engine/render/camera.h"

using namespace herotest;

TEST(Approach, LandsExactlyOnlyWithinTheArrivalTolerance) {
    struct Row {
        float value, target, t, expected;
    };
    const Row rows[] = {
        {60.0f, 65.0f, 0.5f, 62.5f},     // an ordinary step
        {64.995f, 65.0f, 0.08f, 65.0f},  // within 0.01 after the step: lands
        {64.9f, 65.0f, 0.08f, 64.908f},  // still 0.092 away: keeps approaching
        {72.0f, 65.0f, 3.0f, 65.0f},     // the factor is clamped to 1
        {65.0f, 65.0f, 0.08f, 65.0f},    // at rest stays at rest
        {38.004f, 38.0f, 0.0f, 38.0f},   // no step at all, but already within
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.value) + " toward " + std::to_string(r.target));
        const float got = approach(r.value, r.target, r.t, Hero_Aiming::kFovArrival);
        if (r.expected == r.target)
            EXPECT_EQ(got, r.target);
        else
            EXPECT_NEAR(got, r.expected, 1e-4f);
    }
}

using AimingTest = ConcernTest;

// After an aim, the release step's zoom-back brings the field of view and the pivot back to
// rest, landing on both, and then clears the pressed flag. A scene whose camera starts away
// from the resting field of view never counts as back.
TEST_F(AimingTest, ZoomDefaultEndsOnceViewAndPivotAreBack) {
    struct Row {
        float start_fov;
        bool clears;
    };
    for (Row r : {Row{65.0f, true}, Row{60.0f, false}}) {
        SCOPED_TRACE(r.start_fov);
        Hero_Aiming a;
        auto* cam = make<engine::Camera>("camera");
        cam->field_of_view = r.start_fov;
        engine::GameObject* pivot = engine::GameObject::create("pivot");
        pivot->transform().set_local_position({0, 1.6f, 0});
        a.main_cam = cam;
        a.camera_pivot = pivot;
        a.capture_rest(parts_);
        cam->field_of_view = 38.0f;
        pivot->transform().set_local_position({0.3f, 1.2f, 0.5f});

        int waited = 0;
        while (a.action_joystick_pressed && waited < 600) {
            a.camera_zoom_default();
            frames(1);
            ++waited;
        }
        EXPECT_EQ(!a.action_joystick_pressed, r.clears);
        EXPECT_EQ(cam->field_of_view, 65.0f);
        EXPECT_EQ(pivot->transform().local_position(), a.first_pos);
        if (r.clears) {
            EXPECT_LT(waited, 180);
        }
    }
}

TEST_F(AimingTest, ZoomStopsAtThirtyEightAndFarWidensTowardEighty) {
    Hero_Aiming a;
    auto* cam = make<engine::Camera>("camera");
    cam->field_of_view = 65.0f;
    a.main_cam = cam;
    for (int i = 0; i < 240; ++i) {
        a.camera_zoom();
        frames(1);
    }
    EXPECT_EQ(cam->field_of_view, 38.0f);
    cam->field_of_view = 37.0f;
    a.camera_zoom();
    EXPECT_EQ(cam->field_of_view, 37.0f) << "never narrows below 38";
    frames(1);
    a.camera_far();
    EXPECT_NEAR(cam->field_of_view, 37.0f + 43.0f * 5.0f / 60.0f, 1e-3f);
}

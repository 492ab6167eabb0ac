// The follow rig: update modes, the rotation step (tilt limits, freeze at time scale 0,
// smoothing, the tutorial hint), car-follow with the line-of-sight pull-in, pointer lock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/storage/data_folder.h"
#include "engine/ui/cursor.h"
#include "game/camera/free_look_cam.h"
#include "game/frontend/tutorial_ingame.h"
#include "game/player/player_tps_controller.h"
#include "support/shared_state.h"

namespace {
using namespace engine;

input::ScriptEntry at(double t, const std::function<void(input::ScriptState&)>& fill = {}) {
    input::ScriptEntry e;
    e.at = t;
    if (fill) fill(e.state);
    return e;
}
constexpr int kMouseX = 2, kMouseY = 3;

// Rig root -> pivot -> camera, and a hero tagged "Player".
struct RigTest : ::testing::Test {
    Engine eng;
    Input& in = eng.system<Input>();
    GameObject* hero = nullptr;
    GameObject* rig = nullptr;
    GameObject* pivot = nullptr;
    GameObject* cam = nullptr;
    FreeLookCam* look = nullptr;

    std::string folder;

    RigTest() {
        // The tutorial reads the settings store: give it a fresh data folder.
        folder = (std::filesystem::temp_directory_path() / "nimbus-camera-XXXXXX").string();
        if (mkdtemp(folder.data()) != nullptr) storage::set_data_folder(folder);
        log::set_echo(false);
        log::clear();
        testsupport::reset_shared_state();
        hero = GameObject::create("hero");
        hero->set_tag("Player");
        hero->transform().set_position({10, 0, 0});
        rig = GameObject::create("FreeLookCameraRig");
        pivot = GameObject::create("Pivot");
        pivot->transform().set_parent(&rig->transform());
        pivot->transform().set_local_position({0, 1.5f, 0});
        cam = GameObject::create("MainCamera");
        cam->set_tag("MainCamera");
        cam->transform().set_parent(&pivot->transform());
        cam->transform().set_local_position({0, 0, -4});
        cam->add_component<Camera>();
        look = rig->add_component<FreeLookCam>();
    }
    ~RigTest() override {
        cursor::set_lock_state(cursor::LockMode::None);
        cursor::set_visible(true);
        storage::set_data_folder("");
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void hold_mouse(float x, float y) {
        in.play({at(0, [=](auto& s) {
            s.axes[kMouseX] = x;
            s.axes[kMouseY] = y;
        })});
    }
    float pivot_pitch() const {
        float p = pivot->transform().local_euler_angles().x;
        return p > 180 ? p - 360 : p;
    }
};

TEST_F(RigTest, CreationFindsCameraAndPivotAndRegistersFirstInstance) {
    EXPECT_EQ(look->m_Cam.get(), cam);
    EXPECT_EQ(look->m_Pivot.get(), pivot);
    EXPECT_EQ(FreeLookCam::cam_script.get(), look);
    GameObject* other = GameObject::create("second rig");
    other->add_component<FreeLookCam>();
    EXPECT_EQ(FreeLookCam::cam_script.get(), look);
}

// Holding the stick far past the limits: the tilt stops at 75 down and 45 up, and the pivot
// follows it exactly when smoothing is off.
TEST_F(RigTest, TiltStopsAt75DownAnd45Up) {
    look->m_TurnSmoothing = 0;
    hold_mouse(0, -1);  // stick down looks down
    eng.run_frames(120);
    EXPECT_FLOAT_EQ(look->m_TiltAngle, 75.0f);
    EXPECT_NEAR(pivot_pitch(), 75.0f, 1e-3f);
    hold_mouse(0, 1);
    eng.run_frames(120);
    EXPECT_FLOAT_EQ(look->m_TiltAngle, -45.0f);
    EXPECT_NEAR(pivot_pitch(), -45.0f, 1e-3f);
}

TEST_F(RigTest, AutoReturnTiltFollowsTheStickWithinLimits) {
    look->m_TurnSmoothing = 0;
    look->m_VerticalAutoReturn = true;
    struct Case {
        float y, tilt;
    };
    for (Case c : {Case{0.5f, -22.5f}, Case{1.0f, -45.0f}, Case{-1.0f, 75.0f}, Case{-0.2f, 15.0f},
                   Case{0.0f, 0.0f}}) {
        hold_mouse(0, c.y);
        eng.run_frames(2);
        EXPECT_FLOAT_EQ(look->m_TiltAngle, c.tilt) << "y " << c.y;
    }
}

TEST_F(RigTest, TurnAccumulatesPerFrameAndFreezesAtTimeScaleZero) {
    look->m_TurnSmoothing = 0;
    hold_mouse(1, -1);
    eng.run_frames(10);
    EXPECT_FLOAT_EQ(look->m_LookAngle, 15.0f);  // 1.5 degrees per frame
    EXPECT_NEAR(rig->transform().euler_angles().y, 15.0f, 1e-3f);
    const Quat rig_rot = rig->transform().rotation();
    const Quat pivot_rot = pivot->transform().local_rotation();
    const float tilt = look->m_TiltAngle;

    time::set_time_scale(0);
    eng.run_frames(30);
    EXPECT_FLOAT_EQ(look->m_LookAngle, 15.0f);
    EXPECT_FLOAT_EQ(look->m_TiltAngle, tilt);
    EXPECT_TRUE(rig->transform().rotation() == rig_rot);
    EXPECT_TRUE(pivot->transform().local_rotation() == pivot_rot);

    time::set_time_scale(0.5f);  // any running time turns again, a step per frame
    eng.run_frames(2);
    EXPECT_FLOAT_EQ(look->m_LookAngle, 18.0f);
}

TEST_F(RigTest, SmoothingApproachesTheTargetByTurnSmoothingTimesFrameTime) {
    look->m_TurnSmoothing = 6;  // factor 0.1 at 60 fps
    hold_mouse(0, -1);
    eng.run_frames(1);
    // One frame: target tilt 1.5 degrees, the pivot a tenth of the way there.
    EXPECT_NEAR(pivot_pitch(), 0.15f, 1e-3f);
    eng.run_frames(300);
    EXPECT_NEAR(pivot_pitch(), 75.0f, 0.01f);
}

// The update mode decides which phase follows: a frame too short for a physics step moves the
// late-update rig only; the manual rig moves only when asked.
TEST_F(RigTest, FollowHappensInTheChosenPhaseOnly) {
    using U = AbstractTargetFollower::UpdateType;
    struct Case {
        U mode;
        float frame_dt;
        float expected_x;  // after one frame, from x = 0 toward x = 10 at m_MoveSpeed 2
    };
    const float step = time::fixed_delta_time();
    const Case cases[] = {
        {U::FixedUpdate, 0.005f, 0.0f},               // no physics step this frame
        {U::LateUpdate, 0.005f, 10.0f * 0.005f * 2},  // after animation, frame time
        {U::ManualUpdate, 0.005f, 0.0f},
        {U::FixedUpdate, step, 10.0f * step * 2},  // one step, fixed-step time
        {U::LateUpdate, step, 10.0f * step * 2},
    };
    for (const Case& c : cases) {
        rig->transform().set_position({0, 0, 0});
        look->m_UpdateType = c.mode;
        look->m_MoveSpeed = 2;
        eng.frame(c.frame_dt);
        EXPECT_NEAR(rig->transform().position().x, c.expected_x, 1e-5f)
            << "mode " << static_cast<int>(c.mode) << " dt " << c.frame_dt;
        EXPECT_EQ(look->Target(), hero);
    }
    look->m_UpdateType = U::ManualUpdate;
    rig->transform().set_position({0, 0, 0});
    eng.frame(1.0f / 60);
    look->ManualUpdate();
    EXPECT_NEAR(rig->transform().position().x, 10.0f * (1.0f / 60) * 2, 1e-5f);
}

TEST_F(RigTest, AutoTargetFindsThePlayerAgainWhenTheTargetGoesInactive) {
    look->m_UpdateType = AbstractTargetFollower::UpdateType::LateUpdate;
    eng.run_frames(1);
    ASSERT_EQ(look->Target(), hero);
    GameObject* second = GameObject::create("hero 2");
    second->set_tag("Player");
    hero->set_active(false);
    eng.run_frames(1);
    EXPECT_EQ(look->Target(), second);

    // Without auto-targeting an empty target leaves the rig where it is.
    look->m_AutoTargetPlayer = false;
    look->SetTarget(static_cast<GameObject*>(nullptr));
    rig->transform().set_position({3, 4, 5});
    eng.run_frames(5);
    EXPECT_TRUE(approx_equal(rig->transform().position(), Vec3{3, 4, 5}));
}

TEST_F(RigTest, FirstTurnInTutorialHidesTheHintAndAsksForTheNextStep) {
    GameObject* hint = GameObject::create("rotate_cam_guide");
    look->rotate_cam_guide = hint;
    auto* tutorial = GameObject::create("tutorial")->add_component<Tutorial_ingame>();
    eng.run_frames(1);  // its start-up schedules the first panel on a fresh store
    tutorial->cancel_invoke();
    ASSERT_TRUE(Tutorial_ingame::tutorial_mode);

    hold_mouse(0, 1);  // tilting alone is not a turn
    eng.run_frames(3);
    EXPECT_TRUE(hint->active_self());

    hold_mouse(0.5f, 0);
    eng.run_frames(1);
    EXPECT_FALSE(hint->active_self());
    EXPECT_TRUE(tutorial->is_invoking("game_start_delay_panel"));

    // No tutorial singleton: the hint still hides, nothing else happens.
    Tutorial_ingame::tutorial_ingame_script = nullptr;
    hint->set_active(true);
    eng.run_frames(1);
    EXPECT_FALSE(hint->active_self());
}

// Car-follow: behind and above the target; an obstacle on the mask pulls the rig in.
// The car-follow switch belongs to the hero's controller; here the frame step is driven by
// hand with the rig's own frame update off, so the rotation step does not run as well.
struct CarFollow : RigTest {
    CarFollow() { look->set_enabled(false); }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            eng.frame(1.0f / 60);
            look->Car_Follow_Method();
        }
    }
    float arm() const {
        return (rig->transform().position() -
                (hero->transform().position() + Vec3{0, look->height, 0}))
            .magnitude();
    }
};

TEST_F(CarFollow, TrailsBehindAndAboveAtThePitchAngle) {
    look->m_AutoTargetPlayer = false;
    look->m_UpdateType = AbstractTargetFollower::UpdateType::ManualUpdate;
    look->SetTarget(hero);
    hero->transform().set_euler_angles({0, 90, 0});  // facing +X
    pivot->transform().set_local_euler_angles({10, 0, 0});
    run(240);
    const Vec3 e = rig->transform().euler_angles();
    EXPECT_NEAR(e.x, 20.0f, 0.01f);
    EXPECT_NEAR(e.y, 90.0f, 0.01f);
    EXPECT_NEAR(arm(), 5.0f, 1e-4f);
    // Behind (toward -X) and above.
    EXPECT_LT(rig->transform().position().x, hero->transform().position().x - 4.0f);
    EXPECT_GT(rig->transform().position().y, look->height);
    EXPECT_TRUE(pivot->transform().local_rotation() == Quat::identity());
}

TEST_F(CarFollow, ObstacleOnTheMaskPullsTheRigIn) {
    look->m_AutoTargetPlayer = false;
    look->m_UpdateType = AbstractTargetFollower::UpdateType::ManualUpdate;
    hero->transform().set_position({0, 0, 0});
    look->SetTarget(hero);
    look->smooth = 0;  // as while aiming: straight to the angles
    GameObject* wall = GameObject::create("wall");
    wall->set_layer(9);
    wall->transform().set_position({0, 2, -3.1f});
    wall->add_component<BoxCollider>()->set_size({20, 10, 0.2f});  // near face at z = -3

    struct Case {
        std::uint32_t mask;
        float wall_z;
        float expected;
    };
    const float cos20 = std::cos(20.0f * kDeg2Rad);
    for (Case c : {Case{0, -3.1f, 5.0f},                       // nothing on the mask
                   Case{layers::bit(9), -3.1f, 3.0f / cos20},  // pulled in to the wall
                   Case{layers::bit(2), -3.1f, 5.0f},          // other layer
                   Case{layers::bit(9), -8.1f, 5.0f}}) {       // wall beyond the arm
        look->lineOfSightMask = c.mask;
        wall->transform().set_position({0, 2, c.wall_z});
        run(5);
        EXPECT_NEAR(arm(), c.expected, 1e-3f) << "mask " << c.mask << " wall " << c.wall_z;
    }
}

// While the hero drives, the frame step trails the car and the stick no longer turns the rig;
// the physics-step follow still runs, and the frame step's position wins. On foot again the
// view goes on from the car's heading, level.
TEST_F(RigTest, CarSwitchReplacesTheRotationStep) {
    look->m_TurnSmoothing = 0;
    look->m_AutoTargetPlayer = false;
    look->SetTarget(hero);
    hero->transform().set_rotation(Quat::euler(0, 90, 0));  // the car heads along +X
    look->m_TiltAngle = 30;
    hold_mouse(1, 1);
    Player_Tps_Controller::switch_camera_towards_car = true;
    eng.run_frames(240);
    Player_Tps_Controller::switch_camera_towards_car = false;
    EXPECT_NEAR(look->m_LookAngle, 90.0f, 1e-2f);
    EXPECT_FLOAT_EQ(look->m_TiltAngle, 0.0f);
    const Vec3 origin = hero->transform().position() + Vec3{0, look->height, 0};
    const Vec3 expected = origin + Quat::euler(20, 90, 0) * Vec3::back() * look->distance;
    EXPECT_LT((rig->transform().position() - expected).magnitude(), 1e-2f);
    eng.run_frames(1);
    EXPECT_NEAR(look->m_LookAngle, 91.5f, 1e-2f);  // on foot again, turned by the stick
}

TEST_F(RigTest, PointerLockOnCreationReappliedOnReleaseAndUndoneOnDeactivation) {
    GameObject* other = GameObject::create("locked rig");
    auto* locked_look = [&] {
        // m_LockCursor is a scene value read at creation: set it on an inactive object first.
        other->set_active(false);
        auto* l = other->add_component<FreeLookCam>();
        l->m_LockCursor = true;
        other->set_active(true);
        return l;
    }();
    EXPECT_EQ(cursor::lock_state(), cursor::LockMode::Locked);
    EXPECT_FALSE(cursor::visible());
    cursor::set_lock_state(cursor::LockMode::None);  // e.g. the inspector freed the pointer
    eng.run_frames(2);
    EXPECT_EQ(cursor::lock_state(), cursor::LockMode::None);  // no release yet
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    in.handle_event(e);
    eng.run_frames(1);
    e.type = SDL_MOUSEBUTTONUP;
    in.handle_event(e);
    eng.run_frames(1);
    EXPECT_EQ(cursor::lock_state(), cursor::LockMode::Locked);
    other->set_active(false);
    EXPECT_EQ(cursor::lock_state(), cursor::LockMode::None);
    EXPECT_TRUE(cursor::visible());
    (void)locked_look;
}

}  // namespace

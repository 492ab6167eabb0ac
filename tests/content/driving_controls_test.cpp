// Taking, driving and leaving a car, and flying, with the keyboard and with a gamepad alone,
// over the real scene "first": the hero walks up to a traffic car held in its lane, the drive
// key (E; a pad's north button) takes him in, Race and the steering drive it along the street,
// the same key puts him back on foot, and the fly key (G; the west button) starts and ends a
// flight. The keys press the on-screen buttons, which stay hidden while the devices are in use.
#include <SDL2/SDL.h>

#include <cmath>
#include <string>

#include "first_scene_fixture.h"
#include "traffic_helpers.h"
#include "game/camera/free_look_cam.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/main_car_ai_script.h"

namespace {
using content::testing::FirstScene;
using content::testing::nearest_driven_car;
using engine::GameObject;
using engine::Vec3;

// Brought up before the scene's engine and down after it, so the input system closes its pad
// while SDL still knows it.
struct ControllerSubsystem {
    bool up = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    ~ControllerSubsystem() { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
};

enum class Control { Forward, Race, Left, Right, Take, Fly };

// One way of playing: holds or lets go of each control through the device's own events.
struct Device {
    const char* name;
    bool pad;
};

class DrivingControls : public ::testing::TestWithParam<Device> {
protected:
    ControllerSubsystem sdl;
    FirstScene s;
    SDL_Joystick* joy = nullptr;
    SDL_JoystickID joy_id = -1;

    ~DrivingControls() override {
        if (!joy) return;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == joy_id) SDL_JoystickDetachVirtual(i);
        SDL_JoystickClose(joy);
        pump();
    }
    void plug_pad() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "Test pad";
        const int index = SDL_JoystickAttachVirtualEx(&d);
        ASSERT_GE(index, 0) << SDL_GetError();
        joy_id = SDL_JoystickGetDeviceInstanceID(index);
        joy = SDL_JoystickOpen(index);
        ASSERT_NE(joy, nullptr) << SDL_GetError();
        frames(1);
        ASSERT_TRUE(engine::input::gamepad_connected());
    }
    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) s.in->handle_event(e);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            pump();
            s.frames(1);
        }
    }
    void set(Control c, bool down) {
        if (GetParam().pad) {
            if (c == Control::Forward) {  // the left stick, pushed all the way up
                SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, down ? -32768 : 0);
                return;
            }
            const int b = c == Control::Race    ? SDL_CONTROLLER_BUTTON_DPAD_UP
                          : c == Control::Left  ? SDL_CONTROLLER_BUTTON_DPAD_LEFT
                          : c == Control::Right ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT
                          : c == Control::Take  ? SDL_CONTROLLER_BUTTON_Y
                                                : SDL_CONTROLLER_BUTTON_X;
            SDL_JoystickSetVirtualButton(joy, b, down ? 1 : 0);
            return;
        }
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = c == Control::Forward || c == Control::Race ? SDLK_w
                           : c == Control::Left                        ? SDLK_a
                           : c == Control::Right                       ? SDLK_d
                           : c == Control::Take                        ? SDLK_e
                                                                       : SDLK_g;
        s.in->handle_event(e);
    }
    void press(Control c) {
        set(c, true);
        frames(2);
        set(c, false);
        frames(2);
    }
    template <class Done>
    bool run_until(float seconds, Done done) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
};

float yaw_of(Vec3 d) { return std::atan2(d.x, d.z) * 57.29578f; }


bool drawn(const engine::Ref<GameObject>& button) { return button->get_component<engine::Image>()->is_active_and_enabled(); }

}  // namespace

TEST_P(DrivingControls, TakesDrivesAndLeavesACarAndFliesWithNoTouch) {
    ASSERT_TRUE(sdl.up) << SDL_GetError();
    ASSERT_TRUE(s.loaded);
    if (GetParam().pad) plug_pad();
    frames(240);  // the pools place traffic round the hero
    Player_Tps_Controller* c = s.controller();
    GameObject* hero = s.hero();
    main_car_ai_script* car = nearest_driven_car(hero->transform().position());
    ASSERT_NE(car, nullptr) << "no traffic near the hero";
    car->isbrake = true;  // held in its lane, as at a red light
    frames(120);

    // The hero 6 m behind the car's door side, facing along it.
    engine::Transform& ct = car->transform();
    const Vec3 fwd = Vec3{ct.forward().x, 0, ct.forward().z}.normalized();
    const Vec3 start = ct.position() + Vec3{-fwd.z, 0, fwd.x} * 1.6f - fwd * 6.0f;
    hero->transform().set_position({start.x, hero->transform().position().y, start.z});
    hero->transform().set_rotation(engine::Quat::euler(0, yaw_of(fwd), 0));
    c->rb->set_velocity({});
    c->free_look_cam_script->m_LookAngle = yaw_of(fwd);
    frames(10);

    // Walk up until the drive button is offered; it is there for the key, not drawn.
    set(Control::Forward, true);
    ASSERT_TRUE(run_until(6, [&] { return c->car.car_drive_btn->active_self(); })) << "never reached the seat";
    set(Control::Forward, false);
    EXPECT_FALSE(drawn(c->car.car_drive_btn));
    EXPECT_FALSE(engine::input::touch_controls_visible());
    frames(10);
    press(Control::Take);
    ASSERT_TRUE(run_until(8, [&] { return static_cast<bool>(Player_Tps_Controller::switch_camera_towards_car); }))
        << "not seated: walking " << c->car.go_towards_car_door << " drive " << c->car.Drive;
    EXPECT_TRUE(car->check_player);
    EXPECT_TRUE(c->car.car_exit_btn->active_in_hierarchy());
    EXPECT_FALSE(drawn(c->car.car_exit_btn));

    // Flight belongs to the hero on foot: its key does nothing at the wheel.
    press(Control::Fly);
    EXPECT_FALSE(Player_Tps_Controller::isflying);

    // Along the street with a touch of left and right.
    const Vec3 from = ct.position();
    set(Control::Race, true);
    frames(120);
    set(Control::Left, true);
    frames(30);
    set(Control::Left, false);
    set(Control::Right, true);
    frames(30);
    set(Control::Right, false);
    frames(60);
    set(Control::Race, false);
    frames(120);
    EXPECT_GT((ct.position() - from).magnitude(), 10.0f) << "the car hardly moved";
    EXPECT_TRUE(c->car.Drive);

    // The same key gets him out.
    press(Control::Take);
    ASSERT_TRUE(run_until(6, [&] { return !c->car.Drive; })) << "still in the car";
    EXPECT_EQ(hero->transform().parent(), nullptr);
    EXPECT_FALSE(car->check_player);
    EXPECT_TRUE(c->car.player_control_ui->active_self());

    // And on foot the fly key starts a flight and ends it.
    press(Control::Fly);
    EXPECT_TRUE(Player_Tps_Controller::isflying);
    EXPECT_TRUE(c->movement.flyoff_btn->active_self());
    press(Control::Fly);
    EXPECT_FALSE(Player_Tps_Controller::isflying);
    EXPECT_TRUE(c->movement.flyon_btn->active_self());
}

INSTANTIATE_TEST_SUITE_P(Devices, DrivingControls,
                         ::testing::Values(Device{"Keyboard", false}, Device{"Gamepad", true}),
                         [](const auto& info) { return std::string(info.param.name); });

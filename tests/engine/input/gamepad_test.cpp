// The gamepad path of the input layer, driven by SDL's virtual game controllers: devices
// arriving and leaving through SDL's own events, what each control drives, the dead zone,
// press edges, and the on-screen controls hiding while a pad is in use.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/pointer.h"

using namespace engine;

namespace {

constexpr Sint16 kFull = 32767, kFullNeg = -32768;
// Sticks in [-1, 1] as SDL axis units.
Sint16 stick(float v) { return static_cast<Sint16>(v * 32767.0f); }
// A virtual controller's trigger rests at the bottom of the joystick axis range; the game
// controller reads [-32768, 32767] as [0, 32767].
Sint16 trigger(float v) { return static_cast<Sint16>(-32768.0f + v * 65535.0f); }
Sint16 rest(int axis) {
    return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT
               ? kFullNeg
               : 0;
}

// Brings the game controller subsystem up before the engine exists and down after it is gone,
// so the input system closes its pad while SDL still knows it.
struct ControllerSubsystem {
    bool up = false;
    ControllerSubsystem() {
        up = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (!up) ADD_FAILURE() << "game controller subsystem: " << SDL_GetError();
    }
    ~ControllerSubsystem() { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
};

// A virtual pad: the test's own joystick handle sets its state.
struct Pad {
    SDL_JoystickID id = -1;
    SDL_Joystick* joy = nullptr;
    void axis(int a, Sint16 v) const { ASSERT_EQ(SDL_JoystickSetVirtualAxis(joy, a, v), 0) << SDL_GetError(); }
    void button(int b, bool down) const {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joy, b, down ? 1 : 0), 0) << SDL_GetError();
    }
};

class PadJumpReader : public Behaviour {
    NIMBUS_COMPONENT(PadJumpReader, Behaviour)
public:
    int frame_downs = 0, frame_ups = 0, step_downs = 0, step_ups = 0, steps = 0;
    void fixed_update() override {
        ++steps;
        step_downs += input::get_button_down("Jump");
        step_ups += input::get_button_up("Jump");
    }
    void update() override {
        frame_downs += input::get_button_down("Jump");
        frame_ups += input::get_button_up("Jump");
    }
};
NIMBUS_REGISTER(PadJumpReader) {}

struct GamepadTest : ControllerSubsystem, ::testing::Test {
    Engine eng;
    Input& in = eng.system<Input>();
    std::vector<Pad> attached;

    GamepadTest() {
        log::set_echo(false);
        log::clear();
        ui::set_screen_size(1280, 720);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    ~GamepadTest() override {
        while (!attached.empty()) {
            Pad p = attached.back();
            unplug(p);
        }
        pump();
    }

    // Plugs in a virtual game controller. The input system only learns of it from events.
    Pad plug(const char* name = "Test pad") {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = name;
        Pad p;
        const int index = SDL_JoystickAttachVirtualEx(&d);
        if (index < 0) {
            ADD_FAILURE() << "attach: " << SDL_GetError();
            return p;
        }
        EXPECT_TRUE(SDL_IsGameController(index));
        p.id = SDL_JoystickGetDeviceInstanceID(index);
        p.joy = SDL_JoystickOpen(index);
        EXPECT_NE(p.joy, nullptr) << SDL_GetError();
        attached.push_back(p);
        return p;
    }
    void unplug(Pad& p) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == p.id) {
                EXPECT_EQ(SDL_JoystickDetachVirtual(i), 0) << SDL_GetError();
                break;
            }
        if (p.joy) SDL_JoystickClose(p.joy);
        p.joy = nullptr;
        std::erase_if(attached, [&](const Pad& a) { return a.id == p.id; });
    }
    // What the runner does between frames: SDL polls the devices and hands over its events.
    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) in.handle_event(e);
    }
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) {
            pump();
            eng.run_frames(1, dt);
        }
    }
    void touch() {
        SDL_Event e{};
        e.type = SDL_FINGERDOWN;
        e.tfinger.fingerId = 7;
        e.tfinger.x = e.tfinger.y = 0.5f;
        in.handle_event(e);
        e.type = SDL_FINGERUP;
        in.handle_event(e);
    }
};

// Everything a pad can drive, at rest.
void expect_neutral(const char* when) {
    SCOPED_TRACE(when);
    for (const char* a : input::kAxisNames) {
        EXPECT_EQ(input::get_axis(a), 0.0f) << a;
        EXPECT_EQ(input::get_axis_raw(a), 0.0f) << a;
    }
    for (const char* b : input::kButtonNames) EXPECT_FALSE(input::get_button(b)) << b;
    EXPECT_FALSE(input::action_stick_held());
    EXPECT_FALSE(input::move_stick_held());
    EXPECT_FALSE(input::get_key(input::kCrouchKey));
}

}  // namespace

// --------------------------------------------------------------- devices

TEST_F(GamepadTest, PluggingInOpensThePadThroughItsEventAndUnpluggingClosesIt) {
    EXPECT_FALSE(input::gamepad_connected());
    Pad p = plug();
    EXPECT_FALSE(input::gamepad_connected());  // nothing until SDL's events are handed over
    frames(1);
    ASSERT_TRUE(input::gamepad_connected());
    EXPECT_TRUE(log::contains("gamepad connected: Test pad"));

    // Held everything, then pulled out mid-press.
    p.axis(SDL_CONTROLLER_AXIS_LEFTX, kFull);
    p.axis(SDL_CONTROLLER_AXIS_RIGHTY, kFullNeg);
    p.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull);
    p.button(SDL_CONTROLLER_BUTTON_A, true);
    p.button(SDL_CONTROLLER_BUTTON_LEFTSTICK, true);
    frames(3);
    ASSERT_TRUE(input::get_button("Jump"));
    ASSERT_TRUE(input::action_stick_held());
    ASSERT_EQ(input::get_axis("Horizontal"), 1.0f);

    unplug(p);
    frames(1);
    EXPECT_FALSE(input::gamepad_connected());
    EXPECT_TRUE(log::contains("gamepad disconnected"));
    expect_neutral("the frame after unplugging");
    EXPECT_TRUE(input::get_button_up("Jump"));
    EXPECT_TRUE(input::get_key_up(input::kCrouchKey));
    frames(2);
    expect_neutral("later");

    // Plugged back in, it is a new device (a new instance id) and drives again.
    Pad again = plug();
    frames(1);
    ASSERT_TRUE(input::gamepad_connected());
    again.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    frames(1);
    EXPECT_TRUE(input::get_button_down("Flash"));
}

// A pad attached before the input system starts is found by open_gamepads().
TEST_F(GamepadTest, PadAlreadyAttachedIsOpenedAtStart) {
    Pad p = plug();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // its arrival went to nobody
    in.open_gamepads();
    ASSERT_TRUE(input::gamepad_connected());
    frames(1);  // a late arrival event must not open it twice
    p.button(SDL_CONTROLLER_BUTTON_A, true);
    frames(1);
    EXPECT_TRUE(input::get_button_down("Jump"));
    unplug(p);
    frames(1);
    EXPECT_FALSE(input::gamepad_connected());
}

// One pad drives at a time. Unplugging a pad that is not in use leaves the one in use alone;
// unplugging the one in use hands over to a pad still attached.
TEST_F(GamepadTest, SecondPadTakesOverWhenTheFirstIsUnplugged) {
    Pad first = plug("First pad");
    frames(1);
    Pad second = plug("Second pad");
    Pad third = plug("Third pad");
    frames(1);
    ASSERT_TRUE(input::gamepad_connected());
    EXPECT_TRUE(log::contains("gamepad connected: First pad"));
    EXPECT_FALSE(log::contains("gamepad connected: Second pad"));

    second.button(SDL_CONTROLLER_BUTTON_A, true);
    first.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    frames(1);
    EXPECT_FALSE(input::get_button("Jump"));
    EXPECT_TRUE(input::get_button("Run"));

    unplug(third);
    frames(1);
    EXPECT_TRUE(input::get_button("Run"));
    EXPECT_FALSE(input::get_button("Jump"));

    unplug(first);
    frames(1);
    ASSERT_TRUE(input::gamepad_connected());
    EXPECT_TRUE(log::contains("gamepad connected: Second pad"));
    EXPECT_FALSE(input::get_button("Run"));
    EXPECT_TRUE(input::get_button("Jump"));

    unplug(second);
    frames(1);
    EXPECT_FALSE(input::gamepad_connected());
    expect_neutral("no pad left");
}

// --------------------------------------------------------------- what each control drives

struct ControlCase {
    const char* name = "";
    int axis = -1;  // SDL_GameControllerAxis moved, or -1
    Sint16 value = 0;
    int button = -1;  // SDL_GameControllerButton pressed, or -1
    // expected
    float horizontal = 0, vertical = 0, look_x = 0, look_y = 0;
    std::vector<const char*> buttons{};
    bool action = false;
    int key = 0;  // the key code it presses, or 0
};
constexpr int kPadKeys[] = {input::kCrouchKey, input::kDriveKey, input::kFlyKey};

class GamepadControls : public GamepadTest, public ::testing::WithParamInterface<ControlCase> {};

// Each control drives exactly what it is documented to drive and nothing else, hides the
// on-screen controls, and lets go cleanly when released.
TEST_P(GamepadControls, DrivesItsAxisButtonOrFlagAndNothingElse) {
    const ControlCase c = GetParam();
    Pad p = plug();
    frames(1);
    ASSERT_TRUE(input::gamepad_connected());
    ASSERT_TRUE(input::touch_controls_visible());

    if (c.axis >= 0) p.axis(c.axis, c.value);
    if (c.button >= 0) p.button(c.button, true);
    frames(1);

    const float axes[input::kAxisCount] = {c.horizontal, c.vertical, c.look_x, c.look_y};
    for (int i = 0; i < input::kAxisCount; ++i) {
        EXPECT_NEAR(input::get_axis_raw(input::kAxisNames[i]), axes[i], 1e-4) << input::kAxisNames[i];
        EXPECT_NEAR(input::get_axis(input::kAxisNames[i]), axes[i], 1e-4) << input::kAxisNames[i];
    }
    for (const char* b : input::kButtonNames) {
        const bool want = std::find_if(c.buttons.begin(), c.buttons.end(), [&](const char* x) {
                              return std::string(x) == b;
                          }) != c.buttons.end();
        EXPECT_EQ(input::get_button(b), want) << b;
        EXPECT_EQ(input::get_button_down(b), want) << b;
    }
    EXPECT_EQ(input::action_stick_held(), c.action);
    EXPECT_FALSE(input::move_stick_held());  // that flag belongs to the on-screen stick
    for (int k : kPadKeys) {
        EXPECT_EQ(input::get_key(k), c.key == k) << k;
        EXPECT_EQ(input::get_key_down(k), c.key == k) << k;
    }
    EXPECT_FALSE(input::touch_controls_visible());

    if (c.axis >= 0) p.axis(c.axis, rest(c.axis));
    if (c.button >= 0) p.button(c.button, false);
    frames(1);
    expect_neutral("released");
    for (const char* b : c.buttons) EXPECT_TRUE(input::get_button_up(b)) << b;
    for (int k : kPadKeys) EXPECT_EQ(input::get_key_up(k), c.key == k) << k;
}

ControlCase axis_case(const char* name, int axis, Sint16 v, ControlCase expect) {
    expect.name = name;
    expect.axis = axis;
    expect.value = v;
    return expect;
}
ControlCase button_case(const char* name, int button, ControlCase expect) {
    expect.name = name;
    expect.button = button;
    return expect;
}

INSTANTIATE_TEST_SUITE_P(
    Controls, GamepadControls,
    ::testing::Values(
        // Left stick: the move axes, and past half way the driving buttons too.
        axis_case("LeftStickRight", SDL_CONTROLLER_AXIS_LEFTX, kFull, {.horizontal = 1, .buttons = {"Right"}}),
        axis_case("LeftStickLeft", SDL_CONTROLLER_AXIS_LEFTX, kFullNeg, {.horizontal = -1, .buttons = {"Left"}}),
        axis_case("LeftStickUp", SDL_CONTROLLER_AXIS_LEFTY, kFullNeg, {.vertical = 1, .buttons = {"Race"}}),
        axis_case("LeftStickDown", SDL_CONTROLLER_AXIS_LEFTY, kFull, {.vertical = -1, .buttons = {"Brake"}}),
        axis_case("LeftStickPartWayRight", SDL_CONTROLLER_AXIS_LEFTX, stick(0.4f), {.horizontal = 0.4f}),
        axis_case("LeftStickPartWayUp", SDL_CONTROLLER_AXIS_LEFTY, stick(-0.4f), {.vertical = 0.4f}),
        // Right stick: the camera axes, up looking up as the mouse does.
        axis_case("RightStickRight", SDL_CONTROLLER_AXIS_RIGHTX, kFull, {.look_x = 1}),
        axis_case("RightStickLeftPartWay", SDL_CONTROLLER_AXIS_RIGHTX, stick(-0.6f), {.look_x = -0.6f}),
        axis_case("RightStickUp", SDL_CONTROLLER_AXIS_RIGHTY, kFullNeg, {.look_y = 1}),
        axis_case("RightStickDown", SDL_CONTROLLER_AXIS_RIGHTY, kFull, {.look_y = -1}),
        // Right trigger past half way: the action stick. The left trigger does nothing.
        axis_case("RightTriggerFull", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull, {.action = true}),
        axis_case("RightTriggerPastHalf", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, trigger(0.6f), {.action = true}),
        axis_case("RightTriggerLight", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, trigger(0.4f), {}),
        axis_case("LeftTrigger", SDL_CONTROLLER_AXIS_TRIGGERLEFT, kFull, {}),
        button_case("LeftBumper", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {.buttons = {"Run"}}),
        button_case("RightBumper", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {.buttons = {"Flash"}}),
        button_case("SouthButton", SDL_CONTROLLER_BUTTON_A, {.buttons = {"Jump"}}),
        button_case("DpadUp", SDL_CONTROLLER_BUTTON_DPAD_UP, {.buttons = {"Race"}}),
        button_case("DpadDown", SDL_CONTROLLER_BUTTON_DPAD_DOWN, {.buttons = {"Brake"}}),
        button_case("DpadLeft", SDL_CONTROLLER_BUTTON_DPAD_LEFT, {.buttons = {"Left"}}),
        button_case("DpadRight", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {.buttons = {"Right"}}),
        button_case("LeftStickClick", SDL_CONTROLLER_BUTTON_LEFTSTICK, {.key = input::kCrouchKey}),
        button_case("NorthButton", SDL_CONTROLLER_BUTTON_Y, {.key = input::kDriveKey}),
        button_case("WestButton", SDL_CONTROLLER_BUTTON_X, {.key = input::kFlyKey}),
        button_case("EastButton", SDL_CONTROLLER_BUTTON_B, {}),
        button_case("RightStickClick", SDL_CONTROLLER_BUTTON_RIGHTSTICK, {}),
        button_case("Start", SDL_CONTROLLER_BUTTON_START, {})),
    [](const auto& info) { return std::string(info.param.name); });

// --------------------------------------------------------------- dead zone

struct DeadZoneCase {
    const char* name;
    float dead_zone;
    int axis;
    float deflection;  // of the stick, in [-1, 1]
    const char* reads; // the axis it drives
    float expect;      // 0 inside the dead zone
};

class GamepadDeadZone : public GamepadTest, public ::testing::WithParamInterface<DeadZoneCase> {};

// Small deflections (a worn stick drifting) read 0 and leave the on-screen controls shown;
// just past the dead zone the stick reads its own value, not a rescaled one.
TEST_P(GamepadDeadZone, SmallDeflectionsReadZero) {
    const DeadZoneCase c = GetParam();
    in.gamepad_dead_zone = c.dead_zone;
    Pad p = plug();
    frames(1);
    touch();
    p.axis(c.axis, stick(c.deflection));
    frames(3);
    EXPECT_NEAR(input::get_axis_raw(c.reads), c.expect, 1e-4);
    EXPECT_NEAR(input::get_axis(c.reads), c.expect, 1e-4);
    EXPECT_EQ(input::touch_controls_visible(), c.expect == 0.0f);
    for (const char* b : input::kButtonNames) EXPECT_FALSE(input::get_button(b)) << b;
}

INSTANTIATE_TEST_SUITE_P(
    Deflections, GamepadDeadZone,
    ::testing::Values(DeadZoneCase{"LeftXDrift", 0.2f, SDL_CONTROLLER_AXIS_LEFTX, 0.1f, "Horizontal", 0},
                      DeadZoneCase{"LeftXJustInside", 0.2f, SDL_CONTROLLER_AXIS_LEFTX, -0.19f, "Horizontal", 0},
                      DeadZoneCase{"LeftYJustInside", 0.2f, SDL_CONTROLLER_AXIS_LEFTY, 0.19f, "Vertical", 0},
                      DeadZoneCase{"RightXDrift", 0.2f, SDL_CONTROLLER_AXIS_RIGHTX, -0.15f, "Mouse X", 0},
                      DeadZoneCase{"RightYDrift", 0.2f, SDL_CONTROLLER_AXIS_RIGHTY, 0.15f, "Mouse Y", 0},
                      DeadZoneCase{"LeftXJustPast", 0.2f, SDL_CONTROLLER_AXIS_LEFTX, 0.22f, "Horizontal", 0.22f},
                      DeadZoneCase{"RightYJustPast", 0.2f, SDL_CONTROLLER_AXIS_RIGHTY, -0.22f, "Mouse Y", 0.22f},
                      DeadZoneCase{"WiderZoneHoldsMore", 0.3f, SDL_CONTROLLER_AXIS_LEFTX, 0.25f, "Horizontal", 0},
                      DeadZoneCase{"NarrowerZoneLetsThrough", 0.05f, SDL_CONTROLLER_AXIS_LEFTX, 0.1f, "Horizontal",
                                   0.1f}),
    [](const auto& info) { return std::string(info.param.name); });

// --------------------------------------------------------------- press edges

struct PressCase {
    int fps;
    float fixed_step;
};

class GamepadPress : public GamepadTest, public ::testing::WithParamInterface<PressCase> {};

// A held south button is "pressed" once for frame code and once for physics-step code, and
// "released" once, whether frames run no physics step or several.
TEST_P(GamepadPress, SouthButtonPressSeenExactlyOnce) {
    const PressCase c = GetParam();
    const float dt = 1.0f / static_cast<float>(c.fps);
    time::set_fixed_delta_time(c.fixed_step);
    auto* reader = GameObject::create("reader")->add_component<PadJumpReader>();
    Pad p = plug();
    frames(2, dt);
    p.button(SDL_CONTROLLER_BUTTON_A, true);
    frames(c.fps / 2, dt);  // half a second held
    EXPECT_TRUE(input::get_button("Jump"));
    p.button(SDL_CONTROLLER_BUTTON_A, false);
    frames(c.fps / 2, dt);
    ASSERT_GT(reader->steps, 0);
    EXPECT_EQ(reader->frame_downs, 1);
    EXPECT_EQ(reader->frame_ups, 1);
    EXPECT_EQ(reader->step_downs, 1);
    EXPECT_EQ(reader->step_ups, 1);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, GamepadPress,
                         ::testing::Values(PressCase{30, 0.005f}, PressCase{60, 0.02f}, PressCase{144, 0.02f}),
                         [](const auto& info) { return std::to_string(info.param.fps) + "fps"; });

// A tap that goes down and up between two frames still counts as one frame of press, as a
// key tapped between frames does; and a press repeated in the next frames counts each time.
TEST_F(GamepadTest, SouthButtonTappedBetweenFramesStillCountsOnce) {
    auto* reader = GameObject::create("reader")->add_component<PadJumpReader>();
    Pad p = plug();
    frames(1);
    p.button(SDL_CONTROLLER_BUTTON_A, true);
    pump();  // SDL sees it go down...
    p.button(SDL_CONTROLLER_BUTTON_A, false);
    pump();  // ...and up, before the frame reads the pad
    frames(1);
    EXPECT_TRUE(input::get_button_down("Jump"));
    EXPECT_FALSE(input::touch_controls_visible());
    frames(1);
    EXPECT_FALSE(input::get_button("Jump"));
    EXPECT_TRUE(input::get_button_up("Jump"));
    frames(3);
    EXPECT_EQ(reader->frame_downs, 1);
    EXPECT_EQ(reader->frame_ups, 1);

    // Two taps in two frames are two presses.
    for (int i = 0; i < 2; ++i) {
        p.button(SDL_CONTROLLER_BUTTON_A, true);
        pump();
        p.button(SDL_CONTROLLER_BUTTON_A, false);
        frames(2);
    }
    EXPECT_EQ(reader->frame_downs, 3);
    EXPECT_EQ(reader->frame_ups, 3);
}

// --------------------------------------------------------------- on-screen controls

// A pad in use hides the on-screen controls; a touch brings them back until the pad is used
// again. Drift inside the dead zone and a pad merely sitting there do not count as use.
TEST_F(GamepadTest, PadUseHidesOnScreenControlsAndATouchBringsThemBack) {
    Pad p = plug();
    frames(2);
    EXPECT_TRUE(input::touch_controls_visible());  // plugging in alone is not use

    p.button(SDL_CONTROLLER_BUTTON_A, true);
    frames(1);
    EXPECT_FALSE(input::touch_controls_visible());
    touch();
    frames(1);
    EXPECT_TRUE(input::touch_controls_visible());
    frames(5);  // still held, but no new use
    EXPECT_TRUE(input::touch_controls_visible());
    p.button(SDL_CONTROLLER_BUTTON_A, false);
    frames(1);
    EXPECT_TRUE(input::touch_controls_visible());  // letting go is not use

    p.axis(SDL_CONTROLLER_AXIS_LEFTY, stick(0.1f));
    frames(1);
    EXPECT_TRUE(input::touch_controls_visible());
    p.axis(SDL_CONTROLLER_AXIS_LEFTY, kFull);
    frames(1);
    EXPECT_FALSE(input::touch_controls_visible());
    touch();
    frames(1);
    EXPECT_TRUE(input::touch_controls_visible());

    p.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull);
    frames(1);
    EXPECT_FALSE(input::touch_controls_visible());
    touch();
    frames(1);
    EXPECT_TRUE(input::touch_controls_visible());
}

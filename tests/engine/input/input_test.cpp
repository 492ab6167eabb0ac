// The input layer: scripted timelines, press edges as the frame and the physics step see
// them, device events, and the on-screen sticks and buttons through the UI's pointer path.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/touch_controls.h"
#include "engine/ui/cursor.h"
#include "engine/ui/pointer.h"
#include "engine/ui/widgets.h"

using namespace engine;

namespace {

// Records every "Jump" edge each reader saw, with the frame and physics step it was seen in.
class JumpReader : public Behaviour {
    NIMBUS_COMPONENT(JumpReader, Behaviour)
public:
    struct Seen {
        std::uint64_t frame, step;
    };
    std::vector<Seen> step_downs, step_ups, frame_downs, frame_ups;
    std::vector<Seen> steps;  // every physics step run
    void fixed_update() override {
        Seen s{time::frame_count(), engine::detail::fixed_step_counter()};
        steps.push_back(s);
        if (input::get_button_down("Jump")) step_downs.push_back(s);
        if (input::get_button_up("Jump")) step_ups.push_back(s);
    }
    void update() override {
        Seen s{time::frame_count(), engine::detail::fixed_step_counter()};
        if (input::get_button_down("Jump")) frame_downs.push_back(s);
        if (input::get_button_up("Jump")) frame_ups.push_back(s);
    }
    // The first physics step run in `frame` or later.
    std::uint64_t first_step_from(std::uint64_t frame) const {
        for (const Seen& s : steps)
            if (s.frame >= frame) return s.step;
        return 0;
    }
};
NIMBUS_REGISTER(JumpReader) {}

input::ScriptEntry at(double t, const std::function<void(input::ScriptState&)>& fill = {}) {
    input::ScriptEntry e;
    e.at = t;
    if (fill) fill(e.state);
    return e;
}
std::uint32_t bit(const char* button) { return input::button_bit(input::button_index(button)); }

struct InputTest : ::testing::Test {
    Engine eng;
    Input& in = eng.system<Input>();
    InputTest() {
        log::set_echo(false);
        log::clear();
        ui::set_screen_size(1280, 720);
    }
    void frames(int n, float dt = 1.0f / 60) { eng.run_frames(n, dt); }
};

SDL_Event key_event(Uint32 type, SDL_Keycode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = code;
    return e;
}
SDL_Event finger_event(Uint32 type, SDL_FingerID id, float px_x, float px_y, Vec2 screen = {1280, 720}) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = px_x / screen.x;
    e.tfinger.y = 1.0f - px_y / screen.y;  // SDL's origin is the top left
    return e;
}

}  // namespace

// --------------------------------------------------------------- press edges, frame rates

struct EdgeCase {
    int fps;
    float fixed_step;
};

class PressEdges : public InputTest, public ::testing::WithParamInterface<EdgeCase> {};

// A one-frame press and a held press each reach a physics-step reader exactly once, in the
// first step run at or after the frame of the edge, and a frame reader exactly once, whether
// frames run no step (144 fps), one (60) or several (30, and a 5 ms fixed step).
TEST_P(PressEdges, SeenExactlyOncePerReader) {
    const EdgeCase c = GetParam();
    time::set_fixed_delta_time(c.fixed_step);
    auto* reader = GameObject::create("reader")->add_component<JumpReader>();
    in.play({
        at(0.0),
        at(0.25, [](auto& s) { s.pressed = bit("Jump"); }),  // one frame only
        at(0.5),
        at(1.0, [](auto& s) { s.held = bit("Jump"); }),
        at(1.3),
    });
    frames(2 * c.fps, 1.0f / static_cast<float>(c.fps));

    ASSERT_EQ(reader->frame_downs.size(), 2u);
    ASSERT_EQ(reader->frame_ups.size(), 2u);
    ASSERT_EQ(reader->step_downs.size(), 2u);
    ASSERT_EQ(reader->step_ups.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(reader->step_downs[i].step, reader->first_step_from(reader->frame_downs[i].frame))
            << "press " << i;
        EXPECT_EQ(reader->step_ups[i].step, reader->first_step_from(reader->frame_ups[i].frame))
            << "release " << i;
    }
    // The one-frame press really was one frame long; the held one lasted 0.3 s.
    EXPECT_EQ(reader->frame_ups[0].frame, reader->frame_downs[0].frame + 1);
    EXPECT_NEAR(static_cast<double>(reader->frame_ups[1].frame - reader->frame_downs[1].frame) / c.fps, 0.3,
                1.5 / c.fps);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, PressEdges,
                         ::testing::Values(EdgeCase{30, 0.02f}, EdgeCase{60, 0.02f},
                                           EdgeCase{144, 0.02f}, EdgeCase{30, 0.005f},
                                           EdgeCase{144, 0.005f}),
                         [](const auto& info) {
                             return std::to_string(info.param.fps) + "fps_" +
                                    std::to_string(static_cast<int>(info.param.fixed_step * 1000)) + "ms";
                         });

// A press in a frame with no physics step is carried to the next frame's step.
TEST_F(InputTest, PressInAFrameWithoutAStepCarriesToTheNextStep) {
    auto* reader = GameObject::create("reader")->add_component<JumpReader>();
    time::set_fixed_delta_time(0.02f);
    in.play({at(0, [](auto& s) { s.pressed = bit("Jump"); })});
    frames(1, 0.01f);  // 10 ms: no step yet
    EXPECT_TRUE(reader->steps.empty());
    EXPECT_EQ(reader->frame_downs.size(), 1u);
    frames(1, 0.01f);  // the accumulator reaches 20 ms: one step, Jump no longer held
    ASSERT_EQ(reader->steps.size(), 1u);
    ASSERT_EQ(reader->step_downs.size(), 1u);
    EXPECT_EQ(reader->step_downs[0].frame, 2u);
    EXPECT_FALSE(input::get_button("Jump"));
}

// --------------------------------------------------------------- timeline state

TEST_F(InputTest, TimelineEntriesSetTheWholeStateUntilTheNext) {
    in.play({
        at(0, [](auto& s) {
            s.axes = {0.5f, -1.0f, 0.25f, 0.0f};
            s.held = bit("Run") | bit("Race");
            s.keys = {input::kCrouchKey};
            s.move_stick = true;
        }),
        at(0.5, [](auto& s) { s.action_stick = true; }),
    });
    frames(1);
    EXPECT_FLOAT_EQ(input::get_axis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(input::get_axis_raw("Vertical"), -1.0f);
    EXPECT_FLOAT_EQ(input::get_axis("Mouse X"), 0.25f);
    EXPECT_TRUE(input::get_button_down("Run"));
    EXPECT_TRUE(input::get_key_down(99));
    frames(28);  // still inside the first entry
    EXPECT_TRUE(input::get_button("Run"));
    EXPECT_TRUE(input::get_button("Race"));
    EXPECT_FALSE(input::get_button("Flash"));
    EXPECT_FALSE(input::get_button_down("Run"));
    EXPECT_TRUE(input::get_key(99));
    EXPECT_FALSE(input::get_key(100));
    EXPECT_TRUE(input::move_stick_held());
    EXPECT_FALSE(input::action_stick_held());
    EXPECT_FALSE(in.script_finished());

    frames(2);  // frame 31 starts at 0.5 s: the second entry clears what it does not name
    EXPECT_EQ(input::get_axis("Horizontal"), 0.0f);
    EXPECT_FALSE(input::get_button("Run"));
    EXPECT_FALSE(input::get_key(99));
    EXPECT_TRUE(input::get_key_up(99));
    EXPECT_TRUE(input::get_button_up("Run"));
    EXPECT_FALSE(input::move_stick_held());
    EXPECT_TRUE(input::action_stick_held());
    EXPECT_TRUE(in.script_finished());
}

TEST_F(InputTest, EntryTakesEffectInTheFrameThatStartsAtItsTime) {
    in.play({at(0.5, [](auto& s) { s.held = bit("Brake"); })});
    frames(30);  // frames start at 0, 1/60, ..., 29/60
    EXPECT_FALSE(input::get_button("Brake"));
    frames(1);   // starts at 30/60 = 0.5 s
    EXPECT_TRUE(input::get_button_down("Brake"));
}

TEST_F(InputTest, UnknownNamesReadNeutralAndWarnOnce) {
    in.play({at(0, [](auto& s) { s.held = bit("Jump"); })});
    frames(1);
    EXPECT_FALSE(input::get_button("jump"));
    EXPECT_FALSE(input::get_button("jump"));
    EXPECT_EQ(input::get_axis("Horizontal "), 0.0f);
    int warnings = 0;
    for (const auto& l : log::lines()) warnings += l.warning && l.text.find("'jump'") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(log::contains("unknown axis 'Horizontal '"));
}

// --------------------------------------------------------------- devices

TEST_F(InputTest, KeyboardDrivesMoveAxesAndButtons) {
    in.handle_event(key_event(SDL_KEYDOWN, SDLK_w));
    in.handle_event(key_event(SDL_KEYDOWN, SDLK_LSHIFT));
    frames(1);
    EXPECT_EQ(input::get_axis_raw("Vertical"), 1.0f);
    // The smoothed axis ramps at 3 units per second.
    EXPECT_NEAR(input::get_axis("Vertical"), 3.0f / 60, 1e-6);
    EXPECT_TRUE(input::get_button("Run"));
    EXPECT_TRUE(input::get_button("Race"));
    frames(30);
    EXPECT_EQ(input::get_axis("Vertical"), 1.0f);
    EXPECT_FALSE(input::touch_controls_visible());

    // Reversing snaps through zero instead of gliding back.
    in.handle_event(key_event(SDL_KEYUP, SDLK_w));
    in.handle_event(key_event(SDL_KEYDOWN, SDLK_s));
    frames(1);
    EXPECT_EQ(input::get_axis_raw("Vertical"), -1.0f);
    EXPECT_NEAR(input::get_axis("Vertical"), -3.0f / 60, 1e-6);
}

TEST_F(InputTest, KeyTappedBetweenFramesStillCountsForOneFrame) {
    in.handle_event(key_event(SDL_KEYDOWN, SDLK_c));
    in.handle_event(key_event(SDL_KEYUP, SDLK_c));
    in.handle_event(key_event(SDL_KEYDOWN, SDLK_SPACE));
    in.handle_event(key_event(SDL_KEYUP, SDLK_SPACE));
    frames(1);
    EXPECT_TRUE(input::get_key_down(input::kCrouchKey));
    EXPECT_TRUE(input::get_button_down("Jump"));
    frames(1);
    EXPECT_FALSE(input::get_key(input::kCrouchKey));
    EXPECT_TRUE(input::get_key_up(input::kCrouchKey));
    EXPECT_TRUE(input::get_button_up("Jump"));
}

TEST_F(InputTest, LeftMouseAwayFromWidgetsIsTheActionStickAndMotionTurnsTheCamera) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100;
    down.button.y = 100;
    in.handle_event(down);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 120;
    move.motion.y = 95;
    move.motion.xrel = 20;
    move.motion.yrel = -5;
    in.handle_event(move);
    frames(1);
    EXPECT_TRUE(input::action_stick_held());
    EXPECT_TRUE(input::get_mouse_button_down(0));
    EXPECT_NEAR(input::get_axis("Mouse X"), 2.0f, 1e-5);  // 20 px at 0.1 per px
    EXPECT_NEAR(input::get_axis("Mouse Y"), 0.5f, 1e-5);  // SDL's y grows downwards
    frames(1);
    EXPECT_EQ(input::get_axis("Mouse X"), 0.0f);  // motion is per frame
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    in.handle_event(up);
    frames(1);
    EXPECT_FALSE(input::action_stick_held());
    EXPECT_TRUE(input::get_mouse_button_up(0));
}

// Without a button held, motion turns the camera only while the cursor is locked.
TEST_F(InputTest, FreeMouseMotionLooksOnlyWithTheCursorLocked) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.xrel = 10;
    for (bool locked : {false, true}) {
        cursor::set_lock_state(locked ? cursor::LockMode::Locked : cursor::LockMode::None);
        in.handle_event(move);
        frames(1);
        EXPECT_FLOAT_EQ(input::get_axis("Mouse X"), locked ? 1.0f : 0.0f) << locked;
        EXPECT_FALSE(input::action_stick_held());
    }
    cursor::set_lock_state(cursor::LockMode::None);
}

// --------------------------------------------------------------- on-screen controls

namespace {

// A canvas with a stick under a parent of the given name, its rectangle centred at `centre`.
struct StickRig {
    input::TouchStick* stick = nullptr;
    GameObject* parent = nullptr;
};
GameObject* canvas() {
    static Ref<GameObject> c;
    if (!c || !c->scene() || !c->scene()->is_live()) {
        GameObject* go = GameObject::create("Canvas");
        go->add_component<Canvas>();
        auto* rt = go->add_component<RectTransform>();
        rt->anchor_min = {0, 0};
        rt->anchor_max = {1, 1};
        rt->size_delta = {0, 0};
        c = go;
    }
    return c.get();
}
GameObject* widget(const std::string& name, Transform* parent, Vec2 centre, Vec2 size) {
    GameObject* go = GameObject::create(name);
    go->transform().set_parent(parent);
    auto* rt = go->add_component<RectTransform>();
    rt->anchor_min = rt->anchor_max = {0, 0};
    rt->pivot = {0.5f, 0.5f};
    rt->anchored_position = centre;
    rt->size_delta = size;
    return go;
}
StickRig stick_under(const std::string& parent_name, Vec2 centre) {
    StickRig r;
    r.parent = widget(parent_name, &canvas()->transform(), centre, {300, 300});
    // The parent rectangle is at the same spot, so the stick sits at its parent's centre.
    GameObject* s = widget("Stick", &r.parent->transform(), {150, 150}, {200, 200});
    s->add_component<Image>();
    r.stick = s->add_component<input::TouchStick>();
    return r;
}

}  // namespace

struct RoleCase {
    const char* parent;
    bool move, action;
};

class StickRoles : public InputTest, public ::testing::WithParamInterface<RoleCase> {};

// "Move" exactly drives the move axes and flag; a name containing "Rotate" the camera axes
// and the action flag; anything else nothing. Release clears the flag.
TEST_P(StickRoles, ParentNameDecidesWhatTheStickDrives) {
    const RoleCase c = GetParam();
    StickRig rig = stick_under(c.parent, {300, 200});
    frames(1);
    ASSERT_TRUE(ui::pointer_down(1, {300, 200}));
    ui::pointer_drag(1, {300 + 45, 200 - 90});  // half right, full down (radius 90 px)
    frames(1);
    const Vec2 v = rig.stick->value();
    EXPECT_NEAR(v.x, 0.4472f, 1e-3);  // clamped to the unit disc
    EXPECT_NEAR(v.y, -0.8944f, 1e-3);
    EXPECT_EQ(input::move_stick_held(), c.move);
    EXPECT_EQ(input::action_stick_held(), c.action);
    EXPECT_EQ(input::get_axis("Horizontal") != 0.0f, c.move);
    EXPECT_EQ(input::get_axis("Mouse Y") != 0.0f, c.action);
    if (c.move) {
        EXPECT_NEAR(input::get_axis_raw("Vertical"), -0.8944f, 1e-3);
    }
    if (c.action) {
        EXPECT_NEAR(input::get_axis("Mouse X"), 0.4472f, 1e-3);
    }

    ui::pointer_up(1, {345, 110});
    frames(1);
    EXPECT_FALSE(input::move_stick_held());
    EXPECT_FALSE(input::action_stick_held());
    EXPECT_EQ(input::get_axis("Horizontal"), 0.0f);
    EXPECT_EQ(input::get_axis("Mouse X"), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Parents, StickRoles,
                         ::testing::Values(RoleCase{"Move", true, false},
                                           RoleCase{"Rotate", false, true},
                                           RoleCase{"CameraRotateArea", false, true},
                                           RoleCase{"MoveStick", false, false},
                                           RoleCase{"move", false, false},
                                           RoleCase{"Panel", false, false}),
                         [](const auto& info) { return std::string(info.param.parent); });

// Two thumbs through SDL finger events: the left one on the move stick, the right one on
// the camera stick, while a third finger drags free screen (the camera too).
TEST_F(InputTest, SeveralFingersAtOnce) {
    StickRig move = stick_under("Move", {200, 200});
    StickRig rotate = stick_under("Rotate", {1080, 200});
    frames(1);
    in.handle_event(finger_event(SDL_FINGERDOWN, 11, 200, 200));
    in.handle_event(finger_event(SDL_FINGERDOWN, 12, 1080, 200));
    in.handle_event(finger_event(SDL_FINGERMOTION, 11, 200, 290));   // full up
    in.handle_event(finger_event(SDL_FINGERMOTION, 12, 1035, 200));  // half left
    frames(1);
    EXPECT_TRUE(input::touch_controls_visible());
    EXPECT_TRUE(input::move_stick_held());
    EXPECT_TRUE(input::action_stick_held());
    EXPECT_NEAR(input::get_axis("Vertical"), 1.0f, 1e-4);
    EXPECT_NEAR(input::get_axis("Mouse X"), -0.5f, 1e-4);
    EXPECT_TRUE(input::get_mouse_button(0));  // the first finger is pointer button 0

    in.handle_event(finger_event(SDL_FINGERUP, 11, 200, 290));
    frames(1);
    EXPECT_FALSE(input::move_stick_held());
    EXPECT_TRUE(input::action_stick_held());
    EXPECT_FALSE(move.stick->pressed());
    EXPECT_TRUE(rotate.stick->pressed());

    // Deactivating the stick's panel releases it.
    rotate.parent->set_active(false);
    frames(1);
    EXPECT_FALSE(input::action_stick_held());
    EXPECT_EQ(input::get_axis("Mouse X"), 0.0f);
}

TEST_F(InputTest, KeyboardHidesOnScreenControlsAndATouchBringsThemBack) {
    EXPECT_TRUE(input::touch_controls_visible());
    in.handle_event(key_event(SDL_KEYDOWN, SDLK_a));
    frames(1);
    EXPECT_FALSE(input::touch_controls_visible());
    in.handle_event(finger_event(SDL_FINGERDOWN, 3, 640, 360));
    frames(1);
    EXPECT_TRUE(input::touch_controls_visible());
}

TEST_F(InputTest, OnScreenButtonHoldsItsNamedButtonAndCountsAQuickTap) {
    GameObject* b = widget("JumpBtn", &canvas()->transform(), {1200, 100}, {100, 100});
    b->add_component<Image>();
    b->add_component<input::TouchButton>()->button = "Jump";
    frames(1);
    ASSERT_TRUE(ui::pointer_down(2, {1200, 100}));
    frames(1);
    EXPECT_TRUE(input::get_button_down("Jump"));
    frames(3);
    EXPECT_TRUE(input::get_button("Jump"));
    ui::pointer_up(2, {1200, 100});
    frames(1);
    EXPECT_TRUE(input::get_button_up("Jump"));
    // Down and up before the next frame: still one frame of press.
    ui::pointer_down(2, {1200, 100});
    ui::pointer_up(2, {1200, 100});
    frames(1);
    EXPECT_TRUE(input::get_button_down("Jump"));
    frames(1);
    EXPECT_FALSE(input::get_button("Jump"));
}

// A scripted click goes down and up through the pointer path and runs the button's handler.
class ClickCounter : public Behaviour {
    NIMBUS_COMPONENT(ClickCounter, Behaviour)
public:
    int clicks = 0;
    std::string last;
    void pressed(std::string arg) {
        ++clicks;
        last = arg;
    }
};
NIMBUS_REGISTER(ClickCounter) { t.method("pressed", &ClickCounter::pressed); }

TEST_F(InputTest, ScriptedClickReachesTheButtonHandlerOnce) {
    GameObject* counter_go = GameObject::create("counter");
    auto* counter = counter_go->add_component<ClickCounter>();
    GameObject* b = widget("PlayButton", &canvas()->transform(), {640, 360}, {200, 80});
    b->add_component<Image>();
    b->add_component<Button>()->add_handler(counter_go, "pressed", CallArg("play"));
    GameObject* hidden = widget("HiddenButton", &canvas()->transform(), {100, 600}, {100, 50});
    hidden->add_component<Button>()->add_handler(counter_go, "pressed", CallArg("hidden"));
    hidden->set_active(false);
    in.play({at(0.1, [](auto& s) { s.clicks = {"PlayButton"}; }),
             at(0.2, [](auto& s) { s.clicks = {"HiddenButton"}; })});
    frames(30);
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_EQ(counter->last, "play");
    EXPECT_TRUE(log::contains("no active button named 'HiddenButton'"));
}

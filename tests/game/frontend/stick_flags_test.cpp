// The two stick flags mirror the input layer in every phase of the frame they change in.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/frontend/touch_joystick_optimise.h"

namespace {
using namespace engine;

// A scripted input plays stick states by time while a probe component samples the two static
// flags, side by side with the input layer's own answers, in every fixed and late update. The
// samples are gathered during the run and compared afterwards. The fixture sets both flags to true
// first, so a false reading has to be written by the code under test.
struct Seen {
    bool move, action, input_move, input_action;
};

class FlagReader : public Behaviour {
    NIMBUS_COMPONENT(FlagReader, Behaviour)
  public:
    std::vector<Seen> fixed, late;
    // All four values are read in one call, so a differing pair means the flag lagged behind the
    // input at that moment. The brace order must follow the members of Seen.
    static Seen now() {
        return {Touch_joystick_optimise::move_joystick_touch,
                Touch_joystick_optimise::action_joystick_touch, input::move_stick_held(),
                input::action_stick_held()};
    }
    void fixed_update() override { fixed.push_back(now()); }
    void late_update() override { late.push_back(now()); }
};
NIMBUS_REGISTER(FlagReader) {}

input::ScriptEntry at(double t, bool move, bool action) {
    input::ScriptEntry e;
    e.at = t;
    e.state.move_stick = move;
    e.state.action_stick = action;
    return e;
}

struct StickFlags : ::testing::Test {
    Engine eng;
    StickFlags() {
        log::set_echo(false);
        Touch_joystick_optimise::move_joystick_touch = true;  // stale from an earlier scene
        Touch_joystick_optimise::action_joystick_touch = true;
    }
};

TEST_F(StickFlags, MirrorTheInputLayerBeforePhysicsAndLateUpdate) {
    Input& in = eng.system<Input>();
    GameObject::create("flags")->add_component<Touch_joystick_optimise>();
    auto* reader = GameObject::create("reader")->add_component<FlagReader>();
    in.play({at(0, true, false), at(0.2, false, true), at(0.4, true, true), at(0.6, false, false)});
    // 48 frames make 0.8 s, which leaves about 12 frames after the release at 0.6 s for the last
    // sample to read false.
    eng.run_frames(48, 1.0f / 60);  // a physics step every frame or so (0.02 s fixed step)

    ASSERT_FALSE(reader->late.empty());
    ASSERT_FALSE(reader->fixed.empty());
    int move_frames = 0, action_frames = 0;
    for (const auto* list : {&reader->fixed, &reader->late})
        for (const Seen& s : *list) {
            EXPECT_EQ(s.move, s.input_move);
            EXPECT_EQ(s.action, s.input_action);
        }
    // Late updates come once a frame, so they can be counted as frames; fixed steps run at their
    // own rate.
    for (const Seen& s : reader->late) {
        move_frames += s.move;
        action_frames += s.action;
    }
    // Each state held for about 12 frames; both on in the third.
    EXPECT_NEAR(move_frames, 24, 2);
    EXPECT_NEAR(action_frames, 24, 2);
    EXPECT_FALSE(reader->late.back().move || reader->late.back().action);
}

TEST_F(StickFlags, InstallWithoutAComponentAndNoInputLayerReadsFalse) {
    Touch_joystick_optimise::install();
    Touch_joystick_optimise::install();  // idempotent
    eng.run_frames(1);
    EXPECT_FALSE(Touch_joystick_optimise::move_joystick_touch);
    EXPECT_FALSE(Touch_joystick_optimise::action_joystick_touch);
}

}  // namespace

// The two shake routines: offsets from their table, drawn vertical first; restore at the end;
// scaled time; a shake ended by deactivation of its caller; overlapping shakes.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "game/effects/camera_shake_effect_action.h"
#include "support/shared_state.h"

namespace {
using namespace engine;

// The caller: shakes run on it, as the player's recoil and melee hits start them.
class ShakeCaller : public Behaviour {
    NIMBUS_COMPONENT(ShakeCaller, Behaviour)
};
NIMBUS_REGISTER(ShakeCaller) {}

bool same(Vec3 a, Vec3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

struct ShakeTest : ::testing::Test {
    Engine eng;
    GameObject* rig = nullptr;
    GameObject* shaken = nullptr;
    camera_shake_effect_action* shaker = nullptr;
    ShakeCaller* caller = nullptr;
    const Vec3 rest{0.0f, 1.5f, -4.0f};

    ShakeTest() {
        log::set_echo(false);
        testsupport::reset_shared_state();
        random::seed(7);
        rig = GameObject::create("rig");
        rig->transform().set_position({5, 0, 5});
        shaken = GameObject::create("camera");
        shaken->transform().set_parent(&rig->transform());
        shaken->transform().set_local_position(rest);
        shaker = shaken->add_component<camera_shake_effect_action>();
        caller = GameObject::create("player")->add_component<ShakeCaller>();
    }
    Vec3 offset() const { return shaken->transform().local_position() - rest; }
    // Frames until the shaken object is back at `where` and the caller runs no routine.
    int frames_until_done(int limit = 10000) {
        int n = 0;
        while (caller->running_routines() > 0 && n < limit) {
            eng.frame(1.0f / 60);
            ++n;
        }
        return n;
    }
};

TEST_F(ShakeTest, FirstInstanceIsShakeitcam) {
    GameObject::create("other")->add_component<camera_shake_effect_action>();
    EXPECT_EQ(camera_shake_effect_action::shakeitcam.get(), shaker);
}

struct Table {
    const char* name;
    Routine (*start)(camera_shake_effect_action&, float);
    float v_min, v_max, h_min, h_max;
};
const Table kTables[] = {
    {"shake", [](camera_shake_effect_action& s, float d) { return s.shake(d); }, 0.008f, 0.015f,
     0.01f, 0.02f},
    {"shake_melee", [](camera_shake_effect_action& s, float d) { return s.shake_melee(d); }, 0.03f,
     0.06f, 0.03f, 0.038f},
};

// Every frame a fresh offset up and to the right, never summed, vertical drawn first; back
// to rest exactly when the time is up.
TEST_F(ShakeTest, OffsetsComeFromTheTableVerticalFirstAndRestoreExactly) {
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.name);
        random::seed(11);
        const float first_v = random::range(t.v_min, t.v_max);
        const float first_h = random::range(t.h_min, t.h_max);
        random::seed(11);
        caller->start_routine(t.start(*shaker, 0.5f));
        // The first step runs at once (rounding: the rest height is 1.5).
        EXPECT_NEAR(offset().y, first_v, 1e-6f);
        EXPECT_NEAR(offset().x, first_h, 1e-6f);
        Vec3 last = offset();
        int changed = 0;
        for (int i = 0; i < 20; ++i) {
            eng.frame(1.0f / 60);
            const Vec3 o = offset();
            EXPECT_GE(o.y, t.v_min);
            EXPECT_LE(o.y, t.v_max);
            EXPECT_GE(o.x, t.h_min);
            EXPECT_LE(o.x, t.h_max);
            EXPECT_FLOAT_EQ(o.z, 0.0f);
            changed += !(o == last);
            last = o;
        }
        EXPECT_GE(changed, 19);
        frames_until_done();
        EXPECT_TRUE(same(shaken->transform().local_position(), rest));
    }
}

TEST_F(ShakeTest, DurationZeroOrLessNeverMovesAndDrawsNothing) {
    for (float d : {0.0f, -1.0f}) {
        const random::State before = random::state();
        caller->start_routine(shaker->shake_melee(d));
        EXPECT_EQ(caller->running_routines(), 0) << d;
        EXPECT_TRUE(same(shaken->transform().local_position(), rest)) << d;
        EXPECT_EQ(random::state(), before) << d;
    }
}

// Elapsed time is game time: at scale 0.1 a 0.1 s shake lasts a second of real time; at
// scale 0 it goes on until time runs again.
TEST_F(ShakeTest, LastsInScaledTimeAndGoesOnWhileTimeIsFrozen) {
    caller->start_routine(shaker->shake(0.1f));
    const int normal = frames_until_done();
    EXPECT_GE(normal, 5);
    EXPECT_LE(normal, 7);

    // The first step counts the frame's game time, so let a slow frame pass first.
    time::set_time_scale(0.1f);
    eng.frame(1.0f / 60);
    caller->start_routine(shaker->shake(0.1f));
    const int slow = frames_until_done();
    EXPECT_GE(slow, 59);
    EXPECT_LE(slow, 61);

    time::set_time_scale(0.0f);
    eng.frame(1.0f / 60);
    caller->start_routine(shaker->shake(0.1f));
    for (int i = 0; i < 300; ++i) eng.frame(1.0f / 60);
    EXPECT_EQ(caller->running_routines(), 1);
    EXPECT_GT(offset().y, 0.0f);
    time::set_time_scale(1.0f);
    EXPECT_LE(frames_until_done(), 7);
    EXPECT_TRUE(same(shaken->transform().local_position(), rest));
}

TEST_F(ShakeTest, DeactivatingTheCallerStopsTheShakeWhereItIs) {
    caller->start_routine(shaker->shake_melee(1.0f));
    eng.run_frames(3);
    const Vec3 held = shaken->transform().local_position();
    ASSERT_FALSE(held == rest);
    caller->game_object()->set_active(false);
    eng.run_frames(120);
    EXPECT_EQ(caller->running_routines(), 0);
    EXPECT_TRUE(same(shaken->transform().local_position(), held));
}

// A second shake records the displaced position. Ending after the first, it restores that
// displaced position; ending before it, the first restores the true rest.
TEST_F(ShakeTest, OverlappingShakesRestoreWhatEachRecorded) {
    auto* second_caller = GameObject::create("gun")->add_component<ShakeCaller>();
    struct Case {
        float first, second;
        bool ends_offset;
    };
    for (Case c : {Case{0.1f, 0.5f, true}, Case{0.5f, 0.1f, false}}) {
        shaken->transform().set_local_position(rest);
        caller->start_routine(shaker->shake(c.first));
        eng.run_frames(2);
        const Vec3 displaced = shaken->transform().local_position();
        second_caller->start_routine(shaker->shake(c.second));
        for (int i = 0; i < 120; ++i) eng.frame(1.0f / 60);
        ASSERT_EQ(caller->running_routines() + second_caller->running_routines(), 0);
        if (c.ends_offset) {
            EXPECT_TRUE(same(shaken->transform().local_position(), displaced));
            EXPECT_FALSE(shaken->transform().local_position() == rest);
        } else {
            EXPECT_TRUE(same(shaken->transform().local_position(), rest));
        }
    }
}

TEST_F(ShakeTest, ShakerDestroyedMidShakeEndsQuietly) {
    caller->start_routine(shaker->shake(1.0f));
    eng.run_frames(2);
    destroy(shaken);
    eng.run_frames(90);
    EXPECT_EQ(caller->running_routines(), 0);
}

TEST_F(ShakeTest, StartsByNameOnTheShaker) {
    shaker->start_routine("shake_melee", CallArg(0.2f));
    EXPECT_GE(offset().y, 0.03f);
    eng.run_frames(30);
    EXPECT_TRUE(same(shaken->transform().local_position(), rest));
}

}  // namespace

// Routines, delayed calls and time.
#include <cmath>

#include "core_fixture.h"

using namespace engine;
using namespace coretest;

namespace {
class RoutineTest : public CoreTest {
protected:
    Probe* live_probe(const std::string& label) {
        GameObject* go = GameObject::create(label);
        Probe* p = go->add_component<Probe>();
        // The label is set once add_component has returned, so lines written while the component
        // was being added do not carry it.
        p->label = label;
        return p;
    }
    int count(const std::string& line) const {
        int n = 0;
        for (const auto& l : trace.lines) n += (l == line);
        return n;
    }
};

// Exercises two ways of reusing a routine: one wait object awaited many times, and a routine that
// starts itself again by name.
struct Counter : Behaviour {
    NIMBUS_COMPONENT(Counter, Behaviour)
public:
    int resumed = 0;
    Routine reuse_wait(float s, int times) {
        // The same object serves each pass, so a wait has to start its full time afresh at each
        // co_await rather than keep its first deadline.
        WaitForSeconds w(s);
        for (int i = 0; i < times; ++i) {
            co_await w;
            ++resumed;
        }
    }
    Routine restart_self();
    int restarts = 0;
};
Routine Counter::restart_self() {
    ++restarts;
    co_await wait_seconds(0.1f);
    // With a fresh Counter the body runs three times: the first two runs start a successor after
    // their wait, and the third finds restarts at 3 and ends the chain. The registration below is
    // what makes the name resolve.
    if (restarts < 3) start_routine("restart_self");
}
NIMBUS_REGISTER(Counter) { t.routine("restart_self", &Counter::restart_self); }
}  // namespace

TEST_F(RoutineTest, DeactivationStopsRoutinesForGoodWhileDelayedCallsStillFire) {
    Probe* p = live_probe("r");
    p->start_routine("ticker");
    p->invoke("ping", 0.1f);
    frames(2);
    // One tick from the start itself and one from each of the two frames.
    EXPECT_EQ(count("r.tick"), 3);
    p->game_object()->set_active(false);
    frames(10);
    EXPECT_EQ(count("r.tick"), 3);
    // The delay of 0.1 s is six frames of 1/60 s, so it falls due after the object went inactive.
    EXPECT_EQ(p->pings, 1);  // landed on the inactive object
    p->game_object()->set_active(true);
    frames(5);
    EXPECT_EQ(count("r.tick"), 3);  // does not resume on re-activation
    EXPECT_EQ(p->running_routines(), 0);
}

TEST_F(RoutineTest, DelayedCallsGoOnWhenTheBehaviourIsDisabled) {
    Probe* p = live_probe("d");
    p->invoke("ping", 0.05f);
    p->set_enabled(false);
    frames(5);
    EXPECT_EQ(p->pings, 1);
}

TEST_F(RoutineTest, DelayZeroFiresOnTheNextFrameAndStackedCallsAllFire) {
    Probe* p = live_probe("z");
    frames(1);
    p->invoke("ping", 0.0f);
    p->invoke("ping", 0.0f);
    p->invoke("ping", 0.0f);
    // Even a zero delay does not run the method inside invoke.
    EXPECT_EQ(p->pings, 0);
    frames(1);
    EXPECT_EQ(p->pings, 3);
    frames(3);
    EXPECT_EQ(p->pings, 3);
}

TEST_F(RoutineTest, CancelInvokeDropsEveryPendingCallOfThatName) {
    Probe* p = live_probe("c");
    p->invoke("ping", 0.1f);
    p->invoke("ping", 0.2f);
    EXPECT_TRUE(p->is_invoking("ping"));
    p->cancel_invoke("ping");
    EXPECT_FALSE(p->is_invoking("ping"));
    frames(30);
    EXPECT_EQ(p->pings, 0);
}

TEST_F(RoutineTest, DestructionCancelsDelayedCalls) {
    Probe* p = live_probe("x");
    p->invoke("ping", 0.1f);
    destroy(p->game_object());
    frames(20);
    EXPECT_FALSE(log::contains("has no method"));
}

TEST_F(RoutineTest, TimeScaleZeroStallsTimedWaitsAndDelayedCallsButNotNextFrame) {
    Probe* p = live_probe("t");
    p->start_routine("ticker");
    p->start_routine(p->waiter(0.1f));
    p->invoke("ping", 0.1f);
    time::set_time_scale(0.0f);
    frames(60);
    // The tick at the start plus one for each of the 60 frames; waiting for the next frame does
    // not depend on scaled time.
    EXPECT_EQ(count("t.tick"), 61);
    EXPECT_EQ(count("t.waited"), 0);
    EXPECT_EQ(p->pings, 0);
    EXPECT_EQ(p->fixed_updates, 0);  // no physics steps either
    EXPECT_EQ(time::delta_time(), 0.0f);
    time::set_time_scale(1.0f);
    // No scaled time passed while stalled, so the full 0.1 s is still to run: six frames, plus one
    // for rounding.
    frames(7);
    EXPECT_EQ(count("t.waited"), 1);
    EXPECT_EQ(p->pings, 1);
}

TEST_F(RoutineTest, OneReusedWaitObjectWaitsItsFullTimeEachYield) {
    auto* c = GameObject::create("w")->add_component<Counter>();
    c->start_routine(c->reuse_wait(0.5f, 3));
    frames(29);  // 0.483 s
    EXPECT_EQ(c->resumed, 0);
    frames(2);
    EXPECT_EQ(c->resumed, 1);  // at frame 30
    frames(28);                // frame 59: the second wait began at frame 30
    EXPECT_EQ(c->resumed, 1);
    frames(2);
    EXPECT_EQ(c->resumed, 2);
}

TEST_F(RoutineTest, SeveralInstancesRunSideBySideAndARoutineRestartsItselfByName) {
    Probe* p = live_probe("m");
    p->start_routine(p->waiter(0.1f));
    p->start_routine(p->waiter(0.2f));
    p->start_routine("waiter", CallArg(0.3f));
    EXPECT_EQ(p->running_routines(), 3);
    frames(30);
    EXPECT_EQ(count("m.waited"), 3);

    auto* c = GameObject::create("again")->add_component<Counter>();
    c->start_routine("restart_self");
    frames(60);
    EXPECT_EQ(c->restarts, 3);
}

TEST_F(RoutineTest, UnknownNamesWarnOnceAndDoNothing) {
    Probe* p = live_probe("u");
    p->start_routine("no_such_routine");
    EXPECT_TRUE(log::contains("no routine named 'no_such_routine'"));
    p->invoke("no_such_method", 0.0f);
    frames(2);
    EXPECT_TRUE(log::contains("no method named 'no_such_method'"));
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectDoesNothing) {
    Probe* p = live_probe("i");
    p->game_object()->set_active(false);
    p->start_routine("ticker");
    // A start on an active object would have logged a tick at once, so zero shows the body never
    // ran.
    EXPECT_EQ(count("i.tick"), 0);
    EXPECT_EQ(p->running_routines(), 0);
}

TEST_F(RoutineTest, RepeatingCallFirstAfterDelayThenEveryInterval) {
    Probe* p = live_probe("rep");
    // Lifts the cap above the 10 s frames used below; a smaller maximum would shorten them and
    // spoil the sums.
    time::set_maximum_delta_time(100.0f);
    time::set_fixed_delta_time(10.0f);  // keep the physics loop small at this frame time
    p->invoke_repeating("ping", 250.0f, 250.0f);
    eng.run_frames(24, 10.0f);  // 240 s
    EXPECT_EQ(p->pings, 0);
    // The first call is due at 250 s and the second at 500 s, so 260 s gives one and 510 s gives
    // two.
    eng.run_frames(2, 10.0f);  // 260 s
    EXPECT_EQ(p->pings, 1);
    eng.run_frames(25, 10.0f);  // 510 s
    EXPECT_EQ(p->pings, 2);
}

TEST_F(RoutineTest, FixedStepsFollowTheAccumulatorAndUseTheFixedStepAsFrameTime) {
    Probe* p = live_probe("f");
    frames(1);
    int before = p->fixed_updates;
    // 1/60 s frames with a 0.02 s step: 50 steps per 60 frames.
    frames(60);
    EXPECT_NEAR(p->fixed_updates - before, 50, 1);
    EXPECT_FLOAT_EQ(p->last_fixed_dt, 0.02f);
    // The flash run's setting: time scale 0.25, step 0.25 x 0.02.
    time::set_time_scale(0.25f);
    time::set_fixed_delta_time(0.25f * 0.02f);
    before = p->fixed_updates;
    frames(60);
    // 0.25 s of game time is 50 short steps, plus what the accumulator still held from the
    // longer step (less than 0.02 s, so at most 3 more).
    EXPECT_GE(p->fixed_updates - before, 50);
    // 50 plus 3 makes 53; the bound leaves one more step for rounding.
    EXPECT_LE(p->fixed_updates - before, 54);
    EXPECT_FLOAT_EQ(p->last_fixed_dt, 0.005f);
    EXPECT_NEAR(time::delta_time(), 0.25f / 60.0f, 1e-7f);
}

TEST_F(RoutineTest, FrameTimeIsCappedByTheMaximumThenScaled) {
    time::set_maximum_delta_time(0.1f);
    time::set_time_scale(0.5f);
    // The cap comes first: 1.0 s becomes 0.1, then half of that is 0.05. Scaling first would give
    // 0.5, capped to 0.1.
    eng.frame(1.0f);
    EXPECT_FLOAT_EQ(time::delta_time(), 0.05f);
    // Neither the cap nor the scale touches the unscaled time, and real_time below adds up this
    // raw value.
    EXPECT_FLOAT_EQ(time::unscaled_delta_time(), 1.0f);
    EXPECT_NEAR(time::game_time(), 0.05, 1e-9);
    EXPECT_NEAR(time::real_time(), 1.0, 1e-9);
}

TEST_F(RoutineTest, QualityLevelIsClamped) {
    time::set_quality_level(7);
    EXPECT_EQ(time::quality_level(), 3);
    time::set_quality_level(-1);
    EXPECT_EQ(time::quality_level(), 0);
}

TEST_F(RoutineTest, WaitUntilResumesTheFrameItsConditionHolds) {
    struct Waiter : Behaviour {
        int* flag = nullptr;
        bool done = false;
        Routine run() {
            // The lambda copies the pointer, not the number behind it, so a later change to the
            // caller's int is seen when the condition is polled.
            auto w = wait_until([f = flag] { return *f != 0; });
            co_await w;
            done = true;
            // A condition that already holds does not suspend.
            co_await wait_until([] { return true; });
        }
    };
    int flag = 0;
    auto* w = GameObject::create("w")->add_component<Waiter>();
    // Must be set before the routine starts, since the condition dereferences the copied pointer.
    w->flag = &flag;
    w->start_routine(w->run());
    frames(3);
    EXPECT_FALSE(w->done);
    flag = 1;
    frames(1);
    EXPECT_TRUE(w->done);
    // The second wait was already true, so the routine ended in the same frame.
    EXPECT_EQ(w->running_routines(), 0);
}

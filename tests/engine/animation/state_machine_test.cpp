// State machines: transitions after exit time and blend, what the state tests answer during a
// blend, hooks once per entry and exit, play() by name, interruptions, any-state transitions.
#include "anim_fixture.h"

using namespace engine;

namespace animtest {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Idle (loops, 1 s) -> Reload on "Reloading" after exit time 0.75 with a 0.25 s blend; Reload
// (1 s, no loop) -> Idle at its end with a 0.1 s blend. Both carry the logging hook.
ControllerPtr reload_controller(Interruption rule = Interruption::None) {
    auto hook = std::make_shared<LogHook>();
    ControllerBuilder b("reload");
    b.add_bool("Reloading").add_bool("Hit").add_bool("Stagger").add_bool("Flinch");
    b.add_trigger("Shoot").add_int("Health", 100);
    auto& base = b.base_layer();
    base.state("Idle").clip(simple_clip("idle")).hook(hook);
    base.state("Reload").clip(simple_clip("reload", 1.0f, false)).hook(hook);
    base.state("Hit").clip(simple_clip("hit", 0.5f, false)).hook(hook);
    base.state("Dead").clip(simple_clip("dead", 1.0f, false)).hook(hook);
    base.transition("Idle", "Reload").if_true("Reloading").exit_time(0.75f).duration(0.25f)
        .interruption(rule);
    base.transition("Reload", "Idle").exit_time(1.0f).duration(0.1f);
    base.transition("Idle", "Hit").if_true("Hit").duration(0.1f);
    base.transition("Reload", "Hit").if_true("Hit").duration(0.1f);
    // One-sided ways into Hit: "Stagger" only from Idle, "Flinch" only from Reload.
    base.transition("Idle", "Hit").if_true("Stagger").duration(0.1f);
    base.transition("Reload", "Hit").if_true("Flinch").duration(0.1f);
    base.transition("Hit", "Idle").exit_time(1.0f).duration(0.1f);
    base.any_state_transition("Dead").less("Health", 1).duration(0.2f);
    return b.build();
}

// During a blend, is_in_state / current_state_name / normalized_time answer for the source state
// until the blend ends; is_in_transition, next_state_name and transition_progress tell about the
// destination.
TEST_F(AnimTest, BoolMovesToStateAfterExitTimeAndBlendAndStateTestsAnswerTheSource) {
    Animator* a = character(reload_controller());
    frames(6);  // 0.1 s into Idle
    a->set_bool("Reloading", true);
    // Before the exit point (0.75) nothing happens, whatever the bool says.
    frames(30);
    EXPECT_TRUE(a->is_in_state("Idle"));
    EXPECT_FALSE(a->is_in_transition());
    // Crossing 0.75 starts the blend; during it the state tests still answer Idle.
    int to_blend = 0;
    while (!a->is_in_transition() && to_blend < 60) {
        frames(1);
        ++to_blend;
    }
    EXPECT_NEAR((36 + to_blend) * kDt, 0.75f, 1.01f * kDt);
    frames(5);
    ASSERT_TRUE(a->is_in_transition());
    EXPECT_TRUE(a->is_in_state("Idle"));
    EXPECT_FALSE(a->is_in_state("Reload"));
    EXPECT_EQ(a->current_state_name(), "Idle");
    EXPECT_EQ(a->next_state_name(), "Reload");
    EXPECT_NEAR(a->transition_progress(), 5 * kDt / 0.25f, 1e-4f);
    EXPECT_GT(a->normalized_time(), 0.75f);  // the source's time
    // The 0.25 s blend ends 15 frames after it began: in Reload, at 0.25 of its length.
    frames(9);
    EXPECT_TRUE(a->is_in_transition());
    frames(1);
    EXPECT_TRUE(a->is_in_state("Reload"));
    EXPECT_FALSE(a->is_in_transition());
    EXPECT_NEAR(a->normalized_time(), 0.25f, 1e-4f);
}

TEST_F(AnimTest, BoolClearedBeforeExitPointWaitsForTheNextPass) {
    Animator* a = character(reload_controller());
    frames(30);  // 0.5
    a->set_bool("Reloading", true);
    frames(12);  // 0.7: not yet
    a->set_bool("Reloading", false);
    frames(12);  // crossed 0.75 with the bool clear
    a->set_bool("Reloading", true);
    frames(12);  // 1.1: the bool holds but the exit point of this pass is gone
    EXPECT_FALSE(a->is_in_transition());
    EXPECT_TRUE(a->is_in_state("Idle"));
    frames(30);  // 1.6: past 1.75? no
    EXPECT_FALSE(a->is_in_transition());
    frames(12);  // 1.8: crossed the next pass's exit point
    EXPECT_TRUE(a->is_in_transition());
}

TEST_F(AnimTest, EnterAndExitHooksRunOncePerEntryAndExit) {
    Animator* a = character(reload_controller());
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"enter:Idle"}));  // the default state's entry
    // Three reload cycles.
    for (int cycle = 0; cycle < 3; ++cycle) {
        a->set_bool("Reloading", true);
        while (!a->is_in_state("Reload")) frames(1);
        a->set_bool("Reloading", false);
        while (!a->is_in_state("Idle")) frames(1);
    }
    frames(1);
    EXPECT_EQ(count(calls, "enter:Reload"), 3);
    EXPECT_EQ(count(calls, "exit:Reload"), 3);
    EXPECT_EQ(count(calls, "enter:Idle"), 4);
    EXPECT_EQ(count(calls, "exit:Idle"), 3);
    // Each exit follows its entry, and the source's exit waits for the blend's end.
    std::vector<std::string> first(calls.begin(), calls.begin() + 5);
    EXPECT_EQ(first, (std::vector<std::string>{"enter:Idle", "enter:Reload", "exit:Idle",
                                               "enter:Idle", "exit:Reload"}));
    // Long idle frames add nothing.
    calls.clear();
    frames(200);
    EXPECT_TRUE(calls.empty());
}

TEST_F(AnimTest, InterruptionsKeepOneExitPerEntry) {
    struct Case {
        Interruption rule;
        const char* cause;          // "Hit" opens both sides' ways into Hit, the others one
        bool interrupted;           // whether it cuts the Idle -> Reload blend
        std::string dropped_first;  // the state whose exit the interruption runs
    };
    const Case cases[] = {
        {Interruption::None, "Hit", false, ""},
        {Interruption::CurrentState, "Hit", true, "exit:Reload"},
        {Interruption::NextState, "Hit", true, "exit:Idle"},
        {Interruption::CurrentThenNext, "Hit", true, "exit:Reload"},   // the source wins
        {Interruption::NextThenCurrent, "Hit", true, "exit:Idle"},     // the destination wins
        {Interruption::CurrentThenNext, "Flinch", true, "exit:Idle"},  // falls back to the destination
        {Interruption::NextThenCurrent, "Stagger", true, "exit:Reload"},  // falls back to the source
        {Interruption::CurrentState, "Flinch", false, ""},             // the destination may not
        {Interruption::NextState, "Stagger", false, ""},               // the source may not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.rule)) + " " + c.cause);
        calls.clear();
        GameObject* go = GameObject::create("x");
        Animator* a = go->add_component<Animator>(reload_controller(c.rule));
        frames(44);  // 0.73
        a->set_bool("Reloading", true);
        frames(3);  // blend Idle -> Reload running
        ASSERT_TRUE(a->is_in_transition());
        a->set_bool(c.cause, true);
        const std::size_t mark = calls.size();
        frames(1);
        if (c.interrupted) {
            EXPECT_EQ(a->next_state_name(), "Hit");
            frames(1);
            ASSERT_GT(calls.size(), mark);
            EXPECT_EQ(calls[mark], c.dropped_first);
            EXPECT_EQ(count(calls, "enter:Hit"), 1);
        } else {
            EXPECT_EQ(a->next_state_name(), "Reload");
        }
        a->set_bool(c.cause, false);
        a->set_bool("Reloading", false);
        frames(120);
        EXPECT_TRUE(a->is_in_state("Idle"));
        // Over the whole run every entry has exactly one exit (Idle is entered last).
        frames(1);
        for (const char* s : {"Reload", "Hit"})
            EXPECT_EQ(count(calls, std::string("enter:") + s), count(calls, std::string("exit:") + s))
                << s;
        EXPECT_EQ(count(calls, "enter:Idle"), count(calls, "exit:Idle") + 1);
        destroy(go);
        frames(1);
    }
}

TEST_F(AnimTest, AnyStateTransitionInterruptsAndDoesNotRepeatOnItself) {
    Animator* a = character(reload_controller());
    frames(44);
    a->set_bool("Reloading", true);
    frames(3);
    ASSERT_TRUE(a->is_in_transition());
    a->set_int("Health", 0);
    frames(1);
    EXPECT_EQ(a->next_state_name(), "Dead");
    frames(30);
    EXPECT_TRUE(a->is_in_state("Dead"));
    calls.clear();
    frames(60);  // the condition still holds: no re-entry into Dead
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(a->is_in_state("Dead"));
}

TEST_F(AnimTest, TriggersAreConsumedByTheTransitionThatUsesThem) {
    ControllerBuilder b("t");
    b.add_trigger("Shoot");
    b.base_layer().state("Aim").clip(simple_clip("aim"));
    b.base_layer().state("Fire").clip(simple_clip("fire", 0.2f, false));
    b.base_layer().transition("Aim", "Fire").if_true("Shoot");
    b.base_layer().transition("Fire", "Aim").exit_time(1.0f);
    Animator* a = character(b.build());
    frames(2);
    a->set_trigger("Shoot");
    EXPECT_TRUE(a->get_bool("Shoot"));
    frames(1);
    EXPECT_TRUE(a->is_in_state("Fire"));
    EXPECT_FALSE(a->get_bool("Shoot"));
    frames(30);
    EXPECT_TRUE(a->is_in_state("Aim"));  // fired once only
}

// play(state) without a normalised time on the state the layer is in keeps it playing (no
// restart, no hooks); during a blend it cancels the blend back to the source. Played while
// blending toward that state, it ends the blend there at once. With a normalised time (0 and up)
// the state always restarts at that time, with exit and enter hooks. play() switches the state
// immediately; its hooks run in the next animation pass. An unknown state logs a warning and
// changes nothing.
TEST_F(AnimTest, PlayByNameAsDocumented) {
    Animator* a = character(reload_controller());
    frames(30);
    calls.clear();
    // Replaying the current state without a time keeps it going, with no hooks.
    float t = a->normalized_time();
    a->play("Idle");
    frames(1);
    EXPECT_GT(a->normalized_time(), t);
    EXPECT_TRUE(calls.empty());
    // With a time it restarts there, with exit and enter hooks.
    a->play("Idle", 0, 0.0f);
    EXPECT_EQ(a->normalized_time(), 0.0f);
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"exit:Idle", "enter:Idle"}));
    // Another state switches at once; its hooks run in the next pass.
    calls.clear();
    a->play("Hit");
    EXPECT_TRUE(a->is_in_state("Hit"));
    EXPECT_TRUE(calls.empty());
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"exit:Idle", "enter:Hit"}));
    // Hit leaves on its own at its end.
    frames(40);
    EXPECT_TRUE(a->is_in_state("Idle"));
    // An unknown state warns and changes nothing.
    a->play("NoSuchState");
    EXPECT_TRUE(a->is_in_state("Idle"));
    EXPECT_TRUE(log::contains("NoSuchState"));
    // Played while blending toward it: the blend ends there at once.
    a->play("Idle", 0, 0.7f);
    a->set_bool("Reloading", true);
    frames(4);
    ASSERT_TRUE(a->is_in_transition());
    a->play("Reload");
    EXPECT_TRUE(a->is_in_state("Reload"));
    EXPECT_FALSE(a->is_in_transition());
}

// Unknown parameter names are ignored without a log line (weapon names make parameter names at
// run time). A setter of the wrong kind (set_float on a bool) is ignored too; getters of unknown
// names return false / 0.
TEST_F(AnimTest, UnknownOrMismatchedParametersAreIgnoredSilently) {
    Animator* a = character(reload_controller());
    log::clear();
    a->set_bool("AK47", true);  // a weapon name the controller lacks
    a->set_float("Reloading", 3.0f);  // a bool set as a float
    a->set_int("Nope", 4);
    a->set_float("Nope", 1.0f, 0.1f, kDt);
    a->set_trigger("Nope");
    EXPECT_FALSE(a->get_bool("AK47"));
    EXPECT_FALSE(a->get_bool("Reloading"));
    EXPECT_EQ(a->get_int("Nope"), 0);
    EXPECT_EQ(a->get_float("Nope"), 0.0f);
    EXPECT_EQ(a->get_int("Health"), 100);  // defaults apply
    frames(3);
    EXPECT_TRUE(log::lines().empty());
}

// set_float(name, target, damp_time, delta_time) moves the value like a critically damped
// spring with smoothing time `damp_time` (omega = 2 / damp_time; the step uses the rational
// approximation 1 / (1 + x + 0.48 x^2 + 0.235 x^3) of e^-x with x = omega * delta_time). From
// rest it covers about 59% of the way in one damp time and 91% in two, never overshoots, and
// lands exactly on the target once within 1e-6 of it. delta_time <= 0 changes nothing;
// damp_time <= 0 sets the target at once.
TEST_F(AnimTest, DampedFloatFollowsTheCriticallyDampedSpringAndLandsOnTarget) {
    ControllerBuilder b("d");
    b.add_float("Forward");
    b.base_layer().state("S");
    Animator* a = character(b.build());
    // Fraction of the way covered from rest after n damp times: 1 - (1 + 2n) e^-2n.
    auto covered = [](float n) { return 1.0f - (1.0f + 2.0f * n) * std::exp(-2.0f * n); };
    for (float dt : {1.0f / 30, 1.0f / 60, 1.0f / 120}) {
        SCOPED_TRACE(dt);
        a->set_float("Forward", 0.0f);
        const float damp = 0.1f;
        float prev = 0;
        int steps = static_cast<int>(std::lround(damp / dt));
        for (int i = 0; i < steps; ++i) {
            a->set_float("Forward", 2.0f, damp, dt);
            float v = a->get_float("Forward");
            EXPECT_GE(v, prev);  // monotone
            EXPECT_LE(v, 2.0f);  // never past the target
            prev = v;
        }
        EXPECT_NEAR(a->get_float("Forward") / 2.0f, covered(1.0f), 0.03f);
        for (int i = 0; i < steps; ++i) a->set_float("Forward", 2.0f, damp, dt);
        EXPECT_NEAR(a->get_float("Forward") / 2.0f, covered(2.0f), 0.03f);
        for (int i = 0; i < 20 * steps; ++i) a->set_float("Forward", 2.0f, damp, dt);
        EXPECT_EQ(a->get_float("Forward"), 2.0f);  // exactly
    }
    // Frame time 0 changes nothing; damp time 0 jumps.
    a->set_float("Forward", 5.0f, 0.1f, 0.0f);
    EXPECT_EQ(a->get_float("Forward"), 2.0f);
    a->set_float("Forward", 5.0f, 0.0f, kDt);
    EXPECT_EQ(a->get_float("Forward"), 5.0f);
}

// One damper (its velocity) per parameter; a direct set_float resets that velocity.
TEST_F(AnimTest, EachParameterHasItsOwnDamper) {
    ControllerBuilder b("d");
    b.add_float("Forward").add_float("Turn");
    b.base_layer().state("S");
    Animator* a = character(b.build());
    for (int i = 0; i < 6; ++i) a->set_float("Forward", 1.0f, 0.2f, kDt);
    // Turn starts from rest although Forward's damper is moving.
    a->set_float("Turn", 1.0f, 0.2f, kDt);
    Animator* fresh = character(b.build(), "other");
    fresh->set_float("Turn", 1.0f, 0.2f, kDt);
    EXPECT_EQ(a->get_float("Turn"), fresh->get_float("Turn"));
    // A direct set stops the damper: the next damped step starts from rest again.
    a->set_float("Forward", 0.0f);
    a->set_float("Forward", 1.0f, 0.2f, kDt);
    EXPECT_EQ(a->get_float("Forward"), fresh->get_float("Turn"));
}

TEST_F(AnimTest, OneControllerManyAnimatorsPlayIndependently) {
    ControllerPtr c = reload_controller();
    Animator* a = character(c, "a");
    Animator* b = character(c, "b");
    a->set_bool("Reloading", true);
    frames(90);
    EXPECT_TRUE(a->is_in_state("Reload"));
    EXPECT_TRUE(b->is_in_state("Idle"));
    EXPECT_FALSE(b->get_bool("Reloading"));
}

TEST_F(AnimTest, BuilderRejectsContentMistakes) {
    auto bad = [](auto&& f) {
        ControllerBuilder b("bad");
        b.add_bool("B").add_float("F");
        b.base_layer().state("A");
        b.base_layer().state("B2");
        f(b);
        EXPECT_THROW(b.build(), std::invalid_argument);
    };
    bad([](ControllerBuilder& b) { b.base_layer().transition("A", "Nowhere").if_true("B"); });
    bad([](ControllerBuilder& b) { b.base_layer().transition("A", "B2").if_true("Missing"); });
    bad([](ControllerBuilder& b) { b.base_layer().transition("A", "B2").if_true("F"); });
    bad([](ControllerBuilder& b) { b.base_layer().transition("A", "B2"); });
    bad([](ControllerBuilder& b) { b.base_layer().state("S").blend_1d("B", {{0, simple_clip("c")}}); });
    bad([](ControllerBuilder& b) { b.base_layer().state("A"); });
}

}  // namespace
}  // namespace animtest

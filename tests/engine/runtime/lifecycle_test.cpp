// The app's lifecycle: SDL's app and window events suspend the windowed frame loop and the
// audio, and the way back resumes them without a jump in game time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/runtime/lifecycle.h"
#include "engine/runtime/runtime.h"
#include "probe_scene.h"
#include "support/temp_dir.h"

using namespace engine;
using namespace engine::runtime;

namespace {

SDL_Event app_event(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

SDL_Event window_event(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

struct Step {
    SDL_Event event;
    bool suspended;
};

struct LifecycleCase {
    const char* name;
    bool focus_pauses;
    std::vector<Step> steps;
    std::vector<std::string> told;  // what the observers heard, in order
};

}  // namespace

class LifecycleEvents : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleEvents, SuspendWhileAwayAndResumeOnReturn) {
    const LifecycleCase& c = GetParam();
    std::vector<std::string> told;
    const int id = add_app_event_observer([&](AppEvent e) {
        told.push_back(std::string(app_event_name(e)) + (audio::paused() ? "+paused" : ""));
    });
    {
        Lifecycle life(c.focus_pauses);
        int resumes = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const bool was = life.suspended();
            life.handle(c.steps[i].event);
            EXPECT_EQ(life.suspended(), c.steps[i].suspended) << c.name << ", step " << i + 1;
            EXPECT_EQ(audio::paused(), c.steps[i].suspended) << c.name << ", step " << i + 1;
            const bool resumed = life.take_resumed();
            EXPECT_EQ(resumed, was && !life.suspended()) << c.name << ", step " << i + 1;
            resumes += resumed;
            EXPECT_FALSE(life.take_resumed());  // once per resume
        }
        (void)resumes;
    }
    remove_app_event_observer(id);
    EXPECT_FALSE(audio::paused());  // never left held
    EXPECT_EQ(told, c.told) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, LifecycleEvents,
    ::testing::Values(
        // A phone: the home button, then back.
        LifecycleCase{"phone",
                      false,
                      {{app_event(SDL_APP_WILLENTERBACKGROUND), true},
                       {app_event(SDL_APP_DIDENTERBACKGROUND), true},
                       {app_event(SDL_APP_WILLENTERFOREGROUND), false},
                       {app_event(SDL_APP_DIDENTERFOREGROUND), false}},
                      {"entered_background+paused", "entered_foreground"}},
        // Desktop play: another window takes the focus.
        LifecycleCase{"desktop focus",
                      true,
                      {{window_event(SDL_WINDOWEVENT_FOCUS_LOST), true},
                       {window_event(SDL_WINDOWEVENT_FOCUS_GAINED), false}},
                      {"focus_lost+paused", "focus_gained"}},
        // Minimised while unfocused: back only when both are over.
        LifecycleCase{"minimised",
                      true,
                      {{window_event(SDL_WINDOWEVENT_FOCUS_LOST), true},
                       {window_event(SDL_WINDOWEVENT_MINIMIZED), true},
                       {window_event(SDL_WINDOWEVENT_RESTORED), true},
                       {window_event(SDL_WINDOWEVENT_FOCUS_GAINED), false}},
                      {"focus_lost+paused", "entered_background+paused", "entered_foreground+paused",
                       "focus_gained"}},
        // A run that ends on its own is not paused by focus, only by the background.
        LifecycleCase{"unattended",
                      false,
                      {{window_event(SDL_WINDOWEVENT_FOCUS_LOST), false},
                       {window_event(SDL_WINDOWEVENT_HIDDEN), true},
                       {window_event(SDL_WINDOWEVENT_SHOWN), false},
                       {window_event(SDL_WINDOWEVENT_FOCUS_GAINED), false}},
                      {"focus_lost", "entered_background+paused", "entered_foreground", "focus_gained"}}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

// The whole way through a window: at frame 20 the app goes to the background by SDL's own
// events; while it is away no frame runs and the audio is held; when it comes back, a second
// later, the next frame advances game time by one nominal step, not by the time away.
TEST(WindowedRun, BackgroundSuspendsTheFrameLoopWithoutAJumpInGameTime) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        if (std::getenv("NIMBUS_REQUIRE_DISPLAY")) FAIL() << "no display, but the suite requires one";
        GTEST_SKIP() << "no display";
    }
    testsupport::TempDir d("lifecycle");
    log::set_echo(false);
    probe::register_scene();

    std::atomic<bool> away{false};
    int frames_away = 0;
    bool audio_held = false;
    double before = -1, after = -1;
    std::thread comeback;
    probe::RunProbe::on_frame = [&](probe::RunProbe& p) {
        if (away) ++frames_away;
        if (before >= 0 && after < 0 && !away) after = time::game_time();
        if (p.frames == 20) {
            before = time::game_time();
            SDL_Event e = app_event(SDL_APP_WILLENTERBACKGROUND);
            SDL_PushEvent(&e);
            e = app_event(SDL_APP_DIDENTERBACKGROUND);
            SDL_PushEvent(&e);
        }
    };
    const int id = add_app_event_observer([&](AppEvent e) {
        if (e == AppEvent::EnteredBackground) {
            away = true;
            audio_held = audio::paused();
            comeback = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                away = false;
                SDL_Event f = app_event(SDL_APP_DIDENTERFOREGROUND);
                SDL_PushEvent(&f);
            });
        }
    });

    Options o;
    o.scene = probe::kScene;
    o.frames = 40;
    o.width = 320;
    o.height = 180;
    o.data_dir = d.path.string();
    const int status = run(o);
    if (comeback.joinable()) comeback.join();
    remove_app_event_observer(id);
    probe::RunProbe::on_frame = nullptr;

    ASSERT_EQ(status, 0);
    ASSERT_GE(before, 0) << "frame 20 never ran";
    EXPECT_EQ(frames_away, 0);
    EXPECT_TRUE(audio_held);
    EXPECT_FALSE(audio::paused());
    EXPECT_NEAR(after - before, 1.0 / 60.0, 1e-6);
}

#pragma once
// The runners: the windowed player and the headless runner (the observation port), plus the
// process-wide hooks they offer the game: the state snapshot that run reports carry, the app
// lifecycle events (focus, background) and named benchmark scenarios.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/input.h"
#include "engine/runtime/options.h"

namespace engine::runtime {

// Runs the game as the options say (windowed, headless or a benchmark) and returns the exit
// status: 0 done, 1 a failure during the run (no window, report not written), 2 bad options
// or input file (the message is printed before any frame runs).
int run(const Options& options);

// The game's state snapshot for run reports (hero, wanted level, pools...). The engine knows
// nothing of the game: content installs this once. The engine adds "time_scale", "scene" and
// "objects" itself; keys the hook returns take precedence. Pass an empty function to remove.
void set_state_reporter(std::function<nlohmann::json()> reporter);
// The snapshot as a report would write it now.
nlohmann::json state_snapshot();

// App lifecycle, as the platform reports it. The engine pauses nothing by itself: the game
// decides what to do.
enum class AppEvent { FocusLost, FocusGained, EnteredBackground, EnteredForeground };
const char* app_event_name(AppEvent e);
using AppEventObserver = std::function<void(AppEvent)>;
// Returns an id for remove_app_event_observer. Observers run on the game thread, between
// frames, in the order they were added.
int add_app_event_observer(AppEventObserver observer);
void remove_app_event_observer(int id);
// Delivers an event to every observer (the windowed runner calls this; tests may too).
void notify_app_event(AppEvent e);

// A named benchmark scenario for `nimbus --bench NAME`: runs headless and writes the report.
struct BenchScenario {
    std::string description;
    std::string scene;
    double seconds = 20;
    std::vector<input::ScriptEntry> timeline;  // may be empty
};
void register_bench(const std::string& name, BenchScenario scenario);
const BenchScenario* find_bench(const std::string& name);
std::vector<std::string> bench_names();


// The engine's own demo scene, "demo": a ground, a few boxes, a camera tagged "MainCamera",
// a sun and a button. Registered by run(); tests may call it directly. Idempotent.
void register_demo_scene();
// "first" when registered, else "demo".
std::string default_scene();

}  // namespace engine::runtime

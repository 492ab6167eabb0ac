#pragma once
// The runners: the windowed player and the headless runner (the observation port), plus the
// process-wide hooks they offer the game. The engine names no game: the app tells the runner
// the game's title, data folder and start scene, content adds the state that run reports
// carry, and both may register benchmark scenarios.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/input.h"
#include "engine/runtime/options.h"

namespace engine::runtime {

// Runs the game as the options say (windowed, headless or a benchmark) and returns the exit
// status: 0 done; 1 a failure (no display, data folder in use, report or screenshot not
// written); 2 bad options or input file (the message is printed before any frame runs);
// 130 / 143 when SIGINT / SIGTERM ended the run (at a frame boundary, report written).
int run(const Options& options);

// What the runner shows of the game it runs. Empty fields: an untitled window, a fresh
// temporary data folder (removed after the run) and --scene required.
struct GameInfo {
    std::string title;                      // window title, usage text
    std::string organisation, app;          // the platform's per-user data folder
    std::string default_scene;              // when --scene is not given
    std::vector<std::string> summary_keys;  // state keys printed after a run
};
void set_game_info(GameInfo info);
const GameInfo& game_info();

// The game's state snapshot for run reports (hero, wanted level, pools...): content installs
// this once. The engine adds "time_scale", "scene" and "objects" itself; keys the hook returns
// take precedence. Pass an empty function to remove.
void set_state_reporter(std::function<nlohmann::json()> reporter);
// One more key of the snapshot, for a scene of its own (a null value leaves the key out).
// Pass an empty function to remove.
void set_state_section(const std::string& key, std::function<nlohmann::json()> section);
// The snapshot as a report would write it now.
nlohmann::json state_snapshot();

// App lifecycle, as the platform reports it. The windowed runner suspends its frame loop and
// the audio in the background (and on desktop while the window has no focus); observers hear
// of it between frames, on the game thread, in the order they were added.
enum class AppEvent { FocusLost, FocusGained, EnteredBackground, EnteredForeground };
const char* app_event_name(AppEvent e);
using AppEventObserver = std::function<void(AppEvent)>;
// Returns an id for remove_app_event_observer.
int add_app_event_observer(AppEventObserver observer);
void remove_app_event_observer(int id);
// Delivers an event to every observer (the windowed runner calls this; tests may too).
void notify_app_event(AppEvent e);

// A named benchmark scenario for `nimbus --bench NAME`: runs headless on a fresh temporary
// data folder (unless --data-dir is given) and writes the report.
struct BenchScenario {
    std::string description;
    std::string scene;
    double seconds = 20;
    std::vector<input::ScriptEntry> timeline;  // may be empty
    // String settings a fresh data folder starts with (a returning player's progress, say);
    // a --data-dir given on the command line is left as it is.
    std::vector<std::pair<std::string, std::string>> settings = {};
    // A whole timeline document, as --input reads it (calls, sets and watches too); when
    // given, it is played instead of `timeline`.
    nlohmann::json script = nullptr;
    int quality = -1;  // the graphics quality it runs at unless --quality says; -1: the default
};
void register_bench(const std::string& name, BenchScenario scenario);
const BenchScenario* find_bench(const std::string& name);
std::vector<std::string> bench_names();

}  // namespace engine::runtime

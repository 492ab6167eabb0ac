// The process-wide hooks of the runtime: what the game tells the runner (its description, its
// state for reports, its benchmark scenarios) and the app lifecycle observers.
#include <map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/script_actions.h"

namespace engine::runtime {

namespace {

// One store for every hook. `sections` and `benches` are sorted maps with one entry a key, while
// `observers` is a list that keeps the order of registration.
struct Hooks {
    GameInfo game;
    std::function<nlohmann::json()> reporter;
    std::map<std::string, std::function<nlohmann::json()>> sections;
    std::vector<std::pair<int, AppEventObserver>> observers;
    int next_observer = 1;
    std::map<std::string, BenchScenario> benches;
};
// Created on first call, so hooks can be registered from static initialisers in any order.
Hooks& hooks() {
    static Hooks h;
    return h;
}

// A hook that throws must not take the report down with it.
void merge(nlohmann::json& into, const std::string& key, const std::function<nlohmann::json()>& fn) {
    try {
        nlohmann::json v = fn();
        // An empty key means the result's members are spread over the report itself, replacing any
        // of the same name. With a key, the value goes in whole under it, and a null result adds
        // nothing.
        if (key.empty()) {
            if (v.is_object())
                for (auto& [k, x] : v.items()) into[k] = x;
            else
                log::warning("state reporter returned something other than an object");
        } else if (!v.is_null()) {
            into[key] = std::move(v);
        }
    } catch (const std::exception& ex) {
        log::warning("state reporter" + (key.empty() ? std::string() : " \"" + key + "\"") + " failed: " + ex.what());
    }
}

}  // namespace

void set_game_info(GameInfo info) { hooks().game = std::move(info); }
const GameInfo& game_info() { return hooks().game; }

void set_state_reporter(std::function<nlohmann::json()> reporter) { hooks().reporter = std::move(reporter); }

void set_state_section(const std::string& key, std::function<nlohmann::json()> section) {
    // An empty function removes the section, so a module can withdraw its part of the report.
    if (section)
        hooks().sections[key] = std::move(section);
    else
        hooks().sections.erase(key);
}

nlohmann::json state_snapshot() {
    nlohmann::json s = nlohmann::json::object();
    s["time_scale"] = time::time_scale();
    // A snapshot can be taken with no engine running; it then simply lacks the scene name and
    // object count.
    if (Engine* e = Engine::current_or_null()) {
        s["scene"] = e->active_scene().name();
        s["objects"] = e->active_scene().object_count();
    }
    // Order decides who wins a clash: sections go in key order over the built-in fields, and the
    // game's reporter comes after them. A section keyed "scene" would replace the scene name, and
    // a reporter returning "scene" would replace that in turn.
    for (const auto& [key, fn] : hooks().sections) merge(s, key, fn);
    if (hooks().reporter) merge(s, {}, hooks().reporter);
    add_watches(s);
    return s;
}

const char* app_event_name(AppEvent e) {
    switch (e) {
        case AppEvent::FocusLost: return "focus_lost";
        case AppEvent::FocusGained: return "focus_gained";
        case AppEvent::EnteredBackground: return "entered_background";
        case AppEvent::EnteredForeground: return "entered_foreground";
    }
    return "?";
}

int add_app_event_observer(AppEventObserver observer) {
    // Ids count up from 1 and are not reused, so a stale id cannot remove a later observer.
    int id = hooks().next_observer++;
    hooks().observers.emplace_back(id, std::move(observer));
    return id;
}

// An unknown or already removed id is ignored.
void remove_app_event_observer(int id) {
    auto& v = hooks().observers;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->first == id) {
            v.erase(it);
            return;
        }
}

void notify_app_event(AppEvent e) {
    log::info(std::string("app: ") + app_event_name(e));
    // A copy, so an observer may remove itself (or add another) while being called.
    auto observers = hooks().observers;
    // Since the copy is what gets called, an observer removed by an earlier one still receives
    // this event, and one added now first hears the next.
    for (auto& [id, fn] : observers)
        if (fn) fn(e);
}

void register_bench(const std::string& name, BenchScenario scenario) { hooks().benches[name] = std::move(scenario); }

// The pointer refers to the stored entry. Registering other names leaves it valid, as map nodes do
// not move; registering the same name again changes the scenario it points to.
const BenchScenario* find_bench(const std::string& name) {
    auto it = hooks().benches.find(name);
    return it == hooks().benches.end() ? nullptr : &it->second;
}

// Names come out in alphabetical order, because the map is sorted.
std::vector<std::string> bench_names() {
    std::vector<std::string> out;
    for (auto& [k, v] : hooks().benches) out.push_back(k);
    return out;
}

}  // namespace engine::runtime

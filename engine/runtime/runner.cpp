#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/runtime/report.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/debug_overlays.h"
#include "engine/runtime/service_overlays.h"
#include "engine/services/local_ad_sdk.h"
#include "engine/services/services.h"
#include "engine/runtime/timeline.h"
#include "engine/storage/data_folder.h"
#include "engine/ui/pointer.h"
#include "engine/audio/audio.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace engine::runtime {

nlohmann::json demo_state();  // demo_scene.cpp

namespace {

using clock = std::chrono::steady_clock;
double ms_between(clock::time_point a, clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Hooks {
    std::function<nlohmann::json()> reporter;
    std::vector<std::pair<int, AppEventObserver>> observers;
    int next_observer = 1;
    std::map<std::string, BenchScenario> benches;
};
Hooks& hooks() {
    static Hooks h;
    return h;
}

constexpr float kHeadlessStep = 1.0f / 60.0f;

}  // namespace

// ---------------------------------------------------------------- hooks

void set_state_reporter(std::function<nlohmann::json()> reporter) {
    hooks().reporter = std::move(reporter);
}

nlohmann::json state_snapshot() {
    nlohmann::json s = nlohmann::json::object();
    s["time_scale"] = time::time_scale();
    if (Engine* e = Engine::current_or_null()) {
        s["scene"] = e->active_scene().name();
        s["objects"] = e->active_scene().object_count();
        if (e->active_scene().name() == "demo") s["demo"] = demo_state();
    }
    if (hooks().reporter) {
        try {
            nlohmann::json g = hooks().reporter();
            if (g.is_object())
                for (auto& [k, v] : g.items()) s[k] = v;
            else
                log::warning("state reporter returned something other than an object");
        } catch (const std::exception& ex) {
            log::warning(std::string("state reporter failed: ") + ex.what());
        }
    }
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
    int id = hooks().next_observer++;
    hooks().observers.emplace_back(id, std::move(observer));
    return id;
}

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
    for (auto& [id, fn] : observers)
        if (fn) fn(e);
}

void register_bench(const std::string& name, BenchScenario scenario) {
    hooks().benches[name] = std::move(scenario);
}
const BenchScenario* find_bench(const std::string& name) {
    auto it = hooks().benches.find(name);
    return it == hooks().benches.end() ? nullptr : &it->second;
}
std::vector<std::string> bench_names() {
    std::vector<std::string> out;
    for (auto& [k, v] : hooks().benches) out.push_back(k);
    return out;
}


std::string default_scene() { return scenes::has_scene("first") ? "first" : "demo"; }

// ---------------------------------------------------------------- the run

namespace {

void register_builtin_benches() {
    if (!find_bench("demo_idle"))
        register_bench("demo_idle", {"the demo scene standing still", "demo", 20, {}});
    if (!find_bench("demo_input")) {
        // Sticks, buttons and a click each second: the input layer and UI routing under load.
        BenchScenario b{"the demo scene under scripted input", "demo", 20, {}};
        for (int i = 0; i < 20; ++i) {
            input::ScriptEntry e;
            e.at = i;
            e.state.axes = {i % 2 ? 1.0f : -1.0f, 0.5f, 0.2f, 0.0f};
            e.state.held = input::button_bit(input::button_index("Run"));
            e.state.pressed = input::button_bit(input::button_index("Jump"));
            e.state.move_stick = true;
            e.state.clicks = {"DemoButton"};
            b.timeline.push_back(std::move(e));
        }
        register_bench("demo_input", std::move(b));
    }
}

struct Plan {
    Options o;
    std::string scene;
    Script script;
    long frame_limit = -1;   // -1: none
    double second_limit = -1;
};

// A new engine starts its clocks and settings afresh, so per-run settings go on after it.
void apply_settings(const Plan& p) {
    if (p.o.quality >= 0) time::set_quality_level(p.o.quality);
}

int fail_options(const std::string& message) {
    std::fprintf(stderr, "nimbus: %s\n", message.c_str());
    return 2;
}

// Loads the scene, checks the timeline against it and starts the timeline. False (with the
// message printed) when the run must not start.
bool start_scene(Engine& eng, Input& /*in*/, const Plan& p, clock::time_point& load_start) {
    load_start = clock::now();
    if (!scenes::load_now(p.scene)) {
        fail_options("no scene named \"" + p.scene + "\"");
        return false;
    }
    std::string err;
    Script script = p.script;
    if (!check_script(script, eng.active_scene(), err)) {
        fail_options((p.o.input_file.empty() ? std::string("timeline") : p.o.input_file) + ": " + err);
        return false;
    }
    if (!script.timeline.empty() || !p.o.input_file.empty()) play_script(eng, script);
    return true;
}

void print_summary(const RunRecorder& rec, const nlohmann::json& report, const std::string& file) {
    const auto& run = report["run"];
    std::printf("nimbus: scene \"%s\" (%s): %zu frames, %.2f s of run time in %.2f s wall\n",
                rec.scene.c_str(), rec.mode.c_str(), rec.frames(), rec.simulated_seconds,
                rec.wall_seconds);
    std::printf("nimbus: load %.1f ms; frame p50 %.2f ms, p99 %.2f ms, max %.2f ms; peak memory %.0f MB\n",
                rec.load_ms, run["frame_ms"]["p50"].get<double>(), run["frame_ms"]["p99"].get<double>(),
                run["frame_ms"]["max"].get<double>(), run["peak_rss_mb"].get<double>());
    const auto& st = report["state"];
    for (const char* k : {"hero", "demo", "wanted_level", "missions_passed", "active"})
        if (st.contains(k)) std::printf("nimbus: %s %s\n", k, st[k].dump().c_str());
    std::size_t warnings = 0;
    for (const log::Line& l : log::lines()) warnings += l.warning ? 1 : 0;
    std::printf("nimbus: %zu log lines, %zu warnings\n", log::lines().size(), warnings);
    if (!file.empty()) std::printf("nimbus: report written to %s\n", file.c_str());
    std::fflush(stdout);
}

int finish(RunRecorder& rec, const Plan& p, clock::time_point wall0) {
    rec.wall_seconds = ms_between(wall0, clock::now()) / 1000.0;
    rec.simulated_seconds = time::real_time();
    nlohmann::json report = rec.to_json();
    int status = 0;
    if (!p.o.report_file.empty()) {
        std::string err;
        if (!write_json(p.o.report_file, report, err)) {
            std::fprintf(stderr, "nimbus: %s\n", err.c_str());
            status = 1;
        }
    }
    print_summary(rec, report, status == 0 ? p.o.report_file : std::string());
    return status;
}

int run_headless(const Plan& p) {
    const auto wall0 = clock::now();
    Engine eng;
    Input& in = eng.system<Input>();
    apply_settings(p);
    render::install(eng, nullptr);
    audio::install(eng, true);
    ui::set_screen_size(p.o.width, p.o.height);

    RunRecorder rec;
    rec.scene = p.scene;
    rec.seed = p.o.seed;
    rec.bench = p.o.bench;
    clock::time_point load_start;
    if (!start_scene(eng, in, p, load_start)) return 2;

    const long total = p.frame_limit > 0 ? p.frame_limit
                                         : std::lround((p.second_limit > 0 ? p.second_limit : 10.0) * 60.0);
    double next_snapshot = p.o.report_every > 0 ? p.o.report_every : -1;
    for (long n = 0; n < total && !eng.quit_requested(); ++n) {
        const auto t0 = clock::now();
        eng.frame(kHeadlessStep);
        const auto t1 = clock::now();
        if (n == 0) rec.load_ms = ms_between(load_start, t1);
        rec.add_frame(ms_between(t0, t1), eng.last_frame_stats());
        const double t = static_cast<double>(n + 1) / 60.0;
        if (next_snapshot > 0 && t + 1e-9 >= next_snapshot) {
            rec.add_snapshot(t, time::frame_count(), state_snapshot());
            next_snapshot += p.o.report_every;
        }
    }
    return finish(rec, p, wall0);
}

void forward_lifecycle(const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST: notify_app_event(AppEvent::FocusLost); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: notify_app_event(AppEvent::FocusGained); break;
            case SDL_WINDOWEVENT_MINIMIZED: notify_app_event(AppEvent::EnteredBackground); break;
            case SDL_WINDOWEVENT_RESTORED: notify_app_event(AppEvent::EnteredForeground); break;
            default: break;
        }
    } else if (e.type == SDL_APP_DIDENTERBACKGROUND) {
        notify_app_event(AppEvent::EnteredBackground);
    } else if (e.type == SDL_APP_DIDENTERFOREGROUND) {
        notify_app_event(AppEvent::EnteredForeground);
    }
}

int run_windowed(const Plan& p) {
    const auto wall0 = clock::now();
    WindowConfig cfg;
    cfg.width = p.o.width;
    cfg.height = p.o.height;
    cfg.fullscreen = p.o.fullscreen;
    cfg.gles = p.o.gles;
    cfg.title = "Nimbus City";
    std::string err;
    auto window = Window::open(cfg, &err);
    if (!window) {
        std::fprintf(stderr, "nimbus: cannot open a window: %s\n", err.c_str());
        std::fprintf(stderr, "nimbus: without a display, use --headless (or run under xvfb-run)\n");
        return 1;
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    Engine eng;
    Input& in = eng.system<Input>();
    apply_settings(p);
    render::install(eng, &*window);
    audio::install(eng, false);
    install_service_overlays();
    install_debug_overlays(eng);
    in.open_gamepads();
    ui::set_screen_size(window->width(), window->height());

    RunRecorder rec;
    rec.mode = "windowed";
    rec.scene = p.scene;
    rec.seed = p.o.seed;
    clock::time_point load_start;
    if (!start_scene(eng, in, p, load_start)) return 2;

    bool shot_done = p.o.screenshot_file.empty();
    double run_time = 0;
    double next_snapshot = p.o.report_every > 0 ? p.o.report_every : -1;
    auto last = clock::now();
    for (long n = 0;; ++n) {
        const auto t0 = clock::now();
        window->pump_events([&](const SDL_Event& e) {
            in.handle_event(e);
            forward_lifecycle(e);
        });
        if (window->close_requested() || eng.quit_requested()) break;
        ui::set_screen_size(window->width(), window->height());
        // The first frame gets a nominal step; later ones the real time since the last.
        float dt = n == 0 ? kHeadlessStep
                          : static_cast<float>(std::chrono::duration<double>(t0 - last).count());
        last = t0;
        eng.frame(dt);
        run_time += dt;
        const auto t1 = clock::now();
        if (n == 0) rec.load_ms = ms_between(load_start, t1);
        rec.add_frame(ms_between(t0, t1), eng.last_frame_stats());

        if (!shot_done && run_time + 1e-9 >= p.o.screenshot_at) {
            shot_done = true;
            if (window->save_screenshot(p.o.screenshot_file))
                log::info("screenshot at " + std::to_string(run_time) + " s saved to " + p.o.screenshot_file);
            else
                log::warning("screenshot to " + p.o.screenshot_file + " failed");
        }
        if (next_snapshot > 0 && run_time + 1e-9 >= next_snapshot) {
            rec.add_snapshot(run_time, time::frame_count(), state_snapshot());
            next_snapshot += p.o.report_every;
        }
        if (p.frame_limit > 0 && n + 1 >= p.frame_limit) break;
        if (p.second_limit > 0 && run_time + 1e-9 >= p.second_limit) break;

        // Pacing: hold the target frame rate (the game may change it at run time).
        const int fps = time::target_frame_rate();
        if (fps > 0) std::this_thread::sleep_until(t0 + std::chrono::duration<double>(1.0 / fps));
    }
    return finish(rec, p, wall0);
}

}  // namespace

int run(const Options& options) {
    Plan p;
    p.o = options;
    Options& o = p.o;
    if (!o.bench.empty()) {
        register_builtin_benches();
        const BenchScenario* b = find_bench(o.bench);
        if (!b) {
            std::string names;
            for (const auto& n : bench_names()) names += (names.empty() ? "" : ", ") + n;
            return fail_options("no benchmark scenario named \"" + o.bench + "\" (known: " + names + ")");
        }
        o.headless = true;
        o.scene = b->scene;
        if (o.seconds < 0 && o.frames < 0) o.seconds = b->seconds;
        if (o.report_file.empty()) o.report_file = "bench-" + o.bench + ".json";
        if (o.input_file.empty()) p.script.timeline = b->timeline;
    }
    if (!o.input_file.empty()) {
        std::string err;
        if (!load_script(o.input_file, p.script, err)) return fail_options(err);
    }
    p.frame_limit = o.frames;
    p.second_limit = o.seconds;

    register_demo_scene();
    p.scene = o.scene.empty() ? default_scene() : o.scene;
    if (!scenes::has_scene(p.scene)) return fail_options("no scene named \"" + p.scene + "\"");

    if (!o.ads.empty()) {
        services::AdSettings ad;
        std::string ad_error;
        if (!services::parse_ad_settings(o.ads, ad, ad_error))
            return fail_options("--ads: " + ad_error);
        services::local_ads().configure(ad);
    }
    services::set_windowed(!o.headless);
    std::string folder = o.data_dir;
    if (folder.empty()) folder = storage::platform_data_folder("Nimbus", "Nimbus City");
    if (!folder.empty()) storage::set_data_folder(folder);
    random::seed(o.seed);

    return o.headless ? run_headless(p) : run_windowed(p);
}

}  // namespace engine::runtime

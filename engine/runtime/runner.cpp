// The run: checks everything the options ask for before the first frame, takes the data
// folder, then drives the engine headless (fixed steps) or in a window (real time, suspended
// in the background), and ends with the report and a summary.
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/runtime/debug_overlays.h"
#include "engine/runtime/folder_lock.h"
#include "engine/runtime/interrupt.h"
#include "engine/runtime/lifecycle.h"
#include "engine/runtime/report.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/service_overlays.h"
#include "engine/runtime/timeline.h"
#include "engine/services/local_ad_sdk.h"
#include "engine/services/services.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/settings.h"
#include "engine/ui/pointer.h"

namespace engine::runtime {

namespace {

namespace fs = std::filesystem;
using clock = std::chrono::steady_clock;

double ms_between(clock::time_point a, clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

constexpr float kHeadlessStep = 1.0f / 60.0f;

struct Plan {
    Options o;
    std::string scene;
    Script script;
    long frame_limit = -1;  // -1: none
    double second_limit = -1;
    // A timeline, a screenshot or a length bounds the run: no one is playing it, and it must
    // end without anyone coming back to its window, so losing focus does not suspend it.
    bool unattended = false;
};

// What every run keeps, report or not: a few numbers, whatever the run's length.
struct Totals {
    std::uint64_t frames = 0;
    double run_seconds = 0;
    double load_ms = 0;
    bool screenshot_saved = false;
};

int fail_options(const std::string& message) {
    std::fprintf(stderr, "nimbus: %s\n", message.c_str());
    return 2;
}

int fail_run(const std::string& message) {
    std::fprintf(stderr, "nimbus: %s\n", message.c_str());
    return 1;
}

// A benchmark's timeline played over and over, one pass every `length` seconds, for a run of
// `seconds` (a soak): each pass starts from the timeline's first entry again, its calls and
// sets included.
void loop_script(Script& script, double length, double seconds) {
    if (!(length > 0)) return;
    const Script one = script;
    for (double start = length; start < seconds; start += length) {
        for (input::ScriptEntry e : one.timeline) {
            if (e.at >= length) continue;
            e.at += start;
            script.timeline.push_back(std::move(e));
        }
        for (std::size_t i = 0; i < one.timeline.size(); ++i) {
            if (!(one.timeline[i].at < length)) continue;
            if (i < one.input_entries.size()) script.input_entries.push_back(one.input_entries[i]);
            if (i < one.input_scenes.size()) script.input_scenes.push_back(one.input_scenes[i]);
        }
        for (ScriptAction a : one.actions) {
            if (a.at >= length) continue;
            a.at += start;
            script.actions.push_back(std::move(a));
        }
    }
}

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

// ---------------------------------------------------------------- before the first frame

// A file the run will write at its end (or at --at): refused now if it could not be, rather
// than found out after the run. Trying to open it is the one sure test (permissions,
// read-only mounts, a folder of that name); a file made only for the test is removed again.
bool check_output_file(const std::string& option, const std::string& path, std::string& error) {
    std::error_code ec;
    const fs::path f(path);
    const fs::path dir = f.parent_path().empty() ? fs::path(".") : f.parent_path();
    const fs::file_status st = fs::status(dir, ec);
    if (!fs::exists(st)) {
        error = option + ": the folder '" + dir.string() + "' does not exist";
        return false;
    }
    if (!fs::is_directory(st)) {
        error = option + ": '" + dir.string() + "' is not a folder";
        return false;
    }
    if (fs::is_directory(f, ec)) {
        error = option + ": '" + path + "' is a folder";
        return false;
    }
    const bool existed = fs::exists(fs::symlink_status(f, ec));
    // No truncation: what is there stays until the run writes it. Non-blocking, so a FIFO
    // without a reader is refused instead of hanging the start.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        error = option + ": cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    if (!existed) ::unlink(path.c_str());
    return true;
}

bool check_files(const Plan& p, std::string& error) {
    const Options& o = p.o;
    std::error_code ec;
    if (!o.report_file.empty() && !o.input_file.empty() && fs::equivalent(o.report_file, o.input_file, ec)) {
        error = "--report '" + o.report_file + "' names the input file; the report would overwrite it";
        return false;
    }
    if (!o.report_file.empty() && !check_output_file("--report", o.report_file, error)) return false;
    if (!o.screenshot_file.empty() && !check_output_file("--screenshot", o.screenshot_file, error)) return false;
    if (!o.data_dir.empty() && fs::exists(o.data_dir, ec) && !fs::is_directory(o.data_dir, ec)) {
        error = "--data-dir: '" + o.data_dir + "' is not a folder";
        return false;
    }
    return true;
}

// The data folder of the run, held for all of it. --data-dir when given; else the platform's
// folder for the game; benchmarks (and a game that names no folder) get a fresh temporary
// one, removed when the run ends, so they neither read nor change a player's progress.
class RunFolder {
public:
    // 0, or the exit status to end with (the message printed).
    int take(const Options& o) {
        std::string folder = o.data_dir;
        const GameInfo& g = game_info();
        if (folder.empty() && o.bench.empty() && !g.app.empty()) {
            folder = storage::platform_data_folder(g.organisation, g.app);
            if (folder.empty()) log::warning("data folder: the platform has none; using a temporary one");
        }
        if (folder.empty()) {
            std::error_code ec;
            fs::path base = fs::temp_directory_path(ec);
            if (ec) base = "/tmp";
            std::string pattern = (base / "nimbus-run-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) return fail_run("cannot make a temporary data folder: " + std::string(std::strerror(errno)));
            folder = temporary_ = pattern;
        }
        storage::set_data_folder(folder);
        std::string error;
        switch (FolderLock::acquire(storage::data_folder(), lock_, error)) {
            case FolderLock::Result::Locked: break;
            case FolderLock::Result::InUse: return fail_run(error + "; close it, or pick another folder with --data-dir");
            case FolderLock::Result::Unlockable: log::warning("data folder: " + error + "; running without a lock"); break;
        }
        return 0;
    }
    ~RunFolder() {
        lock_.reset();
        if (temporary_.empty()) return;
        storage::set_data_folder({});  // closes the settings store first
        std::error_code ec;
        fs::remove_all(temporary_, ec);
    }

private:
    std::unique_ptr<FolderLock> lock_;
    std::string temporary_;
};

// A window needs a display; SDL would otherwise fall back to a surface nobody sees.
bool display_available(std::string& why) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT / SIGTERM are the runner's
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && !(asked && std::strstr(asked, driver))) {
        why = std::string("only SDL's \"") + driver + "\" video driver is there, which shows nothing";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the run

// A new engine starts its clocks and settings afresh, so per-run settings go on after it.
void apply_settings(const Plan& p) {
    if (p.o.quality >= 0) time::set_quality_level(p.o.quality);
}

// Loads the scene, checks the timeline against it and starts the timeline. False (with the
// message printed) when the run must not start.
bool start_scene(Engine& eng, const Plan& p, clock::time_point& load_start) {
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

void print_summary(const Plan& p, const Totals& t, const nlohmann::json* report, double wall_seconds,
                   const std::string& report_written) {
    std::printf("nimbus: scene \"%s\" (%s): %llu frames, %.2f s of run time in %.2f s wall\n", p.scene.c_str(),
                p.o.headless ? "headless" : "windowed", static_cast<unsigned long long>(t.frames), t.run_seconds,
                wall_seconds);
    if (report) {
        const nlohmann::json& f = (*report)["run"]["frame_ms"];
        std::printf("nimbus: load %.1f ms; frame p50 %.2f ms, p99 %.2f ms, max %.2f ms; peak memory %.0f MB\n",
                    t.load_ms, f["p50"].get<double>(), f["p99"].get<double>(), f["max"].get<double>(), peak_rss_mb());
    } else {
        std::printf("nimbus: load %.1f ms; peak memory %.0f MB (frame times are kept only for --report)\n",
                    t.load_ms, peak_rss_mb());
    }
    const nlohmann::json st = state_snapshot();
    for (const std::string& k : game_info().summary_keys)
        if (st.contains(k)) std::printf("nimbus: %s %s\n", k.c_str(), st[k].dump().c_str());
    std::size_t warnings = 0;
    for (const log::Line& l : log::lines()) warnings += l.warning ? 1 : 0;
    std::printf("nimbus: %zu log lines, %zu warnings\n", log::lines().size(), warnings);
    if (!report_written.empty()) std::printf("nimbus: report written to %s\n", report_written.c_str());
    std::fflush(stdout);
}

int finish(const Plan& p, const Totals& t, std::optional<RunRecorder>& rec, clock::time_point wall0) {
    const double wall = ms_between(wall0, clock::now()) / 1000.0;
    const int sig = InterruptGuard::caught();
    int status = 0;
    if (!p.o.screenshot_file.empty() && !t.screenshot_saved) {
        std::fprintf(stderr, "nimbus: no screenshot saved to %s\n", p.o.screenshot_file.c_str());
        status = 1;
    }
    std::string written;
    nlohmann::json report;
    if (rec) {
        rec->load_ms = t.load_ms;
        rec->wall_seconds = wall;
        rec->simulated_seconds = time::real_time();
        if (sig) rec->signal = InterruptGuard::name(sig);
        report = rec->to_json();
        std::string err;
        if (write_json(p.o.report_file, report, err))
            written = p.o.report_file;
        else
            status = fail_run(err);
    }
    print_summary(p, t, rec ? &report : nullptr, wall, written);
    if (sig) {
        std::fprintf(stderr, "nimbus: interrupted by %s\n", InterruptGuard::name(sig));
        return 128 + sig;
    }
    return status;
}

std::optional<RunRecorder> make_recorder(const Plan& p, const char* mode) {
    if (p.o.report_file.empty()) return std::nullopt;  // nothing is kept that no one asked for
    RunRecorder rec;
    rec.mode = mode;
    rec.scene = p.scene;
    rec.seed = p.o.seed;
    rec.bench = p.o.bench;
    rec.data_folder = storage::data_folder();
    return rec;
}

// The game asked to quit, or a signal came: the run ends at this frame boundary.
bool should_stop(const Engine& eng) { return eng.quit_requested() || InterruptGuard::caught() != 0; }

int run_headless(const Plan& p) {
    const auto wall0 = clock::now();
    Engine eng;
    eng.system<Input>();  // the input layer plays the timeline
    apply_settings(p);
    render::install(eng, nullptr);
    audio::install(eng, true);
    ui::set_screen_size(p.o.width, p.o.height);

    std::optional<RunRecorder> rec = make_recorder(p, "headless");
    Totals t;
    clock::time_point load_start;
    if (!start_scene(eng, p, load_start)) return 2;

    const double seconds = p.second_limit > 0 ? p.second_limit : 10.0;
    const long total = p.frame_limit > 0 ? p.frame_limit : std::max(1L, std::lround(seconds * 60.0));
    double next_snapshot = p.o.report_every > 0 ? p.o.report_every : -1;
    for (long n = 0; n < total && !should_stop(eng); ++n) {
        const auto t0 = clock::now();
        eng.frame(kHeadlessStep);
        const auto t1 = clock::now();
        if (n == 0) t.load_ms = ms_between(load_start, t1);
        ++t.frames;
        t.run_seconds = static_cast<double>(n + 1) / 60.0;
        if (!rec) continue;
        rec->add_frame(ms_between(t0, t1), eng.last_frame_stats());
        if (next_snapshot > 0 && t.run_seconds + 1e-9 >= next_snapshot) {
            rec->add_snapshot(t.run_seconds, time::frame_count(), state_snapshot());
            next_snapshot += p.o.report_every;
        }
    }
    return finish(p, t, rec, wall0);
}

int run_windowed(const Plan& p) {
    const auto wall0 = clock::now();
    std::string err;
    if (!display_available(err))
        return fail_run("no display to open a window on (" + err + "); use --headless to run without one");
    WindowConfig cfg;
    cfg.width = p.o.width;
    cfg.height = p.o.height;
    cfg.fullscreen = p.o.fullscreen;
    cfg.gles = p.o.gles;
    if (!game_info().title.empty()) cfg.title = game_info().title;
    auto window = Window::open(cfg, &err);
    if (!window) return fail_run("cannot open a window: " + err + "; without a display, use --headless");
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

    std::optional<RunRecorder> rec = make_recorder(p, "windowed");
    Totals t;
    Lifecycle life(!p.unattended);
    clock::time_point load_start;
    if (!start_scene(eng, p, load_start)) return 2;

    double next_snapshot = p.o.report_every > 0 ? p.o.report_every : -1;
    auto last = clock::now();
    for (long n = 0;;) {
        const auto t0 = clock::now();
        window->pump_events([&](const SDL_Event& e) {
            in.handle_event(e);
            life.handle(e);
        });
        if (window->close_requested() || should_stop(eng)) break;
        if (life.suspended()) {
            // Nothing runs in the background: wait for the next event (or a signal's flag).
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        ui::set_screen_size(window->width(), window->height());
        // The first frame, and the first after a suspension, get a nominal step; the others
        // the real time since the last.
        const bool nominal = n == 0 || life.take_resumed();
        const float dt = nominal ? kHeadlessStep : static_cast<float>(std::chrono::duration<double>(t0 - last).count());
        last = t0;
        eng.frame(dt);
        t.run_seconds += dt;
        const auto t1 = clock::now();
        if (n == 0) t.load_ms = ms_between(load_start, t1);
        ++t.frames;
        if (rec) rec->add_frame(ms_between(t0, t1), eng.last_frame_stats());

        if (!p.o.screenshot_file.empty() && !t.screenshot_saved && t.run_seconds + 1e-9 >= p.o.screenshot_at) {
            t.screenshot_saved = window->save_screenshot(p.o.screenshot_file);
            if (t.screenshot_saved)
                log::info("screenshot at " + std::to_string(t.run_seconds) + " s saved to " + p.o.screenshot_file);
            else
                log::warning("screenshot to " + p.o.screenshot_file + " failed");
        }
        if (rec && next_snapshot > 0 && t.run_seconds + 1e-9 >= next_snapshot) {
            rec->add_snapshot(t.run_seconds, time::frame_count(), state_snapshot());
            next_snapshot += p.o.report_every;
        }
        ++n;
        if (p.frame_limit > 0 && n >= p.frame_limit) break;
        if (p.second_limit > 0 && t.run_seconds + 1e-9 >= p.second_limit) break;

        // Pacing: hold the target frame rate (the game may change it at run time).
        const int fps = time::target_frame_rate();
        if (fps > 0) std::this_thread::sleep_until(t0 + std::chrono::duration<double>(1.0 / fps));
    }
    return finish(p, t, rec, wall0);
}

}  // namespace

int run(const Options& options) {
    // First of all, so a signal at any point from here ends the run the same way.
    InterruptGuard interrupts;
    Plan p;
    p.o = options;
    Options& o = p.o;
    if (!o.bench.empty()) {
        const BenchScenario* b = find_bench(o.bench);
        if (!b) return fail_options("no benchmark scenario named \"" + o.bench + "\" (known: " + joined(bench_names()) + ")");
        o.headless = true;
        o.scene = b->scene;
        if (o.seconds < 0 && o.frames < 0) o.seconds = b->seconds;
        if (o.report_file.empty()) o.report_file = "bench-" + o.bench + ".json";
        if (o.quality < 0) o.quality = b->quality;
        if (o.input_file.empty()) {
            std::string err;
            if (!b->script.is_null()) {
                if (!parse_script(b->script, p.script, err)) return fail_options("benchmark " + o.bench + ": " + err);
            } else {
                p.script.timeline = b->timeline;
            }
            loop_script(p.script, b->seconds, o.seconds);
        }
    }
    if (!o.input_file.empty()) {
        std::string err;
        if (!load_script(o.input_file, p.script, err)) return fail_options(err);
    }
    p.frame_limit = o.frames;
    p.second_limit = o.seconds;
    p.unattended = !o.input_file.empty() || !p.script.timeline.empty() || !o.screenshot_file.empty() || o.seconds > 0 ||
                   o.frames > 0;

    p.scene = o.scene.empty() ? game_info().default_scene : o.scene;
    if (p.scene.empty()) return fail_options("--scene is needed (known: " + joined(scenes::names()) + ")");
    if (!scenes::has_scene(p.scene))
        return fail_options("no scene named \"" + p.scene + "\" (known: " + joined(scenes::names()) + ")");

    if (!o.ads.empty()) {
        services::AdSettings ad;
        std::string ad_error;
        if (!services::parse_ad_settings(o.ads, ad, ad_error)) return fail_options("--ads: " + ad_error);
        services::local_ads().configure(ad);
    }
    std::string file_error;
    if (!check_files(p, file_error)) return fail_options(file_error);

    RunFolder folder;
    if (int status = folder.take(o)) return status;
    if (!o.bench.empty() && options.data_dir.empty())
        for (const auto& [key, value] : find_bench(o.bench)->settings) storage::settings().set_string(key, value);
    services::set_windowed(!o.headless);
    random::seed(o.seed);

    return o.headless ? run_headless(p) : run_windowed(p);
}

}  // namespace engine::runtime

// The engine: its clocks, its construction and the frame loop. Activation, the scheduler,
// destruction and the scene registry live in their own files.
#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/time_state.h"

namespace engine {

// ---------------------------------------------------------------- time

namespace detail {
TimeState g_time;
}  // namespace detail

using detail::g_time;
using detail::TimeState;

namespace {
Engine* g_current = nullptr;
}  // namespace

namespace time {
float delta_time() { return g_time.delta; }
float unscaled_delta_time() { return g_time.unscaled_delta; }
float fixed_delta_time() { return g_time.fixed_delta; }
void set_fixed_delta_time(float s) {
    if (s > 0.0f && std::isfinite(s)) g_time.fixed_delta = s;
    else log::warning("set_fixed_delta_time: refusing a fixed step of " + std::to_string(s));
}
float time_scale() { return g_time.scale; }
void set_time_scale(float s) { g_time.scale = (s > 0.0f && std::isfinite(s)) ? s : 0.0f; }
float maximum_delta_time() { return g_time.maximum; }
void set_maximum_delta_time(float s) {
    if (s > 0.0f) g_time.maximum = s;
}
double game_time() { return g_time.game; }
double real_time() { return g_time.real; }
double fixed_time() { return g_time.fixed; }
std::uint64_t frame_count() { return g_time.frames; }
bool in_fixed_step() { return g_time.in_fixed; }
int target_frame_rate() { return g_time.target_fps; }
void set_target_frame_rate(int fps) { g_time.target_fps = fps; }
int quality_level() { return g_time.quality; }
void set_quality_level(int l) { g_time.quality = std::clamp(l, 0, 3); }
}  // namespace time

namespace detail {
double game_clock() { return g_time.game; }
double real_clock() { return g_time.real; }
std::uint64_t frame_counter() { return g_time.frames; }
std::uint64_t fixed_step_counter() { return g_time.fixed_steps; }
}  // namespace detail

// ---------------------------------------------------------------- engine

Engine::Engine() {
    g_current = this;
    // Each engine starts its clocks afresh; time scale, fixed step and quality are process
    // settings that survive scene changes, but a new engine (a test) starts from defaults.
    g_time = TimeState{};
    active_ = std::make_unique<Scene>("Untitled");
    active_->live_ = true;
}

Engine::~Engine() {
    teardown_scene(*active_);
    for (auto& e : routines_)
        if (e.handle) e.handle.destroy();
    routines_.clear();
    active_.reset();
    scene_request_.reset();
    // Engine-wide systems go last, in reverse order of creation.
    systems_.clear();
    if (g_current == this) g_current = nullptr;
}

Engine& Engine::current() {
    // Code that runs without an engine is a fault of its caller: a hidden engine made here would
    // only move the failure somewhere harder to find (and outlive everything it touched).
    if (!g_current) {
        std::fputs("Engine::current() called with no engine instance\n", stderr);
        std::abort();
    }
    return *g_current;
}
Engine* Engine::current_or_null() { return g_current; }

// ---- frame

void Engine::run_list(HookList l) {
    auto& list = lists_[l];
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !c->started_) continue;
        switch (l) {
            case kFixed: c->fixed_update(); break;
            case kUpdate: c->update(); break;
            case kLate: c->late_update(); break;
        }
    }
    if (list_holes_[l]) {
        std::size_t w = 0;
        for (std::size_t r = 0; r < list.size(); ++r) {
            if (Component* c = list[r]) {
                c->list_slots_[l] = static_cast<int>(w);
                list[w++] = c;
            }
        }
        list.resize(w);
        list_holes_[l] = false;
    }
}

void Engine::run_pending_starts() {
    for (std::size_t i = 0; i < pending_start_.size(); ++i) {
        Component* c = pending_start_[i].get();
        if (!c) continue;
        c->start_queued_ = false;
        if (c->live_ && !c->started_) {
            c->started_ = true;
            c->start();
        }
    }
    pending_start_.clear();
}

std::vector<System*> Engine::ordered_systems() const {
    std::vector<System*> all = systems_.in_creation_order();
    for (System* s : active_->systems()) all.push_back(s);
    std::stable_sort(all.begin(), all.end(),
                     [](System* a, System* b) { return a->order() < b->order(); });
    return all;
}

void Engine::frame(float real_seconds) {
    using clock = std::chrono::steady_clock;
    auto ms = [](clock::time_point a, clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    auto t0 = clock::now();
    if (!(real_seconds >= 0.0f) || !std::isfinite(real_seconds)) real_seconds = 0.0f;
    g_time.unscaled_delta = real_seconds;
    g_time.real += real_seconds;
    float dt = std::min(real_seconds, g_time.maximum) * g_time.scale;
    g_time.delta = dt;
    ++g_time.frames;
    stats_ = FrameStats{};

    std::vector<System*> systems = ordered_systems();
    for (System* s : systems) s->frame_begin();
    run_pending_starts();

    // Physics steps. The accumulator takes scaled time; each step is the fixed step long.
    auto tp0 = clock::now();
    g_time.accumulator += dt;
    g_time.game += dt;
    int steps = 0;
    const int max_steps = 64;
    while (g_time.fixed_delta > 0.0f && g_time.accumulator >= g_time.fixed_delta &&
           steps < max_steps) {
        const float step = g_time.fixed_delta;
        g_time.in_fixed = true;
        g_time.delta = step;
        g_time.fixed += step;
        ++g_time.fixed_steps;
        run_list(kFixed);
        for (System* s : systems) s->fixed_step(step);
        for (System* s : systems) s->after_fixed_step();
        run_routines(true);
        g_time.accumulator -= step;
        g_time.in_fixed = false;
        ++steps;
    }
    if (steps == max_steps) g_time.accumulator = 0;
    g_time.delta = dt;
    stats_.fixed_steps = steps;
    auto tp1 = clock::now();
    stats_.physics_ms = ms(tp0, tp1);

    run_pending_starts();
    run_list(kUpdate);
    run_routines(false);
    run_invokes();
    run_timed_destroys();
    auto ta0 = clock::now();
    for (System* s : systems) s->animate(dt);
    auto ta1 = clock::now();
    stats_.animation_ms = ms(ta0, ta1);
    run_list(kLate);
    for (System* s : systems) s->after_late_update();
    flush_destroys();
    sweep_routines();
    process_scene_request();
    auto tr0 = clock::now();
    // The scene may have changed: take its systems afresh.
    for (System* s : ordered_systems()) s->render();
    auto tr1 = clock::now();
    stats_.render_ms = ms(tr0, tr1);
    stats_.total_ms = ms(t0, tr1);
    stats_.logic_ms = stats_.total_ms - stats_.physics_ms - stats_.animation_ms - stats_.render_ms;
    last_stats_ = stats_;
}

void Engine::run_frames(int count, float real_seconds) {
    for (int i = 0; i < count; ++i) frame(real_seconds);
}

}  // namespace engine

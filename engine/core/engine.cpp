#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

#include "engine/core/log.h"

namespace engine {

// ---------------------------------------------------------------- time

namespace {
struct TimeState {
    float delta = 0, unscaled_delta = 0, fixed_delta = 0.02f, scale = 1.0f, maximum = 1.0f / 3.0f;
    double game = 0, real = 0, fixed = 0, accumulator = 0;
    std::uint64_t frames = 0, fixed_steps = 0;
    bool in_fixed = false;
    int target_fps = 60;
    int quality = 2;
};
TimeState g_time;
Engine* g_current = nullptr;

std::map<std::string, scenes::Builder>& builders() {
    static std::map<std::string, scenes::Builder> b;
    return b;
}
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

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::warning(std::string("routine stopped by an exception: ") + e.what());
    } catch (...) {
        log::warning("routine stopped by an exception");
    }
    wait = WaitKind::None;
}

// ---------------------------------------------------------------- scenes

Scene::~Scene() = default;

std::vector<GameObject*> Scene::root_objects() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (o && !o->transform().parent() && !o->destroy_pending()) out.push_back(o.get());
    return out;
}

namespace scenes {
void register_scene(const std::string& name, Builder b) { builders()[name] = std::move(b); }
bool has_scene(const std::string& name) { return builders().count(name) != 0; }
void load(const std::string& name) { Engine::current().request_scene(name, nullptr, false); }
std::shared_ptr<AsyncOperation> load_async(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    Engine::current().request_scene(name, op, true);
    return op;
}
bool load_now(const std::string& name) { return Engine::current().load_scene_now(name); }
Scene& active() { return Engine::current().active_scene(); }
}  // namespace scenes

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
    in_teardown_ = true;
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
    if (!g_current) {
        log::warning("no engine instance: making one");
        static Engine fallback;
    }
    return *g_current;
}
Engine* Engine::current_or_null() { return g_current; }

void Engine::on_object_created(GameObject& go) {
    go.creation_serial_ = ++creation_serial_;
    go.active_in_hierarchy_ = !hooks_suspended() && go.scene_->is_live() && go.active_self_;
}

// ---- activation

void Engine::update_activation(GameObject& go, bool active) {
    if (go.is_template_ || go.destroy_pending_) return;
    if (hooks_suspended()) return;
    if (go.active_in_hierarchy_ == active) {
        // Children may still differ when their own flags changed under an inactive parent;
        // nothing to do then because they follow this object's state.
        return;
    }
    go.active_in_hierarchy_ = active;
    Ref<GameObject> self(&go);
    if (active) {
        // The whole subtree that becomes active is marked first, so that a hook finds the
        // object's children active (a rig's awake looks up the camera among them). Then each
        // object in depth-first order gets awake and on_enable per component. A hook may
        // deactivate, destroy or activate anything; objects no longer active are skipped.
        std::vector<Ref<GameObject>> order;
        const auto mark = [&order](GameObject& g, const auto& self_ref) -> void {
            order.emplace_back(&g);
            for (Transform* t : g.transform_.children()) {
                GameObject& c = *t->game_object();
                if (c.is_template_ || c.destroy_pending_ || !c.active_self_ || c.active_in_hierarchy_)
                    continue;
                c.active_in_hierarchy_ = true;
                self_ref(c, self_ref);
            }
        };
        mark(go, mark);
        for (Ref<GameObject>& r : order) {
            GameObject* g = r.get();
            if (!g || !g->active_in_hierarchy_) continue;
            for (std::size_t i = 0; i < g->components_.size(); ++i) {
                Component& c = *g->components_[i];
                if (!g->active_in_hierarchy_) break;
                if (c.destroyed_) continue;
                if (!c.awoken_) {
                    c.awoken_ = true;
                    c.awake();
                    if (!r || !g->active_in_hierarchy_) break;
                }
                if (c.enabled() && !c.live_) go_live(c);
                if (!r) break;
            }
        }
    } else {
        for (std::size_t i = 0; i < go.components_.size(); ++i) {
            Component& c = *go.components_[i];
            if (c.live_) go_dead(c);
            if (!self) return;
        }
        kill_routines_of_object(go);
        std::vector<Ref<GameObject>> kids;
        for (Transform* t : go.transform_.children()) kids.emplace_back(t->game_object());
        for (auto& k : kids)
            if (GameObject* c = k.get())
                if (c->transform_.parent() == &go.transform_) update_activation(*c, false);
    }
}

void Engine::go_live(Component& c) {
    c.live_ = true;
    const TypeInfo& t = c.type();
    if (t.has_fixed_update) add_to_list(kFixed, c);
    if (t.has_update) add_to_list(kUpdate, c);
    if (t.has_late_update) add_to_list(kLate, c);
    if (!c.started_ && !c.start_queued_) {
        c.start_queued_ = true;
        pending_start_.emplace_back(&c);
    }
    c.on_enable();
}

void Engine::go_dead(Component& c) {
    c.live_ = false;
    for (int l = 0; l < 3; ++l) remove_from_list(static_cast<HookList>(l), c);
    c.on_disable();
}

void Engine::add_to_list(HookList l, Component& c) {
    if (c.list_slots_[l] >= 0) return;
    c.list_slots_[l] = static_cast<int>(lists_[l].size());
    lists_[l].push_back(&c);
}

void Engine::remove_from_list(HookList l, Component& c) {
    int slot = c.list_slots_[l];
    if (slot < 0) return;
    lists_[l][static_cast<std::size_t>(slot)] = nullptr;
    c.list_slots_[l] = -1;
    list_holes_[l] = true;
}

void Engine::attach_component(GameObject& go, Component& c) {
    if (hooks_suspended() || !go.active_in_hierarchy_) return;
    Ref<GameObject> self(&go);
    c.awoken_ = true;
    c.awake();
    if (!self || c.destroyed_) return;
    if (go.active_in_hierarchy_ && c.enabled() && !c.live_) go_live(c);
}

void Engine::set_behaviour_enabled(Behaviour& b, bool enabled) {
    GameObject* go = b.owner_;
    if (!go || !go->active_in_hierarchy_ || hooks_suspended() || b.destroyed_) return;
    if (enabled && !b.live_) {
        if (!b.awoken_) {
            b.awoken_ = true;
            b.awake();
        }
        go_live(b);
    } else if (!enabled && b.live_) {
        go_dead(b);
    }
}

void Engine::activate_scene_objects(Scene& s) {
    // Roots in creation order, each depth-first.
    std::vector<Ref<GameObject>> roots;
    for (auto& o : s.objects_)
        if (o && !o->transform().parent() && !o->is_template_) roots.emplace_back(o.get());
    for (auto& r : roots)
        if (GameObject* g = r.get()) update_activation(*g, g->active_self_);
}

void Engine::finish_copy(GameObject& copy) {
    if (copy.is_template_) return;
    Transform* p = copy.transform_.parent();
    bool parent_active = p ? p->game_object()->active_in_hierarchy_ : copy.scene_->is_live();
    update_activation(copy, parent_active && copy.active_self_);
}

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

// ---- routines

void Engine::start_routine(Behaviour& owner, Routine r, std::string name) {
    if (!r.valid()) return;
    if (!owner.owner_ || !owner.owner_->active_in_hierarchy_ || owner.destroyed_) {
        log::warning("cannot start routine " + (name.empty() ? std::string("(unnamed)") : name) +
                     ": the object " + (owner.owner_ ? "'" + owner.owner_->name() + "' " : "") +
                     "is inactive");
        return;
    }
    RoutineEntry e;
    e.handle = r.release();
    e.owner = owner.object_id();
    e.name = std::move(name);
    routines_.push_back(std::move(e));
    ++owner.routine_count_;
    resume(routines_.size() - 1);
}

void Engine::resume(std::size_t index) {
    Routine::Handle h = routines_[index].handle;
    routines_[index].running = true;
    h.resume();
    // The vector may have grown while the routine ran.
    RoutineEntry& e = routines_[index];
    e.running = false;
    if (h.done() || h.promise().wait == WaitKind::None) {
        if (!e.cancelled) {
            e.cancelled = true;
            if (auto* b = static_cast<Behaviour*>(Object::resolve(e.owner))) --b->routine_count_;
        }
        routines_dirty_ = true;
    }
}

void Engine::run_routines(bool fixed_pass) {
    const std::size_t n = routines_.size();
    const std::uint64_t frame = g_time.frames;
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry& e = routines_[i];
        if (e.cancelled || e.running) continue;
        auto& p = e.handle.promise();
        bool due = false;
        switch (p.wait) {
            case WaitKind::FixedStep:
                due = fixed_pass && g_time.fixed_steps > p.suspended_frame;
                break;
            case WaitKind::NextFrame: due = !fixed_pass && frame > p.suspended_frame; break;
            case WaitKind::GameSeconds:
                due = !fixed_pass && frame > p.suspended_frame && g_time.game >= p.wake_at;
                break;
            case WaitKind::RealSeconds:
                due = !fixed_pass && frame > p.suspended_frame && g_time.real >= p.wake_at;
                break;
            case WaitKind::Until: due = !fixed_pass && p.until && p.until(); break;
            case WaitKind::None: break;
        }
        if (due) resume(i);
    }
}

void Engine::sweep_routines() {
    if (!routines_dirty_) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < routines_.size(); ++r) {
        RoutineEntry& e = routines_[r];
        if (e.cancelled && !e.running) {
            e.handle.destroy();
            continue;
        }
        if (w != r) routines_[w] = std::move(e);
        ++w;
    }
    routines_.resize(w);
    routines_dirty_ = false;
}

void Engine::stop_routines(Behaviour& owner, const std::string* name) {
    if (owner.routine_count_ == 0) return;
    ObjectId id = owner.object_id();
    for (RoutineEntry& e : routines_) {
        if (e.cancelled || !(e.owner == id)) continue;
        if (name && e.name != *name) continue;
        e.cancelled = true;
        --owner.routine_count_;
        routines_dirty_ = true;
    }
}

void Engine::kill_routines_of_object(GameObject& go) {
    for (auto& c : go.components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get()))
            if (b->routine_count_ > 0) stop_routines(*b, nullptr);
}

// ---- delayed calls

void Engine::invoke(Behaviour& target, const std::string& method, float delay, float interval) {
    InvokeEntry e;
    e.target = target.object_id();
    e.method = method;
    e.due = g_time.game + std::max(0.0f, delay);
    e.interval = interval;
    e.scheduled_frame = g_time.frames;
    e.seq = ++invoke_seq_;
    invokes_.push_back(std::move(e));
}

void Engine::cancel_invoke(Behaviour& target, const std::string* method) {
    ObjectId id = target.object_id();
    for (InvokeEntry& e : invokes_)
        if (e.target == id && (!method || e.method == *method)) e.cancelled = true;
}

bool Engine::is_invoking(const Behaviour& target, const std::string& method) const {
    ObjectId id = target.object_id();
    for (const InvokeEntry& e : invokes_)
        if (!e.cancelled && e.target == id && e.method == method) return true;
    return false;
}

void Engine::run_invokes() {
    if (invokes_.empty()) return;
    const std::uint64_t frame = g_time.frames;
    // Due calls fire in order of due time, then of scheduling.
    std::vector<std::pair<double, std::uint64_t>> due;
    for (const InvokeEntry& e : invokes_)
        if (!e.cancelled && frame > e.scheduled_frame && g_time.game >= e.due)
            due.emplace_back(e.due, e.seq);
    if (!due.empty()) {
        std::sort(due.begin(), due.end());
        for (auto& [when, seq] : due) {
            auto it = std::find_if(invokes_.begin(), invokes_.end(),
                                   [s = seq](const InvokeEntry& e) { return e.seq == s; });
            if (it == invokes_.end() || it->cancelled) continue;
            std::string method = it->method;
            Component* target = static_cast<Component*>(Object::resolve(it->target));
            if (!target) {
                it->cancelled = true;
                continue;
            }
            if (it->interval >= 0.0f) {
                it->due += std::max(it->interval, 0.0f);
                it->scheduled_frame = frame;
            } else {
                it->cancelled = true;
            }
            if (const MethodInfo* m = target->type().find_method(method)) {
                m->call(*target, {});
            } else {
                log::warning(target->type().name + " has no method named '" + method +
                             "' to call");
                // Stop a repeating call that can never succeed.
                auto again = std::find_if(invokes_.begin(), invokes_.end(),
                                          [s = seq](const InvokeEntry& e) { return e.seq == s; });
                if (again != invokes_.end()) again->cancelled = true;
            }
        }
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeEntry& e) {
                                      return e.cancelled || !Object::resolve(e.target);
                                  }),
                   invokes_.end());
}

// ---- destruction

void Engine::destroy_object(GameObject& go, float delay) {
    if (go.destroy_pending_) return;
    if (delay > 0.0f) {
        timed_destroys_.push_back({go.object_id(), g_time.game + delay});
        return;
    }
    destroy_queue_.emplace_back(&go);
}

void Engine::run_timed_destroys() {
    if (timed_destroys_.empty()) return;
    for (auto it = timed_destroys_.begin(); it != timed_destroys_.end();) {
        if (g_time.game >= it->due) {
            if (auto* g = static_cast<GameObject*>(Object::resolve(it->object)))
                destroy_queue_.emplace_back(g);
            it = timed_destroys_.erase(it);
        } else {
            ++it;
        }
    }
}

void Engine::destroy_component(Component& c) {
    if (c.destroyed_) return;
    component_destroy_queue_.emplace_back(&c);
}

void Engine::flush_destroys() {
    // Destroys requested by on_destroy hooks run in the same flush.
    while (!destroy_queue_.empty() || !component_destroy_queue_.empty()) {
        auto comps = std::move(component_destroy_queue_);
        component_destroy_queue_.clear();
        for (auto& r : comps) {
            Component* c = r.get();
            if (!c || c->destroyed_) continue;
            c->destroyed_ = true;
            if (c->live_) go_dead(*c);
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                stop_routines(*b, nullptr);
                cancel_invoke(*b, nullptr);
            }
            if (c->awoken_) c->on_destroy();
            GameObject* owner = c->owner_;
            if (!owner) continue;
            auto& v = owner->components_;
            auto it = std::find_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; });
            if (it != v.end()) v.erase(it);
        }
        auto objs = std::move(destroy_queue_);
        destroy_queue_.clear();
        for (auto& r : objs) {
            GameObject* g = r.get();
            if (!g || g->destroy_pending_) continue;
            if (g->active_in_hierarchy_) update_activation(*g, false);
            g = r.get();
            if (!g || g->destroy_pending_) continue;
            free_object_tree(*g);
        }
    }
}

void Engine::free_object_tree(GameObject& root) {
    std::vector<GameObject*> tree{&root};
    root.transform_.for_each_descendant([&](Transform& t) { tree.push_back(t.game_object()); });
    for (GameObject* g : tree) g->destroy_pending_ = true;
    for (GameObject* g : tree) {
        for (auto& c : g->components_) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                stop_routines(*b, nullptr);
                cancel_invoke(*b, nullptr);
            }
            c->destroyed_ = true;
            if (c->awoken_ && !in_teardown_) c->on_destroy();
            else if (c->awoken_) c->on_destroy();
        }
    }
    // Detach the root, then free the whole tree (children before parents).
    if (Transform* p = root.transform_.parent()) {
        auto& sib = p->children_;
        sib.erase(std::find(sib.begin(), sib.end(), &root.transform_));
        root.transform_.parent_ = nullptr;
    }
    Scene* s = root.scene_;
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject* g = *it;
        g->transform_.children_.clear();
        g->transform_.parent_ = nullptr;
        for (auto& o : s->objects_)
            if (o.get() == g) {
                o.reset();
                --s->live_objects_;
                s->holes_ = true;
                break;
            }
    }
    if (s->holes_) {
        s->objects_.erase(std::remove(s->objects_.begin(), s->objects_.end(), nullptr),
                          s->objects_.end());
        s->holes_ = false;
    }
}

// ---- scene changes

void Engine::teardown_scene(Scene& s) {
    // Deactivation hooks for everything live, then destruction hooks, then free.
    for (GameObject* r : s.root_objects())
        if (r->active_in_hierarchy_) update_activation(*r, false);
    for (auto& o : s.objects_) {
        if (!o) continue;
        o->destroy_pending_ = true;
        for (auto& c : o->components_) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                stop_routines(*b, nullptr);
                cancel_invoke(*b, nullptr);
            }
            c->destroyed_ = true;
            if (c->awoken_) c->on_destroy();
        }
    }
    sweep_routines();
    s.live_ = false;
    // Free in reverse creation order: children were created after their parents mostly, but
    // clear the links first so no destructor walks a freed parent.
    for (auto& o : s.objects_)
        if (o) {
            o->transform_.children_.clear();
            o->transform_.parent_ = nullptr;
        }
    for (auto it = s.objects_.rbegin(); it != s.objects_.rend(); ++it) it->reset();
    s.objects_.clear();
    s.live_objects_ = 0;
    // Scene systems (physics world...) after their components.
    s.systems_.clear();
    for (auto& l : lists_) l.erase(std::remove(l.begin(), l.end(), nullptr), l.end());
    pending_start_.clear();
}

bool Engine::load_scene_now(const std::string& name) {
    auto it = builders().find(name);
    if (it == builders().end()) {
        log::warning("no scene named '" + name + "'");
        return false;
    }
    auto next = std::make_unique<Scene>(name);
    building_ = next.get();
    it->second(*next);
    building_ = nullptr;
    teardown_scene(*active_);
    active_ = std::move(next);
    active_->live_ = true;
    activate_scene_objects(*active_);
    return true;
}

void Engine::request_scene(const std::string& name, std::shared_ptr<AsyncOperation> op, bool async) {
    if (!builders().count(name)) {
        log::warning("no scene named '" + name + "'");
        return;
    }
    scene_request_ = std::make_unique<SceneRequest>();
    scene_request_->name = name;
    scene_request_->op = op ? op : std::make_shared<AsyncOperation>();
    scene_request_->async = async;
}

void Engine::process_scene_request() {
    if (!scene_request_) return;
    SceneRequest& r = *scene_request_;
    if (!r.staged) {
        r.staged = std::make_unique<Scene>(r.name);
        building_ = r.staged.get();
        builders()[r.name](*r.staged);
        building_ = nullptr;
        r.op->progress = 0.9f;
        // An async load that waits for activation finishes a later frame.
        if (r.async && !r.op->allow_scene_activation) return;
    }
    if (!r.op->allow_scene_activation) return;
    auto req = std::move(scene_request_);
    teardown_scene(*active_);
    active_ = std::move(req->staged);
    active_->live_ = true;
    activate_scene_objects(*active_);
    req->op->progress = 1.0f;
    req->op->is_done = true;
}

}  // namespace engine

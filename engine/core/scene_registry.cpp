// The scene registry: scenes by name, and loading one (now, or staged and activated later).
#include <map>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace {
// Being sorted, the map gives names() its order; being built on first use, it can take
// registrations made during static initialisation.
std::map<std::string, scenes::Builder>& builders() {
    static std::map<std::string, scenes::Builder> b;
    return b;
}
}  // namespace

// ---------------------------------------------------------------- scenes

Scene::~Scene() = default;

// Skips emptied slots and objects waiting to be destroyed. The result is a copy, so hooks run
// while walking it do not disturb the walk.
std::vector<GameObject*> Scene::root_objects() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (o && !o->transform().parent() && !o->destroy_pending()) out.push_back(o.get());
    return out;
}

namespace scenes {
void register_scene(const std::string& name, Builder b) { builders()[name] = std::move(b); }
bool has_scene(const std::string& name) { return builders().count(name) != 0; }
std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& [name, builder] : builders()) out.push_back(name);
    return out;
}
// With no op given, request_scene() makes one whose activation flag starts true, so build and
// switch happen in one process_scene_request() call.
void load(const std::string& name) { Engine::current().request_scene(name, nullptr, false); }
std::shared_ptr<AsyncOperation> load_async(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    Engine::current().request_scene(name, op, true);
    return op;
}
bool load_now(const std::string& name) { return Engine::current().load_scene_now(name); }
Scene& active() { return Engine::current().active_scene(); }
}  // namespace scenes

// ---- scene changes

void Engine::teardown_scene(Scene& s) {
    // Deactivation hooks for everything live, then destruction hooks, then free.
    for (GameObject* r : s.root_objects())
        if (r->active_in_hierarchy_) update_activation(*r, false);
    // A separate pass from the freeing below, so on_destroy() hooks run while the scene's objects
    // are still allocated.
    for (auto& o : s.objects_) {
        if (!o) continue;
        o->destroy_pending_ = true;
        for (auto& c : o->components_) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                stop_routines(*b, nullptr);
                cancel_invoke(*b, nullptr);
            }
            c->destroyed_ = true;
            // A component that never awoke gets no on_destroy().
            if (c->awoken_) c->on_destroy();
        }
    }
    // Destroys the cancelled coroutine frames while the objects their locals may refer to still
    // exist.
    sweep_routines();
    s.live_ = false;
    // Free in reverse creation order: children were created after their parents mostly, but
    // clear the links first so no destructor walks a freed parent.
    for (auto& o : s.objects_)
        if (o) {
            o->transform_.children_.clear();
            o->transform_.parent_ = nullptr;
        }
    // Both indexes hold raw pointers, so they are emptied before the objects are freed.
    s.tagged_.lists.clear();
    s.named_.lists.clear();
    for (auto it = s.objects_.rbegin(); it != s.objects_.rend(); ++it) it->reset();
    s.objects_.clear();
    s.live_objects_ = 0;
    // Scene systems (physics world...) after their components.
    s.systems_.clear();
    for (auto& l : lists_) l.erase(std::remove(l.begin(), l.end(), nullptr), l.end());
    pending_start_.clear();
}

// Builds the new scene in full before tearing down the old one, so both exist while the builder
// runs. An unknown name leaves the active scene as it was.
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
    // Replaces a request still pending, along with any scene it had staged.
    scene_request_ = std::make_unique<SceneRequest>();
    scene_request_->name = name;
    scene_request_->op = op ? op : std::make_shared<AsyncOperation>();
    scene_request_->async = async;
}

// May take several calls: the first builds the scene and sets progress to 0.9, and later ones
// return until activation is allowed, without building again because staged is set.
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
    // Empties the member before any hook runs: teardown or activation may ask for another scene,
    // and that new request must stay queued for a later call instead of being mixed up with this
    // one.
    auto req = std::move(scene_request_);
    teardown_scene(*active_);
    active_ = std::move(req->staged);
    active_->live_ = true;
    activate_scene_objects(*active_);
    // Set last, so code polling is_done sees it true only after activation.
    req->op->progress = 1.0f;
    req->op->is_done = true;
}

}  // namespace engine

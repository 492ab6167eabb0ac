// The engine's destruction: deferred and timed destroys, and freeing an object tree.
#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time_state.h"

namespace engine {

using detail::g_time;

// ---- destruction

void Engine::destroy_object(GameObject& go, float delay) {
    // Queuing does not set destroy_pending_, so one object can be queued twice; flush_destroys
    // drops the second entry once its Ref no longer resolves.
    if (go.destroy_pending_) return;
    if (delay > 0.0f) {
        // Kept by id, so the object may die before its time. At game time 10 a delay of 2.5 is due
        // at 12.5; a delay of zero or less goes straight to the queue.
        timed_destroys_.push_back({go.object_id(), g_time.game + delay});
        return;
    }
    destroy_queue_.emplace_back(&go);
}

// Moves due entries to destroy_queue_ without freeing anything, so late_update still runs on those
// objects before the frame's flush.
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
        // The batch is moved out because hooks may queue more while it is walked; those land in
        // the emptied member and are taken by the next pass of the outer loop.
        auto comps = std::move(component_destroy_queue_);
        component_destroy_queue_.clear();
        for (auto& r : comps) {
            Component* c = r.get();
            if (!c || c->destroyed_) continue;
            // Set before the hooks run, so a repeated request from inside them is ignored and
            // activation passes over this component.
            c->destroyed_ = true;
            if (c->live_) go_dead(*c);
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                stop_routines(*b, nullptr);
                cancel_invoke(*b, nullptr);
            }
            if (c->awoken_) c->on_destroy();
            GameObject* owner = c->owner_;
            if (!owner) continue;
            // Searched only now, since the hooks above may have changed the owner's list.
            auto& v = owner->components_;
            auto it = std::find_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; });
            if (it != v.end()) v.erase(it);
        }
        auto objs = std::move(destroy_queue_);
        destroy_queue_.clear();
        for (auto& r : objs) {
            GameObject* g = r.get();
            if (!g || g->destroy_pending_) continue;
            // Deactivating first gives the whole tree its on_disable before any on_destroy. Those
            // hooks can run arbitrary code, so the Ref is resolved again afterwards.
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
    // The whole tree is marked before the first on_destroy, so a hook that destroys or activates
    // any object in it has no effect.
    for (GameObject* g : tree) g->destroy_pending_ = true;
    for (GameObject* g : tree) {
        for (auto& c : g->components_) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                stop_routines(*b, nullptr);
                cancel_invoke(*b, nullptr);
            }
            c->destroyed_ = true;
            if (c->awoken_) c->on_destroy();
        }
    }
    // Detach the root, then free the whole tree (children before parents).
    if (Transform* p = root.transform_.parent()) {
        auto& sib = p->children_;
        // Relies on a parented transform being listed in its parent's children_.
        sib.erase(std::find(sib.begin(), sib.end(), &root.transform_));
        root.transform_.parent_ = nullptr;
    }
    Scene* s = root.scene_;
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject* g = *it;
        g->transform_.children_.clear();
        g->transform_.parent_ = nullptr;
        // Must come before the reset below, while the object still exists.
        s->unindex(*g);
        for (auto& o : s->objects_)
            if (o.get() == g) {
                // Leaves a null slot instead of erasing, so positions in objects_ stay put until
                // the tree is done.
                o.reset();
                --s->live_objects_;
                s->holes_ = true;
                break;
            }
    }
    // Closes the gaps in one pass and keeps creation order: A, null, null, B becomes A, B.
    if (s->holes_) {
        s->objects_.erase(std::remove(s->objects_.begin(), s->objects_.end(), nullptr),
                          s->objects_.end());
        s->holes_ = false;
    }
}

}  // namespace engine

// The engine's activation: objects and components going live and dead as activation and
// enabling change, and the hook lists the frame walks.
#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time_state.h"

namespace engine {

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

}  // namespace engine

/*
 * Keeps the list of registered animators, drives them in two passes, and turns animator state into
 * inspector text. Each registered animator stores its own slot in that list (reg_), which add,
 * remove and the destructor keep in step with animators_. The first pass of animate walks the list
 * itself, the second a copy made of Refs, because callbacks may change the list or destroy its
 * members. The text functions only read: one covers the registered animators, another walks the
 * scene's objects instead.
 */
#include "engine/animation/animation_system.h"

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

// An animator's destructor calls remove through reg_.system, so the link is cleared here in case
// the animator outlives the system.
AnimationSystem::~AnimationSystem() {
    for (Animator* a : animators_) a->reg_ = {};
}

void AnimationSystem::add(Animator& a) {
    if (a.reg_.system == this) return;
    // An animator is in one system's list at a time; without this the old list would keep an entry
    // that its destructor no longer removes.
    if (a.reg_.system) a.reg_.system->remove(a);
    a.reg_.system = this;
    a.reg_.index = static_cast<int>(animators_.size());
    animators_.push_back(&a);
}

void AnimationSystem::remove(Animator& a) {
    if (a.reg_.system != this) return;
    // Keep registration order: the order callbacks run in is part of the contract.
    const int i = a.reg_.index;
    animators_.erase(animators_.begin() + i);
    // Everything behind the gap moved down one slot: after erasing index 1 of four, the old 2 and
    // 3 become 1 and 2. A stale index would make a later remove erase the wrong animator.
    for (std::size_t k = static_cast<std::size_t>(i); k < animators_.size(); ++k)
        animators_[k]->reg_.index = static_cast<int>(k);
    a.reg_.system = nullptr;
    a.reg_.index = -1;
}

void AnimationSystem::animate(float dt) {
    // Advancing runs no game code, so the list cannot change under it.
    for (Animator* a : animators_) a->advance(dt);
    turn_.clear();
    // An animator that a callback registers during the second pass is not in this copy, so its
    // first advance and dispatch come with the next animate.
    for (Animator* a : animators_) turn_.emplace_back(a);
    for (const Ref<Animator>& r : turn_) {
        Animator* a = r.get();
        if (a && a->is_active_and_enabled() && a->reg_.system == this) a->dispatch();
    }
}

std::vector<std::string> AnimationSystem::inspector_lines() const {
    std::vector<std::string> out;
    for (const Animator* a : animators_) {
        auto lines = animator_inspector_lines(*a);
        out.insert(out.end(), lines.begin(), lines.end());
    }
    return out;
}

namespace {
std::string num(float v) {
    char buf[32];
    // Three significant digits: 0.12345 becomes "0.123" and 1234.5 becomes "1.23e+03".
    std::snprintf(buf, sizeof buf, "%.3g", static_cast<double>(v));
    return buf;
}
}  // namespace

std::vector<std::string> animator_inspector_lines(const Animator& a) {
    std::vector<std::string> out;
    const GameObject* go = a.game_object();
    const ControllerPtr& c = a.controller();
    out.push_back("Animator on '" + (go ? go->name() : std::string("?")) + "': controller '" +
                  (c ? c->name() : std::string("none")) + "', " +
                  (a.is_active_and_enabled() ? "playing" : (a.enabled() ? "inactive" : "disabled")) +
                  ", speed " + num(a.speed()) + ", root motion " +
                  (a.apply_root_motion() ? "on" : "off"));
    // Layer and parameter names come from the controller, so without one the header line is all
    // there is.
    if (!c) return out;
    for (int li = 0; li < a.layer_count(); ++li) {
        std::string line = "  layer " + std::to_string(li) + " '" + c->layers()[li].name +
                           "' weight " + num(a.layer_weight(li)) + ": " +
                           (a.current_state_name(li).empty() ? "(no state)" : a.current_state_name(li)) +
                           " at " + num(a.normalized_time(li));
        // Progress is rounded to the nearest whole percent: 0.456 gives 45.6 + 0.5, cut to 46%.
        if (a.is_in_transition(li))
            line += " -> " + a.next_state_name(li) + " " +
                    std::to_string(static_cast<int>(a.transition_progress(li) * 100.0f + 0.5f)) + "%";
        out.push_back(line);
    }
    const auto& params = c->parameters();
    for (std::size_t i = 0; i < params.size(); ++i) {
        const int id = static_cast<int>(i);
        std::string v;
        switch (params[i].type) {
            case ParameterType::Float: v = "float " + num(a.get_float(id)); break;
            case ParameterType::Int: v = "int " + std::to_string(a.get_int(id)); break;
            case ParameterType::Bool: v = std::string("bool ") + (a.get_bool(id) ? "true" : "false"); break;
            case ParameterType::Trigger: v = std::string("trigger ") + (a.get_bool(id) ? "set" : "clear"); break;
        }
        out.push_back("  " + params[i].name + " = " + v);
    }
    return out;
}

std::vector<std::string> scene_animator_lines(const Scene& scene) {
    std::vector<std::string> out;
    scene.for_each_object([&](const GameObject& g) {
        if (g.is_template() || g.destroy_pending()) return;
        for (const Animator* a : g.get_components<Animator>()) {
            auto lines = animator_inspector_lines(*a);
            out.insert(out.end(), lines.begin(), lines.end());
        }
    });
    return out;
}

}  // namespace engine

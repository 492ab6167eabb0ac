/*
 * Gives components their type records and tag lookups, and passes a behaviour's requests on to the
 * current engine. Routines, delayed calls and hook delivery are kept by the engine, so those
 * requests need one to exist: Engine::current() aborts without it. Methods and routines named by
 * text are found through the virtual type(), so a call made through a base reference uses the
 * derived type's record.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

const TypeInfo& Component::static_type() {
    static const TypeInfo info = [] {
        TypeInfo i;
        i.name = "Component";
        return i;
    }();
    return info;
}

const TypeInfo& Behaviour::static_type() {
    static const TypeInfo info = [] {
        TypeInfo i;
        i.name = "Behaviour";
        // Calling Component::static_type() here builds the base record first, whatever the
        // initialisation order of other files.
        i.base = &Component::static_type();
        return i;
    }();
    return info;
}

// A copied component belongs to no object until adopted and carries no lifecycle state.
Component::Component(const Component& o) : Object(o) {}

const std::string& Component::tag() const {
    // Returned by reference, so the fallback for an ownerless component must outlive the call.
    static const std::string none;
    return owner_ ? owner_->tag() : none;
}
bool Component::compare_tag(const std::string& t) const { return owner_ && owner_->compare_tag(t); }

bool Component::call(const std::string& method, const CallArg& arg) {
    const MethodInfo* m = type().find_method(method);
    if (!m) return false;
    m->call(*this, arg);
    return true;
}

void Behaviour::set_enabled(bool e) {
    if (e == enabled_) return;
    // Stored before the engine is told, so on_enable and on_disable already see the new value. On
    // an inactive object the engine does nothing now, and update_activation reads this flag later.
    enabled_ = e;
    Engine::current().set_behaviour_enabled(*this, e);
}

void Behaviour::start_routine(Routine r) {
    Engine::current().start_routine(*this, std::move(r), {});
}

void Behaviour::start_routine(const std::string& name, const CallArg& arg) {
    const RoutineInfo* ri = type().find_routine(name);
    if (!ri) {
        log::warning(type().name + " has no routine named '" + name + "'");
        return;
    }
    Engine::current().start_routine(*this, ri->make(*this, arg), name);
}

void Behaviour::stop_routines(const std::string& name) {
    // A pointer to the name limits the stop to that name; stop_all_routines passes null instead.
    Engine::current().stop_routines(*this, &name);
}
void Behaviour::stop_all_routines() { Engine::current().stop_routines(*this, nullptr); }

void Behaviour::invoke(const std::string& method, float delay) {
    Engine::current().invoke(*this, method, delay, -1.0f);
}
void Behaviour::invoke_repeating(const std::string& method, float first, float interval) {
    Engine::current().invoke(*this, method, first, interval);
}
void Behaviour::cancel_invoke(const std::string& method) {
    Engine::current().cancel_invoke(*this, &method);
}
void Behaviour::cancel_invoke() { Engine::current().cancel_invoke(*this, nullptr); }
bool Behaviour::is_invoking(const std::string& method) const {
    return Engine::current().is_invoking(*this, method);
}

}  // namespace engine

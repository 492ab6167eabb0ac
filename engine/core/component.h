#pragma once
// Components are attached to game objects; a Behaviour is a component that can be enabled.
// Lifecycle hooks are empty by default and run in this order:
//   awake       once, when the component first exists on an object active in the hierarchy
//               (deferred for objects made or loaded inactive until their first activation)
//   on_enable   each time the component becomes active and enabled (also when a disabled
//               behaviour is enabled again)
//   start       once, before the first frame update after the first activation; a behaviour
//               that deactivates its object inside start still counts as started
//   fixed_update / update / late_update   every physics step / frame while active and enabled
//   on_disable  each time it stops being active and enabled, including at scene unload and
//               before destruction
//   on_destroy  last, for components that were awoken
#include <string>

#include "engine/core/object.h"
#include "engine/core/type_info.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class Rigidbody;
class Animator;
struct Collision;
class Routine;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& o);
    ~Component() override = default;

    static const TypeInfo& static_type();
    virtual const TypeInfo& type() const { return static_type(); }

    GameObject* game_object() const { return owner_; }
    Transform& transform() const;
    const std::string& tag() const;
    bool compare_tag(const std::string& t) const;

    // Active and enabled in the hierarchy: receives frame calls.
    bool is_active_and_enabled() const { return live_; }
    virtual bool enabled() const { return true; }

    // Components of this object (also on inactive objects).
    template <class T>
    T* get_component() const;
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const;
    template <class T>
    T* get_component_in_parent() const;

    // Calls a registered method by name on this component; false when it has none.
    bool call(const std::string& method, const CallArg& arg = {});

    // Lifecycle hooks.
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void fixed_update() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    virtual void on_trigger_enter(Collider& /*other*/) {}
    virtual void on_trigger_exit(Collider& /*other*/) {}
    virtual void on_collision_enter(const Collision& /*collision*/) {}
    // Root motion of this frame; a component that takes it moves the body itself.
    virtual void on_animator_move(Animator& /*animator*/) {}

    // Engine-internal notifications, for engine modules (physics re-filters on layer change).
    virtual void on_layer_changed() {}
    virtual void on_parent_changed() {}

private:
    friend class GameObject;
    friend class Engine;
    friend class Behaviour;
    GameObject* owner_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;        // active in hierarchy and enabled, hooks delivered
    bool start_queued_ = false;
    bool destroyed_ = false;
    int list_slots_[4] = {-1, -1, -1, -1};  // positions in the engine's hook lists
};

class Behaviour : public Component {
public:
    static const TypeInfo& static_type();
    const TypeInfo& type() const override { return static_type(); }

    bool enabled() const override { return enabled_; }
    // Enabling runs on_enable (when the object is active); disabling runs on_disable.
    // A disabled behaviour gets no frame, physics-step or late calls; its routines and
    // delayed calls go on.
    void set_enabled(bool e);

    // Routines: C++20 coroutines owned by this behaviour. They stop for good when the
    // behaviour's object is deactivated or destroyed. Starting on an inactive object logs a
    // warning and does nothing.
    void start_routine(Routine r);
    // By registered name; unknown names log one warning.
    void start_routine(const std::string& name, const CallArg& arg = {});
    void stop_routines(const std::string& name);
    void stop_all_routines();
    int running_routines() const { return routine_count_; }

    // Delayed and repeating calls by method name, in game seconds. A delay of 0 means the
    // next frame. Pending calls with one name stack and all fire. They go on while the
    // object is inactive or the behaviour disabled; only destruction cancels them.
    void invoke(const std::string& method, float delay_seconds);
    void invoke_repeating(const std::string& method, float first_delay, float interval);
    void cancel_invoke(const std::string& method);
    void cancel_invoke();
    bool is_invoking(const std::string& method) const;

private:
    friend class Engine;
    bool enabled_ = true;
    int routine_count_ = 0;
};

// Collision information handed to on_collision_enter (filled by the physics module).
struct Collision {
    Collider* collider = nullptr;       // the other collider
    Rigidbody* rigidbody = nullptr;     // the other collider's body, if any
    GameObject* game_object = nullptr;  // the object that owns the other body (or collider)
    Vec3 relative_velocity;
    Vec3 other_velocity;                // the other body's own velocity
    Vec3 point;                         // first contact point
    Vec3 normal;                        // first contact normal
    int contact_count = 0;
};

namespace detail {
template <class T>
void fill_hooks(TypeInfo& i) {
    i.has_fixed_update = !std::is_same_v<decltype(&T::fixed_update), void (Component::*)()>;
    i.has_update = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
    i.has_late_update = !std::is_same_v<decltype(&T::late_update), void (Component::*)()>;
    i.has_on_animator_move =
        !std::is_same_v<decltype(&T::on_animator_move), void (Component::*)(Animator&)>;
}
}  // namespace detail

}  // namespace engine

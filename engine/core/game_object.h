#pragma once
// GameObject: name, tag, layer (0 to 31), its own active flag and a Transform. Objects are
// owned by their scene; hold them through Ref<GameObject>.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class Scene;

enum class Space { World, Self };

// Position, rotation and scale relative to the parent; children in order.
class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* game_object() const { return owner_; }

    // World placement.
    Vec3 position() const;
    void set_position(Vec3 p);
    Quat rotation() const;
    void set_rotation(Quat q);
    Vec3 euler_angles() const { return rotation().euler_angles(); }
    void set_euler_angles(Vec3 e) { set_rotation(Quat::euler(e)); }
    void set_position_and_rotation(Vec3 p, Quat q);
    Vec3 lossy_scale() const;

    // Local placement.
    Vec3 local_position() const { return local_position_; }
    void set_local_position(Vec3 p);
    Quat local_rotation() const { return local_rotation_; }
    void set_local_rotation(Quat q);
    Vec3 local_euler_angles() const { return local_rotation_.euler_angles(); }
    void set_local_euler_angles(Vec3 e) { set_local_rotation(Quat::euler(e)); }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_scale(Vec3 s);

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    Vec3 transform_point(Vec3 local) const;
    Vec3 inverse_transform_point(Vec3 world) const;
    Vec3 transform_direction(Vec3 local) const { return rotation() * local; }
    Vec3 inverse_transform_direction(Vec3 world) const { return rotation().inverse() * world; }
    // Direction with scale applied.
    Vec3 transform_vector(Vec3 local) const;
    Vec3 inverse_transform_vector(Vec3 world) const;

    void translate(Vec3 delta, Space space = Space::Self);
    void rotate(Vec3 euler_degrees, Space space = Space::Self);
    void rotate_around(Vec3 point, Vec3 axis, float degrees);
    // Points forward at `target`; a zero direction leaves the rotation alone.
    void look_at(Vec3 target, Vec3 world_up = Vec3::up());
    void look_at(const Transform& target, Vec3 world_up = Vec3::up()) {
        look_at(target.position(), world_up);
    }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Keeps the world placement when `keep_world` (the default); nullptr detaches.
    void set_parent(Transform* p, bool keep_world = true);
    Transform& root();
    const Transform& root() const;
    int child_count() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int sibling_index() const;
    void set_sibling_index(int index);
    void set_as_first_sibling() { set_sibling_index(0); }
    void set_as_last_sibling() { set_sibling_index(1 << 30); }
    bool is_child_of(const Transform& ancestor) const;  // true for itself too
    // Direct child by name, or a path "a/b/c"; nullptr when absent.
    Transform* find(const std::string& path) const;
    // All descendants depth-first (not including itself).
    std::vector<Transform*> descendants() const;
    template <class F>
    void for_each_descendant(F&& f) const {
        for (Transform* c : children_) {
            f(*c);
            c->for_each_descendant(f);
        }
    }

    // Stamp of the last write to this transform's placement or parent; stamps rise
    // process-wide, so comparing with the ancestors' stamps tells whether a world placement
    // may have changed since a given moment (physics syncs bodies with it).
    std::uint64_t stamp() const { return stamp_; }
    std::uint64_t hierarchy_stamp() const;  // the largest stamp on the chain to the root
    static std::uint64_t current_stamp();
    // Engine-internal: from now on a write to this transform, or to any ancestor it has or
    // gets, moves watched_stamp() to its stamp. Physics watches its static colliders this
    // way, so that while nothing of theirs is written it need not look at each of them.
    void watch_writes() const;
    static std::uint64_t watched_stamp();
    // Engine-internal: from now on a write to this transform, or to any ancestor it has or
    // gets, puts the written transform in the write log (once until the next read), so that a
    // reader (the physics world) learns which transforms were written instead of looking at
    // each of its own. Entries are numbered; a destroyed transform's entry reads null.
    void track_writes() const;
    bool tracks_writes() const { return tracked_; }
    // Some descendant tracks writes (or did once): a reader must look below this one.
    bool tracks_writes_below() const { return tracked_below_; }
    // The number of its latest entry plus one (0 for none): a reader reading from number n
    // will come to this transform's own entry when this is above n.
    std::uint64_t write_log_entry() const { return logged_; }
    // The number past the latest entry.
    static std::uint64_t write_log_end();
    // The entries from number `from` on; false when some of them were dropped (a full log
    // empties while a reader lags behind), and the reader must look at everything itself.
    static bool write_log_from(std::uint64_t from, Transform* const*& begin, Transform* const*& end);
    // A reader has read every entry before number `to`.
    static void write_log_read_to(std::uint64_t to);
    // Readers come and go (with one, the log empties whenever it has been read through).
    static void write_log_readers(int change);

    // Engine-internal: parent without keeping the world placement or running hooks.
    void internal_attach(Transform* p);

private:
    friend class GameObject;
    friend class Engine;
    void touch();
    void log_write();
    void track_writes_below() const;
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 local_position_;
    Quat local_rotation_;
    Vec3 local_scale_{1, 1, 1};
    std::uint64_t stamp_ = 0;
    mutable bool watched_ = false;  // see watch_writes(); every ancestor of a watched one is too
    mutable bool tracked_ = false;  // see track_writes(); every ancestor of a tracked one is too
    mutable bool tracked_below_ = false;  // some descendant is tracked (or was)
    std::uint64_t logged_ = 0;      // number of its latest write log entry plus one, 0 for none
    // World position and rotation as last worked out, each valid while the chain's largest
    // stamp is still the one it was worked out at (any write on the chain moves it): a deep
    // child (a ragdoll limb, a hand-held gun) is read many times between writes.
    static constexpr std::uint64_t kNotCached = ~std::uint64_t{0};
    mutable Vec3 world_position_;
    mutable Quat world_rotation_;
    mutable std::uint64_t position_at_ = kNotCached;
    mutable std::uint64_t rotation_at_ = kNotCached;
};

class GameObject : public Object {
public:
    // New object in the active scene (or the scene being built), active, at the origin.
    static GameObject* create(const std::string& name = "GameObject");
    // A template: never active in the scene, never found, never called; copy it with
    // instantiate(). Its own active flag is what its copies start with.
    static GameObject* create_template(const std::string& name);

    ~GameObject() override;
    GameObject(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void set_name(std::string n);
    // Rises with each object made (engine-wide): the order of creation.
    std::uint64_t creation_serial() const { return creation_serial_; }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t);
    // Exact, case-sensitive.
    bool compare_tag(const std::string& t) const { return tag_ == t; }
    int layer() const { return layer_; }
    // Children keep their own layers.
    void set_layer(int layer);

    // Two readings of "active", which differ for an object under a hidden parent (a pooled
    // muzzle flash parented under a hidden weapon): active_self() is the object's own flag and is
    // what "not active" and "the first inactive copy" of a pool read; active_in_hierarchy() is its
    // state in the scene (own flag and every ancestor) and is what "active in the scene", finds
    // and frame calls use.
    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    // Activation runs on_enable (and awake/start as due) for everything inside that becomes
    // active in the hierarchy; deactivation runs on_disable and stops their routines.
    void set_active(bool active);
    bool is_template() const { return is_template_; }
    Scene* scene() const { return scene_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    template <class T, class... A>
    T* add_component(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    // Lookups include inactive objects and disabled components.
    template <class T>
    T* get_component() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    bool has_component() const { return get_component<T>() != nullptr; }
    // Itself first, then descendants depth-first; inactive ones only when asked.
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const {
        if (!include_inactive && !active_in_hierarchy_ && !is_template_) return nullptr;
        if (auto* t = get_component<T>()) return t;
        for (Transform* ch : transform_.children())
            if (auto* t = ch->game_object()->get_component_in_children<T>(include_inactive))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const {
        std::vector<T*> out;
        collect_in_children<T>(out, include_inactive);
        return out;
    }
    // Itself first, then each ancestor.
    template <class T>
    T* get_component_in_parent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->game_object()->get_component<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* get_component(const std::string& type_name) const;

    // Calls the named method on every component of this object that has it; returns the
    // number of receivers (0 does no harm).
    int send_message(const std::string& method, const CallArg& arg = {});

    // Engine-internal (copies, parenting).
    void internal_set_active_flag(bool a) { active_self_ = a; }
    void internal_adopt(std::unique_ptr<Component> c);
    void on_reparented();
    bool destroy_pending() const { return destroy_pending_; }

    // Finds in the active scene: active objects only, the first made first. Each looks through
    // the objects of that name or tag only (the default tag excepted).
    static GameObject* find(const std::string& name);
    static GameObject* find_with_tag(const std::string& tag);
    static std::vector<GameObject*> find_objects_with_tag(const std::string& tag);

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    GameObject(std::string name, Scene* scene);
    void attach(std::unique_ptr<Component> c);
    template <class T>
    void collect_in_children(std::vector<T*>& out, bool include_inactive) const {
        if (!include_inactive && !active_in_hierarchy_ && !is_template_) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* ch : transform_.children())
            ch->game_object()->collect_in_children<T>(out, include_inactive);
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool is_template_ = false;
    bool destroy_pending_ = false;
    Scene* scene_ = nullptr;
    std::uint64_t creation_serial_ = 0;
    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;
};

// Copies a template (or any object) with its whole tree, every component and its field values.
// References inside the copied tree point at the copies; references outside it are kept. The
// copy starts with the original's own active flag; its hooks run inside this call.
GameObject* instantiate(const GameObject& original);
GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation,
                        Transform* parent = nullptr);
GameObject* instantiate(const GameObject& original, Transform* parent);

// Destroys at the end of this frame, or after `delay` game seconds; cancels the object's
// routines and delayed calls. Destroying a component removes only it.
void destroy(GameObject* object, float delay = 0.0f);
void destroy(Component* component);

template <class T>
T* Component::get_component() const {
    return owner_ ? owner_->get_component<T>() : nullptr;
}
template <class T>
T* Component::get_component_in_children(bool include_inactive) const {
    return owner_ ? owner_->get_component_in_children<T>(include_inactive) : nullptr;
}
template <class T>
T* Component::get_component_in_parent() const {
    return owner_ ? owner_->get_component_in_parent<T>() : nullptr;
}
inline Transform& Component::transform() const { return owner_->transform(); }

}  // namespace engine

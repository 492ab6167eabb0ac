#pragma once
// Scenes: builders registered by name. Loading replaces the active scene: the old scene's
// objects get on_disable and on_destroy, then the new scene's objects are activated in their
// creation order (awake and on_enable per object, depth-first; then start before the first
// update). Statics, engine-wide systems and services survive a scene change.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/system.h"
#include "engine/core/system_registry.h"

namespace engine {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;

    const std::string& name() const { return name_; }
    // Objects in creation order (templates included; skip them with is_template()).
    template <class F>
    void for_each_object(F&& f) const {
        for (const auto& o : objects_)
            if (o) f(*o);
    }
    std::vector<GameObject*> root_objects() const;
    std::size_t object_count() const { return live_objects_; }
    bool is_live() const { return live_; }

    // The scene's own instance of a module system (one physics world per scene...), made on
    // first use.
    template <class T>
    T& system() {
        return systems_.get_or_make<T>(*this);
    }
    template <class T>
    T* find_system() const {
        return systems_.find<T>();
    }
    const std::vector<System*>& systems() const { return systems_.in_creation_order(); }

private:
    friend class Engine;
    friend class GameObject;
    // Objects by tag and by name, each list in creation order, so a search walks the objects
    // it may find only and finds them in the order a walk of every object would. The default
    // tag is left out (nearly everything has it); a search for it walks every object.
    struct ObjectIndex {
        std::unordered_map<std::string, std::vector<GameObject*>> lists;
        void insert(const std::string& key, GameObject& go);
        void erase(const std::string& key, GameObject& go);
        const std::vector<GameObject*>& find(const std::string& key) const;
    };
    void index_tag(GameObject& go, const std::string& old_tag);
    void index_name(GameObject& go, const std::string& old_name);
    void unindex(GameObject& go);
    const std::vector<GameObject*>* tagged(const std::string& tag) const;

public:
    // Objects (templates and objects waiting to be destroyed included) with this exact name,
    // in creation order.
    const std::vector<GameObject*>& objects_named(const std::string& name) const { return named_.find(name); }

private:
    std::string name_;
    ObjectIndex tagged_, named_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::size_t live_objects_ = 0;
    bool live_ = false;
    bool holes_ = false;
    SystemRegistry systems_;
};

// Progress of a background scene load.
struct AsyncOperation {
    float progress = 0;   // holds at 0.9 once all but activation is done
    bool is_done = false;
    bool allow_scene_activation = true;
};

namespace scenes {
using Builder = std::function<void(Scene&)>;
// Process-wide registry of scene builders.
void register_scene(const std::string& name, Builder builder);
bool has_scene(const std::string& name);
// Every registered name, sorted.
std::vector<std::string> names();
// Replaces the active scene at the end of this frame.
void load(const std::string& name);
// Builds the scene over the coming frame(s); activation waits for allow_scene_activation.
std::shared_ptr<AsyncOperation> load_async(const std::string& name);
// Replaces the active scene now (start-up, tests). False when no such scene exists.
bool load_now(const std::string& name);
Scene& active();
}  // namespace scenes

}  // namespace engine

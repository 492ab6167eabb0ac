#pragma once
// The engine instance: the frame loop, the active scene, engine-wide systems, routines,
// delayed calls and deferred destruction. One instance is current at a time (the app makes
// one; each test makes its own); current() with none stops the program with a message.
//
// The frame (engine::Engine::frame):
//   1. input (systems' frame_begin)
//   2. start() of behaviours about to have their first frame; then, while the accumulator
//      holds a fixed step: fixed_update of every live behaviour, the systems' fixed_step
//      (physics), their after_fixed_step (trigger and contact callbacks), routines waiting
//      for the physics step
//   3. start() of newcomers; update; routines waiting for the next frame, game or real
//      seconds, or a condition; delayed and repeating calls that are due; timed destroys
//   4. animation (systems' animate)
//   5. late_update; systems' after_late_update
//   6. deferred destroys, scene-load completion
//   7. render
#include <chrono>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/system.h"
#include "engine/core/system_registry.h"
#include "engine/core/time.h"

namespace engine {

// Wall-clock cost of one frame's phases, in milliseconds.
struct FrameStats {
    double physics_ms = 0, animation_ms = 0, logic_ms = 0, render_ms = 0, total_ms = 0;
    int fixed_steps = 0;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;

    static Engine& current();
    static Engine* current_or_null();

    // Runs one frame of `real_seconds` of real time.
    void frame(float real_seconds);
    void run_frames(int count, float real_seconds = 1.0f / 60.0f);

    Scene& active_scene() { return *active_; }
    // Where new objects go: the scene being built, else the active one.
    Scene& target_scene() { return building_ ? *building_ : *active_; }

    // Engine-wide systems (input, renderer, audio...), made on first use, kept across scenes.
    template <class T, class... A>
    T& system(A&&... args) {
        return systems_.get_or_make<T>(std::forward<A>(args)...);
    }
    template <class T>
    T* find_system() const {
        return systems_.find<T>();
    }

    // The last completed frame (during a frame, e.g. while it renders, the one before).
    const FrameStats& last_frame_stats() const { return last_stats_; }
    bool quit_requested() const { return quit_requested_; }
    void request_quit() { quit_requested_ = true; }

    // --- internal, used by GameObject, Behaviour and scenes ---
    void on_object_created(GameObject& go);
    void update_activation(GameObject& go, bool active);
    void attach_component(GameObject& go, Component& c);
    void set_behaviour_enabled(Behaviour& b, bool enabled);
    void destroy_object(GameObject& go, float delay);
    void destroy_component(Component& c);
    void start_routine(Behaviour& owner, Routine r, std::string name);
    void stop_routines(Behaviour& owner, const std::string* name);
    void invoke(Behaviour& target, const std::string& method, float delay, float interval);
    void cancel_invoke(Behaviour& target, const std::string* method);
    bool is_invoking(const Behaviour& target, const std::string& method) const;
    bool load_scene_now(const std::string& name);
    void request_scene(const std::string& name, std::shared_ptr<AsyncOperation> op, bool async);
    void activate_scene_objects(Scene& s);
    // Copies run with hooks held back; finish_copy activates the copy as its flags say.
    template <class F>
    GameObject* begin_copy(F&& make) {
        ++hooks_suspended_;
        GameObject* g = make();
        --hooks_suspended_;
        return g;
    }
    void finish_copy(GameObject& copy);
    bool hooks_suspended() const { return hooks_suspended_ > 0 || building_ != nullptr; }

private:
    enum HookList { kFixed = 0, kUpdate = 1, kLate = 2 };
    struct RoutineEntry {
        Routine::Handle handle;
        ObjectId owner;
        std::string name;
        bool cancelled = false;
        bool running = false;
    };
    struct InvokeEntry {
        ObjectId target;
        std::string method;
        double due = 0;
        float interval = -1;
        std::uint64_t scheduled_frame = 0;
        std::uint64_t seq = 0;
        bool cancelled = false;
    };
    struct TimedDestroy {
        ObjectId object;
        double due = 0;
    };
    struct SceneRequest {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        std::unique_ptr<Scene> staged;
        bool async = false;
    };

    void go_live(Component& c);
    void go_dead(Component& c);
    void add_to_list(HookList l, Component& c);
    void remove_from_list(HookList l, Component& c);
    void run_list(HookList l);
    void run_pending_starts();
    void resume(std::size_t index);
    void run_routines(bool fixed_pass);
    void sweep_routines();
    void run_invokes();
    void run_timed_destroys();
    void flush_destroys();
    void free_object_tree(GameObject& go);
    void process_scene_request();
    void teardown_scene(Scene& s);
    void for_each_system(void (*fn)(System&, float), float dt);
    std::vector<System*> ordered_systems() const;
    void kill_routines_of_object(GameObject& go);

    std::unique_ptr<Scene> active_;
    Scene* building_ = nullptr;
    SystemRegistry systems_;

    std::vector<Component*> lists_[3];
    bool list_holes_[3] = {false, false, false};
    std::vector<Ref<Component>> pending_start_;
    std::vector<RoutineEntry> routines_;
    bool routines_dirty_ = false;
    std::vector<InvokeEntry> invokes_;
    std::uint64_t invoke_seq_ = 0;
    std::vector<TimedDestroy> timed_destroys_;
    std::vector<Ref<GameObject>> destroy_queue_;
    std::vector<Ref<Component>> component_destroy_queue_;
    std::unique_ptr<SceneRequest> scene_request_;
    FrameStats stats_;       // the frame being run
    FrameStats last_stats_;  // the last completed frame
    bool quit_requested_ = false;
    int hooks_suspended_ = 0;
    std::uint64_t creation_serial_ = 0;
};

}  // namespace engine

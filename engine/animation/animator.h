#pragma once
// Animator: per-object playback of a shared AnimatorController. Holds this object's parameter
// values, each layer's current state, time and blend, the layer weights, the playback speed
// and the frame's root motion. The scene's AnimationSystem advances every live animator in
// the animation phase of the frame; bone poses are written to the HumanoidSkeleton on the
// same object.
//
// The rules in brief; each is written out in full beside the tests that pin it
// (tests/engine/animation): unknown parameter names and setters of the wrong kind are ignored;
// damped floats follow a critically damped spring and land exactly on their target; play()
// keeps a playing state unless given a normalised time; during a blend the state tests answer
// for the source; disabling pauses everything; speed scales states and blends and is never
// negative; layer 0 weighs 1 and upper layers override their mask by weight; events fire once
// per pass of a clip; root motion comes from the base layer and goes to on_animator_move
// receivers, else (when on) to the transform.
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/controller.h"
#include "engine/animation/humanoid.h"
#include "engine/core/component.h"

namespace engine {

class AnimationSystem;

class Animator : public Behaviour {
    NIMBUS_COMPONENT(Animator, Behaviour)
public:
    static constexpr int kMaxBlendChildren = 16;

    Animator() = default;
    explicit Animator(ControllerPtr controller);
    Animator(const Animator& o);
    ~Animator() override;

    // Replaces the controller: parameters return to their defaults, every layer to its default
    // state at time 0 (its enter hooks run in the next pass), layer weights to the defaults.
    void set_controller(ControllerPtr controller);
    const ControllerPtr& controller() const { return controller_; }

    // ---- parameters (by name, or by id from parameter_id for hot paths)
    int parameter_id(std::string_view name) const;
    bool has_parameter(std::string_view name) const { return parameter_id(name) >= 0; }
    void set_bool(std::string_view name, bool value) { set_bool(parameter_id(name), value); }
    void set_int(std::string_view name, int value) { set_int(parameter_id(name), value); }
    void set_float(std::string_view name, float value) { set_float(parameter_id(name), value); }
    void set_float(std::string_view name, float value, float damp_time, float delta_time) {
        set_float(parameter_id(name), value, damp_time, delta_time);
    }
    void set_trigger(std::string_view name) { set_trigger(parameter_id(name)); }
    void reset_trigger(std::string_view name) { reset_trigger(parameter_id(name)); }
    bool get_bool(std::string_view name) const { return get_bool(parameter_id(name)); }
    int get_int(std::string_view name) const { return get_int(parameter_id(name)); }
    float get_float(std::string_view name) const { return get_float(parameter_id(name)); }

    void set_bool(int id, bool value);
    void set_int(int id, int value);
    void set_float(int id, float value);
    void set_float(int id, float value, float damp_time, float delta_time);
    void set_trigger(int id);
    void reset_trigger(int id);
    bool get_bool(int id) const;  // bools and triggers
    int get_int(int id) const;
    float get_float(int id) const;

    // ---- states
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();
    void play(std::string_view state, int layer = 0, float normalized_time = kKeepTime);
    bool is_in_state(std::string_view state, int layer = 0) const;
    const std::string& current_state_name(int layer = 0) const;  // "" when none
    float normalized_time(int layer = 0) const;
    AnimatorStateInfo current_state_info(int layer = 0) const;
    bool is_in_transition(int layer = 0) const;
    const std::string& next_state_name(int layer = 0) const;  // "" when not blending
    float transition_progress(int layer = 0) const;           // 0 to 1; 0 when not blending

    // ---- layers
    int layer_count() const { return static_cast<int>(layers_.size()); }
    int layer_index(std::string_view name) const;
    void set_layer_weight(int layer, float weight);
    float layer_weight(int layer) const;

    // ---- playback
    float speed() const { return speed_; }
    void set_speed(float s) { speed_ = s > 0.0f ? s : 0.0f; }
    bool apply_root_motion() const { return apply_root_motion_; }
    void set_apply_root_motion(bool on) { apply_root_motion_ = on; }
    Vec3 delta_position() const { return delta_position_; }  // world metres, this frame
    Quat delta_rotation() const { return delta_rotation_; }

    // ---- bones
    // The skeleton on this object (found when first needed), or the one set here.
    HumanoidSkeleton* skeleton() const;
    void set_skeleton(HumanoidSkeleton* s) { skeleton_ = s; }
    Transform* bone(HumanBone b) const;

    // Advances and dispatches this animator alone by `dt` game seconds, as the animation pass
    // does (previews, tools). Does nothing while it is not active and enabled.
    void step(float dt);

    void on_enable() override;
    void on_disable() override;

private:
    friend class AnimationSystem;
    struct Param {
        float f = 0;
        int i = 0;
        bool b = false;
        float velocity = 0;  // the damper's
    };
    struct Playback {
        int state = -1;
        float time = 0;  // normalised
        float prev = 0;
        bool fresh = true;
        std::array<float, kMaxBlendChildren> weights{};
        int dominant = 0;
        float length = 1;
    };
    struct Layer {
        Playback cur, nxt;
        int transition = -1;
        float elapsed = 0, duration = 0;
        bool frozen = false;
        float weight = 1;
        Pose out;
        Pose frozen_pose;
    };
    struct PendingHook {
        int layer, state;
        bool enter;
        float time;
    };
    struct Registration {
        AnimationSystem* system = nullptr;
        int index = -1;
        Registration() = default;
        Registration(const Registration&) {}
        Registration& operator=(const Registration&) { return *this; }
    };

    void reset_playback();
    void advance(float dt);   // state machines, pose, bones; no callbacks
    void dispatch();          // events, hooks, root motion
    void advance_layer(int li, float dt);
    void advance_playback(int li, Playback& p, float pdt, bool send_events, RootDelta* root);
    void weigh(const StateDef& s, Playback& p) const;
    void sample_state(const StateDef& s, const Playback& p, Pose& out) const;
    bool holds(const TransitionDef& t, const Playback& src, const StateDef& s) const;
    void begin_transition(int li, int ti);
    void interrupt(int li, int ti, bool from_destination);
    void end_transition(int li);
    void queue_hook(int li, int state, bool enter, float time);
    void consume_triggers(const TransitionDef& t);
    void write_bones();

    ControllerPtr controller_;
    std::vector<Param> params_;
    std::vector<Layer> layers_;
    float speed_ = 1;
    bool apply_root_motion_ = true;
    Ref<HumanoidSkeleton> skeleton_;
    Vec3 delta_position_;
    Quat delta_rotation_;
    RootDelta root_;
    std::vector<const ClipEvent*> events_;
    std::vector<PendingHook> hooks_;
    std::vector<PendingHook> hooks_running_;
    Pose final_;
    Registration reg_;
};

}  // namespace engine

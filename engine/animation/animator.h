#pragma once
// Animator: per-object playback of a shared AnimatorController. Holds this object's parameter
// values, each layer's current state, time and blend, the layer weights, the playback speed
// and the frame's root motion. The scene's AnimationSystem advances every live animator in
// the animation phase of the frame; bone poses are written to the HumanoidSkeleton on the
// same object.
//
// Decisions (each pinned by a test in tests/engine/animation):
// - Unknown parameter names are ignored without a log line (weapon names make parameter
//   names at run time). A setter of the wrong kind (set_float on a bool) is ignored too;
//   getters of unknown names return false / 0.
// - Damped floats: set_float(name, target, damp_time, delta_time) moves the value like a
//   critically damped spring with smoothing time `damp_time` (omega = 2 / damp_time; the
//   step uses the rational approximation 1 / (1 + x + 0.48 x^2 + 0.235 x^3) of e^-x with
//   x = omega * delta_time). From rest it covers about 59% of the way in one damp time and
//   91% in two, never overshoots, and lands exactly on the target once within 1e-6 of it.
//   One damper (its velocity) per parameter; a direct set_float resets that velocity.
//   delta_time <= 0 changes nothing; damp_time <= 0 sets the target at once.
// - play(state) without a normalised time on the state the layer is in keeps it playing
//   (no restart, no hooks); during a blend it cancels the blend back to the source. Played
//   while blending toward that state, it ends the blend there at once. With a normalised time
//   (0 and up) the state always restarts at that time, with exit and enter hooks. play()
//   switches the state immediately; its hooks run in the next animation pass. An unknown
//   state logs a warning and changes nothing.
// - During a blend, is_in_state / current_state_name / normalized_time answer for the source
//   state until the blend ends; is_in_transition, next_state_name and transition_progress
//   tell about the destination.
// - Disabling (set_enabled(false), or deactivating the object) pauses the animator: it keeps
//   its current states, times, blends, parameter values and dampers, layer weights and speed.
//   Re-enabling continues from there with no enter or exit hooks; events collected but not
//   yet sent when it was disabled are dropped. While disabled its bones keep whatever was
//   last written (a ragdoll moves them); delta_position is zero.
// - Playback speed multiplies every state's speed and blend durations; values below 0 are
//   taken as 0 (no reverse playback). State speeds (times their speed parameter) below 0 also
//   count as 0.
// - Layer 0 always has weight 1 (setting it is ignored). Weights are clamped to [0, 1]. A
//   layer of weight 0 still advances its state machine (hooks run) but sends no events and
//   poses nothing. An upper layer overrides, within its mask, only the bones its motion
//   writes; the base layer puts bones without tracks in the rest pose.
// - Events fire once per pass of the clip at their normalised time: every pass crossed in a
//   frame counts (a frame long enough for two loops sends two), an event at 0 fires at the
//   start of the first pass too. A non-looping state fires each event once per entry. A blend
//   source keeps sending its events until the blend ends (not once frozen by an
//   interruption). Order: layers in order, source before destination, by time.
// - Root motion comes from the base layer only, blended across a transition by its
//   progress. delta_position() (world metres) and delta_rotation() are this frame's, valid
//   from the animation pass on. When a live component on the object overrides
//   on_animator_move, each such component is called every pass and the animator does not move
//   the object; otherwise, when apply_root_motion is on, the animator moves the object's
//   transform by the displacement. apply_root_motion does not change what delta_position says.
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
    float last_dt_ = 0;
    std::vector<const ClipEvent*> events_;
    std::vector<PendingHook> hooks_;
    std::vector<PendingHook> hooks_running_;
    Pose final_;
    Pose scratch_;
    Registration reg_;
};

}  // namespace engine

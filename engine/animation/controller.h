#pragma once
// Animator controllers: the shared, immutable graph that every Animator playing it reads.
// Parameters, layers (each its own state machine), states (a clip, or a 1D / 2D blend of
// clips over float parameters), transitions with conditions, exit times and blend durations,
// any-state transitions, and state hooks. Built once by content with ControllerBuilder and
// held by std::shared_ptr<const AnimatorController>; per-object playback lives in Animator.
//
//   engine::ControllerBuilder b("Hero");
//   b.add_float("Forward").add_bool("OnGround", true).add_int("Health", 100);
//   auto& base = b.base_layer();
//   base.state("Grounded").blend_1d("Forward", {{0, idle}, {1, walk}, {2, run}});
//   base.state("Airborne").clip(fall);
//   base.transition("Grounded", "Airborne").if_false("OnGround").duration(0.1f);
//   base.any_state_transition("Hit_Front_Weak").if_true("hit_impact").duration(0.05f);
//   auto& upper = b.add_layer("Upper", 1.0f, engine::AvatarMask::upper_body());
//   std::shared_ptr<const engine::AnimatorController> hero = b.build();
//
// Semantics (shared by every animator):
// - A state's length is its clip's (a blend's is the weighted mean of its children's); a
//   state without motion counts as 1 second. Normalised time keeps growing past 1: a looping
//   state repeats, one that does not loop holds its last pose.
// - Exit time (normalised): below 1 on a looping state, the transition may leave at that
//   point of every pass (when the point is crossed during a frame); otherwise once the
//   state's normalised time has reached it. With conditions as well, both must hold.
// - Blend duration in seconds of playback (scaled by the animator's speed); 0 switches at
//   once. `offset` is the destination's starting normalised time.
// - Order of tests in a frame: any-state transitions first (in the order added), then the
//   current state's; the first that holds wins, one transition per layer per frame. Triggers
//   named in the winning transition's conditions are consumed.
// - During a blend, any-state transitions may always interrupt it (unless they lead to the
//   blend's own destination and do not allow transitions to self); the current transition's
//   interruption rule says whether the source's or destination's transitions may too. An
//   interruption freezes the blended pose as the new source.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/animation/clip.h"
#include "engine/animation/humanoid.h"

namespace engine {

class Animator;

enum class ParameterType : std::uint8_t { Float, Int, Bool, Trigger };

struct ParameterDef {
    std::string name;
    ParameterType type = ParameterType::Float;
    float default_float = 0;
    int default_int = 0;
    bool default_bool = false;
};

enum class ConditionMode : std::uint8_t {
    If,        // bool or trigger set
    IfNot,     // bool clear
    Greater,   // float or int above the threshold
    Less,      // float or int below the threshold
    Equals,    // int equal to the threshold
    NotEqual,  // int not equal to the threshold
};

struct Condition {
    int parameter = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

enum class Interruption : std::uint8_t {
    None,             // the blend runs to its end (any-state transitions excepted)
    CurrentState,     // the source state's transitions may interrupt
    NextState,        // the destination state's transitions may interrupt
    CurrentThenNext,  // source first, then destination
    NextThenCurrent,  // destination first, then source
};

struct TransitionDef {
    int from = -1;  // state index; -1 for an any-state transition
    int to = -1;
    std::vector<Condition> conditions;
    bool has_exit_time = false;
    float exit_time = 0;   // normalised
    float duration = 0;    // seconds
    float offset = 0;      // destination's starting normalised time
    Interruption interruption = Interruption::None;
    bool can_transition_to_self = false;  // any-state transitions only
};

// What a state hook is told about the state.
struct AnimatorStateInfo {
    const std::string* name = nullptr;
    int layer = 0;
    float normalized_time = 0;
    float length = 1;  // seconds
    bool loop = false;
    bool is_name(std::string_view n) const { return name && *name == n; }
};

// Enter and exit callbacks attached to states. Hooks are shared by every animator playing the
// controller, so they keep no per-object state: act on the animator (and its object) given.
// on_state_enter runs once when a state starts (a blend toward it begins, or it is played);
// on_state_exit once when it is left (its outgoing blend ends, it is dropped by an
// interruption, or another state is played). They run in the animation pass, after the
// frame's events and before root motion.
class StateHook {
public:
    virtual ~StateHook() = default;
    virtual void on_state_enter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    virtual void on_state_exit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
};

enum class MotionKind : std::uint8_t { None, Clip, Blend1D, Blend2D };

struct BlendChild {
    ClipPtr clip;
    float threshold = 0;  // 1D position
    Vec2 position;        // 2D position
};

// A 1D blend weights the two children around the parameter's value (clamped to the ends);
// a 2D blend uses gradient-band weights over the children's positions. Children play in step
// (one normalised time); events come from the child with the largest weight. Root motion is
// the weighted mean of the children's, so a blend's speed is its weighted distance per cycle
// over its weighted cycle length.
struct Motion {
    MotionKind kind = MotionKind::None;
    ClipPtr clip;
    std::vector<BlendChild> children;  // sorted by threshold for 1D
    int parameter_x = -1;
    int parameter_y = -1;
};

struct StateDef {
    std::string name;
    Motion motion;
    float speed = 1;
    int speed_parameter = -1;  // a float multiplying the speed, or -1
    bool loop = false;
    std::vector<std::shared_ptr<StateHook>> hooks;
    std::vector<int> transitions;  // indices into LayerDef::transitions, in order
};

struct LayerDef {
    std::string name;
    float default_weight = 1;
    AvatarMask mask;
    std::vector<StateDef> states;
    int default_state = 0;
    std::vector<TransitionDef> transitions;
    std::vector<int> any_state_transitions;
    std::unordered_map<std::string, int> state_index;
    int find_state(std::string_view name) const;
};

class AnimatorController {
public:
    const std::string& name() const { return name_; }
    const std::vector<ParameterDef>& parameters() const { return parameters_; }
    int find_parameter(std::string_view name) const;  // -1 when unknown
    const std::vector<LayerDef>& layers() const { return layers_; }
    int find_layer(std::string_view name) const;

private:
    friend class ControllerBuilder;
    std::string name_;
    std::vector<ParameterDef> parameters_;
    std::unordered_map<std::string, int> parameter_index_;
    std::vector<LayerDef> layers_;
};

using ControllerPtr = std::shared_ptr<const AnimatorController>;

// ---- building

class ControllerBuilder;

class StateBuilder {
public:
    StateBuilder& clip(ClipPtr c);
    // Children as (threshold, clip).
    StateBuilder& blend_1d(std::string parameter, std::vector<std::pair<float, ClipPtr>> children);
    // Children as (position, clip).
    StateBuilder& blend_2d(std::string parameter_x, std::string parameter_y,
                           std::vector<std::pair<Vec2, ClipPtr>> children);
    StateBuilder& speed(float s);
    StateBuilder& speed_parameter(std::string float_parameter);
    // Defaults to the clip's own loop flag; blends loop.
    StateBuilder& loop(bool l);
    StateBuilder& hook(std::shared_ptr<StateHook> h);

private:
    friend class LayerBuilder;
    friend class ControllerBuilder;
    std::string name_;
    ClipPtr clip_;
    MotionKind kind_ = MotionKind::None;
    std::string param_x_, param_y_, speed_param_;
    std::vector<BlendChild> children_;
    float speed_ = 1;
    int loop_ = -1;  // -1: by motion
    std::vector<std::shared_ptr<StateHook>> hooks_;
};

class TransitionBuilder {
public:
    TransitionBuilder& if_true(std::string bool_or_trigger);
    TransitionBuilder& if_false(std::string bool_parameter);
    TransitionBuilder& greater(std::string parameter, float threshold);
    TransitionBuilder& less(std::string parameter, float threshold);
    TransitionBuilder& equals(std::string int_parameter, int value);
    TransitionBuilder& not_equal(std::string int_parameter, int value);
    TransitionBuilder& exit_time(float normalized);
    TransitionBuilder& duration(float seconds);
    TransitionBuilder& offset(float normalized);
    TransitionBuilder& interruption(Interruption rule);
    TransitionBuilder& can_transition_to_self(bool allow);

private:
    friend class LayerBuilder;
    friend class ControllerBuilder;
    struct Cond {
        std::string parameter;
        ConditionMode mode;
        float threshold;
    };
    std::string from_, to_;
    bool any_ = false;
    std::vector<Cond> conds_;
    bool has_exit_ = false;
    float exit_ = 0, duration_ = 0, offset_ = 0;
    Interruption interruption_ = Interruption::None;
    bool to_self_ = false;
};

class LayerBuilder {
public:
    // Adds a state (the first one added is the default unless default_state names another).
    // References stay valid while the builder lives.
    StateBuilder& state(std::string name);
    LayerBuilder& default_state(std::string name);
    TransitionBuilder& transition(std::string from, std::string to);
    TransitionBuilder& any_state_transition(std::string to);

private:
    friend class ControllerBuilder;
    std::string name_;
    float weight_ = 1;
    AvatarMask mask_;
    std::string default_;
    std::deque<StateBuilder> states_;
    std::deque<TransitionBuilder> transitions_;
};

class ControllerBuilder {
public:
    explicit ControllerBuilder(std::string name);
    ControllerBuilder& add_float(std::string name, float default_value = 0);
    ControllerBuilder& add_int(std::string name, int default_value = 0);
    ControllerBuilder& add_bool(std::string name, bool default_value = false);
    ControllerBuilder& add_trigger(std::string name);
    // Layer 0, always present, weight 1, full body.
    LayerBuilder& base_layer() { return layers_.front(); }
    // Layers above the base override the bones in their mask that their motion writes,
    // blended by their weight.
    LayerBuilder& add_layer(std::string name, float default_weight = 1,
                            AvatarMask mask = AvatarMask::full_body());
    // Resolves every name. Throws std::invalid_argument for content mistakes: an unknown
    // state or parameter, a condition on the wrong kind of parameter, a transition with
    // neither conditions nor exit time. A layer without states plays nothing.
    ControllerPtr build() const;

private:
    std::string name_;
    std::vector<ParameterDef> params_;
    std::deque<LayerBuilder> layers_;
};

}  // namespace engine

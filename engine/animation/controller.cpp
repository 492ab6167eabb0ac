/*
 * Turns content's fluent description of an animation graph into an immutable controller that
 * playback code can read by index. The setters on the state, transition and layer builders mostly
 * record values and names as text, so content may mention a state or parameter before declaring
 * it. ControllerBuilder::build() then resolves parameters first, each layer's states next and its
 * transitions last, because each stage looks names up in the one before. Content mistakes surface
 * there as std::invalid_argument, prefixed with the controller's name. The find functions at the
 * top serve both build() and later lookups by name.
 */
#include "engine/animation/controller.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

int LayerDef::find_state(std::string_view name) const {
    // The map is keyed by std::string, so the view is copied into a temporary for the lookup. The
    // -1 for an unknown name is what build() tests to report a bad state.
    auto it = state_index.find(std::string(name));
    return it == state_index.end() ? -1 : it->second;
}

int AnimatorController::find_parameter(std::string_view name) const {
    auto it = parameter_index_.find(std::string(name));
    return it == parameter_index_.end() ? -1 : it->second;
}

int AnimatorController::find_layer(std::string_view name) const {
    // A linear scan, as layers have no name index; if two layers share a name, which build()
    // accepts, the lower index is returned.
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].name == name) return static_cast<int>(i);
    return -1;
}

// ---- state

StateBuilder& StateBuilder::clip(ClipPtr c) {
    kind_ = MotionKind::Clip;
    clip_ = std::move(c);
    return *this;
}

StateBuilder& StateBuilder::blend_1d(std::string parameter,
                                     std::vector<std::pair<float, ClipPtr>> children) {
    kind_ = MotionKind::Blend1D;
    param_x_ = std::move(parameter);
    children_.clear();
    // The vector was passed by value, so the clips can be moved out of it.
    for (auto& [t, c] : children) children_.push_back({std::move(c), t, {}});
    // Neighbouring thresholds must be adjacent for the blend to find the two children around a
    // value: {2, run}, {0, idle}, {1, walk} becomes idle, walk, run. The stable sort keeps
    // children with equal thresholds in the order given.
    std::stable_sort(children_.begin(), children_.end(),
                     [](const BlendChild& a, const BlendChild& b) { return a.threshold < b.threshold; });
    return *this;
}

StateBuilder& StateBuilder::blend_2d(std::string parameter_x, std::string parameter_y,
                                     std::vector<std::pair<Vec2, ClipPtr>> children) {
    kind_ = MotionKind::Blend2D;
    param_x_ = std::move(parameter_x);
    param_y_ = std::move(parameter_y);
    children_.clear();
    // Children keep the order given, and the 1D threshold is left at 0 because a 2D blend places
    // them by position.
    for (auto& [p, c] : children) children_.push_back({std::move(c), 0, p});
    return *this;
}

StateBuilder& StateBuilder::speed(float s) {
    speed_ = s;
    return *this;
}
StateBuilder& StateBuilder::speed_parameter(std::string p) {
    speed_param_ = std::move(p);
    return *this;
}
StateBuilder& StateBuilder::loop(bool l) {
    // Three-valued: until this is called loop_ stays -1 and build() picks the default from the
    // motion; 0 or 1 overrides even the clip's own flag.
    loop_ = l ? 1 : 0;
    return *this;
}
StateBuilder& StateBuilder::hook(std::shared_ptr<StateHook> h) {
    // Null hooks are dropped here, so the list copied into the StateDef holds no null pointers.
    if (h) hooks_.push_back(std::move(h));
    return *this;
}

// ---- transition

TransitionBuilder& TransitionBuilder::if_true(std::string p) {
    conds_.push_back({std::move(p), ConditionMode::If, 0});
    return *this;
}
TransitionBuilder& TransitionBuilder::if_false(std::string p) {
    conds_.push_back({std::move(p), ConditionMode::IfNot, 0});
    return *this;
}
TransitionBuilder& TransitionBuilder::greater(std::string p, float t) {
    conds_.push_back({std::move(p), ConditionMode::Greater, t});
    return *this;
}
TransitionBuilder& TransitionBuilder::less(std::string p, float t) {
    conds_.push_back({std::move(p), ConditionMode::Less, t});
    return *this;
}
TransitionBuilder& TransitionBuilder::equals(std::string p, int v) {
    // Thresholds share one float field whatever the parameter's type; a float holds integers
    // exactly up to 16777216 in magnitude.
    conds_.push_back({std::move(p), ConditionMode::Equals, static_cast<float>(v)});
    return *this;
}
TransitionBuilder& TransitionBuilder::not_equal(std::string p, int v) {
    conds_.push_back({std::move(p), ConditionMode::NotEqual, static_cast<float>(v)});
    return *this;
}
TransitionBuilder& TransitionBuilder::exit_time(float n) {
    // A separate flag is needed because 0 is a valid exit time and so cannot mean "none".
    has_exit_ = true;
    exit_ = n;
    return *this;
}
TransitionBuilder& TransitionBuilder::duration(float s) {
    // A negative duration becomes 0, which means an immediate switch.
    duration_ = std::max(0.0f, s);
    return *this;
}
TransitionBuilder& TransitionBuilder::offset(float n) {
    offset_ = std::max(0.0f, n);
    return *this;
}
TransitionBuilder& TransitionBuilder::interruption(Interruption r) {
    interruption_ = r;
    return *this;
}
TransitionBuilder& TransitionBuilder::can_transition_to_self(bool a) {
    to_self_ = a;
    return *this;
}

// ---- layer

StateBuilder& LayerBuilder::state(std::string name) {
    // The deque keeps references to existing elements valid when one is added at the end, so
    // content can hold a returned StateBuilder while adding more states. A vector could move them
    // on growth.
    states_.emplace_back();
    states_.back().name_ = std::move(name);
    return states_.back();
}
LayerBuilder& LayerBuilder::default_state(std::string name) {
    default_ = std::move(name);
    return *this;
}
TransitionBuilder& LayerBuilder::transition(std::string from, std::string to) {
    transitions_.emplace_back();
    transitions_.back().from_ = std::move(from);
    transitions_.back().to_ = std::move(to);
    return transitions_.back();
}
TransitionBuilder& LayerBuilder::any_state_transition(std::string to) {
    transitions_.emplace_back();
    // from_ stays empty for these; build() checks any_ first and leaves the source index at -1.
    transitions_.back().any_ = true;
    transitions_.back().to_ = std::move(to);
    return transitions_.back();
}

// ---- controller

ControllerBuilder::ControllerBuilder(std::string name) : name_(std::move(name)) {
    // Creating layer 0 here keeps base_layer()'s front() valid and makes add_layer() start at
    // index 1.
    layers_.emplace_back();
    layers_.front().name_ = "Base Layer";
}

ControllerBuilder& ControllerBuilder::add_float(std::string name, float v) {
    // Positional initialisers follow ParameterDef: name, type, then float, int and bool defaults,
    // with the slots of other types left at zero or false.
    params_.push_back({std::move(name), ParameterType::Float, v, 0, false});
    return *this;
}
ControllerBuilder& ControllerBuilder::add_int(std::string name, int v) {
    params_.push_back({std::move(name), ParameterType::Int, 0, v, false});
    return *this;
}
ControllerBuilder& ControllerBuilder::add_bool(std::string name, bool v) {
    params_.push_back({std::move(name), ParameterType::Bool, 0, 0, v});
    return *this;
}
ControllerBuilder& ControllerBuilder::add_trigger(std::string name) {
    params_.push_back({std::move(name), ParameterType::Trigger, 0, 0, false});
    return *this;
}

LayerBuilder& ControllerBuilder::add_layer(std::string name, float w, AvatarMask mask) {
    layers_.emplace_back();
    layers_.back().name_ = std::move(name);
    layers_.back().weight_ = std::clamp(w, 0.0f, 1.0f);
    layers_.back().mask_ = mask;
    return layers_.back();
}

// Copies out of the builder without changing it, so it can be called again for a separate
// controller sharing the same clips and hooks. If a check throws, the partly built controller is
// destroyed and the caller receives nothing.
ControllerPtr ControllerBuilder::build() const {
    auto c = std::make_shared<AnimatorController>();
    const std::string where = "animator controller '" + name_ + "': ";
    // Throws on every call, and the code below relies on that: a negative index or null clip gets
    // no further than its check.
    auto fail = [&](const std::string& what) { throw std::invalid_argument(where + what); };
    c->name_ = name_;
    c->parameters_ = params_;
    for (std::size_t i = 0; i < params_.size(); ++i)
        if (!c->parameter_index_.emplace(params_[i].name, static_cast<int>(i)).second)
            fail("parameter '" + params_[i].name + "' declared twice");
    // Gives an index valid in both params_ and the controller's parameters_, since one is a copy
    // of the other in the same order.
    auto param = [&](const std::string& n, bool must_be_float) {
        int i = c->find_parameter(n);
        if (i < 0) fail("unknown parameter '" + n + "'");
        if (must_be_float && params_[i].type != ParameterType::Float)
            fail("parameter '" + n + "' must be a float");
        return i;
    };

    for (std::size_t li = 0; li < layers_.size(); ++li) {
        const LayerBuilder& lb = layers_[li];
        LayerDef L;
        L.name = lb.name_;
        // The base layer ignores any stored weight and mask.
        L.default_weight = li == 0 ? 1.0f : lb.weight_;
        L.mask = li == 0 ? AvatarMask::full_body() : lb.mask_;
        for (const StateBuilder& sb : lb.states_) {
            StateDef s;
            s.name = sb.name_;
            s.speed = sb.speed_;
            s.hooks = sb.hooks_;
            s.motion.kind = sb.kind_;
            s.motion.clip = sb.clip_;
            s.motion.children = sb.children_;
            // Must precede the loop default below, which dereferences the clip.
            if (sb.kind_ == MotionKind::Clip && !sb.clip_) fail("state '" + s.name + "' has a null clip");
            if (sb.kind_ == MotionKind::Blend1D || sb.kind_ == MotionKind::Blend2D) {
                if (sb.children_.empty()) fail("blend state '" + s.name + "' has no children");
                for (const BlendChild& ch : sb.children_)
                    if (!ch.clip) fail("blend state '" + s.name + "' has a null clip");
                s.motion.parameter_x = param(sb.param_x_, true);
                if (sb.kind_ == MotionKind::Blend2D) s.motion.parameter_y = param(sb.param_y_, true);
            }
            if (!sb.speed_param_.empty()) s.speed_parameter = param(sb.speed_param_, true);
            // An explicit choice wins. Otherwise a clip state takes its clip's flag, a blend
            // loops, and a state without motion does not.
            if (sb.loop_ >= 0) s.loop = sb.loop_ == 1;
            else s.loop = sb.kind_ == MotionKind::Clip ? sb.clip_->loop() : sb.kind_ != MotionKind::None;
            // The size before the push is the index this state is about to get, and the name must
            // be registered before s is moved away.
            if (!L.state_index.emplace(s.name, static_cast<int>(L.states.size())).second)
                fail("state '" + s.name + "' declared twice in layer '" + L.name + "'");
            L.states.push_back(std::move(s));
        }
        // The first state added is the default, or -1 in an empty layer. Naming a default in an
        // empty layer fails, as the lookup finds nothing.
        L.default_state = L.states.empty() ? -1 : 0;
        if (!lb.default_.empty()) {
            L.default_state = L.find_state(lb.default_);
            if (L.default_state < 0) fail("unknown default state '" + lb.default_ + "'");
        }
        // Runs after all the layer's states are indexed, so a transition may lead to a state added
        // later. Names resolve within this layer, so transitions cannot cross layers.
        for (const TransitionBuilder& tb : lb.transitions_) {
            TransitionDef t;
            t.from = -1;
            if (!tb.any_) {
                t.from = L.find_state(tb.from_);
                if (t.from < 0) fail("unknown state '" + tb.from_ + "' in layer '" + L.name + "'");
            }
            t.to = L.find_state(tb.to_);
            if (t.to < 0) fail("unknown state '" + tb.to_ + "' in layer '" + L.name + "'");
            // Such a transition would have nothing to decide when it fires.
            if (tb.conds_.empty() && !tb.has_exit_)
                fail("transition to '" + tb.to_ + "' has neither conditions nor exit time");
            for (const auto& cb : tb.conds_) {
                Condition cond;
                // Any type is accepted at this point because the permitted types depend on the
                // mode, checked next.
                cond.parameter = param(cb.parameter, false);
                cond.mode = cb.mode;
                cond.threshold = cb.threshold;
                ParameterType pt = params_[cond.parameter].type;
                bool ok = true;
                // For example, equals("Forward", 1) on a float parameter is rejected, while
                // greater("Health", 50) on an int passes. A trigger can be tested for being set
                // but not for being clear.
                switch (cb.mode) {
                    case ConditionMode::If: ok = pt == ParameterType::Bool || pt == ParameterType::Trigger; break;
                    case ConditionMode::IfNot: ok = pt == ParameterType::Bool; break;
                    case ConditionMode::Greater:
                    case ConditionMode::Less: ok = pt == ParameterType::Float || pt == ParameterType::Int; break;
                    case ConditionMode::Equals:
                    case ConditionMode::NotEqual: ok = pt == ParameterType::Int; break;
                }
                if (!ok) fail("condition on '" + cb.parameter + "' does not suit its kind");
                t.conditions.push_back(cond);
            }
            t.has_exit_time = tb.has_exit_;
            t.exit_time = tb.exit_;
            t.duration = tb.duration_;
            t.offset = tb.offset_;
            t.interruption = tb.interruption_;
            t.can_transition_to_self = tb.to_self_;
            // Indices rather than pointers survive the vector growing and the layer being moved.
            // Adding Grounded to Airborne, an any-state one, then Airborne to Grounded gives 0, 1
            // and 2: Grounded lists 0, the any-state list holds 1 and Airborne lists 2. Each list
            // keeps the order of adding, which is the order of testing.
            int index = static_cast<int>(L.transitions.size());
            if (t.from < 0) L.any_state_transitions.push_back(index);
            else L.states[t.from].transitions.push_back(index);
            L.transitions.push_back(std::move(t));
        }
        c->layers_.push_back(std::move(L));
    }
    // Converts to a pointer to const, so callers share the graph without being able to change it.
    return c;
}

}  // namespace engine

/*
 * Holds an animator's playback state and the calls game code uses to steer it. reset_playback
 * builds the parameter values and layers from the controller in the controller's own order, so one
 * index serves both sides; changing the controller therefore rebuilds everything. State changes do
 * not run hooks on the spot: they go through queue_hook and wait for dispatch. Enabling registers
 * the animator with its scene's AnimationSystem, which then calls advance and dispatch; step does
 * the same for a single animator by hand.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

namespace {

// The name getters return references, so "no state" needs a string that outlives the call.
const std::string kNoName;

}  // namespace

Animator::Animator(ControllerPtr controller) { set_controller(std::move(controller)); }

// reg_ is left out on purpose: with a copied system and index, destroying the copy would erase the
// original's entry from the system's list. Queued hooks are copied, so entry hooks still waiting
// on the original are pending on the copy too.
Animator::Animator(const Animator& o)
    : Behaviour(o),
      controller_(o.controller_),
      params_(o.params_),
      layers_(o.layers_),
      speed_(o.speed_),
      apply_root_motion_(o.apply_root_motion_),
      skeleton_(o.skeleton_),
      hooks_(o.hooks_) {}

Animator::~Animator() {
    if (reg_.system) reg_.system->remove(*this);
}

// Setting the same controller again also restarts playback: parameters return to their defaults
// and layers to their default states.
void Animator::set_controller(ControllerPtr controller) {
    controller_ = std::move(controller);
    reset_playback();
}

void Animator::reset_playback() {
    params_.clear();
    layers_.clear();
    // Queued hooks hold layer and state indices of the previous controller, which would point at
    // the wrong states, or past the end, in the new one.
    hooks_.clear();
    events_.clear();
    root_ = {};
    if (!controller_) return;
    for (const ParameterDef& d : controller_->parameters()) {
        Param p;
        p.f = d.default_float;
        p.i = d.default_int;
        p.b = d.default_bool;
        params_.push_back(p);
    }
    const auto& defs = controller_->layers();
    layers_.resize(defs.size());
    for (std::size_t li = 0; li < defs.size(); ++li) {
        Layer& L = layers_[li];
        L.weight = defs[li].default_weight;
        L.cur.state = defs[li].default_state;
        // A negative default state means the layer starts with no state, so there is nothing to
        // enter.
        if (L.cur.state >= 0) queue_hook(static_cast<int>(li), L.cur.state, true, 0);
    }
}

// ---- parameters

int Animator::parameter_id(std::string_view name) const {
    return controller_ ? controller_->find_parameter(name) : -1;
}

// Like the other setters, this ignores an id out of range or of another parameter type. The -1
// that parameter_id gives for a missing controller is thus harmless to pass on.
void Animator::set_bool(int id, bool v) {
    if (id < 0 || id >= static_cast<int>(params_.size())) return;
    if (controller_->parameters()[id].type != ParameterType::Bool) return;
    params_[id].b = v;
}

void Animator::set_int(int id, int v) {
    if (id < 0 || id >= static_cast<int>(params_.size())) return;
    if (controller_->parameters()[id].type != ParameterType::Int) return;
    params_[id].i = v;
}

void Animator::set_float(int id, float v) {
    if (id < 0 || id >= static_cast<int>(params_.size())) return;
    if (controller_->parameters()[id].type != ParameterType::Float) return;
    params_[id].f = v;
    // Drops the speed left by the damped overload, so a later damped call starts from rest.
    params_[id].velocity = 0;
}

// Moves the value toward target like a critically damped spring, keeping its speed in the
// parameter between calls. From rest at 0 with target 1, damp_time 0.2 and dt 0.1: omega is 10, x
// is 1, e is 1 / 2.715 = 0.368, so the value becomes 1 + (-1 - 1) * 0.368 = 0.263 and the speed
// 3.68.
void Animator::set_float(int id, float target, float damp_time, float dt) {
    if (id < 0 || id >= static_cast<int>(params_.size())) return;
    if (controller_->parameters()[id].type != ParameterType::Float) return;
    Param& p = params_[id];
    // Tested before damp_time, so a zero, negative or NaN dt changes nothing, even when no damping
    // is asked for.
    if (!(dt > 0.0f)) return;
    if (!(damp_time > 0.0f)) {
        p.f = target;
        p.velocity = 0;
        return;
    }
    const float omega = 2.0f / damp_time;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = p.f - target;
    const float temp = (p.velocity + omega * change) * dt;
    float velocity = (p.velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Never pass the target; land on it once close.
    if ((target - p.f > 0.0f) == (out > target) || std::fabs(out - target) <= 1e-6f) {
        out = target;
        velocity = 0;
    }
    p.f = out;
    p.velocity = velocity;
}

void Animator::set_trigger(int id) {
    if (id < 0 || id >= static_cast<int>(params_.size())) return;
    if (controller_->parameters()[id].type != ParameterType::Trigger) return;
    params_[id].b = true;
}

void Animator::reset_trigger(int id) {
    if (id < 0 || id >= static_cast<int>(params_.size())) return;
    if (controller_->parameters()[id].type != ParameterType::Trigger) return;
    params_[id].b = false;
}

// Triggers keep their flag in the same member as bools and the type is not checked, so this reads
// either kind.
bool Animator::get_bool(int id) const {
    return id >= 0 && id < static_cast<int>(params_.size()) && params_[id].b;
}
int Animator::get_int(int id) const {
    return id >= 0 && id < static_cast<int>(params_.size()) ? params_[id].i : 0;
}
float Animator::get_float(int id) const {
    return id >= 0 && id < static_cast<int>(params_.size()) ? params_[id].f : 0.0f;
}

// ---- states

void Animator::queue_hook(int li, int state, bool enter, float time) {
    if (!controller_) return;
    // States without hooks queue nothing, which lets callers report every change without checking
    // first.
    if (controller_->layers()[li].states[state].hooks.empty()) return;
    hooks_.push_back({li, state, enter, time});
}

// Switches a layer to a state at once, without a blend. A start time of minus infinity means "keep
// going if already there"; any other value restarts the state, even the current one, and negative
// values start at 0.
void Animator::play(std::string_view name, int li, float nt) {
    if (!controller_ || li < 0 || li >= layer_count()) return;
    const LayerDef& D = controller_->layers()[li];
    int s = D.find_state(name);
    if (s < 0) {
        log::warning("animator on '" + (game_object() ? game_object()->name() : std::string("?")) +
                     "': no state '" + std::string(name) + "' in layer " + std::to_string(li));
        return;
    }
    Layer& L = layers_[li];
    const bool keep = std::isinf(nt) && nt < 0;
    if (keep) {
        if (L.cur.state == s) {
            if (L.transition >= 0) {
                // The current state carries on and only the blend is dropped; its destination had
                // been entered, so it gets an exit hook.
                queue_hook(li, L.nxt.state, false, L.nxt.time);
                L.transition = -1;
                L.frozen = false;
            }
            return;
        }
        // Already blending toward the wanted state: finish that blend now instead of restarting
        // the state from 0.
        if (L.transition >= 0 && L.nxt.state == s) {
            end_transition(li);
            return;
        }
        nt = 0;
    }
    // During a blend two states are active, so both are left. Exits are queued ahead of the entry
    // below, and before L.cur is overwritten, since they need its old state and time.
    if (L.cur.state >= 0) queue_hook(li, L.cur.state, false, L.cur.time);
    if (L.transition >= 0) queue_hook(li, L.nxt.state, false, L.nxt.time);
    L.transition = -1;
    L.frozen = false;
    L.cur = Playback{};
    L.cur.state = s;
    L.cur.time = L.cur.prev = std::max(0.0f, nt);
    queue_hook(li, s, true, L.cur.time);
}

bool Animator::is_in_state(std::string_view name, int li) const {
    // The second test keeps a layer with no state from matching an empty name.
    return current_state_name(li) == name && !current_state_name(li).empty();
}

const std::string& Animator::current_state_name(int li) const {
    if (!controller_ || li < 0 || li >= layer_count() || layers_[li].cur.state < 0) return kNoName;
    return controller_->layers()[li].states[layers_[li].cur.state].name;
}

float Animator::normalized_time(int li) const {
    if (li < 0 || li >= layer_count()) return 0;
    return layers_[li].cur.time;
}

AnimatorStateInfo Animator::current_state_info(int li) const {
    AnimatorStateInfo info;
    if (!controller_ || li < 0 || li >= layer_count() || layers_[li].cur.state < 0) return info;
    const StateDef& s = controller_->layers()[li].states[layers_[li].cur.state];
    // Points at the string inside the controller, so the info must not be used after that
    // controller is gone.
    info.name = &s.name;
    info.layer = li;
    info.normalized_time = layers_[li].cur.time;
    info.length = layers_[li].cur.length;
    info.loop = s.loop;
    return info;
}

bool Animator::is_in_transition(int li) const {
    return li >= 0 && li < layer_count() && layers_[li].transition >= 0;
}

const std::string& Animator::next_state_name(int li) const {
    if (!is_in_transition(li)) return kNoName;
    return controller_->layers()[li].states[layers_[li].nxt.state].name;
}

float Animator::transition_progress(int li) const {
    if (!is_in_transition(li)) return 0;
    const Layer& L = layers_[li];
    // 0.1 s into a 0.25 s blend gives 0.4. A blend with no duration counts as complete, which also
    // avoids dividing by zero.
    return L.duration > 0.0f ? std::min(1.0f, L.elapsed / L.duration) : 1.0f;
}

// ---- layers

int Animator::layer_index(std::string_view name) const {
    return controller_ ? controller_->find_layer(name) : -1;
}

void Animator::set_layer_weight(int li, float w) {
    // Layer 0 is the base and cannot be faded: layer_weight reports 1 for it whatever default the
    // controller stored.
    if (li <= 0 || li >= layer_count()) return;
    layers_[li].weight = std::clamp(w, 0.0f, 1.0f);
}

float Animator::layer_weight(int li) const {
    if (li < 0 || li >= layer_count()) return 0;
    return li == 0 ? 1.0f : layers_[li].weight;
}

// ---- bones

HumanoidSkeleton* Animator::skeleton() const {
    if (HumanoidSkeleton* s = skeleton_.get()) return s;
    HumanoidSkeleton* found = get_component<HumanoidSkeleton>();
    // Caches the lookup from a const getter, hence the cast. A failed search is not remembered, so
    // a skeleton added later is still found.
    if (found) const_cast<Animator*>(this)->skeleton_ = found;
    return found;
}

Transform* Animator::bone(HumanBone b) const {
    HumanoidSkeleton* s = skeleton();
    return s ? s->bone(b) : nullptr;
}

// ---- lifecycle

void Animator::on_enable() {
    Scene* scene = game_object() ? game_object()->scene() : nullptr;
    if (scene && !reg_.system) scene->system<AnimationSystem>().add(*this);
}

// Parameters, layers and queued hooks survive, so enabling again resumes where playback stopped;
// collected events and root motion are dropped so they are not delivered late.
void Animator::on_disable() {
    if (reg_.system) reg_.system->remove(*this);
    events_.clear();
    root_ = {};
    delta_position_ = {};
    delta_rotation_ = {};
}

// Callbacks run before this returns. On a registered animator the step comes on top of the
// system's own pass, so time advances by both.
void Animator::step(float dt) {
    if (!is_active_and_enabled()) return;
    advance(dt);
    dispatch();
}

NIMBUS_REGISTER(Animator) {
    t.field("speed", &Animator::speed_)
        .field("apply_root_motion", &Animator::apply_root_motion_)
        .field("skeleton", &Animator::skeleton_);
}

}  // namespace engine

// The animator's pass: blend weights, clip time and events, transitions, layer poses, bones,
// and the dispatch of events, hooks and root motion.
#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// Negating all four components leaves a rotation the same, so b is flipped when it lies on the far
// side of a; otherwise the blend would turn the long way round. The linear mix shortens the
// quaternion, hence the final normalise.
Quat nlerp(Quat a, Quat b, float t) {
    if (dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    float s = 1.0f - t;
    return Quat{a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t, a.w * s + b.w * t}
        .normalized();
}

float frac(float x) { return x - std::floor(x); }

// Clip seconds for a state's normalised time.
float clip_seconds(float n, bool loop, float length) {
    // States count passes in the whole part of n, so n = 1.25 on a 2 second clip samples 0.5 s. A
    // whole n maps to the start of the clip, not to its end.
    if (loop) return frac(n) * length;
    // A state that doesn't loop may run on past 1; clamping holds its last frame.
    return std::clamp(n, 0.0f, 1.0f) * length;
}

}  // namespace

// Sets the child weights, the heaviest child and the blended length from the current parameters.
// Must run before time advances, because the length converts seconds to normalised time, and
// before sampling, which reads the stored weights.
void Animator::weigh(const StateDef& s, Playback& p) const {
    const Motion& m = s.motion;
    p.dominant = 0;
    switch (m.kind) {
        case MotionKind::None: p.length = 1; return;
        case MotionKind::Clip: p.length = m.clip->length(); return;
        case MotionKind::Blend1D: {
            const int n = std::min<int>(static_cast<int>(m.children.size()), kMaxBlendChildren);
            std::fill(p.weights.begin(), p.weights.begin() + n, 0.0f);
            const float x = params_[m.parameter_x].f;
            // Written as a negated test so that a NaN parameter also lands on the first child.
            if (n == 1 || !(x > m.children[0].threshold)) {
                p.weights[0] = 1;
            } else if (x >= m.children[n - 1].threshold) {
                p.weights[n - 1] = 1;
            } else {
                // Finds the last child whose threshold is not above x. With thresholds 0, 2, 6 and
                // x = 3, i stops at 1 and f = (3 - 2) / 4 = 0.25, so child 1 weighs 0.75 and child
                // 2 weighs 0.25.
                int i = 0;
                while (i + 1 < n - 1 && x >= m.children[i + 1].threshold) ++i;
                float span = m.children[i + 1].threshold - m.children[i].threshold;
                float f = span > 0.0f ? (x - m.children[i].threshold) / span : 0.0f;
                p.weights[i] = 1.0f - f;
                p.weights[i + 1] = f;
            }
            break;
        }
        case MotionKind::Blend2D: {
            const int n = std::min<int>(static_cast<int>(m.children.size()), kMaxBlendChildren);
            const Vec2 at{params_[m.parameter_x].f, params_[m.parameter_y].f};
            float sum = 0;
            for (int i = 0; i < n; ++i) {
                // Gradient band: each other child pushes this one's weight down along the
                // line between them.
                float w = 1;
                const Vec2 pi = m.children[i].position;
                for (int j = 0; j < n && w > 0.0f; ++j) {
                    if (j == i) continue;
                    Vec2 d = m.children[j].position - pi;
                    float dd = d.sqr_magnitude();
                    // Two children at the same position have no line between them. They ignore
                    // each other and end up with equal weights.
                    if (dd <= 0.0f) continue;
                    Vec2 a = at - pi;
                    // The projection is 0 at this child and 1 at the other, and the strongest push
                    // wins. With children at (0,0) and (2,0) and the point at (0.5,0), the first
                    // gets 1 - 1/4 = 0.75 and the second 1 - 3/4 = 0.25.
                    w = std::min(w, std::clamp(1.0f - (a.x * d.x + a.y * d.y) / dd, 0.0f, 1.0f));
                }
                p.weights[i] = w;
                sum += w;
            }
            // With three or more children the raw weights need not add up to 1, so they are scaled
            // here. The length and root motion sums depend on a total of 1.
            if (sum > 0.0f) {
                for (int i = 0; i < n; ++i) p.weights[i] /= sum;
            } else {
                p.weights[0] = 1;
            }
            break;
        }
    }
    const int n = std::min<int>(static_cast<int>(m.children.size()), kMaxBlendChildren);
    float len = 0;
    for (int i = 0; i < n; ++i) {
        // Children share one normalised time and so stay in phase; the cycle length is their
        // weighted mean. Weights 0.75 and 0.25 on clips of 1 s and 2 s give 1.25 s. The strict
        // comparison below leaves a tie with the earlier child.
        len += p.weights[i] * m.children[i].clip->length();
        if (p.weights[i] > p.weights[p.dominant]) p.dominant = i;
    }
    p.length = len > 0.0f ? len : 1.0f;
}

// Moves one playback forward by pdt seconds, already scaled by the animator's speed. It queues the
// clip events passed on the way and, when root is given, fills in the root motion of the same
// stretch. Time is normalised and never wrapped here, so its whole part counts the passes made.
void Animator::advance_playback(int li, Playback& p, float pdt, bool send_events, RootDelta* root) {
    const StateDef& s = controller_->layers()[li].states[p.state];
    weigh(s, p);
    float rate = s.speed;
    if (s.speed_parameter >= 0) rate *= params_[s.speed_parameter].f;
    // A negative or NaN rate becomes a standstill; states never play backwards.
    if (!(rate > 0.0f)) rate = 0;
    const float dn = pdt * rate / p.length;
    // Set before the early return, so that a stopped state has an empty prev-to-time window and a
    // looping exit time can't be crossed again. The return also leaves fresh set, so an event
    // exactly at the start time still goes out once time moves.
    p.prev = p.time;
    if (!(dn > 0.0f)) return;
    p.time += dn;
    const float t0 = p.prev, t1 = p.time;

    const Motion& m = s.motion;
    const AnimationClip* event_clip = nullptr;
    if (m.kind == MotionKind::Clip) event_clip = m.clip.get();
    else if (m.kind != MotionKind::None) event_clip = m.children[p.dominant].clip.get();
    if (send_events && event_clip && !event_clip->events().empty()) {
        const float k0 = std::floor(t0);
        // Limits how many passes one long step can send events for.
        const float k1 = s.loop ? std::min(std::floor(t1), k0 + 64.0f) : k0;
        if (s.loop || t0 <= 1.0f) {
            for (float k = s.loop ? k0 : 0.0f; k <= k1; k += 1.0f) {
                for (const ClipEvent& e : event_clip->events()) {
                    float at = k + e.normalized_time;
                    // The window excludes t0 and includes t1, so adjoining frames never send an
                    // event twice. Looping from 0.9 to 1.2, an event at 0.1 is tested at 0.1 and
                    // 1.1, and only 1.1 falls inside. A fresh playback also accepts t0 itself,
                    // since no earlier window covered it.
                    if ((at > t0 || (p.fresh && at == t0)) && at <= t1) events_.push_back(&e);
                }
            }
        }
    }
    p.fresh = false;

    if (root) {
        if (m.kind == MotionKind::Clip) {
            *root = m.clip->root_delta(t0, t1, s.loop);
        } else if (m.kind != MotionKind::None) {
            const int n = std::min<int>(static_cast<int>(m.children.size()), kMaxBlendChildren);
            for (int i = 0; i < n; ++i) {
                // A child without root motion adds nothing, yet keeps its weight, so it slows the
                // blended movement in proportion.
                if (p.weights[i] <= 0.0f || !m.children[i].clip->has_root_motion()) continue;
                RootDelta d = m.children[i].clip->root_delta(t0, t1, s.loop);
                root->position += d.position * p.weights[i];
                root->yaw += d.yaw * p.weights[i];
            }
        }
    }
}

// True when the exit time, if there is one, and all conditions hold in the same frame. It changes
// nothing: triggers are cleared only once a transition is really taken.
bool Animator::holds(const TransitionDef& t, const Playback& src, const StateDef& s) const {
    if (t.has_exit_time) {
        if (s.loop && t.exit_time < 1.0f) {
            // In a loop an exit time below 1 comes round once per pass and holds only in the frame
            // that crosses it. For exit time 0.8, moving from 0.7 to 0.9 takes the floor from -1
            // to 0 and passes; the next chance is at 1.8. In the other case below, the test stays
            // true once reached.
            if (!(std::floor(src.time - t.exit_time) > std::floor(src.prev - t.exit_time)))
                return false;
        } else if (!(src.time >= t.exit_time)) {
            return false;
        }
    }
    for (const Condition& c : t.conditions) {
        const Param& p = params_[c.parameter];
        const bool is_int = controller_->parameters()[c.parameter].type == ParameterType::Int;
        switch (c.mode) {
            case ConditionMode::If: if (!p.b) return false; break;
            case ConditionMode::IfNot: if (p.b) return false; break;
            case ConditionMode::Greater:
                if (!(is_int ? static_cast<float>(p.i) > c.threshold : p.f > c.threshold)) return false;
                break;
            case ConditionMode::Less:
                if (!(is_int ? static_cast<float>(p.i) < c.threshold : p.f < c.threshold)) return false;
                break;
            // The threshold is stored as a float and cut to a whole number for the comparison, so
            // 2.9 compares as 2.
            case ConditionMode::Equals: if (p.i != static_cast<int>(c.threshold)) return false; break;
            case ConditionMode::NotEqual: if (p.i == static_cast<int>(c.threshold)) return false; break;
        }
    }
    return true;
}

// Parameters are shared by all layers and layers advance in index order, so a trigger used up by a
// lower layer is already false when a higher one tests it. Plain bools keep their value.
void Animator::consume_triggers(const TransitionDef& t) {
    for (const Condition& c : t.conditions)
        if (controller_->parameters()[c.parameter].type == ParameterType::Trigger)
            params_[c.parameter].b = false;
}

void Animator::begin_transition(int li, int ti) {
    Layer& L = layers_[li];
    const TransitionDef& t = controller_->layers()[li].transitions[ti];
    consume_triggers(t);
    // A new Playback starts fresh, so an event placed exactly at the offset is still sent. Time
    // and prev start equal, which leaves no stretch to have passed.
    L.nxt = Playback{};
    L.nxt.state = t.to;
    L.nxt.time = L.nxt.prev = t.offset;
    // Gives the target a valid length and weights before its first advance.
    weigh(controller_->layers()[li].states[t.to], L.nxt);
    L.transition = ti;
    L.elapsed = 0;
    L.duration = t.duration;
    queue_hook(li, t.to, true, t.offset);
    // With no duration the target becomes current within this same call. The enter hook is queued
    // before the exit hook of the state being left, as in a timed blend.
    if (L.duration <= 0.0f) end_transition(li);
}

// Replaces a running blend with another one. Two playbacks can't describe a half-finished blend
// plus a new target, so its last pose is kept as a still source.
void Animator::interrupt(int li, int ti, bool from_destination) {
    Layer& L = layers_[li];
    // State machines run before sampling, so L.out still holds the pose from the previous
    // sampling, which is what the new blend must start from.
    L.frozen_pose = L.out;
    // The state the new transition belongs to stays as the source, and the other one gets its exit
    // hook. If the transition leaves the destination, that state moves into cur first.
    if (from_destination) {
        queue_hook(li, L.cur.state, false, L.cur.time);
        L.cur = L.nxt;
    } else {
        queue_hook(li, L.nxt.state, false, L.nxt.time);
    }
    // Must come before begin_transition: a transition without duration ends inside that call and
    // clears the flag again.
    L.frozen = true;
    begin_transition(li, ti);
}

void Animator::end_transition(int li) {
    Layer& L = layers_[li];
    queue_hook(li, L.cur.state, false, L.cur.time);
    L.cur = L.nxt;
    L.nxt = Playback{};
    L.transition = -1;
    L.frozen = false;
}

// Advances the layer's playbacks and its blend first, then looks for a transition using the new
// times. A blend that finishes here lets the state it reached start another transition in the same
// frame.
void Animator::advance_layer(int li, float dt) {
    Layer& L = layers_[li];
    if (L.cur.state < 0) return;
    const LayerDef& D = controller_->layers()[li];
    const float pdt = dt * speed_;
    // A layer with no weight keeps running its states and transitions but sends no clip events.
    const bool send = L.weight > 0.0f;
    RootDelta rc, rn;
    RootDelta* want_c = li == 0 ? &rc : nullptr;
    RootDelta* want_n = li == 0 ? &rn : nullptr;

    if (L.transition >= 0 && L.frozen) {
        // The source is held still while its frozen pose is in use, so its window is emptied and
        // it yields no events or root motion.
        L.cur.prev = L.cur.time;
    } else {
        advance_playback(li, L.cur, pdt, send, want_c);
    }
    if (L.transition >= 0) {
        advance_playback(li, L.nxt, pdt, send, want_n);
        // Blend time uses the scaled step, so speed 2 halves a blend's real duration and speed 0
        // holds it in place.
        L.elapsed += pdt;
        if (li == 0) {
            float w = L.duration > 0.0f ? std::min(1.0f, L.elapsed / L.duration) : 1.0f;
            root_.position += rc.position + (rn.position - rc.position) * w;
            root_.yaw += rc.yaw + (rn.yaw - rc.yaw) * w;
        }
        if (L.elapsed >= L.duration) end_transition(li);
    } else if (li == 0) {
        root_.position += rc.position;
        root_.yaw += rc.yaw;
    }

    // One new transition per layer per frame.
    if (L.transition < 0) {
        // Any-state transitions come before the state's own, and within each list the first that
        // holds wins.
        for (int ti : D.any_state_transitions) {
            const TransitionDef& t = D.transitions[ti];
            if (t.to == L.cur.state && !t.can_transition_to_self) continue;
            if (holds(t, L.cur, D.states[L.cur.state])) return begin_transition(li, ti);
        }
        for (int ti : D.states[L.cur.state].transitions)
            if (holds(D.transitions[ti], L.cur, D.states[L.cur.state])) return begin_transition(li, ti);
        return;
    }
    for (int ti : D.any_state_transitions) {
        const TransitionDef& t = D.transitions[ti];
        // Skipping the running transition matters: its condition may well still be true and would
        // restart the blend every frame. Any-state transitions may interrupt whatever the
        // interruption rule says.
        if (ti == L.transition || (t.to == L.nxt.state && !t.can_transition_to_self)) continue;
        if (holds(t, L.nxt, D.states[L.nxt.state])) return interrupt(li, ti, true);
    }
    const Interruption rule = D.transitions[L.transition].interruption;
    // Reports whether a transition was taken, so the combined rules try the second source only if
    // the first found none. It must return straight after interrupt, which rewrites the playbacks
    // that src refers to.
    auto try_source = [&](bool destination) {
        const Playback& src = destination ? L.nxt : L.cur;
        for (int ti : D.states[src.state].transitions) {
            if (ti == L.transition) continue;
            if (holds(D.transitions[ti], src, D.states[src.state])) {
                interrupt(li, ti, destination);
                return true;
            }
        }
        return false;
    };
    switch (rule) {
        case Interruption::None: break;
        case Interruption::CurrentState: try_source(false); break;
        case Interruption::NextState: try_source(true); break;
        case Interruption::CurrentThenNext: if (!try_source(false)) try_source(true); break;
        case Interruption::NextThenCurrent: if (!try_source(true)) try_source(false); break;
    }
}

void Animator::sample_state(const StateDef& s, const Playback& p, Pose& out) const {
    out.clear();
    const Motion& m = s.motion;
    if (m.kind == MotionKind::None) return;
    if (m.kind == MotionKind::Clip) {
        m.clip->sample(clip_seconds(p.time, s.loop, m.clip->length()), out);
        return;
    }
    const int n = std::min<int>(static_cast<int>(m.children.size()), kMaxBlendChildren);
    std::uint32_t bits = 0;
    // Every bone keyed by at least one weighted child is blended, so all those children contribute
    // to it, including ones without a track for it.
    for (int i = 0; i < n; ++i)
        if (p.weights[i] > 0.0f) bits |= m.children[i].clip->track_bits();
    Pose one;
    std::array<Quat, kHumanBoneCount> acc{};
    // The sums start from all zeros, not from the identity rotation, which would pull each result
    // towards no rotation.
    for (auto& q : acc) q = {0, 0, 0, 0};
    for (int i = 0; i < n; ++i) {
        const float w = p.weights[i];
        if (w <= 0.0f) continue;
        const AnimationClip& c = *m.children[i].clip;
        one.clear();
        c.sample(clip_seconds(p.time, s.loop, c.length()), one);
        std::uint32_t b = bits;
        while (b) {
            int k = __builtin_ctz(b);
            b &= b - 1;
            Quat q = one.rotation[k];
            Quat& a = acc[k];
            // Opposite signs of the same rotation would cancel out in the sum. The first child
            // meets a zero sum and is never flipped.
            if (a.x * q.x + a.y * q.y + a.z * q.z + a.w * q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
            a = {a.x + q.x * w, a.y + q.y * w, a.z + q.z * w, a.w + q.w * w};
        }
        if (one.hips_moved) {
            out.hips_offset += one.hips_offset * w;
            out.hips_moved = true;
        }
    }
    std::uint32_t b = bits;
    while (b) {
        int k = __builtin_ctz(b);
        b &= b - 1;
        out.rotation[k] = acc[k].normalized();
    }
    out.written = bits;
}

void Animator::advance(float dt) {
    if (!controller_) return;
    root_ = {};
    for (int li = 0; li < layer_count(); ++li) advance_layer(li, dt);

    // Without a skeleton the states, events and root motion still run; only the posing is skipped.
    HumanoidSkeleton* skel = skeleton();
    if (!skel) return;
    const auto& defs = controller_->layers();
    for (int li = 0; li < layer_count(); ++li) {
        Layer& L = layers_[li];
        if (L.cur.state < 0 || (li > 0 && L.weight <= 0.0f)) continue;
        const LayerDef& D = defs[li];
        if (L.transition < 0) {
            sample_state(D.states[L.cur.state], L.cur, L.out);
            continue;
        }
        Pose dst;
        sample_state(D.states[L.nxt.state], L.nxt, dst);
        if (!L.frozen) sample_state(D.states[L.cur.state], L.cur, L.out);
        else L.out = L.frozen_pose;
        // The same fraction weighs the root motion in advance_layer, which keeps body movement and
        // pose in step.
        const float w = L.duration > 0.0f ? std::min(1.0f, L.elapsed / L.duration) : 1.0f;
        std::uint32_t bits = L.out.written | dst.written;
        std::uint32_t b = bits;
        while (b) {
            int k = __builtin_ctz(b);
            b &= b - 1;
            L.out.rotation[k] = nlerp(L.out.rotation[k], dst.rotation[k], w);
        }
        L.out.written = bits;
        if (L.out.hips_moved || dst.hips_moved) {
            L.out.hips_offset = L.out.hips_offset + (dst.hips_offset - L.out.hips_offset) * w;
            L.out.hips_moved = true;
        }
    }
    // Layers stack: the base poses every bone, each layer above overrides its masked bones.
    final_ = layers_.empty() ? Pose{} : layers_[0].out;
    for (int li = 1; li < layer_count(); ++li) {
        const Layer& L = layers_[li];
        if (L.cur.state < 0 || L.weight <= 0.0f) continue;
        // Only bones that the layer both keyed and has in its mask are touched; the rest keep the
        // result of the layers below.
        std::uint32_t b = L.out.written & defs[li].mask.effective();
        while (b) {
            int k = __builtin_ctz(b);
            b &= b - 1;
            final_.rotation[k] = L.weight >= 1.0f ? L.out.rotation[k]
                                                  : nlerp(final_.rotation[k], L.out.rotation[k], L.weight);
        }
        if (L.out.hips_moved && defs[li].mask.drives(HumanBone::Hips)) {
            final_.hips_offset = final_.hips_offset + (L.out.hips_offset - final_.hips_offset) * L.weight;
            final_.hips_moved = true;
        }
    }
    write_bones();
}

// Clip rotations are relative to the rest pose, so the rest rotation is multiplied in first. Every
// mapped bone is written, keyed or not. Only the hips get a position, as the other bones keep
// their own offsets. The caller must have checked that a skeleton exists.
void Animator::write_bones() {
    HumanoidSkeleton* skel = skeleton();
    for (int k = 0; k < kHumanBoneCount; ++k) {
        Transform* t = skel->bone(static_cast<HumanBone>(k));
        if (!t) continue;
        const HumanBone b = static_cast<HumanBone>(k);
        t->set_local_rotation(skel->rest_rotation(b) * final_.rotation[k]);
        if (b == HumanBone::Hips) t->set_local_position(skel->rest_position(b) + final_.hips_offset);
    }
}

// Runs user code after the pass has finished its own work. Any callback may destroy, disable or
// re-advance this animator or swap its controller, so self is tested again after callbacks before
// members are used.
void Animator::dispatch() {
    if (!controller_) return;
    ControllerPtr keep = controller_;  // a receiver or hook may replace the controller
    Ref<Animator> self(this);
    GameObject* go = game_object();

    if (!events_.empty()) {
        // Swap out: a receiver may advance this animator again.
        std::vector<const ClipEvent*> sending;
        // The queue holds plain pointers into the clips, which the controller reference taken
        // above keeps alive while they are sent.
        sending.swap(events_);
        for (const ClipEvent* e : sending) {
            if (!self || !go) return;
            if (!is_active_and_enabled()) break;  // disabled by a receiver: the rest is dropped
            go->send_message(e->function, e->argument);
        }
        if (self) {
            sending.clear();
            // If a receiver's nested advance has queued new events, the swap is skipped so they
            // are not lost.
            if (events_.empty()) events_.swap(sending);  // keep the capacity
        }
    }
    // Disabled by a receiver: hooks wait for the next enabled pass, the body stays.
    if (!self || !is_active_and_enabled()) return;

    if (!hooks_.empty()) {
        hooks_running_.clear();
        hooks_running_.swap(hooks_);
        keep = controller_;  // the queue belongs to the controller of this moment
        for (std::size_t i = 0; i < hooks_running_.size(); ++i) {
            // Copied, and the size is read again each round, because a hook that steps this
            // animator can change hooks_running_. Hooks queued meanwhile go to hooks_ and wait for
            // a later dispatch.
            const PendingHook h = hooks_running_[i];
            if (!self) return;
            const LayerDef& D = keep->layers()[h.layer];
            const StateDef& s = D.states[h.state];
            AnimatorStateInfo info;
            info.name = &s.name;
            info.layer = h.layer;
            info.normalized_time = h.time;
            info.loop = s.loop;
            info.length = s.motion.kind == MotionKind::Clip ? s.motion.clip->length() : 1.0f;
            if (s.motion.kind == MotionKind::Blend1D || s.motion.kind == MotionKind::Blend2D) {
                // A blend's length depends on its weights: take the playing one's.
                if (h.layer < layer_count()) {
                    const Layer& L = layers_[h.layer];
                    if (L.cur.state == h.state) info.length = L.cur.length;
                    else if (L.transition >= 0 && L.nxt.state == h.state) info.length = L.nxt.length;
                }
            }
            for (const auto& hook : s.hooks) {
                if (!self) return;
                if (h.enter) hook->on_state_enter(*this, info);
                else hook->on_state_exit(*this, info);
            }
        }
        if (!self) return;
        hooks_running_.clear();
    }

    if (!go) return;
    Transform& t = go->transform();
    // Root motion is in the object's own frame, so it is turned into world space with the rotation
    // held before this frame's turn is applied.
    delta_position_ = t.rotation() * root_.position;
    delta_rotation_ = root_.yaw == 0.0f ? Quat{} : Quat::angle_axis(root_.yaw, Vec3::up());
    bool taken = false;
    // Walked by index with the size read each time, since a receiver may add or remove components.
    // One active receiver is enough to suppress the default movement, even if it moves nothing.
    for (std::size_t i = 0; i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (!c->type().has_on_animator_move || !c->is_active_and_enabled()) continue;
        taken = true;
        c->on_animator_move(*this);
        if (!self) return;
    }
    if (!taken && apply_root_motion_ && (root_.position.sqr_magnitude() > 0.0f || root_.yaw != 0.0f)) {
        t.set_position(t.position() + delta_position_);
        t.set_rotation(t.rotation() * delta_rotation_);
    }
}

}  // namespace engine

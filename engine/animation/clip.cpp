/*
 * Stores keyed bone rotations, hips offsets and root motion, and samples them at a given time.
 * ClipBuilder fills a clip, keeping each key list sorted by time, and build() hands out an
 * immutable shared copy. Sampling relies on that order: locate() finds the two keys around a time
 * by binary search, and the samplers mix between them. Root keys hold the total displacement and
 * yaw since the clip's start, so root_delta() derives movement from the difference between two
 * samples.
 */
#include "engine/animation/clip.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Takes the nearer of the two signs of b, so neighbouring keys stored with opposite signs don't
// cause a spin between them.
Quat nlerp(Quat a, Quat b, float t) {
    if (dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    float s = 1.0f - t;
    return Quat{a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t, a.w * s + b.w * t}
        .normalized();
}

template <class K>
void insert_sorted(std::vector<K>& keys, K k) {
    auto it = std::upper_bound(keys.begin(), keys.end(), k.time,
                               [](float t, const K& e) { return t < e.time; });
    // A second key at the same time replaces the first.
    if (it != keys.begin() && (it - 1)->time == k.time) *(it - 1) = k;
    else keys.insert(it, k);
}

// Index of the segment [i, i+1] holding `t`, and the fraction along it.
template <class K>
bool locate(const std::vector<K>& keys, float t, std::size_t& i, float& f) {
    // The list must not be empty. At or beyond either end this returns false and i names the one
    // key to use; on true, i + 1 is valid as well. With keys at 0, 1 and 3 and t = 2, i is 1 and f
    // is 0.5.
    if (t <= keys.front().time) {
        i = 0;
        f = 0;
        return false;
    }
    if (t >= keys.back().time) {
        i = keys.size() - 1;
        f = 0;
        return false;
    }
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float x, const K& e) { return x < e.time; });
    i = static_cast<std::size_t>(it - keys.begin()) - 1;
    float span = keys[i + 1].time - keys[i].time;
    f = span > 0.0f ? (t - keys[i].time) / span : 0.0f;
    return true;
}

}  // namespace

Quat AnimationClip::sample_bone(HumanBone b, float seconds) const {
    const auto& keys = tracks_[bone_index(b)];
    if (keys.empty()) return Quat{};
    std::size_t i;
    float f;
    if (!locate(keys, seconds, i, f)) return keys[i].rotation;
    return nlerp(keys[i].rotation, keys[i + 1].rotation, f);
}

// Writes only what the clip keys and adds its bits to out.written, so the caller must clear the
// pose first if old values should not remain.
void AnimationClip::sample(float seconds, Pose& out) const {
    std::uint32_t bits = track_bits_;
    while (bits) {
        int b = __builtin_ctz(bits);
        bits &= bits - 1;
        out.rotation[b] = sample_bone(static_cast<HumanBone>(b), seconds);
    }
    out.written |= track_bits_;
    if (!hips_.empty()) {
        std::size_t i;
        float f;
        if (!locate(hips_, seconds, i, f)) out.hips_offset = hips_[i].value;
        else out.hips_offset = hips_[i].value + (hips_[i + 1].value - hips_[i].value) * f;
        out.hips_moved = true;
    }
}

RootKey AnimationClip::sample_root(float seconds) const {
    if (root_.empty()) return {};
    std::size_t i;
    float f;
    if (!locate(root_, seconds, i, f)) return root_[i];
    const RootKey& a = root_[i];
    const RootKey& b = root_[i + 1];
    return {seconds, a.position + (b.position - a.position) * f, a.yaw + (b.yaw - a.yaw) * f};
}

// Movement between two normalised times, expressed in the frame the body faces at n0. An empty or
// backward range gives no movement.
RootDelta AnimationClip::root_delta(float n0, float n1, bool loop) const {
    RootDelta d;
    if (root_.empty() || !(n1 > n0)) return d;
    auto within = [&](float a, float b) {
        RootKey p0 = sample_root(a * length_);
        RootKey p1 = sample_root(b * length_);
        // Keys are in the clip's starting frame; undoing the yaw at p0 makes the step relative to
        // the current facing.
        return RootDelta{Quat::angle_axis(-p0.yaw, Vec3::up()) * (p1.position - p0.position),
                         p1.yaw - p0.yaw};
    };
    // Past the end both times clamp to 1, so a finished clip stops moving the body.
    if (!loop) return within(std::clamp(n0, 0.0f, 1.0f), std::clamp(n1, 0.0f, 1.0f));
    float a = n0;
    for (int guard = 0; a < n1 && guard < 64; ++guard) {
        float pass = std::floor(a);
        // Each step ends at the pass boundary. From 0.9 to 1.2 the pieces are 0.9 to 1 and 0 to
        // 0.2; on a clip covering 2 m that is 0.2 + 0.4 = 0.6 m. Sampling across the seam directly
        // would jump back to the start.
        float b = std::min(n1, pass + 1.0f);
        RootDelta seg = within(a - pass, b - pass);
        // Turned by the yaw gathered from earlier pieces, so the yaw must be added afterwards.
        d.position += Quat::angle_axis(d.yaw, Vec3::up()) * seg.position;
        d.yaw += seg.yaw;
        a = b;
    }
    return d;
}

ClipBuilder::ClipBuilder(std::string name, float length) {
    clip_.name_ = std::move(name);
    // Playback divides by the length, so it must be above zero.
    clip_.length_ = length > 0.0f ? length : 1.0f / 30.0f;
}

ClipBuilder& ClipBuilder::loop(bool loop) {
    clip_.loop_ = loop;
    return *this;
}

ClipBuilder& ClipBuilder::key(float seconds, HumanBone bone, Vec3 euler_degrees) {
    return key(seconds, bone, Quat::euler(euler_degrees));
}

ClipBuilder& ClipBuilder::key(float seconds, HumanBone bone, Quat rotation) {
    int i = bone_index(bone);
    if (i < 0 || i >= kHumanBoneCount) return *this;
    insert_sorted(clip_.tracks_[i], RotationKey{seconds, rotation.normalized()});
    // sample() visits only bones whose bit is set, so a key added without it would never show.
    clip_.track_bits_ |= bone_bit(bone);
    return *this;
}

ClipBuilder& ClipBuilder::pose(float seconds, std::initializer_list<BoneEuler> bones) {
    for (const BoneEuler& b : bones) key(seconds, b.bone, b.euler);
    return *this;
}

ClipBuilder& ClipBuilder::hips_key(float seconds, Vec3 offset) {
    insert_sorted(clip_.hips_, PositionKey{seconds, offset});
    return *this;
}

// Discards earlier root keys. Straight movement needs just two, as sampling between them is
// linear.
ClipBuilder& ClipBuilder::root_velocity(Vec3 v, float yaw_per_second) {
    clip_.root_.clear();
    clip_.root_.push_back({0, {}, 0});
    float len = clip_.length_;
    if (yaw_per_second == 0.0f) {
        clip_.root_.push_back({len, v * len, 0});
        return *this;
    }
    // Turning while moving: the velocity is in the turning frame, so the path is an arc;
    // eight keys per clip follow it closely enough for a walk-and-turn.
    const int n = 8;
    Vec3 p;
    for (int k = 1; k <= n; ++k) {
        float t0 = len * static_cast<float>(k - 1) / n, t1 = len * static_cast<float>(k) / n;
        // Each piece moves along the heading at its middle, which tracks the arc better than its
        // starting heading. At 90 degrees per second over 1 s, the first piece uses 5.625 degrees.
        float mid = yaw_per_second * (t0 + t1) * 0.5f;
        p += Quat::angle_axis(mid, Vec3::up()) * (v * (t1 - t0));
        clip_.root_.push_back({t1, p, yaw_per_second * t1});
    }
    return *this;
}

ClipBuilder& ClipBuilder::root_key(float seconds, Vec3 displacement, float yaw_degrees) {
    // Displacement is measured from the clip's start, so a zero key is put there first; a key
    // given at time 0 replaces it.
    if (clip_.root_.empty()) clip_.root_.push_back({0, {}, 0});
    insert_sorted(clip_.root_, RootKey{seconds, displacement, yaw_degrees});
    return *this;
}

ClipBuilder& ClipBuilder::event(float normalized_time, std::string function, CallArg argument) {
    ClipEvent e{std::clamp(normalized_time, 0.0f, 1.0f), std::move(function), std::move(argument)};
    // Events at the same time stay in the order they were added, which is also the order they are
    // queued for sending.
    auto it = std::upper_bound(
        clip_.events_.begin(), clip_.events_.end(), e.normalized_time,
        [](float t, const ClipEvent& x) { return t < x.normalized_time; });
    clip_.events_.insert(it, std::move(e));
    return *this;
}

// Copies the clip, so further calls on the builder don't alter clips already built.
ClipPtr ClipBuilder::build() const { return std::make_shared<const AnimationClip>(clip_); }

}  // namespace engine

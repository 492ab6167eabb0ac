#pragma once
// Animation clips: per-bone rotation tracks for the humanoid skeleton, an optional hips
// position track, a root-motion track and named events at normalised times. Clips are
// immutable once built and shared (std::shared_ptr<const AnimationClip>) by every controller
// and animator that plays them.
//
// Content writes clips in code from key poses:
//
//   auto walk = engine::ClipBuilder("Walk", 1.0f)        // 1 second per cycle
//                   .loop(true)
//                   .key(0.0f, HumanBone::LeftUpperLeg, {-25, 0, 0})
//                   .key(0.5f, HumanBone::LeftUpperLeg, {25, 0, 0})
//                   .key(1.0f, HumanBone::LeftUpperLeg, {-25, 0, 0})
//                   .root_velocity({0, 0, 1.4f})          // metres per second, object-local
//                   .event(0.5f, "walksound")             // normalised time
//                   .build();
//
// Units: times in seconds (keys) or normalised [0, 1] (events); euler keys in degrees in the
// engine's order (about Z, then X, then Y); positions in metres in the character's local
// frame (+Z forward). A bone key is relative to the bone's rest pose: the bone's local
// rotation is rest * key. Between keys rotations are interpolated by normalised lerp along
// the shorter arc (cheap, and close enough to slerp for keys under 90 degrees apart); before
// the first key and after the last the end keys hold.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/humanoid.h"
#include "engine/core/type_info.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

struct RotationKey {
    float time = 0;  // seconds
    Quat rotation;
};
struct PositionKey {
    float time = 0;  // seconds
    Vec3 value;
};
// Root displacement from the clip's start, in the character's frame at the start.
struct RootKey {
    float time = 0;  // seconds
    Vec3 position;   // metres
    float yaw = 0;   // degrees about +Y
};

// A named key: at `normalized_time`, `function` is sent to every component on the animator's
// object with `argument` (none, int, float, string or object).
struct ClipEvent {
    float normalized_time = 0;
    std::string function;
    CallArg argument;
};

// One pose of the skeleton: rotations relative to rest, the hips' position offset from rest,
// and which bones were written.
struct Pose {
    std::array<Quat, kHumanBoneCount> rotation{};
    Vec3 hips_offset;
    std::uint32_t written = 0;   // bone bits carrying a rotation
    bool hips_moved = false;     // hips_offset carries a value
    void clear() {
        rotation.fill(Quat{});
        hips_offset = {};
        written = 0;
        hips_moved = false;
    }
};

// Root displacement over part of a clip: position in the character's frame at the start of
// the interval, yaw in degrees.
struct RootDelta {
    Vec3 position;
    float yaw = 0;
};

class AnimationClip {
public:
    const std::string& name() const { return name_; }
    float length() const { return length_; }  // seconds, > 0
    bool loop() const { return loop_; }
    const std::vector<ClipEvent>& events() const { return events_; }  // by normalised time
    std::uint32_t track_bits() const { return track_bits_; }
    bool has_track(HumanBone b) const { return (track_bits_ & bone_bit(b)) != 0; }
    bool has_root_motion() const { return !root_.empty(); }
    // Root displacement over one whole pass; its position / length is the clip's speed.
    RootKey root_end() const { return root_.empty() ? RootKey{} : root_.back(); }
    Vec3 average_velocity() const { return root_end().position / length_; }

    // Writes the bones this clip has tracks for at `seconds` (clamped to the clip).
    void sample(float seconds, Pose& out) const;
    Quat sample_bone(HumanBone b, float seconds) const;
    RootKey sample_root(float seconds) const;
    // Root motion from normalised time n0 to n1 (n1 >= n0). Past 1, a looping clip repeats
    // (each pass starting where the last ended, turned by its yaw); a clip that does not loop
    // holds its last key.
    RootDelta root_delta(float n0, float n1, bool loop) const;

private:
    friend class ClipBuilder;
    std::string name_;
    float length_ = 1;
    bool loop_ = false;
    std::array<std::vector<RotationKey>, kHumanBoneCount> tracks_;
    std::vector<PositionKey> hips_;
    std::vector<RootKey> root_;
    std::vector<ClipEvent> events_;
    std::uint32_t track_bits_ = 0;
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

class ClipBuilder {
public:
    // `length` in seconds (values <= 0 become 1/30 s).
    ClipBuilder(std::string name, float length);

    ClipBuilder& loop(bool loop);
    // A bone's rotation at `seconds`, as euler angles in degrees (relative to rest).
    ClipBuilder& key(float seconds, HumanBone bone, Vec3 euler_degrees);
    ClipBuilder& key(float seconds, HumanBone bone, Quat rotation);
    // A whole key pose: several bones at one time.
    struct BoneEuler {
        HumanBone bone;
        Vec3 euler;
    };
    ClipBuilder& pose(float seconds, std::initializer_list<BoneEuler> bones);
    // The hips' offset from their rest position (metres, in the hips' parent frame): lying
    // down, crouching, sitting.
    ClipBuilder& hips_key(float seconds, Vec3 offset);
    // Root motion as a constant velocity (metres per second, character frame) and turn rate
    // (degrees per second) over the whole clip; replaces any root keys.
    ClipBuilder& root_velocity(Vec3 metres_per_second, float yaw_degrees_per_second = 0);
    // Root motion by key: the displacement from the start at `seconds`. A key at 0 with zero
    // displacement is implied.
    ClipBuilder& root_key(float seconds, Vec3 displacement, float yaw_degrees = 0);
    // An event at normalised time (clamped to [0, 1]).
    ClipBuilder& event(float normalized_time, std::string function, CallArg argument = {});

    ClipPtr build() const;

private:
    AnimationClip clip_;
};

}  // namespace engine

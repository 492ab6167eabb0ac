// The hero's animator controller, walked state by state: whatever the hero can be in shows a
// pose, never the skeleton's rest pose (the arms straight out sideways).
#include <deque>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "content/first_scene.h"
#include "engine/animation/controller.h"
#include "engine/animation/humanoid.h"

namespace {

using engine::HumanBone;

// Every clip a state can show: its own, or each child of its blend.
std::vector<const engine::AnimationClip*> clips_of(const engine::StateDef& s) {
    std::vector<const engine::AnimationClip*> out;
    if (s.motion.kind == engine::MotionKind::Clip) out.push_back(s.motion.clip.get());
    for (const engine::BlendChild& c : s.motion.children) out.push_back(c.clip.get());
    return out;
}

}  // namespace

TEST(HeroAnimation, EveryReachableStateDrivesTheLimbsOutOfTheRestPose) {
    const engine::ControllerPtr c = content::hero_controller();
    const engine::LayerDef& base = c->layers().at(0);

    // The states the transitions reach from the default state and from any state.
    std::set<int> reached{base.default_state};
    std::deque<int> todo{base.default_state};
    for (int t : base.any_state_transitions) {
        const int to = base.transitions[static_cast<std::size_t>(t)].to;
        if (reached.insert(to).second) todo.push_back(to);
    }
    while (!todo.empty()) {
        const engine::StateDef& s = base.states[static_cast<std::size_t>(todo.front())];
        todo.pop_front();
        for (int t : s.transitions) {
            const int to = base.transitions[static_cast<std::size_t>(t)].to;
            if (reached.insert(to).second) todo.push_back(to);
        }
    }
    for (const char* name : {"Grounded", "Airborne", "Crouching", "Flying"})
        EXPECT_TRUE(reached.count(base.find_state(name))) << name << " is reachable";

    // The combat code starts the reactions by name, so every state can be entered; each is
    // checked, reached by a transition or not.
    for (const engine::StateDef& s : base.states) {
        SCOPED_TRACE(s.name);
        const std::vector<const engine::AnimationClip*> clips = clips_of(s);
        ASSERT_FALSE(clips.empty()) << "a state with no motion drives no bone";
        for (const engine::AnimationClip* clip : clips) {
            SCOPED_TRACE(clip->name());
            EXPECT_NE(clip->track_bits(), 0u) << "drives no bone";
            // Unkeyed bones stay at rest, and the rest pose holds the arms out sideways.
            for (HumanBone b : {HumanBone::LeftUpperArm, HumanBone::RightUpperArm})
                EXPECT_TRUE(clip->has_track(b)) << engine::human_bone_name(b) << " left at rest";
        }
    }
}

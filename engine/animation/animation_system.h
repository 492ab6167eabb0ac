#pragma once
// The scene's animation pass. Every live Animator registers itself here on enable; in the
// frame's animation phase (System::animate) the system first advances all of them (state
// machines, blends, poses written to the bones; no game code runs), then, animator by
// animator in registration order, sends the clip events collected, runs the state hooks
// queued and hands over the root motion (on_animator_move, or the transform moved). Callbacks
// may enable, disable or destroy animators; one disabled or destroyed before its turn is
// skipped.
//
//   scene.system<engine::AnimationSystem>()  // made on first use; animators do this
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/object.h"
#include "engine/core/system.h"

namespace engine {

class Scene;

class AnimationSystem : public System {
public:
    explicit AnimationSystem(Scene& scene) : scene_(scene) {}
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;

    void animate(float dt) override;

    Scene& scene() const { return scene_; }
    // Live animators in registration order.
    const std::vector<Animator*>& animators() const { return animators_; }
    // Inspector text for every live animator of the scene.
    std::vector<std::string> inspector_lines() const;

    // Called by Animator on enable / disable / destruction.
    void add(Animator& a);
    void remove(Animator& a);

private:
    Scene& scene_;
    std::vector<Animator*> animators_;
    std::vector<Ref<Animator>> turn_;
};

// Inspector text for one animator: a header line (object, controller, enabled, speed, root
// motion), one line per layer (weight, current state and normalised time, the blend's
// destination and progress), one line per parameter.
std::vector<std::string> animator_inspector_lines(const Animator& a);
// The same for every animator in the scene, disabled and inactive ones included, in object
// creation order (templates left out).
std::vector<std::string> scene_animator_lines(const Scene& scene);

}  // namespace engine

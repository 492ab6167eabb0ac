// One animation pass over 300 humanoids: a base layer with a three-clip locomotion blend
// (footstep events), an upper-body layer playing a looping fire clip (shot events), root
// motion taken by a component. Goal: under 1 ms per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

using namespace engine;

namespace {

// Builds a crowd of animated humanoids and times them twice: the animation pass alone, and a whole
// engine frame. The clips are generated in code and go into one controller, which the whole crowd
// shares. Walker stands at the receiving end, counting the clip events and adding up root motion,
// so that event dispatch and the motion callback are part of the measured work. Crowd runs a few
// frames before any timing, so start-up costs stay out of the results.
class Walker : public Behaviour {
    NIMBUS_COMPONENT(Walker, Behaviour)
public:
    int steps = 0, shots = 0;
    Vec3 moved;
    void footstep() { ++steps; }
    void shot() { ++shots; }
    // The motion is only added up here and not applied to the transform.
    void on_animator_move(Animator& a) override { moved += a.delta_position(); }
};
NIMBUS_REGISTER(Walker) { t.method("footstep", &Walker::footstep).method("shot", &Walker::shot); }

// Makes a looping gait from five evenly spaced keys whose swing changes sign each time. With
// length 1 and stride 25, the keys at 0, 0.25, 0.5, 0.75 and 1 get s = 25, -25, 25, -25, 25. The
// first and last keys are equal, so the loop closes without a jump.
ClipPtr locomotion(const char* name, float length, float stride, float speed) {
    using B = HumanBone;
    ClipBuilder c(name, length);
    c.loop(true).root_velocity({0, 0, speed});
    for (int k = 0; k <= 4; ++k) {
        float t = length * k / 4.0f;
        float s = (k % 2 == 0 ? 1.0f : -1.0f) * stride;
        // Left and right limbs get opposite signs, and each arm swings against the leg on its own
        // side. The knee bends 40 degrees on the leg whose thigh angle is positive and 10 on the
        // other.
        c.pose(t, {{B::Hips, {0, s * 0.2f, 0}},
                   {B::Spine, {5, -s * 0.2f, 0}},
                   {B::LeftUpperLeg, {-s, 0, 0}},
                   {B::LeftLowerLeg, {s > 0 ? 10.0f : 40.0f, 0, 0}},
                   {B::LeftFoot, {-5, 0, 0}},
                   {B::RightUpperLeg, {s, 0, 0}},
                   {B::RightLowerLeg, {s > 0 ? 40.0f : 10.0f, 0, 0}},
                   {B::RightFoot, {-5, 0, 0}},
                   {B::LeftUpperArm, {s * 0.5f, 0, 70}},
                   {B::RightUpperArm, {-s * 0.5f, 0, -70}},
                   {B::LeftLowerArm, {0, 20, 0}},
                   {B::RightLowerArm, {0, -20, 0}}});
    }
    c.event(0.0f, "footstep").event(0.5f, "footstep");
    return c.build();
}

ControllerPtr make_controller() {
    using B = HumanBone;
    // Even the idle clip has a small swing and two footstep events. It differs from walking in its
    // numbers, not in the work it causes.
    ClipPtr idle = locomotion("idle", 2.0f, 2.0f, 0.0f);
    ClipPtr walk = locomotion("walk", 1.0f, 25.0f, 1.4f);
    ClipPtr run = locomotion("run", 0.7f, 45.0f, 4.0f);
    ClipPtr fire = ClipBuilder("fire", 0.4f)
                       .loop(true)
                       .pose(0, {{B::Chest, {0, 20, 0}}, {B::RightUpperArm, {-80, 0, 0}},
                                 {B::RightLowerArm, {0, 0, 0}}, {B::Head, {0, -10, 0}}})
                       .pose(0.1f, {{B::Chest, {0, 22, 0}}, {B::RightUpperArm, {-95, 0, 0}}})
                       .pose(0.4f, {{B::Chest, {0, 20, 0}}, {B::RightUpperArm, {-80, 0, 0}}})
                       .event(0.05f, "shot")
                       .build();
    ControllerBuilder b("bench");
    b.add_float("Forward").add_bool("Shoot");
    // The blend places idle at 0, walk at 0.5 and run at 1, so a value of 0.25 lies halfway
    // between idle and walk.
    b.base_layer().state("Grounded").blend_1d("Forward", {{0, idle}, {0.5f, walk}, {1, run}});
    auto& upper = b.add_layer("Upper", 1.0f, AvatarMask::upper_body());
    // Empty has no clip. People with Shoot off stay in it, while the others fade to Fire over 0.1.
    upper.state("Empty");
    upper.state("Fire").clip(fire);
    upper.transition("Empty", "Fire").if_true("Shoot").duration(0.1f);
    upper.transition("Fire", "Empty").if_false("Shoot").duration(0.1f);
    return b.build();
}

struct Crowd {
    // Declared before the animator pointers and built before the constructor body runs, because
    // the objects created there need a current engine.
    Engine eng;
    std::vector<Animator*> animators;
    explicit Crowd(int n) {
        log::set_echo(false);
        ControllerPtr c = make_controller();
        for (int i = 0; i < n; ++i) {
            GameObject* go = GameObject::create("person");
            // Rows of 20 with a spacing of 1: person 45 stands at x = 5, z = 2.
            go->transform().set_position({static_cast<float>(i % 20), 0, static_cast<float>(i / 20)});
            HumanoidSkeleton::build(*go);
            go->add_component<Walker>();
            Animator* a = go->add_component<Animator>(c);
            // Spreads Forward from 0.25 to 0.75 in seven steps, so people differ in their blend.
            // Only i % 7 == 3 lands exactly on walk; the rest mix two clips.
            a->set_float("Forward", 0.25f + 0.5f * static_cast<float>(i % 7) / 6.0f);
            a->set_bool("Shoot", i % 2 == 0);
            animators.push_back(a);
        }
        eng.run_frames(10);  // into steady state (blends settled, buffers grown)
    }
};

void BM_AnimationPass300(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    AnimationSystem& sys = crowd.eng.active_scene().system<AnimationSystem>();
    // Drives the target below: bit 64 is clear for frames 0 to 63 (target 0.4) and set for 64 to
    // 127 (target 1.0). The damped value therefore keeps moving and the blend does not settle for
    // good.
    int frame = 0;
    for (auto _ : state) {
        // The game sets its floats damped every frame too.
        for (Animator* a : crowd.animators)
            a->set_float("Forward", (frame & 64) ? 1.0f : 0.4f, 0.1f, 1.0f / 60.0f);
        sys.animate(1.0f / 60.0f);
        ++frame;
    }
    // Reports how many animators the system really holds, as a check that the whole crowd was
    // measured.
    state.counters["animators"] = static_cast<double>(sys.animators().size());
}
BENCHMARK(BM_AnimationPass300)->Arg(300)->Unit(benchmark::kMicrosecond);

// The whole engine frame around it (the other phases are nearly empty here).
void BM_EngineFrame300(benchmark::State& state) {
    Crowd crowd(300);
    for (auto _ : state) crowd.eng.frame(1.0f / 60.0f);
}
BENCHMARK(BM_EngineFrame300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

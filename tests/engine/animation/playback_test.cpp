// Playback: events once per pass at any speed and frame time, root motion and who applies it,
// enable / disable, layer weights and masks, bones and the skeleton builder, the inspector.
#include <cmath>

#include "anim_fixture.h"

using namespace engine;

namespace animtest {
namespace {

constexpr float kDt = 1.0f / 60.0f;

}  // namespace

// Reads the spine in late_update, then writes its own pose there.
class Looker : public Behaviour {
    NIMBUS_COMPONENT(Looker, Behaviour)
public:
    Quat seen;
    bool write = true;
    void late_update() override {
        Transform* spine = get_component<Animator>()->bone(HumanBone::Spine);
        seen = spine->local_rotation();
        if (write) spine->set_local_rotation(Quat::euler(30, 0, 0));
    }
};
NIMBUS_REGISTER(Looker) {}

namespace {

ControllerPtr single_state(ClipPtr clip, const std::string& name = "S") {
    ControllerBuilder b("one");
    b.add_float("Forward");
    b.base_layer().state(name).clip(std::move(clip));
    return b.build();
}

// Events fire once per pass of the clip at their normalised time: every pass crossed in a frame
// counts (a frame long enough for two loops sends two), an event at 0 fires at the start of the
// first pass too. Playback speed multiplies every state's speed and blend durations; values
// below 0 are taken as 0 (no reverse playback), and so are state speeds (times their speed
// parameter) below 0.
TEST_F(AnimTest, EventFiresOncePerPassWhateverSpeedAndFrameTime) {
    // A one-second loop with its event at 0.5. Passes crossed after T seconds at speed s:
    // every k with k + 0.5 <= s * T. The last row crosses three whole passes in every frame.
    struct Case {
        float speed, dt;
        int frames;
    };
    ClipPtr clip = ClipBuilder("loop", 1.0f).loop(true).event(0.5f, "step").build();
    for (const Case& c : {Case{1, kDt, 300}, Case{5, kDt, 300}, Case{1, 0.3f, 20},
                          Case{5, 0.3f, 20}, Case{1, 0.5f, 9}, Case{10, 0.3f, 10}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " dt " << c.dt);
        GameObject* go = GameObject::create("walker");
        auto* probe = go->add_component<EventProbe>();
        auto* a = go->add_component<Animator>(single_state(clip));
        a->set_speed(c.speed);
        int expected = 0;
        double played = 0;
        for (int i = 0; i < c.frames; ++i) {
            frames(1, c.dt);
            played = a->normalized_time();
            expected = static_cast<int>(std::floor(played - 0.5)) + 1;
            ASSERT_EQ(probe->steps, std::max(expected, 0)) << "frame " << i << " at " << played;
        }
        EXPECT_GT(probe->steps, 0);
        destroy(go);
        frames(1, 0.0f);
    }
    // Below 0 is 0: the clip stands still and sends nothing.
    auto* a = GameObject::create("walker")->add_component<Animator>(single_state(clip));
    auto* probe = a->game_object()->add_component<EventProbe>();
    a->set_speed(-2);
    frames(30);
    EXPECT_EQ(a->speed(), 0.0f);
    EXPECT_EQ(a->normalized_time(), 0.0f);
    EXPECT_EQ(probe->steps, 0);
}

// A non-looping state fires each event once per entry. A blend source keeps sending its events
// until the blend ends (not once frozen by an interruption). Order: layers in order, source
// before destination, by time.
TEST_F(AnimTest, EventsAtTheEndsAndOnClipsThatDoNotLoop) {
    ClipPtr loop = ClipBuilder("loop", 1.0f).loop(true).event(0.0f, "step").build();
    ClipPtr once = ClipBuilder("once", 0.5f).event(0.5f, "step").event(1.0f, "step").build();
    GameObject* g1 = GameObject::create("a");
    auto* p1 = g1->add_component<EventProbe>();
    g1->add_component<Animator>(single_state(loop));
    GameObject* g2 = GameObject::create("b");
    auto* p2 = g2->add_component<EventProbe>();
    g2->add_component<Animator>(single_state(once));
    frames(1);
    EXPECT_EQ(p1->steps, 1);  // an event at 0 fires as the first pass starts
    frames(150);              // 2.5 s
    EXPECT_EQ(p1->steps, 3);  // 0, 1, 2
    EXPECT_EQ(p2->steps, 2);  // each once, then the clip holds its end
}

TEST_F(AnimTest, EventArgumentsReachEveryComponentAndUnknownEventsDoNoHarm) {
    GameObject* sound = GameObject::create("punch_sound");
    ClipPtr clip = ClipBuilder("punch", 1.0f)
                       .event(0.1f, "take_int", 7)
                       .event(0.2f, "take_string", "left")
                       .event(0.3f, "take_object", sound)
                       .event(0.35f, "take_float", 0.25f)
                       .event(0.4f, "nobody_takes_this")
                       .event(0.5f, "step")
                       .build();
    GameObject* go = GameObject::create("hero");
    go->add_component<EventProbe>()->label = "first";
    go->add_component<EventProbe>()->label = "second";
    go->add_component<Animator>(single_state(clip));
    frames(40);
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "first.take_int:7", "second.take_int:7", "first.take_string:left",
                         "second.take_string:left", "first.take_object:punch_sound",
                         "second.take_object:punch_sound", "first.take_float:" + std::to_string(0.25f),
                         "second.take_float:" + std::to_string(0.25f), "first.step", "second.step"}));
}

TEST_F(AnimTest, AReceiverThatDisablesTheAnimatorStopsTheRestOfTheFramesEvents) {
    ClipPtr clip = ClipBuilder("c", 1.0f)
                       .loop(true)
                       .event(0.1f, "step")
                       .event(0.2f, "disable_animator")
                       .event(0.3f, "step")
                       .build();
    GameObject* go = GameObject::create("x");
    auto* probe = go->add_component<EventProbe>();
    auto* a = go->add_component<Animator>(single_state(clip));
    frames(1, 0.33f);  // one frame crosses all three
    EXPECT_EQ(probe->steps, 1);
    EXPECT_FALSE(a->enabled());
    frames(30);
    EXPECT_EQ(probe->steps, 1);
    a->set_enabled(true);
    frames(1, 0.3f);  // 0.63: nothing left in this pass
    EXPECT_EQ(probe->steps, 1);
    frames(1, 0.3f);  // 0.93
    frames(1, 0.2f);  // 1.13: the next pass's first event
    EXPECT_EQ(probe->steps, 2);
    destroy(go);
    frames(10);
    EXPECT_TRUE(eng.active_scene().system<AnimationSystem>().animators().empty());
}

// Root motion comes from the base layer only, blended across a transition by its progress.
// delta_position() (world metres) and delta_rotation() are this frame's, valid from the
// animation pass on. When a live component on the object overrides on_animator_move, each such
// component is called every pass and the animator does not move the object; otherwise, when
// apply_root_motion is on, the animator moves the object's transform by the displacement.
// apply_root_motion does not change what delta_position says.
TEST_F(AnimTest, RootDisplacementOverFrameTimeReproducesTheClipSpeed) {
    // 1.5 m/s forward, 0.8 s loop: check every frame, including those that wrap the loop.
    ClipPtr walk = ClipBuilder("walk", 0.8f).loop(true).root_velocity({0, 0, 1.5f}).build();
    ClipPtr run = ClipBuilder("run", 0.6f).loop(true).root_velocity({0, 0, 4.0f}).build();
    ControllerBuilder b("loco");
    b.add_float("Forward");
    b.base_layer().state("Grounded").blend_1d("Forward", {{0.5f, walk}, {1.0f, run}});
    struct Case {
        float forward, speed, expected;  // expected metres per second
    };
    // Halfway, the children play in step: (1.2 m + 2.4 m) / 2 per (0.8 s + 0.6 s) / 2.
    for (const Case& c : {Case{0.5f, 1, 1.5f}, Case{1.0f, 1, 4.0f}, Case{0.5f, 2, 3.0f},
                          Case{0.75f, 1, 1.8f / 0.7f}}) {
        SCOPED_TRACE(testing::Message() << "forward " << c.forward << " speed " << c.speed);
        GameObject* go = GameObject::create("walker");
        go->transform().set_rotation(Quat::euler(0, 90, 0));  // facing +X
        auto* move = go->add_component<MoveProbe>();
        auto* a = go->add_component<Animator>(b.build());
        a->set_float("Forward", c.forward);
        a->set_speed(c.speed);
        const float multiplier = 1.3f;  // the game's move-speed factor on root motion
        frames(100);
        ASSERT_EQ(move->deltas.size(), 100u);
        for (const Vec3& d : move->deltas) {
            EXPECT_NEAR(d.magnitude() * multiplier / kDt, c.expected * multiplier, 1e-3f);
            EXPECT_NEAR(d.x / d.magnitude(), 1.0f, 1e-5f);  // in the object's facing
        }
        // The component took the motion, so the animator left the body where it was.
        EXPECT_TRUE(go->transform().position() == Vec3{});
        destroy(go);
        frames(1, 0.0f);
    }
}

TEST_F(AnimTest, WithoutAReceiverTheAnimatorMovesTheTransformWhenRootMotionIsOn) {
    ClipPtr walk = ClipBuilder("walk", 1.0f).loop(true).root_velocity({0, 0, 2.0f}, 90.0f).build();
    Animator* a = character(single_state(walk));
    frames(60);
    Transform& t = a->game_object()->transform();
    // A quarter turn over a second on an arc of radius 2 / (pi / 2).
    const float r = 2.0f / (kPi / 2.0f);
    EXPECT_NEAR(t.position().x, r, 0.01f);
    EXPECT_NEAR(t.position().z, r, 0.01f);
    EXPECT_NEAR(t.euler_angles().y, 90.0f, 0.05f);
    // Off: the displacement is still reported but nothing moves.
    a->set_apply_root_motion(false);
    Vec3 before = t.position();
    frames(30);
    EXPECT_TRUE(t.position() == before);
    EXPECT_NEAR(a->delta_position().magnitude(), 2.0f * kDt, 1e-4f);
}

TEST_F(AnimTest, ADisabledMoverLeavesTheRootMotionToTheAnimator) {
    ClipPtr walk = ClipBuilder("walk", 1.0f).loop(true).root_velocity({0, 0, 1.0f}).build();
    Animator* a = character(single_state(walk));
    auto* mover = a->game_object()->add_component<MoveProbe>();
    frames(30);
    EXPECT_EQ(mover->deltas.size(), 30u);
    EXPECT_TRUE(a->game_object()->transform().position() == Vec3{});
    mover->set_enabled(false);
    frames(30);
    EXPECT_EQ(mover->deltas.size(), 30u);
    EXPECT_NEAR(a->game_object()->transform().position().z, 0.5f, 1e-4f);
}

TEST_F(AnimTest, HipsTrackLowersTheBodyForAKnockOut) {
    ClipPtr ko = ClipBuilder("Down_Back_KO", 1.0f)
                     .key(0, HumanBone::Hips, Vec3{0, 0, 0})
                     .key(1, HumanBone::Hips, Vec3{-90, 0, 0})
                     .hips_key(0, {0, 0, 0})
                     .hips_key(1, {0, -0.85f, -0.3f})
                     .build();
    Animator* a = character(single_state(ko));
    const float standing = a->bone(HumanBone::Hips)->position().y;
    frames(90);
    Transform* hips = a->bone(HumanBone::Hips);
    EXPECT_NEAR(hips->position().y, standing - 0.85f, 1e-4f);
    EXPECT_GT(hips->forward().y, 0.99f);  // lying on its back: the hips face up
    // The head and toes follow as children, so a ragdoll reads a lying body.
    EXPECT_LT(std::fabs(a->bone(HumanBone::Head)->position().y - hips->position().y), 0.05f);
}

TEST_F(AnimTest, RootMotionBlendsAcrossATransition) {
    ClipPtr idle = ClipBuilder("idle", 1.0f).loop(true).build();
    ClipPtr walk = ClipBuilder("walk", 1.0f).loop(true).root_velocity({0, 0, 2.0f}).build();
    ControllerBuilder b("t");
    b.add_bool("Go");
    b.base_layer().state("Idle").clip(idle);
    b.base_layer().state("Walk").clip(walk);
    b.base_layer().transition("Idle", "Walk").if_true("Go").duration(0.5f);
    Animator* a = character(b.build());
    auto* move = a->game_object()->add_component<MoveProbe>();
    frames(1);
    a->set_bool("Go", true);
    frames(40);
    // Speed rises with the blend's progress, then holds.
    float prev = -1;
    for (std::size_t i = 1; i < move->deltas.size(); ++i) {
        float v = move->deltas[i].magnitude() / kDt;
        EXPECT_GE(v, prev - 1e-4f);
        prev = v;
    }
    EXPECT_NEAR(move->deltas.back().magnitude() / kDt, 2.0f, 1e-3f);
    // The blend began in the frame Go was seen (after that frame's advance), so frame k of
    // the record is k - 1 frames into it.
    EXPECT_NEAR(move->deltas[10].magnitude() / kDt, 2.0f * 9 * kDt / 0.5f, 1e-3f);
}

// Disabling (set_enabled(false), or deactivating the object) pauses the animator: it keeps its
// current states, times, blends, parameter values and dampers, layer weights and speed.
// Re-enabling continues from there with no enter or exit hooks; events collected but not yet
// sent when it was disabled are dropped. While disabled its bones keep whatever was last written
// (a ragdoll moves them); delta_position is zero.
TEST_F(AnimTest, DisablingKeepsStateTimeAndParametersAndWritesNoBones) {
    ClipPtr wave = ClipBuilder("wave", 2.0f).loop(true)
                       .key(0, HumanBone::RightUpperArm, Vec3{0, 0, 0})
                       .key(2, HumanBone::RightUpperArm, Vec3{0, 0, 80})
                       .build();
    ControllerBuilder b("w");
    b.add_bool("Flag").add_float("Forward");
    b.base_layer().state("Idle").clip(simple_clip("idle")).hook(std::make_shared<LogHook>());
    b.base_layer().state("Wave").clip(wave).hook(std::make_shared<LogHook>());
    auto& upper = b.add_layer("Upper", 0.6f, AvatarMask::upper_body());
    upper.state("Empty");
    ControllerPtr controller = b.build();
    Animator* a = character(controller);
    Animator* ref = character(controller, "reference");
    a->play("Wave");
    a->set_bool("Flag", true);
    a->set_float("Forward", 0.5f);
    a->set_float("Forward", 1.0f, 0.3f, kDt);  // damper moving
    a->set_layer_weight(1, 0.25f);
    a->set_speed(1.5f);
    frames(30);
    const float t = a->normalized_time();
    calls.clear();
    for (bool by_object : {false, true}) {
        SCOPED_TRACE(by_object ? "object deactivated" : "animator disabled");
        if (by_object) a->game_object()->set_active(false);
        else a->set_enabled(false);
        Transform* arm = a->bone(HumanBone::RightUpperArm);
        arm->set_local_rotation(Quat::euler(0, 0, -45));  // a ragdoll's pose
        frames(30);
        EXPECT_TRUE(arm->local_rotation() == Quat::euler(0, 0, -45));
        EXPECT_TRUE(a->delta_position() == Vec3{});
        EXPECT_EQ(a->normalized_time(), t);
        if (by_object) a->game_object()->set_active(true);
        else a->set_enabled(true);
        EXPECT_TRUE(a->is_in_state("Wave"));
        EXPECT_TRUE(a->get_bool("Flag"));
        EXPECT_EQ(a->layer_weight(1), 0.25f);
        EXPECT_EQ(a->speed(), 1.5f);
        // The damper kept its velocity: a step goes further than one from rest would.
        float damped = a->get_float("Forward");
        a->set_float("Forward", 1.0f, 0.3f, kDt);
        ref->set_float("Forward", damped);
        ref->set_float("Forward", 1.0f, 0.3f, kDt);
        EXPECT_GT(a->get_float("Forward") - damped, 1.5f * (ref->get_float("Forward") - damped));
        frames(1);
        EXPECT_NEAR(a->normalized_time(), t + 1.5f * kDt / 2.0f, 1e-5f);
        EXPECT_FALSE(arm->local_rotation() == Quat::euler(0, 0, -45));  // posed again
        EXPECT_TRUE(calls.empty());  // pausing and resuming run no hooks
        a->play("Wave", 0, t);       // back to the same time for the second round
        frames(1, 0.0f);
        calls.clear();
    }
}

TEST_F(AnimTest, LateUpdateWritesToABoneWinForThatFrameOnly) {
    ClipPtr clip = ClipBuilder("lean", 1.0f).loop(true).key(0, HumanBone::Spine, Vec3{10, 0, 0}).build();
    Animator* a = character(single_state(clip));
    auto* looker = a->game_object()->add_component<Looker>();
    frames(1);
    EXPECT_TRUE(looker->seen == Quat::euler(10, 0, 0));  // the animation pass ran first
    EXPECT_TRUE(a->bone(HumanBone::Spine)->local_rotation() == Quat::euler(30, 0, 0));
    looker->write = false;
    frames(1);
    EXPECT_TRUE(looker->seen == Quat::euler(10, 0, 0));  // the next pass wrote over it
}

// Layer 0 always has weight 1 (setting it is ignored). Weights are clamped to [0, 1]. An upper
// layer overrides, within its mask, only the bones its motion writes; the base layer puts bones
// without tracks in the rest pose.
TEST_F(AnimTest, UpperLayerOverridesItsMaskByWeight) {
    ClipPtr legs_and_spine = ClipBuilder("walk", 1.0f).loop(true)
                                 .pose(0, {{HumanBone::LeftUpperLeg, {40, 0, 0}}, {HumanBone::Spine, {0, 0, 0}}})
                                 .build();
    ClipPtr aim = ClipBuilder("aim", 1.0f).loop(true)
                      .pose(0, {{HumanBone::Spine, {0, 60, 0}}, {HumanBone::LeftUpperLeg, {-90, 0, 0}}})
                      .build();
    ControllerBuilder b("layers");
    b.base_layer().state("Walk").clip(legs_and_spine);
    b.add_layer("Upper", 1.0f, AvatarMask::upper_body()).state("Aim").clip(aim);
    Animator* a = character(b.build());
    struct Case {
        float weight, spine_yaw;
    };
    for (const Case& c : {Case{1, 60}, Case{0.5f, 30}, Case{0, 0}}) {
        SCOPED_TRACE(c.weight);
        a->set_layer_weight(1, c.weight);
        frames(1);
        EXPECT_TRUE(a->bone(HumanBone::Spine)->local_rotation() == Quat::euler(0, c.spine_yaw, 0));
        // The leg is outside the mask: the base layer's pose whatever the weight.
        EXPECT_TRUE(a->bone(HumanBone::LeftUpperLeg)->local_rotation() == Quat::euler(40, 0, 0));
    }
    a->set_layer_weight(0, 0.0f);  // the base layer stays at 1
    EXPECT_EQ(a->layer_weight(0), 1.0f);
    a->set_layer_weight(1, 7.0f);
    EXPECT_EQ(a->layer_weight(1), 1.0f);
}

// A layer of weight 0 still advances its state machine (hooks run) but sends no events and poses
// nothing.
TEST_F(AnimTest, ZeroWeightLayerSendsNoEventsButKeepsItsStateMachine) {
    ClipPtr fire = ClipBuilder("fire", 0.5f).loop(true).event(0.5f, "step").build();
    ControllerBuilder b("guns");
    b.add_bool("Shoot");
    b.base_layer().state("Idle").clip(simple_clip("idle"));
    auto& upper = b.add_layer("Upper", 0.0f, AvatarMask::upper_body());
    upper.state("Empty");
    upper.state("Fire").clip(fire);
    upper.transition("Empty", "Fire").if_true("Shoot");
    Animator* a = character(b.build());
    auto* probe = a->game_object()->add_component<EventProbe>();
    a->set_bool("Shoot", true);
    frames(60);
    EXPECT_TRUE(a->is_in_state("Fire", 1));
    EXPECT_EQ(probe->steps, 0);
    a->set_layer_weight(1, 1.0f);
    frames(60);
    EXPECT_EQ(probe->steps, 2);
}

TEST_F(AnimTest, BlendTreesWeighTheirChildren) {
    auto lean = [](float deg) {
        return ClipBuilder("c", 1.0f).loop(true).key(0, HumanBone::Spine, Vec3{deg, 0, 0}).build();
    };
    ControllerBuilder b("blend");
    b.add_float("X").add_float("Y");
    b.base_layer().state("One").blend_1d("X", {{0, lean(0)}, {1, lean(20)}, {2, lean(60)}});
    b.base_layer().state("Two").blend_2d("X", "Y", {{{0, 0}, lean(0)}, {{1, 0}, lean(40)}, {{0, 1}, lean(-40)}});
    Animator* a = character(b.build());
    Transform* spine = a->bone(HumanBone::Spine);
    struct Case {
        const char* state;
        float x, y, expected_pitch;
    };
    for (const Case& c : {Case{"One", -1, 0, 0}, Case{"One", 0.5f, 0, 10}, Case{"One", 1.5f, 0, 40},
                          Case{"One", 9, 0, 60}, Case{"Two", 0, 0, 0}, Case{"Two", 1, 0, 40},
                          Case{"Two", 0, 1, -40}, Case{"Two", 0.5f, 0, 20}}) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.x << "," << c.y);
        a->play(c.state);
        a->set_float("X", c.x);
        a->set_float("Y", c.y);
        frames(1);
        // Blends of rotations about one axis: compare the angle with a tolerance.
        float pitch = std::atan2(2.0f * spine->local_rotation().x * spine->local_rotation().w,
                                 1.0f - 2.0f * spine->local_rotation().x * spine->local_rotation().x) *
                      kRad2Deg;
        EXPECT_NEAR(pitch, c.expected_pitch, 1.5f);
    }
}

TEST_F(AnimTest, SkeletonBuilderMakesAStandardTreeAndCopiesPointAtTheirOwnBones) {
    GameObject* tmpl = GameObject::create_template("person");
    GameObject* body = GameObject::create("Body");
    body->transform().set_parent(&tmpl->transform(), false);
    HumanoidSkeleton* s = HumanoidSkeleton::build(*tmpl, HumanoidProportions::of_height(1.8f));
    tmpl->add_component<Animator>(single_state(simple_clip("idle")));
    // Hips first, so every limb sits under the first child.
    EXPECT_EQ(tmpl->transform().child(0), s->bone(HumanBone::Hips));
    EXPECT_EQ(s->bone(HumanBone::UpperChest), nullptr);
    for (HumanBone b : {HumanBone::Spine, HumanBone::Chest, HumanBone::Head, HumanBone::LeftFoot,
                        HumanBone::RightToes, HumanBone::LeftHand})
        EXPECT_TRUE(s->bone(b)->is_child_of(*s->bone(HumanBone::Hips))) << human_bone_name(b);
    EXPECT_NEAR(s->bone(HumanBone::LeftToes)->position().y, 0.0f, 1e-5f);
    EXPECT_NEAR(s->bone(HumanBone::Head)->position().y + 0.12f * 1.8f / 1.72f, 1.8f, 0.01f);
    EXPECT_GT(s->bone(HumanBone::LeftToes)->position().z, 0.0f);   // toes point forward
    EXPECT_LT(s->bone(HumanBone::LeftHand)->position().x, 0.0f);   // left is -X

    GameObject* copy = instantiate(*tmpl, Vec3{5, 0, 0}, Quat::identity());
    Animator* a = copy->get_component<Animator>();
    ASSERT_NE(a->bone(HumanBone::Head), nullptr);
    EXPECT_TRUE(a->bone(HumanBone::Head)->is_child_of(copy->transform()));
    EXPECT_EQ(a->bone(HumanBone::Head)->game_object()->name(), "Head");
    frames(2);
    EXPECT_TRUE(a->is_in_state("S"));
}

TEST_F(AnimTest, BindByNamesFindsBonesMadeOtherwise) {
    GameObject* root = GameObject::create("rig");
    GameObject* hips = GameObject::create("Hips");
    hips->transform().set_parent(&root->transform(), false);
    GameObject* spine = GameObject::create("Spine");
    spine->transform().set_parent(&hips->transform(), false);
    spine->transform().set_local_rotation(Quat::euler(0, 0, 90));  // a rest pose of its own
    auto* s = root->add_component<HumanoidSkeleton>();
    EXPECT_EQ(s->bind_by_names(), 2);
    ClipPtr clip = ClipBuilder("c", 1).loop(true).key(0, HumanBone::Spine, Vec3{20, 0, 0}).build();
    auto* a = root->add_component<Animator>(single_state(clip));
    frames(1);
    // Keys are relative to rest.
    EXPECT_TRUE(a->bone(HumanBone::Spine)->local_rotation() ==
                Quat::euler(0, 0, 90) * Quat::euler(20, 0, 0));
    EXPECT_EQ(a->bone(HumanBone::Head), nullptr);
}

TEST_F(AnimTest, InspectorShowsStatesParametersAndWeights) {
    ControllerBuilder b("HeroController");
    b.add_float("Forward").add_bool("OnGround", true).add_int("Health", 100);
    b.base_layer().state("Grounded").clip(simple_clip("g"));
    b.base_layer().state("Airborne").clip(simple_clip("a"));
    b.base_layer().transition("Grounded", "Airborne").if_false("OnGround").duration(1.0f);
    b.add_layer("Upper", 0.5f, AvatarMask::upper_body()).state("Empty");
    Animator* a = character(b.build());
    a->set_float("Forward", 0.5f);
    a->set_bool("OnGround", false);
    frames(30);
    auto lines = eng.active_scene().system<AnimationSystem>().inspector_lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Animator on 'hero': controller 'HeroController', playing, speed 1, root motion on");
    EXPECT_EQ(lines[1].rfind("  layer 0 'Base Layer' weight 1: Grounded at 0.5", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("-> Airborne 48%"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "  layer 1 'Upper' weight 0.5: Empty at 0.5");
    EXPECT_EQ(lines[3], "  Forward = float 0.5");
    EXPECT_EQ(lines[4], "  OnGround = bool false");
    EXPECT_EQ(lines[5], "  Health = int 100");
    // Disabled animators leave the live list but stay in the scene's listing.
    a->set_enabled(false);
    EXPECT_TRUE(eng.active_scene().system<AnimationSystem>().inspector_lines().empty());
    lines = scene_animator_lines(eng.active_scene());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Animator on 'hero': controller 'HeroController', disabled, speed 1, root motion on");
}

}  // namespace
}  // namespace animtest

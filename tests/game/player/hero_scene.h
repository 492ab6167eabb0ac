#pragma once
// The hero's hand-built scene, shared by the tests and the benchmark: a ground box, the camera
// rig (FreeLookCam root, pivot, camera tagged "MainCamera"), an aim point, and the hero with
// its rigid body, capsule, skeleton, a tiny animator controller, the locomotion pair and the
// controller.
#include <functional>

#include "engine/animation/animator.h"
#include "engine/animation/clip.h"
#include "engine/animation/controller.h"
#include "engine/animation/humanoid.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/camera/free_look_cam.h"
#include "game/characters/ragdoll_helper.h"
#include "game/foundation/vocabulary.h"
#include "game/frontend/pause_functionality.h"
#include "game/frontend/tutorial_ingame.h"
#include "game/player/player_tps_controller.h"
#include "game/player/third_person_character.h"
#include "game/player/third_person_user_control.h"
#include "support/shared_state.h"

namespace herotest {

using engine::GameObject;
using engine::Vec3;

inline std::uint32_t bit(const char* button) {
    return engine::input::button_bit(engine::input::button_index(button));
}

// The hero's controller in miniature: the three grounded states and a few others the tests
// put the animator in, root-motion clips on a blend over "Forward" up to 2.
inline engine::ControllerPtr hero_controller() {
    using engine::ClipBuilder;
    using engine::HumanBone;
    auto still = [](const char* name) {
        return ClipBuilder(name, 1.0f).loop(true).key(0, HumanBone::Spine, Vec3{}).build();
    };
    auto idle = still("Idle");
    auto walk = ClipBuilder("Walk", 1.0f).loop(true).root_velocity({0, 0, 1.5f}).build();
    auto run = ClipBuilder("Run", 0.7f).loop(true).root_velocity({0, 0, 5.0f}).build();

    engine::ControllerBuilder b("HeroTest");
    b.add_float(anim::Forward).add_float(anim::Turn).add_float(anim::Jump).add_float(anim::JumpLeg);
    b.add_bool(anim::OnGround, true).add_bool(anim::Crouch).add_bool(anim::Fly);
    b.add_bool(anim::Melee_attack).add_bool(anim::Melee_Combo1).add_bool(anim::Melee_Combo2);
    b.add_bool(anim::Melee_Combo3).add_bool(anim::Melee_Combo4).add_bool(anim::has_gun);
    b.add_bool("Pistol").add_bool(anim::drive_car).add_bool(anim::exit_car);
    b.add_bool(anim::Sit_Idle_In_Car).add_bool(anim::out_car);
    auto& base = b.base_layer();
    base.state(anim::Grounded).blend_1d(anim::Forward, {{0, idle}, {1, walk}, {2, run}});
    base.state(anim::GroundedWithBigGuns).blend_1d(anim::Forward, {{0, idle}, {1, walk}});
    base.state(anim::GroundedWithShortGuns).blend_1d(anim::Forward, {{0, idle}, {1, walk}});
    base.state("Airborne").clip(still("Fall"));
    base.state("Crouching").clip(still("Crouch"));
    base.state("Flying").clip(still("Hover"));  // no root motion: flight moves the body itself
    base.state("Punch").clip(still("Punch"));
    base.default_state(anim::Grounded);
    base.transition(anim::Grounded, "Airborne").if_false(anim::OnGround).duration(0);
    base.transition("Airborne", anim::Grounded).if_true(anim::OnGround).duration(0);
    base.any_state_transition("Flying").if_true(anim::Fly).duration(0);
    base.transition("Flying", anim::Grounded).if_false(anim::Fly).duration(0);
    return b.build();
}

struct HeroScene {
    GameObject* ground = nullptr;
    GameObject* rig = nullptr;
    GameObject* pivot = nullptr;
    GameObject* camera = nullptr;
    GameObject* aim = nullptr;
    GameObject* hero = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::Animator* animator = nullptr;
    Player_Tps_Controller* controller = nullptr;
    ThirdPersonCharacter* character = nullptr;
    GameObject* trails[4] = {};
};

// The shared flags outlive scenes; every test starts from the state of a fresh process.
using testsupport::reset_shared_state;

// Builds the scene; `configure` runs on the controller before its start-up (scene values).
inline HeroScene build_hero_scene(const std::function<void(Player_Tps_Controller&)>& configure = {}) {
    HeroScene s;
    define_game_layers();

    s.ground = GameObject::create("Ground");
    s.ground->transform().set_position({0, -0.5f, 0});
    s.ground->add_component<engine::BoxCollider>()->set_size({400, 1, 400});

    s.rig = GameObject::create("FreeLookCameraRig");
    s.pivot = GameObject::create("Pivot");
    s.pivot->transform().set_parent(&s.rig->transform());
    s.pivot->transform().set_local_position({0, 1.6f, 0});
    s.camera = GameObject::create("MainCamera");
    s.camera->set_tag("MainCamera");
    s.camera->transform().set_parent(&s.pivot->transform());
    s.camera->transform().set_local_position({0, 0, -4});
    s.camera->add_component<engine::Camera>()->field_of_view = 65.0f;
    s.rig->add_component<FreeLookCam>();

    s.aim = GameObject::create("crosshair");
    s.aim->transform().set_position({0, 1, 300});

    s.hero = GameObject::create("Hero");
    s.hero->set_tag(tags::Player);
    s.hero->set_layer(layer_slots::Player);
    s.body = s.hero->add_component<engine::Rigidbody>();
    s.body->set_mass(70);
    auto* capsule = s.hero->add_component<engine::CapsuleCollider>();
    capsule->set_radius(0.3f);
    capsule->set_height(1.8f);
    capsule->set_center({0, 0.9f, 0});
    engine::HumanoidSkeleton::build(*s.hero);
    s.animator = s.hero->add_component<engine::Animator>(hero_controller());
    s.hero->add_component<RagdollHelper>();
    s.hero->add_component<ThirdPersonUserControl>();
    s.character = s.hero->add_component<ThirdPersonCharacter>();
    s.character->m_GroundCheckDistance = 0.4f;  // scene tuning: reaches just below the feet

    const char* trail_names[4] = {"trail_lh", "trail_rh", "trail_lf", "trail_rf"};
    for (int i = 0; i < 4; ++i) {
        s.trails[i] = GameObject::create(trail_names[i]);
        s.trails[i]->set_active(false);
    }

    s.controller = s.hero->add_component<Player_Tps_Controller>();
    Player_Tps_Controller& c = *s.controller;
    c.aiming.main_cam = s.camera->get_component<engine::Camera>();
    c.aiming.camera_pivot = s.pivot;
    c.crosshair = s.aim;
    c.health.player_health = 100;
    c.movement.player_stamina = 100;
    c.movement.fly_particle_lefthand = s.trails[0];
    c.movement.fly_particle_righthand = s.trails[1];
    c.movement.fly_particle_leftfoot = s.trails[2];
    c.movement.fly_particle_rightfoot = s.trails[3];
    if (configure) configure(c);
    return s;
}

}  // namespace herotest

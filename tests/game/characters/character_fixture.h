#pragma once
// A small street for the characters' tests: a ground box with a walkable navigation plane, the
// main camera, the player (tagged "Player"), a square path loop of four nodes, and characters
// made with every component their brain reads (health, ragdoll switch, agent, rigid body with
// capsule, skeleton, a tiny animator controller and an audio source) on layer "Enemy".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/animation/animator.h"
#include "engine/animation/clip.h"
#include "engine/animation/controller.h"
#include "engine/animation/humanoid.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_source.h"
#include "engine/navigation/nav_mesh_world.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/characters/character_shared_state.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/generic_health_system.h"
#include "game/characters/ragdoll_helper.h"
#include "game/characters/state_hooks.h"
#include "game/foundation/vocabulary.h"
#include "game/frontend/pause_functionality.h"
#include "game/player/player_tps_controller.h"
#include "support/shared_state.h"
#include "support/temp_data_folder.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/path_maker.h"

namespace chartest {

using engine::GameObject;
using engine::Vec3;

// Grounded: a blend over "Forward" whose clips walk at the blend value in metres per second,
// so a character's ground speed follows its agent speed. A hit reaction that returns on its
// own, a reload, and the knock-out.
inline engine::ControllerPtr test_controller() {
    using engine::ClipBuilder;
    using engine::HumanBone;
    auto moving = [](const char* name, float speed) {
        return ClipBuilder(name, 1.0f).loop(true).key(0, HumanBone::Spine, Vec3{}).root_velocity({0, 0, speed}).build();
    };
    auto once = [](const char* name, float seconds) {
        return ClipBuilder(name, seconds).loop(false).key(0, HumanBone::Spine, Vec3{}).build();
    };
    engine::ControllerBuilder b("CharacterTest");
    b.add_float(anim::Forward).add_float(anim::Turn).add_float(anim::Jump).add_float(anim::JumpLeg);
    b.add_bool(anim::OnGround, true).add_bool(anim::Melee_attack).add_bool(anim::hit_impact);
    b.add_bool(anim::player_hit_impact).add_bool(anim::Death).add_bool(anim::Sit_Idle_In_Car);
    b.add_bool(anim::Reloading).add_int(anim::Health, 100);
    b.add_bool(anim::GetUpFromBack).add_bool(anim::GetUpFromBelly).add_bool(anim::Have_Bullets);
    b.add_bool(anim::has_short_guns).add_bool(anim::has_big_guns);
    for (const char* p : {anim::Melee_Combo1, anim::Melee_Combo2, anim::Melee_Combo3, anim::Melee_Combo4})
        b.add_bool(p);
    b.add_bool("Test_Pistol").add_bool("Test_Rifle");
    auto& base = b.base_layer();
    base.state(anim::Grounded).blend_1d(anim::Forward, {{0, moving("Idle", 0)}, {2, moving("Run", 2)}});
    base.state(anim::Hit_Front_Weak).clip(once("Hit", 0.3f)).hook(std::make_shared<hit_reaction_end_behavior>());
    base.state("Reload").clip(once("Reload", 0.4f)).hook(std::make_shared<reloading_Exit_Behaviour>());
    base.state(anim::Down_Back_KO).clip(once("KO", 1.0f));
    // Getting up: lying at first, standing by the end.
    auto get_up = [](const char* name) {
        return ClipBuilder(name, 1.2f).loop(false).key(0, HumanBone::Spine, Vec3{-80, 0, 0})
            .key(1.2f, HumanBone::Spine, Vec3{}).hips_key(0, {0, -0.8f, 0}).hips_key(1.2f, {0, 0, 0}).build();
    };
    base.state(anim::GetUpFromBack).clip(get_up("UpBack"));
    base.state(anim::GetUpFromBelly).clip(get_up("UpBelly"));
    base.any_state_transition(anim::GetUpFromBack).if_true(anim::GetUpFromBack).duration(0);
    base.any_state_transition(anim::GetUpFromBelly).if_true(anim::GetUpFromBelly).duration(0);
    base.transition(anim::GetUpFromBack, anim::Grounded).exit_time(1.0f).duration(0);
    base.transition(anim::GetUpFromBelly, anim::Grounded).exit_time(1.0f).duration(0);
    base.default_state(anim::Grounded);
    // The two upper-body layers a ragdoll turns off while it lies.
    // Layer 1 fires the test pistol twice a second while it has rounds (the rifle only aims).
    auto& upper = b.add_layer("Upper1", 1.0f, engine::AvatarMask::upper_body());
    upper.state("Empty1");
    upper.state("Pistol_Fire").clip(ClipBuilder("Fire", 0.5f).loop(true).key(0, HumanBone::Spine, Vec3{})
                                         .event(0.02f, "Shoot_Event").build());
    upper.transition("Empty1", "Pistol_Fire").if_true("Test_Pistol").if_true(anim::Have_Bullets).duration(0);
    upper.transition("Pistol_Fire", "Empty1").if_false(anim::Have_Bullets).duration(0);
    upper.transition("Pistol_Fire", "Empty1").if_false("Test_Pistol").duration(0);
    b.add_layer("Upper2", 1.0f, engine::AvatarMask::upper_body()).state("Empty2");
    base.transition(anim::Hit_Front_Weak, anim::Grounded).exit_time(1.0f).duration(0);
    base.transition("Reload", anim::Grounded).exit_time(1.0f).duration(0);
    base.transition(anim::Grounded, "Reload").if_true(anim::Reloading).duration(0);
    return b.build();
}

struct CharacterSetup {
    AI_Types kind = AI_Types::Civilian_AI;
    const char* tag = tags::Enemy_Civilian;
    int health = 100;
    Vec3 at{0, 0, 0};
    bool mission = false;
    bool brain_before_health = false;  // component order on the object
};

struct Character {
    GameObject* go = nullptr;
    EnemySubscribe* brain = nullptr;
    Generic_Health_System* health = nullptr;
    engine::NavMeshAgent* agent = nullptr;
    engine::Animator* animator = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::CapsuleCollider* capsule = nullptr;
};

// Shared statics back to their values in a fresh process.
inline void reset_character_statics() {
    reset_character_shared_state();
    testsupport::reset_shared_state();
}

class CharacterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The start-ups read the settings store: a folder of their own, removed with the fixture.
        data_ = std::make_unique<testsupport::TempDataFolder>("characters");
        engine::log::set_echo(false);
        reset_character_statics();
        engine::random::seed(11);
        eng_ = std::make_unique<engine::Engine>();
        define_game_layers();
        ground_ = GameObject::create("Ground");
        ground_->transform().set_position({0, -0.5f, 0});
        ground_->add_component<engine::BoxCollider>()->set_size({200, 1, 200});
        auto* nav = GameObject::create("NavPlane")->add_component<engine::NavMeshSource>();
        const float h = 60;
        nav->set_mesh({{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}, {0, 3, 2, 0, 2, 1});
        nav->area = engine::NavArea::Sidewalk;
        camera_ = GameObject::create("MainCamera");
        camera_->set_tag("MainCamera");
        camera_->transform().set_position({0, 3, -10});
        camera_->add_component<engine::Camera>();
        player_ = GameObject::create("Hero");
        player_->set_tag(tags::Player);
        player_->transform().set_position({0, 0, -5});
        EnemySubscribe::radius_to_destroy_human = 80;
    }
    void TearDown() override {
        eng_.reset();
        reset_character_statics();
        data_.reset();
    }

    // A closed loop of four nodes around the origin, `half` metres from it.
    GameObject* make_path(float half = 6) {
        GameObject* p = GameObject::create("Path");
        p->add_component<Path_maker>();
        const Vec3 corners[4] = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
        for (int i = 0; i < 4; ++i) {
            GameObject* n = GameObject::create("node_" + std::to_string(i));
            n->transform().set_parent(&p->transform(), false);
            n->transform().set_position(corners[i]);
        }
        return p;
    }

    Character make(const CharacterSetup& setup) {
        Character c;
        c.go = GameObject::create("Character");
        c.go->set_tag(setup.tag);
        c.go->set_layer(layer_slots::Enemy);
        c.go->transform().set_position(setup.at);
        c.body = c.go->add_component<engine::Rigidbody>();
        c.body->set_mass(70);
        c.capsule = c.go->add_component<engine::CapsuleCollider>();
        c.capsule->set_radius(0.3f);
        c.capsule->set_height(1.8f);
        c.capsule->set_center({0, 0.9f, 0});
        engine::HumanoidSkeleton::build(*c.go);
        c.animator = c.go->add_component<engine::Animator>(test_controller());
        c.go->add_component<engine::AudioSource>();
        c.agent = c.go->add_component<engine::NavMeshAgent>();
        c.agent->radius = 0.3f;
        c.go->add_component<RagdollHelper>();
        auto add_health = [&] {
            c.health = c.go->add_component<Generic_Health_System>();
            c.health->health = setup.health;
        };
        if (!setup.brain_before_health) add_health();
        c.brain = c.go->add_component<EnemySubscribe>();
        if (setup.brain_before_health) add_health();
        c.brain->types_of_ai = setup.kind;
        c.brain->mission_enemy = setup.mission;
        c.brain->Enemy_Layer = engine::layers::bit(layer_slots::Enemy);
        c.brain->GroundLayer = engine::navigation::area_mask({engine::NavArea::Sidewalk});
        c.brain->TP_character_ai.m_GroundCheckDistance = 0.3f;
        return c;
    }
    // Made and set up; a pooled kind has put itself to rest, so it is activated the way the
    // pools do (on a path node when one is given).
    Character spawn(const CharacterSetup& setup, GameObject* path = nullptr, int node = 0) {
        Character c = make(setup);
        frames(1);
        place(c, path, node);
        return c;
    }
    void place(Character& c, GameObject* path = nullptr, int node = 0) {
        c.brain->path_ref = path;
        c.brain->currentnode = node;
        c.go->set_active(true);
        frames(1);  // components that missed their set-up while resting have it now
    }

    void frames(int n) { eng_->run_frames(n, 1.0f / 60.0f); }
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }
    void camera_at_distance(const Character& c, float d) {
        camera_->transform().set_position(c.go->transform().position() + Vec3{0, 0, -d});
    }

    std::unique_ptr<testsupport::TempDataFolder> data_;
    std::unique_ptr<engine::Engine> eng_;
    GameObject* ground_ = nullptr;
    GameObject* camera_ = nullptr;
    GameObject* player_ = nullptr;
};

}  // namespace chartest

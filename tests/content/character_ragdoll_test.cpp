// A person's template falling as a ragdoll and getting up with the real clips: it lies still
// in one piece, and the get-up takes the body from where it lies without a jump.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "content/characters.h"
#include "engine/animation/animator.h"
#include "engine/animation/humanoid.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/navigation/nav_mesh_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/characters/character_shared_state.h"
#include "game/characters/enemy_subscribe.h"
#include "game/characters/ragdoll_helper.h"

using engine::GameObject;
using engine::HumanBone;
using engine::Vec3;

namespace {

struct Fallen {
    GameObject* body;
    RagdollHelper* rag;
    engine::Animator* anim;
};

class PersonRagdoll : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::set_echo(false);
        reset_character_shared_state();
        engine::random::seed(5);
        eng_ = std::make_unique<engine::Engine>();
        define_game_layers();
        GameObject* ground = GameObject::create("Ground");
        ground->transform().set_position({0, -0.5f, 0});
        ground->add_component<engine::BoxCollider>()->set_size({100, 1, 100});
        auto* nav = GameObject::create("NavPlane")->add_component<engine::NavMeshSource>();
        nav->set_mesh({{-40, 0, -40}, {40, 0, -40}, {40, 0, 40}, {-40, 0, 40}}, {0, 3, 2, 0, 2, 1});
        EnemySubscribe::radius_to_destroy_human = 80;
    }
    void TearDown() override {
        eng_.reset();
        reset_character_shared_state();
    }
    Fallen person(Vec3 at, float yaw) {
        GameObject* money = content::build_money_template();
        GameObject* t = content::build_character_template(content::CharacterKind::Civilian,
                                                          content::character_looks(content::CharacterKind::Civilian)[0],
                                                          "t", money, content::build_character_effects());
        t->get_component<EnemySubscribe>()->mission_enemy = true;  // stays out, stands still
        GameObject* c = engine::instantiate(*t, at, engine::Quat::euler(0, yaw, 0));
        frames(2);
        return {c, c->get_component<RagdollHelper>(), c->get_component<engine::Animator>()};
    }
    void frames(int n) { eng_->run_frames(n, dt_); }
    float dt_ = 1.0f / 60;
    std::unique_ptr<engine::Engine> eng_;
};

Vec3 bone(const Fallen& f, HumanBone b) { return f.anim->bone(b)->position(); }

// Pushed over forward or backward, the body lies still by 3 s; when it gets up the head and
// hips take up the clip from where they lay (no jump), and the body turns to lie along its
// own head-to-feet line; at a phone's low frame rate too.
TEST_F(PersonRagdoll, FallsLiesAndGetsUpWithoutAJump) {
    struct Row {
        const char* name;
        float yaw;
        Vec3 push;
        const char* getup;
    };
    const Row rows[] = {{"shoved back", 0, {0, 0.5f, -2.5f}, anim::GetUpFromBack},
                        {"shoved forward", 90, {3, 0.5f, 0}, anim::GetUpFromBelly},
                        {"shoved sideways", 200, {-1, 0.5f, 2.5f}, nullptr}};
    for (const float fps : {60.0f, 20.0f, 8.0f})
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(static_cast<int>(fps)) + " frames a second");
        dt_ = 1.0f / fps;
        Fallen f = person({0, 0, 0}, row.yaw);
        f.rag->ragdolled = true;
        for (auto& rb : f.rag->components) rb->set_velocity(row.push);
        frames(static_cast<int>(2.5f * fps));
        const Vec3 head = bone(f, HumanBone::Head), hips = bone(f, HumanBone::Hips);
        frames(static_cast<int>(0.5f * fps));
        EXPECT_LT(engine::distance(bone(f, HumanBone::Head), head), 0.03f) << "lies still by 3 s";
        EXPECT_LT(head.y, 0.45f);
        const Vec3 feet = (bone(f, HumanBone::LeftToes) + bone(f, HumanBone::RightToes)) * 0.5f;
        Vec3 lying = head - feet;
        lying.y = 0;

        f.rag->ragdolled = false;
        if (row.getup) {
            EXPECT_TRUE(f.anim->get_bool(row.getup));
        }
        // Over the first 0.15 s: the root has been realigned, the clip has hardly moved.
        float worst_head = 0, worst_hips = 0;
        Vec3 last_head = head, last_hips = hips;
        const double released = engine::time::game_time();
        while (engine::time::game_time() < released + 0.15) {
            frames(1);
            worst_head = std::max(worst_head, engine::distance(bone(f, HumanBone::Head), last_head));
            worst_hips = std::max(worst_hips, engine::distance(bone(f, HumanBone::Hips), last_hips));
            last_head = bone(f, HumanBone::Head);
            last_hips = bone(f, HumanBone::Hips);
        }
        EXPECT_LT(worst_hips, 0.05f) << "the hips blend from where they lay";
        EXPECT_LT(worst_head, 0.25f) << "the head follows without a jump";
        Vec3 head_feet = bone(f, HumanBone::Head) -
                         (bone(f, HumanBone::LeftFoot) + bone(f, HumanBone::RightFoot)) * 0.5f;
        head_feet.y = 0;
        // The limbs take the clip's pose at once, so the line differs a little from the one the
        // body lay along; a wrong turn would be far off.
        EXPECT_GT(engine::dot(head_feet.normalized(), lying.normalized()), 0.9f) << "turned to lie as it lay";
        // The rest of the get-up moves the body smoothly.
        float worst_root = 0;
        Vec3 last_root = f.body->transform().position();
        while (f.rag->state != RagdollState::animated && engine::time::game_time() < released + 2) {
            frames(1);
            // Horizontally: a body that stands still is held at the navigation mesh's height,
            // which the agent takes it to when it stands up.
            Vec3 step = f.body->transform().position() - last_root;
            step.y = 0;
            worst_root = std::max(worst_root, step.magnitude());
            last_root = f.body->transform().position();
        }
        EXPECT_LT(worst_root, 0.05f) << "the root stays put once realigned";
        frames(static_cast<int>(2.5f * fps));
        EXPECT_EQ(f.rag->state, RagdollState::animated);
        EXPECT_GT(bone(f, HumanBone::Head).y, 1.4f) << "standing";
        f.body->set_active(false);
    }
}

}  // namespace

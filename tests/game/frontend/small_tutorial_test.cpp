// The one-off hint on a trigger: only the hero stops the game under it; its close button lets
// the game run again and switches the hint off for the rest of the scene load.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/foundation/vocabulary.h"
#include "game/frontend/small_tutorial.h"

namespace {
using namespace engine;

struct SmallTutorial : ::testing::Test {
    Engine eng;
    GameObject* volume = nullptr;
    GameObject* panel = nullptr;
    small_tutorial* hint = nullptr;

    SmallTutorial() {
        log::set_echo(false);
        time::set_time_scale(1.0f);
        physics::reset_layer_collisions();
        volume = GameObject::create("hint");
        auto* box = volume->add_component<BoxCollider>();
        box->set_size({4, 4, 4});
        box->set_trigger(true);
        hint = volume->add_component<small_tutorial>();
        panel = GameObject::create("small_tutorial_panel");
        panel->set_active(false);
        hint->small_tutorial_panel = panel;
    }
    ~SmallTutorial() override { time::set_time_scale(1.0f); }
    // A moving body outside the volume: the hero's capsule or a car's.
    GameObject* mover(const char* tag) {
        GameObject* m = GameObject::create(tag);
        m->set_tag(tag);
        m->transform().set_position({20, 0, 0});
        m->add_component<BoxCollider>()->set_size({1, 1, 1});
        m->add_component<Rigidbody>()->set_kinematic(true);
        return m;
    }
    void frames(int n) { eng.run_frames(n, 1.0f / 60); }
};

TEST_F(SmallTutorial, ATrafficCarDrivingThroughChangesNothingTheHeroStopsTheGame) {
    GameObject* car = mover(tags::AI_Cars);
    GameObject* hero = mover(tags::Player);
    frames(2);
    car->transform().set_position({0, 0, 0});
    frames(2);
    car->transform().set_position({-20, 0, 0});
    frames(2);
    EXPECT_FALSE(panel->active_self());
    EXPECT_EQ(time::time_scale(), 1.0f);

    hero->transform().set_position({0, 0, 0});
    frames(2);
    EXPECT_TRUE(panel->active_self());
    EXPECT_EQ(time::time_scale(), 0.0f);

    hint->off_tutorial();
    EXPECT_FALSE(panel->active_self());
    EXPECT_EQ(time::time_scale(), 1.0f);
    EXPECT_FALSE(volume->active_self());

    // Once per scene load: walking out and in again shows nothing.
    hero->transform().set_position({20, 0, 0});
    frames(2);
    hero->transform().set_position({0, 0, 0});
    frames(2);
    EXPECT_FALSE(panel->active_self());
    EXPECT_EQ(time::time_scale(), 1.0f);
}

TEST_F(SmallTutorial, WithoutItsPanelTheHintNeverFreezesTheGame) {
    hint->small_tutorial_panel = nullptr;
    GameObject* hero = mover(tags::Player);
    frames(2);
    hero->transform().set_position({0, 0, 0});
    frames(2);
    EXPECT_EQ(time::time_scale(), 1.0f);
}

}  // namespace

// The city's edge over the real scene "first": a flight stops at the wall line and under the
// ceiling; a hero below the world comes back home; a prop that falls out of it is rested.
#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

#include "content/world_edge.h"
#include "engine/physics/rigidbody.h"
#include "first_scene_fixture.h"
#include "game/foundation/vocabulary.h"
#include "game/player/third_person_character.h"

using namespace content::testing;
using engine::GameObject;
using engine::Vec3;

namespace {

content::World_edge* edge() {
    GameObject* go = GameObject::find("World_edge");
    return go ? go->get_component<content::World_edge>() : nullptr;
}

}  // namespace

TEST(WorldEdge, AFlightStopsUnderTheCeilingAndAboveTheStreets) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(30);
    // Take off, tilt the view all the way up and keep flying: 24 m/s toward the sky.
    engine::input::ScriptEntry tilt = at(0, 0, 0, 0, {"flyon_btn"});
    tilt.state.axes[3] = 1.0f;  // "Mouse Y"
    s.in->play({tilt, at(1, bit("Run"), 0, 1)});
    float highest = 0;
    for (int i = 0; i < 60 * 20; ++i) {
        s.frames(1);
        highest = std::max(highest, s.hero()->transform().position().y);
    }
    ASSERT_TRUE(Player_Tps_Controller::isflying);
    const float ceiling = edge()->inner_max.y;
    EXPECT_GT(highest, ceiling - 1.0f) << "the flight reached the ceiling";
    EXPECT_LE(highest, ceiling);

    // Diving the other way: the flight stops at the streets instead of passing through them.
    engine::input::ScriptEntry dive = at(0);
    dive.state.axes[3] = -1.0f;
    s.in->play({dive, at(1.5, bit("Run"), 0, 1)});
    float lowest = highest;
    for (int i = 0; i < 60 * 15; ++i) {
        s.frames(1);
        lowest = std::min(lowest, s.hero()->transform().position().y);
    }
    ASSERT_TRUE(Player_Tps_Controller::isflying);
    EXPECT_LT(lowest, 1.0f) << "the dive reached the streets";
    EXPECT_GE(lowest, edge()->flight_floor);
    EXPECT_EQ(edge()->heroes_brought_home, 0);
}

TEST(WorldEdge, TheWallLineHoldsTheHeroInsideAndTheNetBringsHimHome) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(10);
    content::World_edge* e = edge();
    ASSERT_NE(e, nullptr);
    const content::city::Box& w = content::first_city().world_bounds;
    GameObject* hero = s.hero();

    // Past the wall on each side (a flight moves him there in one step): held at the line.
    const Vec3 outside[] = {{w.max.x + 40, 20, 0}, {w.min.x - 40, 20, 0}, {0, 20, w.max.z + 40},
                            {0, 20, w.min.z - 40}};
    for (const Vec3& p : outside) {
        hero->transform().set_position(p);
        s.frames(1);
        const Vec3 q = hero->transform().position();
        EXPECT_TRUE(q.x > w.min.x && q.x < w.max.x && q.z > w.min.z && q.z < w.max.z)
            << q.x << ", " << q.z;
    }

    // Far below the world, as after falling for hours, or lost to a NaN.
    for (float depth : {-40.0f, -4.5e9f, std::numeric_limits<float>::quiet_NaN()}) {
        hero->transform().set_position({0, depth, 0});
        s.frames(1);
        const Vec3 home = s.controller()->health.player_default_home_pos;
        EXPECT_LT((hero->transform().position() - home).magnitude(), 0.5f) << depth;
        EXPECT_LT(hero->get_component<engine::Rigidbody>()->velocity().magnitude(), 5.0f);
    }
    EXPECT_EQ(e->heroes_brought_home, 3);
    s.frames(60);
    EXPECT_TRUE(hero->get_component<ThirdPersonCharacter>()->m_IsGrounded) << "standing at home";
}

TEST(WorldEdge, APropThatFallsOutOfTheWorldIsRested) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(2);
    GameObject* prop = GameObject::find_with_tag(tags::props);
    ASSERT_NE(prop, nullptr);
    // Kicked over the wall, it falls where there is no ground.
    const content::city::Box& w = content::first_city().world_bounds;
    prop->transform().set_position({w.max.x + 30, 5, 0});
    prop->get_component<engine::Rigidbody>()->wake_up();
    s.frames(60 * 4);
    EXPECT_FALSE(prop->active_self());
    EXPECT_EQ(edge()->bodies_rested, 1);
    EXPECT_EQ(edge()->heroes_brought_home, 0);
}

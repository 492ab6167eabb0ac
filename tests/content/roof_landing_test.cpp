// Landing on roofs over the real scene "first": a flight that ends over a building leaves the
// hero standing on its roof, grounded, walking and jumping from there.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/city/city.h"
#include "engine/animation/animator.h"
#include "first_scene_fixture.h"
#include "game/player/third_person_character.h"

using namespace content::testing;
using engine::GameObject;
using engine::Vec3;

namespace {

engine::input::ScriptEntry look(double t, std::uint32_t held, float v, float mouse_x, float mouse_y) {
    engine::input::ScriptEntry e = at(t, held, 0, v);
    e.state.axes[2] = mouse_x;
    e.state.axes[3] = mouse_y;
    return e;
}

// Take off at 1 s, fly running from 2 s, look up from 4 to 6 s, turn by `turn` from 6 s to
// `turn_until`, land at 12 s, walk from 20 s, jump at `jump_at`.
std::vector<engine::input::ScriptEntry> flight_to_a_roof(float turn, double turn_until, double jump_at) {
    const std::uint32_t run = bit("Run");
    engine::input::ScriptEntry jump = at(jump_at, 0, 0, 1);
    jump.state.pressed = bit("Jump");
    return {at(0),
            at(1, 0, 0, 0, {"flyon_btn"}),
            look(2, run, 1, 0, 0),
            look(4, run, 1, 0, 0.5f),
            look(6, run, 1, turn, 0),
            look(turn_until, run, 1, 0, 0),
            at(12, 0, 0, 0, {"flyoff_btn"}),
            at(20, 0, 0, 1),
            jump,
            at(jump_at + 0.1, 0, 0, 1)};
}

const content::city::Blocker* building_under(Vec3 p) {
    for (const content::city::Blocker& b : content::first_city().blockers)
        if (b.kind == content::city::BlockerKind::Building && b.box.contains_xz(p.x, p.z)) return &b;
    return nullptr;
}

struct Flight {
    const char* name;
    float turn;
    double turn_until;
    double jump_at;
};

}  // namespace

TEST(RoofLanding, AfterAFlightTheHeroStandsWalksAndJumpsOnThreeRoofs) {
    // The first is the flight that used to leave him hanging "Airborne" from 17 s on.
    const Flight flights[] = {{"turning right to 9 s", 0.5f, 9, 22},
                              {"turning left slowly to 9 s", -0.25f, 9, 21},
                              {"turning left slowly to 10 s", -0.25f, 10, 21}};
    std::vector<const content::city::Blocker*> roofs;
    for (const Flight& f : flights) {
        SCOPED_TRACE(f.name);
        FirstScene s;
        ASSERT_TRUE(s.loaded);
        s.in->play(flight_to_a_roof(f.turn, f.turn_until, f.jump_at));
        s.frames(60 * 19);
        ASSERT_FALSE(Player_Tps_Controller::isflying);
        GameObject* hero = s.hero();
        auto* ch = hero->get_component<ThirdPersonCharacter>();
        const Vec3 landed = hero->transform().position();
        const content::city::Blocker* roof = building_under(landed);
        ASSERT_NE(roof, nullptr) << "the flight ends over a building";
        EXPECT_GT(roof->box.max.y, 9.0f);
        EXPECT_NEAR(landed.y, roof->box.max.y, 0.05f) << "standing on the roof";
        EXPECT_TRUE(ch->m_IsGrounded);
        EXPECT_GT(hero->transform().up().y, 0.9999f) << "upright after the flight";
        EXPECT_TRUE(hero->get_component<engine::Animator>()->is_in_state(anim::Grounded));
        roofs.push_back(roof);

        s.frames(static_cast<int>((f.jump_at - 19) * 60));  // walking from 20 s
        const Vec3 walked = hero->transform().position();
        EXPECT_GT(std::hypot(walked.x - landed.x, walked.z - landed.z), 1.0f) << "walks on the roof";
        float top = walked.y;
        for (int i = 0; i < 30; ++i) {
            s.frames(1);
            top = std::max(top, hero->transform().position().y);
        }
        EXPECT_GT(top - walked.y, 1.0f) << "jumps from the roof";
    }
    EXPECT_NE(roofs[0], roofs[1]);
    EXPECT_NE(roofs[1], roofs[2]);
    EXPECT_NE(roofs[0], roofs[2]);
}

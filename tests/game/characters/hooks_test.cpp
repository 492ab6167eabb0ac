// The animator state hooks on the states they are attached to.
#include "character_fixture.h"

// Counts the hero's reload hand-over, the call the hook makes by name.
class ReloadCounter : public engine::Behaviour {
    NIMBUS_COMPONENT(ReloadCounter, engine::Behaviour)
public:
    // Kept per instance, unlike a static record, so each test starts from 0 without clearing.
    int calls = 0;
    void After_reload_bullets_added() { ++calls; }
};

NIMBUS_REGISTER(ReloadCounter) {
    // The hook finds the method by this string, so it must stay equal to the name the hook calls.
    t.method("After_reload_bullets_added", &ReloadCounter::After_reload_bullets_added);
}

namespace chartest {
namespace {

TEST_F(CharacterTest, AHitReactionEndingClearsItsOwnBoolOnly) {
    Character c = spawn({});
    Character hero = spawn({.tag = tags::Player, .at = {4, 0, 0}});
    // Both bools are set on both characters, so the checks show which one each hook clears and
    // which it leaves.
    for (Character* x : {&c, &hero}) {
        x->animator->set_bool(anim::hit_impact, true);
        x->animator->set_bool(anim::player_hit_impact, true);
        x->animator->play(anim::Hit_Front_Weak);
    }
    frames(2);
    EXPECT_TRUE(c.animator->get_bool(anim::hit_impact)) << "still reacting";
    // Long enough for the reaction to finish and return to Grounded, since the bool is cleared on
    // leaving the state, not on entering it.
    seconds(0.5f);
    ASSERT_TRUE(c.animator->is_in_state(anim::Grounded));
    EXPECT_FALSE(c.animator->get_bool(anim::hit_impact));
    EXPECT_TRUE(c.animator->get_bool(anim::player_hit_impact)) << "a character's hook leaves the hero's bool";
    EXPECT_FALSE(hero.animator->get_bool(anim::player_hit_impact));
    EXPECT_TRUE(hero.animator->get_bool(anim::hit_impact));
}

TEST_F(CharacterTest, TheReloadHookStopsOnlyObjectsTaggedExactlyEnemy) {
    struct Row {
        const char* tag;
        float during, after;
    };
    // Leaving the reload sets the speed to 1 rather than restoring the earlier 0.7. The police row
    // keeps 0.7 throughout, because its tag is not exactly Enemy.
    const Row rows[] = {{tags::Enemy, 0.0f, 1.0f}, {tags::Enemy_Police, 0.7f, 0.7f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tag);
        Character c = spawn({.tag = r.tag});
        // With the brain off, a change of agent speed can be put down to the hook.
        c.brain->set_enabled(false);
        c.agent->speed = 0.7f;
        c.animator->set_bool(anim::Reloading, true);
        frames(2);
        ASSERT_TRUE(c.animator->is_in_state("Reload"));
        EXPECT_FLOAT_EQ(c.agent->speed, r.during);
        c.animator->set_bool(anim::Reloading, false);
        seconds(0.6f);
        ASSERT_TRUE(c.animator->is_in_state(anim::Grounded));
        EXPECT_FLOAT_EQ(c.agent->speed, r.after);
        c.go->set_active(false);
    }
}

TEST_F(CharacterTest, TheHeroGetsOneHandOverPerReloadExit) {
    Character hero = spawn({.tag = tags::Player});
    hero.brain->set_enabled(false);
    auto* counter = hero.go->add_component<ReloadCounter>();
    // Neither 0 nor 1, the two speeds the hook gives an Enemy, so either of them would show.
    hero.agent->speed = 3;
    hero.animator->set_bool(anim::Reloading, true);
    frames(2);
    ASSERT_TRUE(hero.animator->is_in_state("Reload"));
    EXPECT_EQ(counter->calls, 0) << "entering does nothing for the hero";
    EXPECT_FLOAT_EQ(hero.agent->speed, 3.0f);
    hero.animator->set_bool(anim::Reloading, false);
    seconds(0.6f);
    EXPECT_EQ(counter->calls, 1);
    // A second full cycle proves that the hand-over comes with each exit and not just once per
    // character.
    hero.animator->set_bool(anim::Reloading, true);
    frames(2);
    hero.animator->set_bool(anim::Reloading, false);
    seconds(0.6f);
    EXPECT_EQ(counter->calls, 2);
}

}  // namespace
}  // namespace chartest

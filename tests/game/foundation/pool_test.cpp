// The copies pool: filled in the template's own state, the first inactive copy reused, one
// inactive copy added when all are busy, never shrinking.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/foundation/pool.h"

using engine::GameObject;

namespace {

struct PoolTest : ::testing::Test {
    // Declared before the pool, so it exists when the constructor body creates objects and is
    // destroyed after the copies.
    engine::Engine eng;
    GameObject* tmpl = nullptr;
    GameObject* parent = nullptr;
    pool::Copies copies;
    PoolTest() {
        engine::log::set_echo(false);
        tmpl = GameObject::create_template("flash");
        // The child lets the fill test see that a copy brings its hierarchy along, not just the
        // top object.
        GameObject::create("spark")->transform().set_parent(&tmpl->transform());
        parent = GameObject::create("flashes");
    }
};

TEST_F(PoolTest, FillsUnderTheParentInTheTemplatesOwnState) {
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active template" : "inactive template");
        tmpl->set_active(active);
        // Emptied between passes, so the copies checked below were all made from the template in
        // its current state.
        copies.clear();
        pool::fill(copies, tmpl, 3, parent);
        ASSERT_EQ(copies.size(), 3u);
        for (const auto& c : copies) {
            ASSERT_TRUE(c);
            EXPECT_NE(c.get(), tmpl);
            EXPECT_EQ(c->transform().parent(), &parent->transform());
            EXPECT_EQ(c->active_self(), active);
            EXPECT_EQ(c->transform().child_count(), 1);
        }
    }
    // A null template adds nothing, even though three copies are asked for.
    pool::Copies none;
    pool::fill(none, nullptr, 3, parent);
    EXPECT_TRUE(none.empty());
}

TEST_F(PoolTest, ReusesTheFirstInactiveCopyAndGrowsByOneWhenAllAreBusy) {
    pool::fill(copies, tmpl, 3, parent);  // all three active: busy
    copies[1]->set_active(false);
    copies[2]->set_active(false);
    // Copies 1 and 2 are both free, so getting copy 1 shows that the search runs from the front.
    EXPECT_EQ(pool::take(copies, tmpl, parent), copies[1].get());
    EXPECT_EQ(copies.size(), 3u);

    copies[1]->set_active(true);
    copies[2]->set_active(true);
    GameObject* grown = pool::take(copies, tmpl, parent);
    ASSERT_NE(grown, nullptr);
    ASSERT_EQ(copies.size(), 4u);
    EXPECT_EQ(copies[3].get(), grown);
    // The template is active here, so a grown copy differs from a filled one: it starts inactive
    // whatever the template's state.
    EXPECT_FALSE(grown->active_self()) << "the new copy waits to be shown, like the others";
    EXPECT_EQ(grown->transform().parent(), &parent->transform());
    // Still inactive, so the next take reuses it instead of growing again.
    EXPECT_EQ(pool::take(copies, tmpl, parent), grown);
    EXPECT_EQ(copies.size(), 4u);
}

TEST_F(PoolTest, SkipsDestroyedCopiesAndNeedsATemplateOnlyToGrow) {
    pool::fill(copies, tmpl, 2, parent);
    copies[1]->set_active(false);
    engine::destroy(copies[0].get());
    eng.run_frames(1, 1.0f / 60.0f);
    // The destroyed copy's slot stays in the pool as an empty reference, which take has to step
    // over.
    EXPECT_FALSE(copies[0]);
    EXPECT_EQ(pool::take(copies, nullptr, parent), copies[1].get());
    copies[1]->set_active(true);
    // With copy 0 gone and copy 1 busy, take would have to grow; without a template it returns
    // null and adds no slot.
    EXPECT_EQ(pool::take(copies, nullptr, parent), nullptr);
    EXPECT_EQ(copies.size(), 2u);
}

}  // namespace

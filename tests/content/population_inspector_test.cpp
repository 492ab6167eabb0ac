// The inspector's view of the living city over the real scene: the population manager's
// read-out agrees with the run report's counts, and the "character targets" overlay draws a
// line from each active character to where it is headed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "content/population_inspector.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/inspector.h"
#include "first_scene_fixture.h"
#include "game/characters/enemy_subscribe.h"
#include "game/traffic/ai_manager.h"
#include "game/traffic/path_maker.h"

using content::testing::FirstScene;
using engine::GameObject;
using engine::Vec3;

namespace {

// Works in two halves on one scene: first the text read-out against the state snapshot, then the
// overlay's points against a count made here by walking the same scene.
TEST(PopulationInspector, CountsMatchTheReportAndEveryHeadedCharacterGetsALine) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(60 * 3);
    AI_Manager* m = AI_Manager::ai_manager_singleton.get();
    ASSERT_NE(m, nullptr);
    // The read-out and the snapshot below are taken with no frame run between them, so both
    // describe the same moment and their counts can be compared exactly.
    const std::vector<std::string> lines = engine::ui::inspector::describe(*m);
    ASSERT_EQ(lines, content::describe_population(*m));
    const nlohmann::json active = engine::runtime::state_snapshot()["active"];
    // Matches only at the start of a line, so whatever follows the limit in the read-out is left
    // unchecked.
    auto starts = [&](const std::string& prefix) {
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(starts("cars: " + std::to_string(active["cars"].get<int>()) + " active, limit " +
                       std::to_string(m->cars)));
    EXPECT_TRUE(starts("pedestrians: " + std::to_string(active["pedestrians"].get<int>()) + " active, limit " +
                       std::to_string(m->human)));
    EXPECT_TRUE(starts("wanted level: 0 stars"));

    // An officer set on the hero: its line ends at the hero, in the fighting colour.
    GameObject* officer = GameObject::find("police_0");
    ASSERT_NE(officer, nullptr);
    auto* brain = officer->get_component<EnemySubscribe>();
    ASSERT_NE(brain, nullptr);
    brain->define_statically_target(s.hero());
    brain->ai_behaviour_action = AI_Behaviour_Actions::Melee_Fight_and_shooting;
    s.frames(1);
    // Emptied after the frame has run, so the buffer holds only what the direct call below adds;
    // leftover lines would break the exact count.
    engine::render::detail::debug_lines() = {};
    content::add_character_target_lines(s.eng.active_scene());
    const auto& dl = engine::render::detail::debug_lines();
    ASSERT_EQ(dl.points.size() % 2, 0u);
    int headed = 0;
    s.eng.active_scene().for_each_object([&](const GameObject& go) {
        const EnemySubscribe* b = go.get_component<EnemySubscribe>();
        // A character with both a target and a path counts once, because it gets a single line: 3
        // headed characters must give 6 points.
        if (b && !go.is_template() && go.active_in_hierarchy() && (b->target.get() || b->path.get())) ++headed;
    });
    EXPECT_GT(headed, 1);
    EXPECT_EQ(dl.points.size(), 2u * static_cast<std::size_t>(headed));
    const Vec3 from = officer->transform().position(), to = s.hero()->transform().position();
    bool found = false;
    // Points come in pairs, start then end, with one colour per pair: points 4 and 5 use colour 2.
    // The order of the lines is not assumed, so all are searched.
    for (std::size_t i = 0; i + 1 < dl.points.size(); i += 2)
        if ((dl.points[i] - from).magnitude() < 1.5f && (dl.points[i + 1] - to).magnitude() < 1.5f) {
            found = true;
            EXPECT_EQ(dl.colors[i / 2].r, 1.0f);
            EXPECT_LT(dl.colors[i / 2].g, 0.5f) << "red: fighting";
        }
    EXPECT_TRUE(found) << "a line from the officer to the hero";
}

}  // namespace

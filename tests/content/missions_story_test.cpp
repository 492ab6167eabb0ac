// The first two missions of the story over the real scene, played from the start to their pass
// through a scripted timeline: walking into Dario, pressing "Next" through his lines, the pass
// panel's continue, his tip, and three men beaten (the fight's outcome is scripted as blows,
// the judge that counts them is the game's). The next start shows both passed.
#include <set>

#include <nlohmann/json.hpp>

#include "engine/render/renderer.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/service_overlays.h"
#include "engine/services/local_ad_sdk.h"
#include "engine/runtime/script_actions.h"
#include "engine/runtime/timeline.h"
#include "first_scene_fixture.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/save_playerpref.h"
#include "engine/animation/humanoid.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "game/missions/generic_dialogues.h"
#include "game/missions/mission_generic_system.h"

namespace content::testing {
namespace {

const char* kStory = R"({"timeline": [
 {"at": 0.5, "axes": {"Horizontal": -0.707, "Vertical": -0.707}, "sticks": {"move": true}},
 {"at": 3.5, "axes": {"Horizontal": 0, "Vertical": 0}, "sticks": {"move": false}},
 {"at": 5, "click": "Dialogue_next"}, {"at": 7, "click": "Dialogue_next"}, {"at": 9, "click": "Dialogue_next"},
 {"at": 10, "click": "Mission_pass_continue"},
 {"at": 10.5, "axes": {"Horizontal": -0.707, "Vertical": -0.707}, "sticks": {"move": true}},
 {"at": 14, "axes": {"Horizontal": 0, "Vertical": 0}, "sticks": {"move": false}},
 {"at": 16, "click": "Dialogue_next"}, {"at": 18, "click": "Dialogue_next"},
 {"at": 20, "call": [{"object": "Thug_mission_1", "method": "health_system_AI", "arg": 1000},
                     {"object": "Thug_mission_2", "method": "health_system_AI", "arg": 1000}]},
 {"at": 21, "call": {"object": "Thug_mission_3", "method": "health_system_AI", "arg": 1000}},
 {"at": 24, "click": "Mission_pass_continue"}
]})";

Mission_Generic_System* mission_system() {
    engine::GameObject* go = engine::GameObject::find("Mission_Generic_System");
    return go ? go->get_component<Mission_Generic_System>() : nullptr;
}

TEST(MissionsStory, TheFirstTwoMissionsPlayFromStartToPassAndStayPassed) {
    const std::string folder = fresh_folder("story");
    {
        FirstScene s(folder);
        ASSERT_TRUE(s.loaded);
        Mission_Generic_System* sys = mission_system();
        ASSERT_NE(sys, nullptr);
        EXPECT_EQ(sys->current_mission()->mission_name, "Mission_meet_the_fixer");

        engine::runtime::Script script;
        std::string error;
        ASSERT_TRUE(engine::runtime::parse_script(nlohmann::json::parse(kStory), script, error))
            << error;
        ASSERT_TRUE(engine::runtime::check_script(script, s.eng.active_scene(), error)) << error;
        engine::runtime::play_script(s.eng, script);

        s.frames(2);  // the marker points at Dario from the start
        EXPECT_EQ(sys->destiny_point_selected.get(), engine::GameObject::find("Fixer_Dario"));
        EXPECT_TRUE(sys->myRectTransform->game_object()->active_self());
        s.frames(60 * 5 - 12);  // walked into Dario: the game pauses and his first line types
        EXPECT_TRUE(Pause_functionality::pause);
        const int money_before = Save_Playerpref::Get_Save_int(Enum_save_var::score);
        EXPECT_EQ(sys->textmesh_display->text,
                  "So you're the one who catches falling buses. I'm Dario. I fix things.");
        s.frames(60 * 5);  // his last line pressed: the pass panel is up
        EXPECT_EQ(sys->missions_passed(), 1);
        EXPECT_FALSE(Pause_functionality::pause);
        EXPECT_EQ(sys->mission_pass_things_text->text, "Congratulations \n Mission Passed \n500 $");
        EXPECT_EQ(engine::time::time_scale(), 0.0f);  // the panel's freeze
        EXPECT_EQ(sys->destiny_point_selected.get(), engine::GameObject::find("Fixer_Dario_tip"));
        s.frames(60 * 6);                             // continued, walked into the tip
        EXPECT_EQ(engine::time::time_scale(), 1.0f);
        EXPECT_TRUE(Pause_functionality::pause);
        s.frames(60 * 4);  // the tip's last press sends the hero to the three men
        engine::GameObject* men = engine::GameObject::find("Three_men");
        ASSERT_NE(men, nullptr);
        EXPECT_EQ(sys->destiny_point_selected.get(), men);
        EXPECT_TRUE(sys->myRectTransform->game_object()->active_self());
        EXPECT_EQ(engine::GameObject::find("Kill_people_text")->get_component<engine::Text>()->text,
                  "Kill All 3 Men");
        s.frames(60 * 2 + 30);  // two down: not yet
        EXPECT_EQ(sys->missions_passed(), 1);
        s.frames(60 * 2 + 30);  // the third, and two seconds
        EXPECT_EQ(sys->missions_passed(), 2);
        EXPECT_EQ(sys->current_mission()->mission_name, "Mission_steal_five_cars");
        EXPECT_NE(sys->mission_pass_things_text->text.find("'GANGSTER BRO'"), std::string::npos);
        // The reward, and whatever of the three men's money (50 each) fell within the hero's
        // reach and was picked up on the spot.
        const int picked = Save_Playerpref::Get_Save_int(Enum_save_var::score) - money_before - 2000;
        EXPECT_TRUE(picked >= 0 && picked <= 150 && picked % 50 == 0) << picked;

        const nlohmann::json state = engine::runtime::state_snapshot();
        EXPECT_EQ(state["missions_passed"], 2);
        EXPECT_EQ(state["mission"]["name"], "Mission_steal_five_cars");
    }
    FirstScene next(folder);
    ASSERT_TRUE(next.loaded);
    Mission_Generic_System* sys = mission_system();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->missions_passed(), 2);
    next.frames(2);  // the third mission's Dario is the destination from the start
    EXPECT_EQ(sys->destiny_point_selected.get(), engine::GameObject::find("Fixer_Dario_cars"));
    EXPECT_TRUE(sys->myRectTransform->game_object()->active_self());
    EXPECT_EQ(engine::GameObject::find("Fixer_Dario"), nullptr);  // both groups are off
    EXPECT_EQ(engine::GameObject::find("Fixer_Dario_tip"), nullptr);
}

// The marker's distance is read wherever the edge placement puts the marker: a destination
// behind the hero sends it to the bottom edge, and the number moves over it there; with the
// play camera off (the market room) neither is drawn.
TEST(MissionsStory, TheMarkersDistanceStaysOnScreenAndTheMarkerGoesWithThePlayCamera) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    Mission_Generic_System* sys = mission_system();
    ASSERT_NE(sys, nullptr);
    s.frames(2);
    engine::Camera* cam = sys->mainCamera.get();
    ASSERT_NE(cam, nullptr);
    auto* marker = sys->myRectTransform.get();
    auto* text = sys->distance_to_destination.get();
    const auto screen = marker->parent_screen_rect();
    for (float ahead : {-30.0f, 30.0f}) {
        SCOPED_TRACE(ahead);
        engine::Vec3 at = cam->transform().position() + cam->transform().forward() * ahead;
        at.y = cam->transform().position().y - 4;  // below the view when in front
        sys->destiny_point_selected->transform().set_position(at);
        s.frames(2);
        const auto t = text->game_object()->get_component<engine::RectTransform>()->screen_rect();
        EXPECT_GE(t.y, screen.y);
        EXPECT_LE(t.y + t.h, screen.y + screen.h);
        EXPECT_FALSE(text->text.empty());
        EXPECT_TRUE(marker->game_object()->get_component<engine::Image>()->enabled());
    }
    cam->set_enabled(false);
    s.frames(2);
    EXPECT_FALSE(marker->game_object()->get_component<engine::Image>()->enabled());
    EXPECT_FALSE(text->enabled());
    cam->set_enabled(true);
    s.frames(2);
    EXPECT_TRUE(text->enabled());
}

// The pass panel opens with the native ad at the screen's left edge (the ad takes the presses
// that land on it) and the review card along the bottom: the panel, its message and its
// button stay clear of both, on a phone's and a tablet's screens, and the marker of the next
// mission's man and the goal texts stay under it.
TEST(MissionsStory, ThePassPanelStaysClearOfTheNativeAdAndTheReviewCardItOpensWith) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    Mission_Generic_System* sys = mission_system();
    ASSERT_NE(sys, nullptr);
    s.frames(2);
    sys->Mission_Complete();
    s.frames(2);
    std::vector<engine::services::NativeViewState> shown;
    for (const auto& v : engine::services::local_ads().native_views())
        if (v.visible) shown.push_back(v);
    ASSERT_FALSE(shown.empty()) << "passing a mission shows the native ad";
    engine::GameObject* panel = sys->mission_pass_panel.get();
    ASSERT_TRUE(panel && panel->active_in_hierarchy());
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{1024, 768}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::render::set_screen_size(w, h);
        for (const auto& v : shown) {
            const auto ad = engine::runtime::native_ad_layout(v, w, h).panel;
            const auto r = panel->get_component<engine::RectTransform>()->screen_rect();
            EXPECT_GE(r.x, ad.x + ad.w) << "the panel from " << r.x << ", the ad to " << ad.x + ad.w;
            EXPECT_LE(r.x + r.w, static_cast<float>(w));
            const auto review = engine::runtime::review_panel(w, h);
            EXPECT_GE(r.y, review.y + review.h) << "the panel from " << r.y << ", the review card to "
                                                << review.y + review.h;
            EXPECT_LE(r.y + r.h, static_cast<float>(h));
        }
    }
    engine::render::set_screen_size(1280, 720);
    // The marker and the goal texts draw under it.
    for (const char* name : {"Destination_marker", "Kill_people_text", "Steal_car_text"}) {
        engine::Transform* t = panel->transform().parent()->find(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_LT(t->sibling_index(), panel->transform().sibling_index()) << name;
    }
}

// The story's widgets draw over the HUD's controls and under its full-screen panels: the
// defeat, pause and quick-selection panels and the market cover the goal text and the marker.
TEST(MissionsStory, TheHudsFullScreenPanelsCoverTheStorysWidgets) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    engine::GameObject* canvas = engine::GameObject::find("Canvas");
    ASSERT_NE(canvas, nullptr);
    auto order = [&](const char* name) {
        for (auto* rt : canvas->get_components_in_children<engine::RectTransform>(true))
            if (rt->game_object()->name() == name) {
                const engine::Transform* t = &rt->transform();
                while (t->parent() != &canvas->transform()) t = t->parent();
                return t->sibling_index();
            }
        ADD_FAILURE() << name;
        return -1;
    };
    const int story = order("Mission_ui");
    EXPECT_GT(story, order("player_control_ui"));
    EXPECT_GT(story, order("drive_car_ui"));
    for (const char* panel : {"lose_panel", "pausepanel", "instant_action_gun_combo_panel", "market_ui"})
        EXPECT_LT(story, order(panel)) << panel;
}

// The story's data as the scene holds it: every dialogue point has its man and lines, none
// empty, ends on a destination, and stands clear of every other point (two spheres never overlap, so one
// walk never starts two dialogues); every mission has a name of its own and a reward.
TEST(MissionsStory, EveryDialoguePointHasItsLinesAndStandsClearOfTheOthers) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    std::vector<const Generic_Dialogues*> points;
    s.eng.active_scene().for_each_object([&](const engine::GameObject& go) {
        if (go.is_template()) return;
        if (const auto* d = go.get_component<Generic_Dialogues>()) points.push_back(d);
    });
    EXPECT_GE(points.size(), 7u);
    for (const Generic_Dialogues* d : points) {
        SCOPED_TRACE(d->game_object()->name());
        ASSERT_FALSE(d->dialogue_destination.empty());
        EXPECT_TRUE(d->dialogue_destination.back().Next_Destination);
        for (const auto& entry : d->dialogue_destination) {
            EXPECT_FALSE(entry.dialogues.empty());
            for (const std::string& line : entry.dialogues) EXPECT_FALSE(line.empty());
        }
        EXPECT_NE(d->game_object()->get_component_in_children<engine::HumanoidSkeleton>(true), nullptr)
            << "the man stands at his point";
        const auto* mine = d->game_object()->get_component<engine::SphereCollider>();
        ASSERT_NE(mine, nullptr);
        for (const Generic_Dialogues* other : points) {
            if (other == d) continue;
            const auto* theirs = other->game_object()->get_component<engine::SphereCollider>();
            const float apart = (d->transform().position() - other->transform().position()).magnitude();
            EXPECT_GT(apart, mine->radius() + theirs->radius()) << other->game_object()->name();
        }
    }
    const Mission_Generic_System* sys = mission_system();
    ASSERT_NE(sys, nullptr);
    std::set<std::string> names;
    for (const Missions& m : sys->missions) {
        EXPECT_TRUE(names.insert(m.mission_name).second) << m.mission_name;
        EXPECT_GT(m.mission_clear_reward, 0) << m.mission_name;
        EXPECT_TRUE(m.current_misssion_gameobject) << m.mission_name;
    }
    EXPECT_EQ(sys->missions.size(), 7u);
}

}  // namespace
}  // namespace content::testing

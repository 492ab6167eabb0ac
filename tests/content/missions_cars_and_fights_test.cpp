// Missions 3 to 7 of the story over the real scene, played through one scripted timeline from
// a start where the first two are passed: the hero walks to each point and presses "Next"
// through the lines; Bro's five cars and the delivery car are driven with the driving buttons
// while the car is switched to the player's driving (the hero's own entering of cars is not
// scripted here); the fights' outcomes are scripted as blows, and the judges that count them
// are the game's. The street's own people are left out, so that only the story's men fight.
// The next start shows all seven passed.
#include <cmath>

#include <nlohmann/json.hpp>

#include "content/characters.h"
#include "content/missions.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/script_actions.h"
#include "engine/runtime/timeline.h"
#include "first_scene_fixture.h"
#include "game/foundation/enum_save_var.h"
#include "game/foundation/records.h"
#include "game/foundation/save_playerpref.h"
#include "game/missions/mission_generic_system.h"
#include "game/missions/mission_guide_panel.h"
#include "game/camera/free_look_cam.h"
#include "game/player/player_tps_controller.h"
#include "game/traffic/main_car_ai_script.h"

namespace content::testing {
namespace {

using nlohmann::json;

// The timeline, one helper per kind of step. Axes are the camera's: the camera looks south,
// so Horizontal -1 walks east and Vertical -1 walks north.
struct Timeline {
    json entries = json::array();
    void walk(double from, double to, float h, float v) {
        entries.push_back({{"at", from},
                           {"axes", {{"Horizontal", h}, {"Vertical", v}}},
                           {"sticks", {{"move", true}}}});
        entries.push_back({{"at", to},
                           {"axes", {{"Horizontal", 0}, {"Vertical", 0}}},
                           {"sticks", {{"move", false}}}});
    }
    void click(double at, const char* button) { entries.push_back({{"at", at}, {"click", button}}); }
    // Drives `car` straight ahead with "Race" for `seconds`, then lets it roll to a stop.
    void drive(double at, const char* car, double seconds) {
        auto driving = [&](double t, bool on) {
            entries.push_back(
                {{"at", t}, {"set", {{"object", car}, {"field", "check_player"}, {"value", on}}}});
        };
        driving(at, true);
        entries.push_back({{"at", at}, {"held", {"Race"}}});
        entries.push_back({{"at", at + seconds}, {"held", json::array()}});
        driving(at + 1.5, false);
    }
    void defeat(double at, std::initializer_list<const char*> men) {
        json calls = json::array();
        for (const char* m : men)
            calls.push_back({{"object", m}, {"method", "health_system_AI"}, {"arg", 1000}});
        entries.push_back({{"at", at}, {"call", calls}});
    }
};

json story_timeline() {
    Timeline t;
    // 3: to Dario by the cars, his three lines, then the five cars onto the yard.
    t.walk(0.5, 3.3, -1, 0);
    t.click(5, "Dialogue_next"), t.click(6.5, "Dialogue_next"), t.click(8, "Dialogue_next");
    const char* cars[] = {"Bro_car_3", "Bro_car_1", "Bro_car_2", "Bro_car_4", "Bro_car_5"};
    for (int i = 0; i < 5; ++i) t.drive(9 + 2 * i, cars[i], 0.7);
    t.click(19.5, "Mission_pass_continue");
    // 4: round the lamp to Dario, then the car to Marco's corner, and Marco on foot.
    t.walk(20, 20.9, 0, 1);
    t.walk(20.9, 23.1, -1, 0);
    t.click(24.5, "Dialogue_next"), t.click(26, "Dialogue_next");
    t.drive(27, "Delivery_car", 0.8);
    t.click(29.5, "Guide_continue");
    t.walk(30.5, 35, 0, -1);
    t.click(36.5, "Dialogue_next"), t.click(38, "Dialogue_next");
    t.click(39.5, "Mission_pass_continue");
    // 5: the crate (rifle and cash), the lookouts' post, both lookouts down, back to Dario.
    t.walk(40, 43, -0.5f, -0.87f);
    t.walk(43, 45.5, 0, -1);
    t.click(47.5, "Guide_continue");
    t.defeat(48, {"Lookout_1", "Lookout_2"});
    t.click(51, "Guide_continue");
    t.walk(51.5, 55, 0.9f, -0.45f);
    t.click(56.5, "Dialogue_next"), t.click(58, "Dialogue_next");
    t.click(59, "Mission_pass_continue");
    // 6: Dario, the soldier's post, the soldier, then the lieutenant he points to.
    t.walk(59.5, 62, 0.82f, -0.57f);
    t.click(63.5, "Dialogue_next"), t.click(65, "Dialogue_next");
    t.walk(65.5, 69.5, 1, 0);
    t.click(71, "Guide_continue");
    t.defeat(71.5, {"Soldier_Rex"});
    t.defeat(73, {"Bro_lieutenant"});
    t.click(74.5, "Mission_pass_continue");
    // 7: the hideout, two guards and Bro.
    t.walk(75, 79.5, 0.81f, 0.58f);
    t.click(81, "Guide_continue");
    t.defeat(81.5, {"Bro_guard_1", "Bro_guard_2"});
    t.defeat(82, {"Gangster_Bro"});
    t.click(86, "Mission_pass_continue");
    return {{"timeline", t.entries}};
}

Mission_Generic_System* mission_system() {
    engine::GameObject* go = engine::GameObject::find("Mission_Generic_System");
    return go ? go->get_component<Mission_Generic_System>() : nullptr;
}
int balance() { return Save_Playerpref::Get_Save_int(Enum_save_var::score); }
std::string guide_text() {
    engine::GameObject* g = engine::GameObject::find("Mission_guide");
    return g ? g->get_component<Mission_Guide_panel>()->guide_text : "";
}
engine::GameObject* find(const char* name) { return engine::GameObject::find(name); }

class LaterMissions : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_street_ = street_settings();
        street_settings() = {.civilians = 0, .police = 0, .gangsters = 0, .thugs = 0,
                             .soldiers = 0, .drivers = 0};
    }
    void TearDown() override { street_settings() = saved_street_; }
    StreetSettings saved_street_;
};

TEST_F(LaterMissions, MissionsThreeToSevenPlayFromTheirStartToTheLastPassAndStayPassed) {
    const std::string folder = fresh_folder("later");
    engine::storage::set_data_folder(folder);  // the first two passed in an earlier run
    ASSERT_TRUE(records::save_mission_record("Mission_meet_the_fixer", true));
    ASSERT_TRUE(records::save_mission_record("Mission_three_men", true));
    {
        FirstScene s(folder);
        ASSERT_TRUE(s.loaded);
        Mission_Generic_System* sys = mission_system();
        ASSERT_NE(sys, nullptr);
        ASSERT_EQ(sys->missions_passed(), 2);
        engine::runtime::Script script;
        std::string error;
        ASSERT_TRUE(engine::runtime::parse_script(story_timeline(), script, error)) << error;
        ASSERT_TRUE(engine::runtime::check_script(script, s.eng.active_scene(), error)) << error;
        engine::runtime::play_script(s.eng, script);
        double now = 0;
        auto until = [&](double t) {
            s.frames(static_cast<int>((t - now) * 60 + 0.5));
            now = t;
        };

        until(1);
        EXPECT_EQ(sys->destiny_point_selected.get(), find("Fixer_Dario_cars"));
        EXPECT_EQ(find("Bro_car_1"), nullptr);  // the cars come with Dario
        until(4);
        EXPECT_NE(find("Bro_car_1"), nullptr);
        EXPECT_TRUE(Pause_functionality::pause);
        until(8.8);  // his last line: the yard is the destination and the count is up
        engine::GameObject* yard = find("Car_drop_zone");
        ASSERT_NE(yard, nullptr);
        EXPECT_EQ(sys->destiny_point_selected.get(), yard);
        ASSERT_NE(find("Steal_car_text"), nullptr);
        engine::Text* steal = find("Steal_car_text")->get_component<engine::Text>();
        EXPECT_EQ(steal->text, "Steal 5 cars & leave those to destiny\nSteal Cars : 5 / 0");
        const int before_cars = balance();
        until(16.8);  // four cars parked in the yard, their sensors off
        EXPECT_EQ(steal->text, "Steal Cars : 5 / 4");
        for (const char* car : {"Bro_car_1", "Bro_car_2", "Bro_car_3", "Bro_car_4"})
            EXPECT_FALSE(find(car)->get_component<main_car_ai_script>()->Sensor_collider->active_self())
                << car;
        EXPECT_EQ(sys->missions_passed(), 2);
        until(19);  // the fifth
        EXPECT_EQ(sys->missions_passed(), 3);
        EXPECT_EQ(balance(), before_cars + 2000);
        EXPECT_EQ(find("Steal_car_text"), nullptr);
        EXPECT_EQ(sys->mission_pass_things_text->text, "Congratulations \n Mission Passed \n2000 $");

        until(28.6);  // the car reaches Marco's corner: the car's guide, and Marco waits
        EXPECT_EQ(guide_text(), story_texts().delivery_by_car);
        engine::GameObject* marco = find("Buyer_Marco");
        ASSERT_NE(marco, nullptr);
        EXPECT_EQ(sys->destiny_point_selected.get(), marco);
        EXPECT_EQ(find("Marco_corner"), nullptr);
        const int before_marco = balance();
        until(39);
        EXPECT_EQ(sys->missions_passed(), 4);
        EXPECT_EQ(balance(), before_marco + 2500);

        const int before_stash = balance();
        until(44.5);  // the crate: the rifle in hand, the cash counted, the post is next
        EXPECT_EQ(balance(), before_stash + 300);
        EXPECT_EQ(engine::runtime::state_snapshot()["hero"]["gun_name_selected"], "Rifle");
        EXPECT_EQ(sys->destiny_point_selected.get(), find("Lookout_post"));
        until(47);
        EXPECT_EQ(guide_text(), story_texts().lookouts);
        EXPECT_NE(find("Lookout_1"), nullptr);
        until(50.5);  // both down, two seconds on: back to Dario
        EXPECT_EQ(guide_text(), story_texts().after_lookouts);
        EXPECT_EQ(sys->destiny_point_selected.get(), find("Fixer_Dario_gun"));
        EXPECT_EQ(sys->missions_passed(), 4);
        until(59);
        EXPECT_EQ(sys->missions_passed(), 5);

        until(70);
        EXPECT_EQ(guide_text(), story_texts().army_post);
        until(72.5);  // the soldier's fall points to the lieutenant and does not pass
        EXPECT_EQ(sys->destiny_point_selected.get(), find("Bro_lieutenant"));
        EXPECT_EQ(sys->missions_passed(), 5);
        until(74);
        EXPECT_EQ(sys->missions_passed(), 6);

        until(80);
        EXPECT_EQ(guide_text(), story_texts().hideout);
        until(83.5);  // two guards and Bro down; the judge waits its two seconds
        EXPECT_EQ(sys->missions_passed(), 6);
        until(84.5);  // the story's last pass
        EXPECT_EQ(sys->missions_passed(), 7);
        EXPECT_NE(sys->mission_pass_things_text->text.find("(Dr.Verna) has saved the animals"),
                  std::string::npos);
        EXPECT_NE(sys->mission_pass_things_text->text.find("\n5000 $"), std::string::npos);
        until(87);
        const json state = engine::runtime::state_snapshot();
        EXPECT_EQ(state["missions_passed"], 7);
        EXPECT_TRUE(state["mission"].is_null());
    }
    FirstScene next(folder);
    ASSERT_TRUE(next.loaded);
    Mission_Generic_System* sys = mission_system();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->missions_passed(), 7);
    next.frames(2);
    EXPECT_FALSE(sys->destiny_point_selected);
    EXPECT_FALSE(sys->myRectTransform->game_object()->active_self());
    for (const char* gone : {"Fixer_Dario_cars", "Bro_car_1", "Delivery_car", "Gun_stash",
                             "Fixer_Dario_soldier", "Bro_hideout"})
        EXPECT_EQ(find(gone), nullptr) << gone;
}

// The hero himself takes one of Bro's cars and drives it into the yard: the zone counts it,
// whoever drives, and its sensor goes off. He is set down a few steps behind the car's door
// side (the walk from Dario there is the scenario above); the rest is the input layer.
TEST_F(LaterMissions, TheHeroDrivesOneOfBrosCarsIntoTheYard) {
    const std::string folder = fresh_folder("yard");
    engine::storage::set_data_folder(folder);
    ASSERT_TRUE(records::save_mission_record("Mission_meet_the_fixer", true));
    ASSERT_TRUE(records::save_mission_record("Mission_three_men", true));
    FirstScene s(folder);
    ASSERT_TRUE(s.loaded);
    Player_Tps_Controller* c = s.controller();
    engine::GameObject* hero = s.hero();
    ASSERT_TRUE(c && hero);
    Timeline t;  // to Dario and through his lines: the cars and the yard come on
    t.walk(0.5, 3.3, -1, 0);
    t.click(5, "Dialogue_next"), t.click(6.5, "Dialogue_next"), t.click(8, "Dialogue_next");
    engine::runtime::Script script;
    std::string error;
    ASSERT_TRUE(engine::runtime::parse_script({{"timeline", t.entries}}, script, error)) << error;
    engine::runtime::play_script(s.eng, script);
    s.frames(9 * 60);
    ASSERT_NE(find("Car_drop_zone"), nullptr);
    engine::Text* steal = find("Steal_car_text")->get_component<engine::Text>();

    auto* car = find("Bro_car_4")->get_component<main_car_ai_script>();
    engine::Transform& ct = car->transform();
    const engine::Vec3 fwd = engine::Vec3{ct.forward().x, 0, ct.forward().z}.normalized();
    const engine::Vec3 door_side{-fwd.z, 0, fwd.x};
    const engine::Vec3 start = ct.position() + door_side * 1.6f - fwd * 6.0f;
    const float yaw = std::atan2(fwd.x, fwd.z) * 57.29578f;
    hero->transform().set_position({start.x, hero->transform().position().y, start.z});
    hero->transform().set_rotation(engine::Quat::euler(0, yaw, 0));
    c->rb->set_velocity({});
    c->free_look_cam_script->m_LookAngle = yaw;
    s.frames(10);

    s.in->play({at(0, 0, 0, 1)});  // up to the door, until the drive button offers the car
    bool offered = false;
    for (int i = 0; i < 6 * 60 && !offered; ++i, s.frames(1))
        offered = c->car.car_drive_btn->active_self();
    ASSERT_TRUE(offered) << "the seat trigger was never reached";
    s.in->play({at(0), at(0.1, 0, 0, 0, {"car_drive_btn"}), at(0.2)});
    bool seated = false;
    for (int i = 0; i < 8 * 60 && !seated; ++i, s.frames(1))
        seated = car->check_player && Player_Tps_Controller::switch_camera_towards_car;
    ASSERT_TRUE(seated);
    EXPECT_EQ(steal->text, "Steal 5 cars & leave those to destiny\nSteal Cars : 5 / 0");

    s.in->play({at(0, bit("Race")), at(0.8), at(1.6, bit("Brake")), at(2.0)});
    s.frames(4 * 60);
    EXPECT_EQ(steal->text, "Steal Cars : 5 / 1");
    EXPECT_FALSE(car->Sensor_collider->active_self());
    EXPECT_TRUE(car->check_player) << "still the hero's";
    EXPECT_EQ(mission_system()->missions_passed(), 2);
}

}  // namespace
}  // namespace content::testing

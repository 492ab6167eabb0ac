// The mission list and its records across runs, the pass (reward, text, contents), and the
// destination marker's placement.
#include <fstream>
#include <iterator>

#include "game/missions/destination_pointer.h"
#include "missions_fixture.h"
#include "support/reference_records.h"

namespace missiontest {
namespace {

std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The reference serializer's mission stream for this game's library, taken from its bytes for
// a library named GameCode: only the library name and its length prefix differ.
std::vector<std::uint8_t> reference_mission_bytes(bool cleared) {
    std::vector<std::uint8_t> ref = testsupport::from_hex(testsupport::kMissionHex);
    const std::string from = "GameCode", to = kGameLibraryName;
    auto at = std::search(ref.begin(), ref.end(), from.begin(), from.end());
    EXPECT_NE(at, ref.end());
    auto prefix = at - 1;
    *prefix = static_cast<std::uint8_t>(*prefix + (to.size() - from.size()));
    at = ref.erase(at, at + static_cast<std::ptrdiff_t>(from.size()));
    ref.insert(at, to.begin(), to.end());
    ref[ref.size() - 2] = cleared ? 1 : 0;  // the flag, just before the message end
    return ref;
}

TEST_F(MissionsTest, FirstRunWritesEveryRecordAsNotPassedAndTheSecondLoadsThem) {
    GameRun first = next_run();
    EXPECT_FALSE(first.system->loaded);  // the last mission's file was missing
    for (const char* name : {"m1", "m2", "m3"}) {
        auto r = records::read_mission_record(name);
        ASSERT_TRUE(r.has_value()) << name;
        EXPECT_FALSE(r->mission_clear_data) << name;
        EXPECT_EQ(file_bytes(record_path(name)), reference_mission_bytes(false)) << name;
    }
    GameRun second = next_run();
    EXPECT_TRUE(second.system->loaded);
    EXPECT_EQ(second.system->missions_passed(), 0);
    EXPECT_EQ(second.system->current_mission()->mission_name, "m1");
    EXPECT_TRUE(second.content[0]->active_self());
    EXPECT_FALSE(second.content[1]->active_self());
}

TEST_F(MissionsTest, PassingTheFirstShowsTheSecondsContentFromTheStartOfTheNextRun) {
    GameRun first = next_run();
    first.system->Mission_Complete();
    EXPECT_EQ(file_bytes(record_path("m1")), reference_mission_bytes(true));
    EXPECT_FALSE(first.content[0]->active_self());
    EXPECT_TRUE(first.content[1]->active_self());

    GameRun second = next_run();
    EXPECT_TRUE(second.system->missions[0].mission_cleared);
    EXPECT_FALSE(second.content[0]->active_self());
    EXPECT_TRUE(second.content[1]->active_self());
    EXPECT_EQ(second.system->current_mission()->mission_name, "m2");
    EXPECT_EQ(second.system->missions_passed(), 1);
}

TEST_F(MissionsTest, ARecordTheGameDidNotWriteLoadsAndAnUnreadableOneCountsAsMissing) {
    {
        std::ofstream(record_path("m2"), std::ios::binary)
            .write(reinterpret_cast<const char*>(reference_mission_bytes(true).data()),
                   static_cast<std::streamsize>(reference_mission_bytes(true).size()));
        std::ofstream(record_path("m3"), std::ios::binary) << "not a record";
    }
    GameRun r = next_run();
    EXPECT_FALSE(r.system->missions[0].mission_cleared);
    EXPECT_TRUE(r.system->missions[1].mission_cleared);
    EXPECT_FALSE(r.system->missions[2].mission_cleared);
    EXPECT_TRUE(r.content[2]->active_self());  // m2 passed switches m3's group on
    // The unreadable one was rewritten with the scene's flag.
    EXPECT_EQ(file_bytes(record_path("m3")), reference_mission_bytes(false));
}

TEST_F(MissionsTest, EachCallPassesTheFirstOpenMissionWithItsRewardWhoeverCalls) {
    Save_Playerpref::Save_int(Enum_save_var::score, 1000);
    GameRun r = next_run({500, 200, 300});
    GameObject* dest = GameObject::create("somewhere");
    r.system->destiny_point_selected = dest;
    r.system->show_marker(true);

    r.system->Mission_Complete();
    EXPECT_EQ(balance(), 1500);
    EXPECT_EQ(r.system->getting_score, 1500);
    EXPECT_EQ(pass_text->text, "Congratulations \n Mission Passed \n500 $");
    EXPECT_TRUE(pass_panel->active_self());
    EXPECT_FALSE(r.system->destiny_point_selected);
    EXPECT_FALSE(marker->game_object()->active_self());

    // An objective of mission 3 reporting while 2 is open passes 2, with 2's reward.
    r.system->mission_passed_message = "Done \n";
    r.system->Mission_Complete();
    EXPECT_TRUE(r.system->missions[1].mission_cleared);
    EXPECT_FALSE(r.system->missions[2].mission_cleared);
    EXPECT_EQ(balance(), 1700);
    EXPECT_EQ(pass_text->text, "Done \n200 $");
    r.system->Mission_Complete();
    EXPECT_EQ(pass_text->text, "Done \n300 $");  // the set message stays for every later pass
    // With the story done a further call changes nothing.
    r.system->Mission_Complete();
    EXPECT_EQ(balance(), 2000);
    EXPECT_EQ(r.system->missions_passed(), 3);
    EXPECT_EQ(r.system->current_mission(), nullptr);
}

TEST(DestinationMarker, OnScreenOnlyStrictlyInsideAndInFront) {
    const engine::Vec2 screen{1280, 720};
    struct Case {
        Vec3 p;
        bool inside;
    } cases[] = {
        {{640, 360, 10}, true},   {{1, 1, 0.5f}, true},     {{0, 360, 10}, false},
        {{1280, 360, 10}, false}, {{640, 0, 10}, false},    {{640, 720, 10}, false},
        {{640, 360, 0}, false},   {{640, 360, -10}, false}, {{1300, 360, 10}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(missions::on_screen(c.p, screen), c.inside)
            << c.p.x << "," << c.p.y << "," << c.p.z;
        const Vec3 m = missions::marker_position(c.p, screen);
        if (c.inside) {
            EXPECT_EQ(m.x, c.p.x);
            EXPECT_EQ(m.y, c.p.y);
        } else {
            // On the border of the 90 % rectangle: one coordinate at its edge, the other within.
            const bool on_x =
                std::abs(std::abs(m.x - 640) - 576) < 0.01f && std::abs(m.y - 360) <= 324.01f;
            const bool on_y =
                std::abs(std::abs(m.y - 360) - 324) < 0.01f && std::abs(m.x - 640) <= 576.01f;
            EXPECT_TRUE(on_x || on_y) << m.x << "," << m.y;
        }
    }
}

// Where the ray from the centre toward d leaves the 90 % rectangle, worked out as a ray and box
// meeting rather than by angles.
Vec3 edge_of(float dx, float dy) {
    const float bx = 576, by = 324;
    const float t =
        std::min(dx != 0 ? bx / std::abs(dx) : 1e30f, dy != 0 ? by / std::abs(dy) : 1e30f);
    return {640 + dx * t, 360 + dy * t, 0};
}

TEST(DestinationMarker, EdgePlacementPointsTowardTheDestinationAndBehindIsMirrored) {
    const engine::Vec2 screen{1280, 720};
    struct Case {
        Vec3 p;
        Vec3 expected;
    } cases[] = {
        {{3000, 360, 10}, {1216, 360, 0}},  // right
        {{-3000, 360, 10}, {64, 360, 0}},   // left
        {{640, 5000, 10}, {640, 684, 0}},   // above
        {{640, -5000, 10}, {640, 36, 0}},   // below
        {{2000, 1000, 10}, edge_of(1360, 640)},
        {{-500, 900, 10}, edge_of(-1140, 540)},
        // Behind the camera at points that project inside the screen: every component is
        // negated first (about the bottom-left origin), so they still go to the edge.
        {{340, 360, -5}, edge_of(-980, -720)},
        {{1000, 100, -5}, edge_of(-1640, -460)},
    };
    for (const Case& c : cases) {
        const Vec3 m = missions::marker_position(c.p, screen);
        EXPECT_NEAR(m.x, c.expected.x, 0.05f) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_NEAR(m.y, c.expected.y, 0.05f) << c.p.x << "," << c.p.y << "," << c.p.z;
    }
}

TEST_F(MissionsTest, MarkerAndDistanceFollowTheDestinationEveryFrame) {
    GameRun r = next_run();
    GameObject* dest = GameObject::create("dest");
    dest->transform().set_position({0, 0, 20.4f});  // straight ahead
    r.system->destiny_point_selected = dest;
    frames(1);
    EXPECT_EQ(distance_text->text, "20");
    const engine::Rect at = marker->screen_rect();
    EXPECT_NEAR(at.center().x, 640, 1.0f);
    EXPECT_NEAR(at.center().y, 360, 1.0f);

    dest->transform().set_position({0, 0, -30.6f});  // behind: on the edge, never over the scene
    frames(1);
    EXPECT_EQ(distance_text->text, "31");
    // Straight behind projects to the centre; mirrored about the origin it goes to the corner.
    const engine::Vec2 c = marker->screen_rect().center();
    EXPECT_NEAR(c.x, 64, 1.0f);
    EXPECT_NEAR(c.y, 36, 1.0f);
}

}  // namespace
}  // namespace missiontest

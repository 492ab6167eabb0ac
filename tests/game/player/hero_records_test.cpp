// The records concern alone: start-up loads each weapon's record and writes a missing one from
// the scene's values.
#include "game/player/hero_records.h"
#include "concern_fixture.h"
#include "game/foundation/records.h"

using namespace herotest;
using engine::GameObject;

using RecordsConcernTest = ConcernTest;

TEST_F(RecordsConcernTest, StartUpLoadsRecordsAndWritesMissingOnes) {
    ASSERT_TRUE(records::save_weapon_record("Rifle", 15000, 999, 40, 41, 99, true));
    std::vector<Guns> guns(3);
    guns[0].Gun = GameObject::create("Pistol");
    guns[0].total_bullets = 60;
    guns[0].clip_size = 12;
    guns[1].Gun = GameObject::create("Rifle");
    guns[1].total_bullets = 120;
    // guns[2] has no object: nothing to name its record after.

    Hero_Records r;
    r.load_all(guns);
    EXPECT_TRUE(r.loaded);
    EXPECT_EQ(guns[1].total_bullets, 999) << "the stored record wins";
    EXPECT_TRUE(guns[1].equipped_gun_bool);
    auto pistol = records::read_weapon_record("Pistol");
    ASSERT_TRUE(pistol.has_value()) << "written from the scene's values";
    EXPECT_EQ(pistol->total_bullets_data, 60);
    EXPECT_EQ(pistol->clip_size_data, 12);
    EXPECT_EQ(guns[0].total_bullets, 60);

    r.Load("Missing", guns);
    EXPECT_FALSE(r.loaded);
}

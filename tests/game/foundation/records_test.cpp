// Weapon and mission records: the reference bytes, round trips, and the Load steps.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/storage/record_file.h"
#include "foundation_fixture.h"
#include "game/foundation/records.h"

namespace {

std::vector<std::uint8_t> from_hex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// What the reference serializer writes for these classes in a library named GameCode.
const char* kMissionTrue =
    "0001000000ffffffff01000000000000000c020000003f47616d65436f64652c2056657273696f6e3d302e30"
    "2e302e302c2043756c747572653d6e65757472616c2c205075626c69634b6579546f6b656e3d6e756c6c0501"
    "0000000f73657269616c697a65645f6461746101000000126d697373696f6e5f636c6561725f646174610001"
    "02000000010b";
const char* kWeapon500 =
    "0001000000ffffffff01000000000000000c020000003f47616d65436f64652c2056657273696f6e3d302e30"
    "2e302e302c2043756c747572653d6e65757472616c2c205075626c69634b6579546f6b656e3d6e756c6c0501"
    "0000001273657269616c697a65645f6f626a65637473060000000e67756e5f7072697a655f6461746112746f"
    "74616c5f62756c6c6574735f646174610e636c69705f73697a655f646174610b64616d6167655f646174610e"
    "67756e5f72616e67655f646174610f65717569707065645f6f725f6e6f740000000000000808080808010200"
    "0000f4010000780000000c000000190000003c000000010b";

TEST(Records, MatchTheReferenceStreams) {
    EXPECT_EQ(records::encode(serialized_data{true}, "GameCode"), from_hex(kMissionTrue));
    EXPECT_EQ(records::encode(serialized_objects{500, 120, 12, 25, 60, true}, "GameCode"),
              from_hex(kWeapon500));
    EXPECT_EQ(records::decode_serialized_data(from_hex(kMissionTrue), "GameCode"),
              serialized_data{true});
    EXPECT_EQ(records::decode_serialized_objects(from_hex(kWeapon500), "GameCode"),
              (serialized_objects{500, 120, 12, 25, 60, true}));
    // The game's own files carry the game's library name, and only those read as ours.
    EXPECT_FALSE(records::decode_serialized_data(from_hex(kMissionTrue)).has_value());
    auto ours = records::encode(serialized_data{false});
    EXPECT_EQ(ours.size(), 140u);
    EXPECT_EQ(records::decode_serialized_data(ours), serialized_data{false});
}

TEST(Records, RoundTripKeepsEveryValue) {
    const serialized_objects cases[] = {
        {}, {500, 120, 12, 25, 60, true}, {-500, -1, -12, -25, -60, false},
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MIN, true}, {INT_MAX, 0, -1, 1, INT_MIN + 1, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(records::decode_serialized_objects(records::encode(c)), c);
        EXPECT_EQ(records::decode_serialized_objects(records::encode(c, "GameCode"), "GameCode"), c);
    }
    for (bool b : {false, true})
        EXPECT_EQ(records::decode_serialized_data(records::encode(serialized_data{b})),
                  serialized_data{b});
}

// Mirrors the Guns value record and a mission entry, as far as the Load steps use them.
struct GunEntry {
    engine::Ref<engine::GameObject> Gun;
    int gun_prize = 1, total_bullets = 2, clip_size = 3, damage = 4, gun_Range = 5;
    bool equipped_gun_bool = false;
    int refreshed = 0;
};
struct MissionEntry {
    std::string mission_name;
    bool passed = false;
};

class LoadSteps : public foundationtest::FreshInstall {
protected:
    engine::Engine eng;
};

TEST_F(LoadSteps, FirstRunWeaponLoadClearsLoadedAndChangesNothing) {
    std::vector<GunEntry> guns(1);
    guns[0].Gun = engine::GameObject::create("Pistol");
    bool loaded = true;
    records::load_weapon("Pistol", loaded, guns, [](GunEntry& g) { ++g.refreshed; });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(guns[0].gun_prize, 1);
    EXPECT_EQ(guns[0].refreshed, 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(LoadSteps, WeaponLoadCopiesIntoEveryEntryOfThatNameOnly) {
    std::vector<GunEntry> guns(3);
    guns[0].Gun = engine::GameObject::create("Rifle");
    guns[1].Gun = engine::GameObject::create("Pistol");
    guns[2].Gun = engine::GameObject::create("Rifle");
    ASSERT_TRUE(records::save_weapon_record("Rifle", 900, -3, 30, 40, 150, true));
    bool loaded = false;
    records::load_weapon("Rifle", loaded, guns, [](GunEntry& g) { ++g.refreshed; });
    EXPECT_TRUE(loaded);
    for (int i : {0, 2}) {
        EXPECT_EQ(guns[i].gun_prize, 900);
        EXPECT_EQ(guns[i].total_bullets, -3);
        EXPECT_EQ(guns[i].clip_size, 30);
        EXPECT_EQ(guns[i].damage, 40);
        EXPECT_EQ(guns[i].gun_Range, 150);
        EXPECT_TRUE(guns[i].equipped_gun_bool);
        EXPECT_EQ(guns[i].refreshed, 1);
    }
    EXPECT_EQ(guns[1].gun_prize, 1);
    EXPECT_EQ(guns[1].refreshed, 0);
}

TEST_F(LoadSteps, AnUnreadableRecordIsTreatedAsAFirstRun) {
    std::ofstream(folder_ + "/Pistol.dat", std::ios::binary) << "torn";
    std::vector<GunEntry> guns(1);
    guns[0].Gun = engine::GameObject::create("Pistol");
    bool loaded = true;
    records::load_weapon("Pistol", loaded, guns, [](GunEntry&) {});
    EXPECT_FALSE(loaded);
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/Pistol.dat.unreadable-1"));
    // What the controller does next: write the scene values, read them back.
    ASSERT_TRUE(records::save_weapon_record("Pistol", 0, 50, 12, 10, 80, true));
    records::load_weapon("Pistol", loaded, guns, [](GunEntry&) {});
    EXPECT_TRUE(loaded);
    EXPECT_EQ(guns[0].total_bullets, 50);
}

TEST_F(LoadSteps, MissionLoadMarksOnlyClearedMissionsOfThatName) {
    std::vector<MissionEntry> missions = {{"m1"}, {"m2"}, {"m1"}};
    bool loaded = true;
    records::load_mission("m1", loaded, missions, [](MissionEntry& m) { m.passed = true; });
    EXPECT_FALSE(loaded);

    ASSERT_TRUE(records::save_mission_record("m1", false));
    records::load_mission("m1", loaded, missions, [](MissionEntry& m) { m.passed = true; });
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(missions[0].passed);

    ASSERT_TRUE(records::save_mission_record("m1", true));
    records::load_mission("m1", loaded, missions, [](MissionEntry& m) { m.passed = true; });
    EXPECT_TRUE(missions[0].passed);
    EXPECT_FALSE(missions[1].passed);
    EXPECT_TRUE(missions[2].passed);
    // A weapon file under a mission's name is not a mission record.
    ASSERT_TRUE(records::save_weapon_record("m2", 1, 1, 1, 1, 1, true));
    records::load_mission("m2", loaded, missions, [](MissionEntry& m) { m.passed = true; });
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(missions[1].passed);
}

}  // namespace

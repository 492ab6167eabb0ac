// Weapon and mission records: the reference bytes, round trips, and the Load steps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/storage/record_file.h"
#include "foundation_fixture.h"
#include "game/foundation/records.h"
#include "support/reference_records.h"

namespace {

using testsupport::from_hex;

// Encoding is compared byte for byte with the reference streams, and decoding starts from the same
// bytes. A format change made on both sides alike would still pass the round trips below, but it
// fails here.
TEST(Records, MatchTheReferenceStreams) {
    EXPECT_EQ(records::encode(serialized_data{true}, "GameCode"), from_hex(testsupport::kMissionHex));
    EXPECT_EQ(records::encode(serialized_objects{500, 120, 12, 25, 60, true}, "GameCode"),
              from_hex(testsupport::kWeaponHex));
    EXPECT_EQ(records::decode_serialized_data(from_hex(testsupport::kMissionHex), "GameCode"),
              serialized_data{true});
    EXPECT_EQ(records::decode_serialized_objects(from_hex(testsupport::kWeaponHex), "GameCode"),
              (serialized_objects{500, 120, 12, 25, 60, true}));
    // The game's own files carry the game's library name, and only those read as ours.
    EXPECT_FALSE(records::decode_serialized_data(from_hex(testsupport::kMissionHex)).has_value());
    // Without a name argument, encode and decode share a default library name. It differs from
    // "GameCode", which is why the reference bytes were refused just above.
    auto ours = records::encode(serialized_data{false});
    EXPECT_EQ(ours.size(), 140u);
    EXPECT_EQ(records::decode_serialized_data(ours), serialized_data{false});
}

TEST(Records, RoundTripKeepsEveryValue) {
    // The limits alternate between neighbouring fields in the fourth case, so a swap of two
    // neighbours or a lost sign bit shows up. The first case covers a default-constructed record.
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
    // The starting values differ from one another, so a test can tell an untouched field from a
    // loaded one.
    int gun_prize = 1, total_bullets = 2, clip_size = 3, damage = 4, gun_Range = 5;
    bool equipped_gun_bool = false;
    // Counts calls of the refresh callback, which shows both whether it ran for an entry and how
    // often.
    int refreshed = 0;
};
struct MissionEntry {
    std::string mission_name;
    // Set by the callback that the tests pass to load_mission.
    bool passed = false;
};

class LoadSteps : public foundationtest::FreshInstall {
protected:
    engine::Engine eng;
};

TEST_F(LoadSteps, FirstRunWeaponLoadClearsLoadedAndChangesNothing) {
    std::vector<GunEntry> guns(1);
    guns[0].Gun = engine::GameObject::create("Pistol");
    // Starts true, so the false expected below has to come from load_weapon itself.
    bool loaded = true;
    records::load_weapon("Pistol", loaded, guns, [](GunEntry& g) { ++g.refreshed; });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(guns[0].gun_prize, 1);
    EXPECT_EQ(guns[0].refreshed, 0);
    // Looking for a missing record creates no file, so the next start is a first run again.
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(LoadSteps, WeaponLoadCopiesIntoEveryEntryOfThatNameOnly) {
    std::vector<GunEntry> guns(3);
    guns[0].Gun = engine::GameObject::create("Rifle");
    guns[1].Gun = engine::GameObject::create("Pistol");
    guns[2].Gun = engine::GameObject::create("Rifle");
    // The values differ from GunEntry's defaults and from each other, so a field that is skipped
    // or swapped with another is noticed.
    ASSERT_TRUE(records::save_weapon_record("Rifle", 900, -3, 30, 40, 150, true));
    bool loaded = false;
    // Entries are matched by the name of their Gun object. Both rifles must be filled and
    // refreshed once each, while the pistol between them keeps its defaults.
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
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the load opens the file.
    std::ofstream(folder_ + "/Pistol.dat", std::ios::binary) << "torn";
    std::vector<GunEntry> guns(1);
    guns[0].Gun = engine::GameObject::create("Pistol");
    bool loaded = true;
    records::load_weapon("Pistol", loaded, guns, [](GunEntry&) {});
    EXPECT_FALSE(loaded);
    EXPECT_EQ(warnings(), 1);
    // The torn record is set aside under a numbered name, and the save below can then write a new
    // Pistol.dat.
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/Pistol.dat.unreadable-1"));
    // What the controller does next: write the scene values, read them back.
    ASSERT_TRUE(records::save_weapon_record("Pistol", 0, 50, 12, 10, 80, true));
    records::load_weapon("Pistol", loaded, guns, [](GunEntry&) {});
    EXPECT_TRUE(loaded);
    EXPECT_EQ(guns[0].total_bullets, 50);
}

TEST_F(LoadSteps, ARecordThatCannotBeOpenedIsLeftAloneAndTheSceneValuesServeTheRun) {
    // Neither a folder nor a FIFO is a record file; the FIFO must not hang the start.
    ASSERT_EQ(::mkfifo((folder_ + "/Pistol.dat").c_str(), 0644), 0);
    std::filesystem::create_directory(folder_ + "/Rifle.dat");
    std::vector<GunEntry> guns(2);
    guns[0].Gun = engine::GameObject::create("Pistol");
    guns[1].Gun = engine::GameObject::create("Rifle");
    ::alarm(10);  // a blocking open fails the test instead of hanging the suite
    for (GunEntry& g : guns) {
        // The controller's start-up: load; when nothing loaded, save the scene values, load again.
        const std::string name = g.Gun->name();
        // Set to true for each gun, so a false after the first load is that load's own answer.
        bool loaded = true;
        records::load_weapon(name, loaded, guns, [](GunEntry& e) { ++e.refreshed; });
        EXPECT_FALSE(loaded) << name;
        // The result is deliberately not asserted. The save cannot replace the FIFO or the folder,
        // yet the load after it succeeds with these values, so they have to be kept for the run
        // somewhere other than in the record's file.
        records::save_weapon_record(name, 0, 50, 12, 10, 80, true);
        records::load_weapon(name, loaded, guns, [](GunEntry& e) { ++e.refreshed; });
        EXPECT_TRUE(loaded) << name;
        EXPECT_EQ(g.total_bullets, 50) << name;
        // One refresh, not two: the first load found nothing and so did not call back.
        EXPECT_EQ(g.refreshed, 1) << name;
    }
    ::alarm(0);
    // One warning for each blocked record, although each goes through two loads and a save.
    EXPECT_EQ(warnings(), 2);
    EXPECT_TRUE(engine::log::contains("not a regular file"));
    // Asking for the type does not open the FIFO, so this check cannot block.
    EXPECT_EQ(std::filesystem::status(folder_ + "/Pistol.dat").type(),
              std::filesystem::file_type::fifo);
    EXPECT_TRUE(std::filesystem::is_directory(folder_ + "/Rifle.dat"));
    // Exactly the FIFO and the folder remain; no temporary or set-aside file was left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_),
                            std::filesystem::directory_iterator()),
              2);
}

TEST_F(LoadSteps, MissionLoadMarksOnlyClearedMissionsOfThatName) {
    std::vector<MissionEntry> missions = {{"m1"}, {"m2"}, {"m1"}};
    bool loaded = true;
    records::load_mission("m1", loaded, missions, [](MissionEntry& m) { m.passed = true; });
    EXPECT_FALSE(loaded);

    ASSERT_TRUE(records::save_mission_record("m1", false));
    records::load_mission("m1", loaded, missions, [](MissionEntry& m) { m.passed = true; });
    // loaded tells that a record was read, not that the mission was cleared: a stored false sets
    // it but does not run the callback.
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(missions[0].passed);

    ASSERT_TRUE(records::save_mission_record("m1", true));
    records::load_mission("m1", loaded, missions, [](MissionEntry& m) { m.passed = true; });
    EXPECT_TRUE(missions[0].passed);
    EXPECT_FALSE(missions[1].passed);
    EXPECT_TRUE(missions[2].passed);
    // A weapon file under a mission's name is not a mission record.
    ASSERT_TRUE(records::save_weapon_record("m2", 1, 1, 1, 1, 1, true));
    // loaded is still true from the m1 load, so the false below shows that a record of the wrong
    // kind clears it, just as a missing one does.
    records::load_mission("m2", loaded, missions, [](MissionEntry& m) { m.passed = true; });
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(missions[1].passed);
}

}  // namespace

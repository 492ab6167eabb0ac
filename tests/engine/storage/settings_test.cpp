// The settings store over SQLite: defaults, the null key, persistence, recovery.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/storage/settings.h"
#include "storage_fixture.h"

namespace {
namespace fs = std::filesystem;
using engine::storage::SettingKey;
using engine::storage::Settings;

class SettingsTest : public storagetest::DataFolderTest {
protected:
    std::string db() const { return folder_ + "/settings.db"; }
};

TEST_F(SettingsTest, MissingValuesReadZeroAndEmpty) {
    Settings s(db());
    EXPECT_EQ(s.get_int("health"), 0);
    EXPECT_EQ(s.get_string("Clothes_save"), "");
    EXPECT_EQ(s.get_int(SettingKey::null_key()), 0);
    EXPECT_EQ(s.get_string(SettingKey::null_key()), "");
    // The other kind under a key reads as missing too.
    s.set_string("gdpr", "gdpr");
    s.set_int("Reward", 750);
    EXPECT_EQ(s.get_int("gdpr"), 0);
    EXPECT_EQ(s.get_string("Reward"), "");
    EXPECT_EQ(warnings(), 0);
}

TEST_F(SettingsTest, TheNullKeyIsItsOwnKey) {
    const std::vector<std::string> named = {"", "null", "NULL", "<null>", "score", " ",
                                            std::string("\0", 1)};
    {
        Settings s(db());
        s.set_int(SettingKey::null_key(), 80000);
        for (std::size_t i = 0; i < named.size(); ++i)
            s.set_int(named[i], static_cast<int>(i) + 1);
        EXPECT_EQ(s.get_int(SettingKey::null_key()), 80000);
        EXPECT_EQ(s.get_int(std::optional<std::string>{}), 80000);
        EXPECT_EQ(s.get_int(static_cast<const char*>(nullptr)), 80000);
    }
    Settings again(db());  // and so it stays on disk
    EXPECT_EQ(again.get_int(SettingKey::null_key()), 80000);
    for (std::size_t i = 0; i < named.size(); ++i)
        EXPECT_EQ(again.get_int(named[i]), static_cast<int>(i) + 1) << "key #" << i;
    EXPECT_EQ(warnings(), 0);
    again.remove(SettingKey::null_key());
    EXPECT_EQ(again.get_int(SettingKey::null_key()), 0);
    EXPECT_EQ(again.get_int(""), 1);
}

TEST_F(SettingsTest, ValuesPersistAndKeysAndValuesAreBoundNotSpliced) {
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"Clothes_save", "suit_red"},
        {"it's", "a 'quoted' \"value\""},
        {"x'); DROP TABLE settings; --", "still here"},
        {"\xc3\x9cnicode", "\xe2\x9c\x93"},
        {"nul", std::string("a\0b", 3)},
        {"empty", ""},
    };
    const std::vector<std::pair<std::string, int>> ints = {
        {"health", 250}, {"min", INT_MIN}, {"max", INT_MAX}, {"neg", -1}, {"zero", 0}};
    {
        Settings s(db());
        for (const auto& [k, v] : strings) EXPECT_TRUE(s.set_string(k, v));
        for (const auto& [k, v] : ints) EXPECT_TRUE(s.set_int(k, v));
        s.set_int("replaced", 1);
        s.set_string("replaced", "now a string");
        s.set_int("gone", 5);
        s.remove("gone");
    }
    Settings s(db());
    for (const auto& [k, v] : strings) EXPECT_EQ(s.get_string(k), v) << k;
    for (const auto& [k, v] : ints) EXPECT_EQ(s.get_int(k), v) << k;
    EXPECT_EQ(s.get_string("replaced"), "now a string");
    EXPECT_EQ(s.get_int("replaced"), 0);
    EXPECT_FALSE(s.has("gone"));
    EXPECT_TRUE(s.has("empty"));
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(warnings(), 0);
}

TEST_F(SettingsTest, ACorruptDatabaseIsKeptAsideAndAFreshStoreStarts) {
    const std::string junk(8192, 'j');
    std::ofstream(db(), std::ios::binary) << "SQLite format 3" << junk;
    {
        Settings s(db());
        EXPECT_EQ(warnings(), 1);
        EXPECT_TRUE(s.persistent());
        EXPECT_EQ(s.get_int("health"), 0);
        EXPECT_TRUE(s.set_int("health", 300));
    }
    ASSERT_TRUE(fs::exists(db() + ".corrupt-1"));
    EXPECT_EQ(fs::file_size(db() + ".corrupt-1"), 15 + junk.size());
    Settings s(db());
    EXPECT_EQ(s.get_int("health"), 300);
    EXPECT_EQ(warnings(), 1);
}

TEST_F(SettingsTest, ADatabaseThatCannotBeOpenedIsMovedAside) {
    // Something that is not a file at all sits where the database goes.
    fs::create_directory(db());
    std::ofstream(db() + "/keep.txt") << "mine";
    Settings s(db());
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(s.set_int("stamina", 9));
    EXPECT_TRUE(fs::exists(db() + ".corrupt-1/keep.txt"));
}

TEST_F(SettingsTest, WithNoUsableFolderTheStoreStillWorksForTheRun) {
    Settings s(folder_ + "/no/such/folder/settings.db");
    EXPECT_FALSE(s.persistent());
    EXPECT_GE(warnings(), 1);
    s.set_int(SettingKey::null_key(), 42);
    s.set_string("Clothes_save", "suit");
    EXPECT_EQ(s.get_int(SettingKey::null_key()), 42);
    EXPECT_EQ(s.get_string("Clothes_save"), "suit");
}

TEST_F(SettingsTest, TheSharedStoreFollowsTheDataFolder) {
    engine::storage::settings().set_int("health", 7);
    EXPECT_TRUE(fs::exists(db()));
    const std::string other = folder_ + "/other";
    engine::storage::set_data_folder(other);
    EXPECT_EQ(engine::storage::settings().get_int("health"), 0);
    engine::storage::set_data_folder(folder_);
    EXPECT_EQ(engine::storage::settings().get_int("health"), 7);
}

}  // namespace

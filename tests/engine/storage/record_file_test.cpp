// Record files on disk: paths stay inside the data folder, writes are atomic and failures
// keep the old file, unreadable files are kept aside and reported as missing.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/storage/record_file.h"
#include "storage_fixture.h"

namespace {
namespace fs = std::filesystem;
namespace st = engine::storage;
using st::nrbf::Member;
using st::nrbf::Primitive;

constexpr Member kMembers[] = {{"mission_clear_data", Primitive::Boolean}};
constexpr st::nrbf::Schema kMission{"serialized_data", kMembers};

class RecordFileTest : public storagetest::DataFolderTest {
protected:
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder_)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    void write_raw(const std::string& name, const std::string& bytes) {
        std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
    }
    static bool load(const std::string& name, std::int32_t& cleared) {
        std::int32_t v[1] = {-1};
        bool ok = st::load_record(name, kMission, "NimbusCity", v) == st::RecordRead::Ok;
        cleared = v[0];
        return ok;
    }
};

TEST_F(RecordFileTest, NamesThatCouldLeaveTheFolderAreRefused) {
    for (const char* bad : {"", ".", "..", "../escape", "a/b", "/abs", "a\\b", "..hidden", ".hidden",
                            "a..b", "tab\there", "nl\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(st::valid_record_name(bad));
        EXPECT_EQ(st::record_path(bad), "");
        EXPECT_FALSE(st::save_record(bad, kMission, "NimbusCity", std::vector<std::int32_t>{1}));
        std::int32_t v;
        EXPECT_FALSE(load(bad, v));
    }
    EXPECT_FALSE(st::valid_record_name(std::string(201, 'a')));
    EXPECT_FALSE(st::valid_record_name(std::string("nul\0x", 5)));
    EXPECT_TRUE(fs::is_empty(folder_));
    EXPECT_FALSE(fs::exists(fs::path(folder_).parent_path() / "escape.dat"));

    for (const char* good : {"Pistol", "AK 47", "mission_1", "M4-A1.gold", "\xc3\x9c" "ber"}) {
        SCOPED_TRACE(good);
        EXPECT_TRUE(st::valid_record_name(good));
        EXPECT_EQ(st::record_path(good), folder_ + "/" + good + ".dat");
    }
}

TEST_F(RecordFileTest, WriteReplacesTheFileAndLeavesNoTemporaries) {
    std::int32_t v = -1;
    EXPECT_FALSE(st::record_exists("m1"));
    EXPECT_FALSE(load("m1", v));
    ASSERT_TRUE(st::save_record("m1", kMission, "NimbusCity", std::vector<std::int32_t>{0}));
    ASSERT_TRUE(load("m1", v));
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(st::save_record("m1", kMission, "NimbusCity", std::vector<std::int32_t>{1}));
    ASSERT_TRUE(load("m1", v));
    EXPECT_EQ(v, 1);
    EXPECT_EQ(files(), std::vector<std::string>{"m1.dat"});
    EXPECT_EQ(fs::file_size(folder_ + "/m1.dat"), 140u);
}

TEST_F(RecordFileTest, AFailedWriteWarnsAndKeepsTheOldFile) {
    ASSERT_TRUE(st::save_record("m1", kMission, "NimbusCity", std::vector<std::int32_t>{1}));
    // A file-size limit makes the write fail part way, as a full disk does (and works even
    // when the tests run with rights that ignore folder permissions).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tiny = old;
    tiny.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    bool wrote = st::save_record("m1", kMission, "NimbusCity", std::vector<std::int32_t>{0});
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(engine::log::contains("m1.dat"));
    std::int32_t v = -1;
    ASSERT_TRUE(load("m1", v));
    EXPECT_EQ(v, 1);
    EXPECT_EQ(files(), std::vector<std::string>{"m1.dat"});

    // A folder that has vanished: the write is refused, nothing crashes.
    fs::remove_all(folder_);
    EXPECT_FALSE(st::save_record("m2", kMission, "NimbusCity", std::vector<std::int32_t>{0}));
    EXPECT_EQ(warnings(), 2);
}

TEST_F(RecordFileTest, UnreadableFilesAreKeptAsideAndReadAsMissing) {
    write_raw("m1.dat", "not a record");
    std::int32_t v;
    EXPECT_FALSE(load("m1", v));
    EXPECT_EQ(warnings(), 1);
    EXPECT_EQ(files(), std::vector<std::string>{"m1.dat.unreadable-1"});
    EXPECT_FALSE(st::record_exists("m1"));

    // The caller then writes fresh values, which read back; a second bad file gets its own name.
    ASSERT_TRUE(st::save_record("m1", kMission, "NimbusCity", std::vector<std::int32_t>{1}));
    ASSERT_TRUE(load("m1", v));
    write_raw("m1.dat", "");
    EXPECT_FALSE(load("m1", v));
    EXPECT_EQ(files(), (std::vector<std::string>{"m1.dat.unreadable-1", "m1.dat.unreadable-2"}));
    EXPECT_EQ(warnings(), 2);
}

TEST_F(RecordFileTest, OversizedFilesAreUnreadableWithoutBeingLoaded) {
    auto good = st::nrbf::write(kMission, "NimbusCity", std::vector<std::int32_t>{1});
    std::string big(good.begin(), good.end());
    big.resize(st::kMaxRecordBytes + 10, '\0');
    write_raw("m1.dat", big);
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(st::read_record_file("m1", bytes), st::RecordRead::Unreadable);
    EXPECT_TRUE(bytes.empty());
    // A folder where the record should be is not a record either.
    fs::create_directory(folder_ + "/m2.dat");
    EXPECT_EQ(st::read_record_file("m2", bytes), st::RecordRead::Unreadable);
}

TEST_F(RecordFileTest, TemporariesLeftByACrashAreSweptAway) {
    write_raw(".m1.dat.tmp-99999-0", "torn");
    engine::storage::set_data_folder(folder_);  // as on the next start
    ASSERT_TRUE(st::save_record("m1", kMission, "NimbusCity", std::vector<std::int32_t>{1}));
    EXPECT_EQ(files(), std::vector<std::string>{"m1.dat"});
}

}  // namespace

// Record files on disk: paths stay inside the data folder, writes are atomic and failures
// keep the old file, unreadable files are kept aside and reported as missing.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The game may write the same record every frame: the same bytes leave the file alone (the
// same file, not rewritten), different ones replace it.
TEST_F(RecordFileTest, TheSameBytesAgainLeaveTheFileAsItIs) {
    const std::string path = folder_ + "/m1.dat";
    ASSERT_TRUE(st::save_record("m1", kMission, "NimbusCity", std::vector<std::int32_t>{1}));
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_TRUE(st::save_record("m1", kMission, "NimbusCity", std::vector<std::int32_t>{1}));
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "rewritten through a new file";

    // Same length, one byte different: replaced.
    ASSERT_TRUE(st::save_record("m1", kMission, "NimbusCity", std::vector<std::int32_t>{0}));
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    std::int32_t v = -1;
    ASSERT_TRUE(load("m1", v));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(files(), std::vector<std::string>{"m1.dat"});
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
}

// What can sit at a record's path and exist without being readable.
struct Unopenable {
    const char* what;
    const char* reason;  // in the warning
    // Makes it at `path`, in a child process; "" or why the row cannot run here.
    std::string (*make)(const std::string& folder, const std::string& path);
};

const Unopenable kUnopenable[] = {
    {"permission denied", "Permission denied",
     [](const std::string& folder, const std::string& path) {
         if (!st::save_record("m1", kMission, "NimbusCity", std::vector<std::int32_t>{1}))
             return std::string("cannot write the record");
         ::chmod(path.c_str(), 0);
         // The folder stays writable: only the code keeps the file from being replaced.
         ::chmod(folder.c_str(), 0777);
         return storagetest::obey_permissions();
     }},
    {"a FIFO", "not a regular file",
     [](const std::string&, const std::string& path) {
         return ::mkfifo(path.c_str(), 0644) == 0 ? std::string() : std::string("mkfifo failed");
     }},
    {"a folder", "not a regular file",
     [](const std::string&, const std::string& path) {
         return ::mkdir(path.c_str(), 0755) == 0 ? std::string() : std::string("mkdir failed");
     }},
};

TEST_F(RecordFileTest, ARecordThatCannotBeOpenedIsLeftAloneAndItsWritesAreHeld) {
    const std::string path = folder_ + "/m1.dat";
    std::vector<std::string> skipped;
    for (const Unopenable& u : kUnopenable) {
        SCOPED_TRACE(u.what);
        const std::string folder = folder_;
        storagetest::expect_in_child(u.what, [&](storagetest::ChildReport& r) {
            if (std::string why = u.make(folder, path); !why.empty()) return r.skip(why);
            engine::log::clear();
            ::alarm(10);  // a blocking open fails the row instead of hanging the suite
            std::int32_t v = -1;
            CHILD_CHECK(r, !load("m1", v));
            CHILD_CHECK(r, warnings() == 1);
            CHILD_CHECK(r, engine::log::contains(u.reason));
            // The caller writes its fresh values: held for the run, read back, not written.
            CHILD_CHECK(r, !st::save_record("m1", kMission, "NimbusCity", std::vector<std::int32_t>{0}));
            CHILD_CHECK(r, load("m1", v) && v == 0);
            CHILD_CHECK(r, warnings() == 1);
            ::alarm(0);
        }, skipped);
        EXPECT_EQ(files(), std::vector<std::string>{"m1.dat"});
        struct stat s;
        ASSERT_EQ(::lstat(path.c_str(), &s), 0);
        if (S_ISREG(s.st_mode)) {
            ::chmod(path.c_str(), 0644);
            std::int32_t v = -1;
            EXPECT_TRUE(load("m1", v));
            EXPECT_EQ(v, 1) << "the record was written over";
        }
        fs::remove_all(path);
        ::chmod(folder_.c_str(), 0700);
    }
    SKIP_IF_ANY(skipped);
}

TEST_F(RecordFileTest, TemporariesLeftByACrashAreSweptAway) {
    write_raw(".m1.dat.tmp-99999-0", "torn");
    engine::storage::set_data_folder(folder_);  // as on the next start
    ASSERT_TRUE(st::save_record("m1", kMission, "NimbusCity", std::vector<std::int32_t>{1}));
    EXPECT_EQ(files(), std::vector<std::string>{"m1.dat"});
}

}  // namespace

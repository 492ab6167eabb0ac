// The settings store over SQLite: defaults, the null key, persistence, recovery.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/storage/settings.h"
#include "storage_fixture.h"

namespace {
namespace fs = std::filesystem;
using engine::storage::SettingKey;
using engine::storage::Settings;

// Most tests write through one Settings object, let it close at the end of a block, then read
// through a second one on the same path, so a value kept only in memory cannot pass for a saved
// one. The failure tests damage, block or lock the file in between and check three things
// together: what the getters return, whether persistent() holds, and how many warnings were
// logged. Conditions that need dropped rights or private mounts run in a forked child, which sends
// its failed checks back as text.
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
    // The getters do not convert: "gdpr" holds text, so its int reads 0, and 750 does not come
    // back as "750".
    s.set_int("Reward", 750);
    EXPECT_EQ(s.get_int("gdpr"), 0);
    EXPECT_EQ(s.get_string("Reward"), "");
    // A missing value is an ordinary answer, not a failure, so it must not be logged.
    EXPECT_EQ(warnings(), 0);
}

TEST_F(SettingsTest, TheNullKeyIsItsOwnKey) {
    // Names that a null key might be confused with if it were stored as text. The one-byte NUL
    // name needs its explicit length; without it the constructor stops at the NUL and repeats the
    // "" entry.
    const std::vector<std::string> named = {"", "null", "NULL", "<null>", "score", " ",
                                            std::string("\0", 1)};
    {
        Settings s(db());
        s.set_int(SettingKey::null_key(), 80000);
        // Written after the null key, so a name that shared its row would overwrite 80000. The
        // values run from 1 for "" to 7 for the NUL name: all different and none 0, so both a
        // clash and a missing row show up.
        for (std::size_t i = 0; i < named.size(); ++i)
            s.set_int(named[i], static_cast<int>(i) + 1);
        EXPECT_EQ(s.get_int(SettingKey::null_key()), 80000);
        // An empty optional and a null char pointer must reach the same key as null_key().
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
    // Opened while `again` is still alive, so the remove has to be in the file already and cannot
    // be waiting for a close.
    Settings reopened(db());  // the remove took the null key's row, not the "" key's
    EXPECT_FALSE(reopened.has(SettingKey::null_key()));
    EXPECT_EQ(reopened.get_int(""), 1);
}

TEST_F(SettingsTest, ValuesPersistAndKeysAndValuesAreBoundNotSpliced) {
    // Quotes and statement text would break or change the SQL if pasted into it. The "nul" value
    // is three bytes long, so code that measured it as a C string would bring back just "a".
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"Clothes_save", "suit_red"},
        {"it's", "a 'quoted' \"value\""},
        {"x'); DROP TABLE settings; --", "still here"},
        {"\xc3\x9cnicode", "\xe2\x9c\x93"},
        {"nul", std::string("a\0b", 3)},
        {"empty", ""},
    };
    // The two limits reveal any narrowing on the way to disk and back.
    const std::vector<std::pair<std::string, int>> ints = {
        {"health", 250}, {"min", INT_MIN}, {"max", INT_MAX}, {"neg", -1}, {"zero", 0}};
    {
        Settings s(db());
        for (const auto& [k, v] : strings) EXPECT_TRUE(s.set_string(k, v));
        for (const auto& [k, v] : ints) EXPECT_TRUE(s.set_int(k, v));
        // One key holds one value of one kind: the later string replaces the int, which then reads
        // 0 instead of 1.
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
    // get_string gives "" for a missing key as well, so has() is what proves that the empty string
    // was stored.
    EXPECT_TRUE(s.has("empty"));
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(warnings(), 0);
}

TEST_F(SettingsTest, ACorruptDatabaseIsKeptAsideAndAFreshStoreStarts) {
    const std::string junk(8192, 'j');
    // The text is 15 bytes, while a real SQLite header has a zero byte after it; here a 'j'
    // follows, so this is no database. The temporary stream closes at the end of the statement,
    // which puts the bytes on disk before the store opens.
    std::ofstream(db(), std::ios::binary) << "SQLite format 3" << junk;
    {
        Settings s(db());
        // Checked before any get or set: opening alone finds the damage and reports it.
        EXPECT_EQ(warnings(), 1);
        EXPECT_TRUE(s.persistent());
        EXPECT_EQ(s.get_int("health"), 0);
        EXPECT_TRUE(s.set_int("health", 300));
    }
    ASSERT_TRUE(fs::exists(db() + ".corrupt-1"));
    // 15 + 8192 = 8207 bytes: the damaged file is kept whole.
    EXPECT_EQ(fs::file_size(db() + ".corrupt-1"), 15 + junk.size());
    Settings s(db());
    EXPECT_EQ(s.get_int("health"), 300);
    // Still the one warning from the first open, as the fresh store reopens without trouble.
    EXPECT_EQ(warnings(), 1);
}

TEST_F(SettingsTest, ADatabaseThatCannotBeOpenedIsLeftAsItIs) {
    // Something that is not a file at all sits where the database goes: not a corrupt
    // database, so it is not moved; the run keeps its settings in memory.
    fs::create_directory(db());
    // This file shows afterwards that the folder was neither emptied nor replaced.
    std::ofstream(db() + "/keep.txt") << "mine";
    Settings s(db());
    EXPECT_FALSE(s.persistent());
    // False means not saved to disk; the value is still readable from this object.
    EXPECT_FALSE(s.set_int("stamina", 9));
    EXPECT_EQ(s.get_int("stamina"), 9);
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(fs::exists(db() + "/keep.txt"));
    EXPECT_FALSE(fs::exists(db() + ".corrupt-1"));
}

// Another process holding the database: runs `sql` on it there, then waits until released.
class Holder {
public:
    // Returns once the child has reported, so holding() is settled from then on. `ready` carries
    // one byte, 'y' or 'n'; `release` carries no data, and closing its write end is the signal to
    // let go.
    Holder(const std::string& db, const char* sql) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        // The child has to close its own copy of release[1], or its read below would never see end
        // of file and release() would wait forever.
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            // Left open until the process ends, because closing the connection would drop the
            // lock.
            sqlite3* h = nullptr;
            char ok = sqlite3_open(db.c_str(), &h) == SQLITE_OK &&
                              sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK
                          ? 'y'
                          : 'n';
            if (::write(ready[1], &ok, 1) != 1) _exit(1);
            char c;
            while (::read(release[0], &c, 1) > 0) {
            }
            // _exit skips the exit handlers and static destructors inherited from the test
            // process.
            _exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_fd_ = release[1];
        char ok = 'n';
        // A child that dies before reporting gives a read of 0 bytes, which counts as not holding.
        holding_ = ::read(ready[0], &ok, 1) == 1 && ok == 'y';
        ::close(ready[0]);
    }
    ~Holder() { release(); }
    bool holding() const { return holding_; }
    // The pipe is closed before the wait; the other way round, parent and child would wait for
    // each other. Once waitpid returns the child is gone and its locks with it. Both fields go
    // back to -1, so the destructor can call this again after an explicit release.
    void release() {
        if (release_fd_ >= 0) ::close(release_fd_);
        release_fd_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_fd_ = -1;
    bool holding_ = false;
};

// Ways a healthy store can be out of reach for writing. Each row runs in a child process, so
// that given-up rights and private mounts end with it.
struct Denial {
    const char* what;
    // Before the first run writes the store; "" or why the row cannot run here.
    std::string (*before)(const std::string& folder);
    // After it: takes write access away; "" or why the row cannot run here.
    std::string (*deny)(const std::string& folder);
    // Gives write access back, for the rows that can.
    void (*undo)(const std::string& folder);
};

// The rows are plain function pointers and cannot capture anything, so deny and undo pass the
// holder to each other through this static.
std::unique_ptr<Holder>& lock_holder() {
    static std::unique_ptr<Holder> h;
    return h;
}

const Denial kDenials[] = {
    {"read-only folder", nullptr,
     [](const std::string& folder) {
         ::chmod((folder + "/settings.db").c_str(), 0444);
         ::chmod(folder.c_str(), 0555);
         // Rights are given up last, since a child that is no longer root could not change the
         // mode of files root owns.
         return storagetest::obey_permissions();
     },
     nullptr},
    {"read-only file in a writable folder", nullptr,
     [](const std::string& folder) {
         ::chmod((folder + "/settings.db").c_str(), 0444);
         ::chmod(folder.c_str(), 0777);
         // With the folder at 0777 the file could still be renamed or replaced, so it stays in
         // place only if the store chooses to leave it.
         return storagetest::obey_permissions();
     },
     nullptr},
    {"full disk",
     [](const std::string& folder) {
         // The mount must come after the private mount table and before the first store is
         // written, because it hides whatever the folder held. Of the 256 KB, the later filler
         // leaves less than 32 KB free.
         std::string why = storagetest::private_mounts();
         return why.empty() ? storagetest::mount_small_disk(folder, 256 * 1024) : why;
     },
     [](const std::string& folder) { return storagetest::fill_disk(folder + "/filler", 32 * 1024); },
     [](const std::string& folder) { ::unlink((folder + "/filler").c_str()); }},
    {"locked by another process", nullptr,
     [](const std::string& folder) {
         lock_holder() = std::make_unique<Holder>(
             folder + "/settings.db", "PRAGMA locking_mode=EXCLUSIVE; SELECT count(*) FROM settings;");
         return lock_holder()->holding() ? std::string() : std::string("the lock holder failed");
     },
     [](const std::string&) { lock_holder().reset(); }},
};

TEST_F(SettingsTest, AStoreThatCannotBeWrittenIsReadAndNeverMovedAside) {
    std::vector<std::string> skipped;
    for (const Denial& d : kDenials) {
        SCOPED_TRACE(d.what);
        // Each row starts from an empty folder that the test may write.
        ::chmod(folder_.c_str(), 0700);
        // A child's mounts end with it but its mode changes do not, so the chmod above has to come
        // before these deletions.
        for (const auto& e : fs::directory_iterator(folder_)) fs::remove_all(e.path());
        const std::string folder = folder_;
        storagetest::expect_in_child(d.what, [&](storagetest::ChildReport& r) {
            const std::string db = folder + "/settings.db";
            if (d.before) {
                if (std::string why = d.before(folder); !why.empty()) return r.skip(why);
            }
            {
                // Closed at the end of the block, so the values are on disk and this connection
                // holds no lock when access is taken away.
                Settings first(db);
                first.set_int(SettingKey::null_key(), 12345);
                first.set_string("Clothes_save", "suit_red");
                CHILD_CHECK(r, first.persistent());
            }
            if (std::string why = d.deny(folder); !why.empty()) return r.skip(why);
            engine::log::clear();
            {
                Settings s(db);
                CHILD_CHECK(r, s.get_int(SettingKey::null_key()) == 12345);
                CHILD_CHECK(r, s.get_string("Clothes_save") == "suit_red");
                CHILD_CHECK(r, !s.persistent());
                // Held in memory for the run.
                CHILD_CHECK(r, !s.set_int(SettingKey::null_key(), 99));
                CHILD_CHECK(r, s.get_int(SettingKey::null_key()) == 99);
                // A remove is held like a write: the key disappears for this object while its row
                // stays on disk, as the final reads confirm.
                CHILD_CHECK(r, !s.remove("Clothes_save"));
                CHILD_CHECK(r, !s.has("Clothes_save"));
                CHILD_CHECK(r, warnings() == 1);
                // On a wrong count, each log line goes into the report, as the parent cannot see
                // the child's log.
                if (warnings() != 1)
                    for (const auto& l : engine::log::lines()) r.check(false, "log: " + l.text);
            }
            for (const auto& e : fs::directory_iterator(folder))
                CHILD_CHECK(r, e.path().filename().string().find("corrupt") == std::string::npos);
            if (d.undo) d.undo(folder);
            // 12345 rather than 99: held changes end with the object that held them and do not
            // reach the file later.
            Settings again(db);
            CHILD_CHECK(r, again.get_int(SettingKey::null_key()) == 12345);
            CHILD_CHECK(r, again.get_string("Clothes_save") == "suit_red");
            // Rows without an undo are still denied here, so persistent() is checked just for
            // those that got access back.
            if (d.undo) CHILD_CHECK(r, again.persistent());
        }, skipped);
    }
    SKIP_IF_ANY(skipped);
}

TEST_F(SettingsTest, ALockReleasedWithinTheBusyTimeoutIsWaitedFor) {
    { Settings(db()).set_int("health", 250); }
    auto holder = std::make_unique<Holder>(
        db(), "PRAGMA locking_mode=EXCLUSIVE; SELECT count(*) FROM settings;");
    // Checked before the thread starts, since returning early with a joinable thread would
    // terminate the program.
    ASSERT_TRUE(holder->holding());
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder->release();
    });
    Settings s(db());
    // Joined before `holder` is destroyed, because its destructor calls release() too and uses the
    // same fields.
    release.join();
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(s.get_int("health"), 250);
    EXPECT_EQ(warnings(), 0);
}

TEST_F(SettingsTest, AWriteRefusedDuringTheRunWarnsOnceAndHoldsTheRest) {
    Settings s(db());
    ASSERT_TRUE(s.set_int("health", 250));
    {
        // Another writer keeps the database past the busy timeout.
        Holder writer(db(), "BEGIN IMMEDIATE;");
        ASSERT_TRUE(writer.holding());
        EXPECT_FALSE(s.set_int("stamina", 40));
        // Started after the first refusal, which did wait for the lock, so it times the second
        // write alone.
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(s.set_int("health", 500));  // held: no second wait
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
    }
    // The writer is gone by now, yet the store does not return to writing during this run.
    EXPECT_FALSE(s.persistent());
    EXPECT_EQ(s.get_int("health"), 500);
    EXPECT_EQ(s.get_int("stamina"), 40);
    EXPECT_EQ(warnings(), 1);
    Settings again(db());
    EXPECT_EQ(again.get_int("health"), 250);
    EXPECT_FALSE(again.has("stamina"));
}

TEST_F(SettingsTest, WithNoUsableFolderTheStoreStillWorksForTheRun) {
    // SQLite can create a missing database file but not the folders above it.
    Settings s(folder_ + "/no/such/folder/settings.db");
    EXPECT_FALSE(s.persistent());
    EXPECT_EQ(warnings(), 1);
    s.set_int(SettingKey::null_key(), 42);
    s.set_string("Clothes_save", "suit");
    EXPECT_EQ(s.get_int(SettingKey::null_key()), 42);
    EXPECT_EQ(s.get_string("Clothes_save"), "suit");
}

TEST_F(SettingsTest, TheSharedStoreFollowsTheDataFolder) {
    // settings() is called afresh after each folder change. The 0 shows that nothing is carried
    // into the new folder, and the 7 that the first folder's value was saved there.
    engine::storage::settings().set_int("health", 7);
    EXPECT_TRUE(fs::exists(db()));
    const std::string other = folder_ + "/other";
    engine::storage::set_data_folder(other);
    EXPECT_EQ(engine::storage::settings().get_int("health"), 0);
    engine::storage::set_data_folder(folder_);
    EXPECT_EQ(engine::storage::settings().get_int("health"), 7);
}

}  // namespace

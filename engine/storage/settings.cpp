#include "engine/storage/settings.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"

namespace engine::storage {
namespace {

// A null pointer would bind SQL NULL; an empty name must bind as "".
const char* text_of(std::string_view s) { return s.data() ? s.data() : ""; }

const std::string& empty_string() {
    static const std::string e;
    return e;
}

// Long enough for another process's commit to finish; short enough not to stall a start.
constexpr int kBusyTimeoutMs = 2000;

bool exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// The null key is stored with is_null = 1 and an empty name, so it can never meet a named
// key (those all have is_null = 0), "" included.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    " is_null INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " value NOT NULL,"
    " PRIMARY KEY (is_null, name)) WITHOUT ROWID";

// A read-only connection that takes no locks and reads no journal, for a file that cannot
// change while it is read. The path is escaped: '?', '#' and '%' mean something in a URI.
std::string immutable_uri(const std::string& path) {
    std::error_code ec;
    std::string abs = std::filesystem::absolute(path, ec).string();
    if (ec) abs = path;
    std::string uri = "file://";
    for (char ch : abs) {
        if (ch == '?' || ch == '#' || ch == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(ch));
            uri += hex;
        } else {
            uri += ch;
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

Settings::Settings(std::string database_path) : path_(std::move(database_path)) {
    std::optional<Failure> f = open_writable();
    if (!f) return;
    close_database();
    values_.clear();
    null_value_.reset();
    if (!f->corrupt) {
        std::optional<Failure> r = read_without_writing(*f);
        if (!r) {
            log::warning("settings: cannot write " + path_ + " (" + f->why +
                         "); the saved settings are read and this run's changes are kept in "
                         "memory only");
            return;
        }
        values_.clear();
        null_value_.reset();
        if (!r->corrupt) {
            log::warning(exists(path_)
                             ? "settings: cannot read " + path_ + " (" + r->why +
                                   "); it is left as it is and this run starts with empty "
                                   "settings that will not be kept"
                             : "settings: cannot create " + path_ + " (" + f->why +
                                   "); settings will not be kept after this run");
            return;
        }
        f = r;
    }
    move_aside(f->why);
    f = open_writable();
    if (!f) return;
    close_database();
    values_.clear();
    null_value_.reset();
    log::warning("settings: cannot create " + path_ + " (" + f->why +
                 "); settings will not be kept after this run");
}

Settings::~Settings() { close_database(); }

Settings::Failure Settings::failure(int rc, std::string why) const {
    const int primary = rc & 0xff;
    Failure f;
    f.code = primary;
    f.corrupt = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    f.why = !why.empty() ? std::move(why) : db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return f;
}

std::optional<Settings::Failure> Settings::open_writable() {
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return failure(rc);
    // Another process may hold the database for a moment; wait for it before giving up.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // SQLite opens a file it may not write for reading instead, without an error.
    if (sqlite3_db_readonly(db_, "main") == 1) return failure(SQLITE_READONLY, "it opens only for reading");
    // WAL with FULL synchronisation: every commit is flushed to disk before it returns.
    if ((rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr,
                           nullptr, nullptr)) != SQLITE_OK)
        return failure(rc);
    if ((rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) return failure(rc);
    if ((rc = sqlite3_prepare_v2(db_,
                                 "INSERT OR REPLACE INTO settings (is_null, name, value) VALUES (?, ?, ?)",
                                 -1, &put_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE is_null = ? AND name = ?", -1, &del_,
                                 nullptr)) != SQLITE_OK)
        return failure(rc);
    return load_all();
}

std::optional<Settings::Failure> Settings::read_without_writing(const Failure& why_not_writable) {
    // A lock that outlasted the busy timeout blocks an ordinary reader just as long.
    std::optional<Failure> f;
    if (why_not_writable.code != SQLITE_BUSY && why_not_writable.code != SQLITE_LOCKED) {
        f = read_only(path_, SQLITE_OPEN_READONLY);
        if (!f || f->corrupt) return f;
    }
    // An ordinary reader needs the journal's index file, which a read-only folder or a full
    // disk cannot give it. When the journal holds nothing, the database file alone is the whole
    // store and can be read as an unchanging file, without locks or index.
    struct stat st;
    const std::string journal = path_ + "-wal";
    if (::stat(journal.c_str(), &st) == 0 && st.st_size > 0) return f ? f : why_not_writable;
    std::optional<Failure> g = read_only(immutable_uri(path_), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    // Read without locks, damage may be another writer at work: never grounds to move it.
    if (g) g->corrupt = false;
    return g;
}

std::optional<Settings::Failure> Settings::read_only(const std::string& where, int flags) {
    std::optional<Failure> f;
    int rc = sqlite3_open_v2(where.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        f = failure(rc);
    } else {
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        sqlite3_stmt* table = nullptr;
        rc = sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'settings'",
                                -1, &table, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(table);
        sqlite3_finalize(table);
        if (rc == SQLITE_ROW) f = load_all();
        else if (rc != SQLITE_DONE) f = failure(rc);  // SQLITE_DONE: a database with no settings yet
    }
    close_database();
    return f;
}

std::optional<Settings::Failure> Settings::load_all() {
    values_.clear();
    null_value_.reset();
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return failure(rc);
    rc = sqlite3_step(check);
    std::string verdict;
    if (rc == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        verdict = t ? t : "";
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return failure(rc);
    if (verdict != "ok") {
        Failure f = failure(SQLITE_CORRUPT, "integrity check: " + verdict);
        return f;
    }

    sqlite3_stmt* all = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT is_null, name, value FROM settings", -1, &all, nullptr);
    if (rc != SQLITE_OK) {
        // A settings table of another layout: some other program's database.
        Failure f = failure(rc);
        f.corrupt = f.corrupt || f.code == SQLITE_ERROR;
        return f;
    }
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
        Value v;
        int type = sqlite3_column_type(all, 2);
        if (type == SQLITE_INTEGER) {
            v.i = static_cast<std::int32_t>(sqlite3_column_int64(all, 2));
        } else if (type == SQLITE_TEXT) {
            v.is_int = false;
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(all, 2));
            v.s.assign(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(all, 2)));
        } else {
            continue;  // not a value we write; ignore rather than lose the whole store
        }
        if (sqlite3_column_int(all, 0) != 0) {
            null_value_ = std::move(v);
        } else {
            const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(all, 1));
            values_[std::string(n ? n : "", static_cast<std::size_t>(sqlite3_column_bytes(all, 1)))] =
                std::move(v);
        }
    }
    sqlite3_finalize(all);
    if (rc != SQLITE_DONE) return failure(rc);
    return std::nullopt;
}

void Settings::close_database() {
    if (put_) sqlite3_finalize(put_);
    if (del_) sqlite3_finalize(del_);
    put_ = del_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Settings::move_aside(const std::string& why) {
    close_database();
    if (!exists(path_)) {
        log::warning("settings: cannot open " + path_ + " (" + why + ")");
        return;
    }
    std::string aside;
    for (int n = 1; n < 10000; ++n) {
        aside = path_ + ".corrupt-" + std::to_string(n);
        if (!exists(aside)) break;
    }
    bool moved = std::rename(path_.c_str(), aside.c_str()) == 0;
    if (moved) {
        // The journal belongs with the file it journals; the shared-memory index is rebuilt.
        if (exists(path_ + "-wal")) std::rename((path_ + "-wal").c_str(), (aside + "-wal").c_str());
        std::remove((path_ + "-shm").c_str());
    }
    log::warning("settings: " + path_ + " is unreadable (" + why + "); " +
                 (moved ? "kept as " + aside + ", " : std::string("could not move it aside, ")) +
                 "starting with fresh settings");
}

const Settings::Value* Settings::find(SettingKey key) const {
    if (key.is_null()) return null_value_ ? &*null_value_ : nullptr;
    auto it = values_.find(key.name());
    return it == values_.end() ? nullptr : &it->second;
}

std::int32_t Settings::get_int(SettingKey key) const {
    const Value* v = find(key);
    return v && v->is_int ? v->i : 0;
}

const std::string& Settings::get_string(SettingKey key) const {
    const Value* v = find(key);
    return v && !v->is_int ? v->s : empty_string();
}

bool Settings::has(SettingKey key) const { return find(key) != nullptr; }

void Settings::hold_from_now(std::string_view what) {
    log::warning("settings: cannot " + std::string(what) + " in " + path_ + " (" +
                 sqlite3_errmsg(db_) + "); this run's changes from now on are kept in memory only");
    close_database();
}

bool Settings::write(SettingKey key, const Value& v) {
    // Memory first: the run goes on with the value even if the disk refuses it.
    if (key.is_null()) {
        null_value_ = v;
    } else {
        auto it = values_.find(key.name());
        if (it == values_.end()) values_.emplace(std::string(key.name()), v);
        else it->second = v;
    }
    if (!db_) return false;
    // One statement in autocommit mode is one transaction; every key and value is bound.
    sqlite3_reset(put_);
    sqlite3_bind_int(put_, 1, key.is_null() ? 1 : 0);
    sqlite3_bind_text(put_, 2, text_of(key.name()), static_cast<int>(key.name().size()), SQLITE_STATIC);
    if (v.is_int) sqlite3_bind_int(put_, 3, v.i);
    else sqlite3_bind_text(put_, 3, text_of(v.s), static_cast<int>(v.s.size()), SQLITE_STATIC);
    int rc = sqlite3_step(put_);
    sqlite3_reset(put_);
    sqlite3_clear_bindings(put_);
    if (rc != SQLITE_DONE) {
        hold_from_now("save \"" + std::string(key.is_null() ? "<null>" : key.name()) + "\"");
        return false;
    }
    return true;
}

bool Settings::set_int(SettingKey key, std::int32_t value) {
    Value v;
    v.i = value;
    return write(key, v);
}

bool Settings::set_string(SettingKey key, std::string_view value) {
    Value v;
    v.is_int = false;
    v.s.assign(value);
    return write(key, v);
}

bool Settings::remove(SettingKey key) {
    if (key.is_null()) {
        null_value_.reset();
    } else {
        auto it = values_.find(key.name());
        if (it != values_.end()) values_.erase(it);
    }
    if (!db_) return false;
    sqlite3_reset(del_);
    sqlite3_bind_int(del_, 1, key.is_null() ? 1 : 0);
    sqlite3_bind_text(del_, 2, text_of(key.name()), static_cast<int>(key.name().size()), SQLITE_STATIC);
    int rc = sqlite3_step(del_);
    sqlite3_reset(del_);
    sqlite3_clear_bindings(del_);
    if (rc != SQLITE_DONE) {
        hold_from_now("delete a key");
        return false;
    }
    return true;
}

namespace {
std::unique_ptr<Settings>& global() {
    static std::unique_ptr<Settings> s;
    return s;
}
}  // namespace

Settings& settings() {
    auto& s = global();
    if (!s) s = std::make_unique<Settings>(data_folder() + "/settings.db");
    return *s;
}

void close_settings() { global().reset(); }

}  // namespace engine::storage

#include "engine/storage/settings.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>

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

}  // namespace

Settings::Settings(std::string database_path) : path_(std::move(database_path)) {
    if (open_file()) return;
    move_aside(db_ ? sqlite3_errmsg(db_) : "cannot open");
    close_database();
    values_.clear();
    null_value_.reset();
    if (open_file()) return;
    close_database();
    values_.clear();
    log::warning("settings: cannot create " + path_ + "; settings will not be kept after this run");
    open_database(":memory:");
    persistent_ = false;
}

Settings::~Settings() { close_database(); }

bool Settings::open_database(const std::string& where) {
    int rc = sqlite3_open_v2(where.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return false;
    sqlite3_busy_timeout(db_, 2000);
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO settings (is_null, name, value) VALUES (?, ?, ?)",
                           -1, &put_, nullptr) != SQLITE_OK)
        return false;
    if (sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE is_null = ? AND name = ?", -1, &del_,
                           nullptr) != SQLITE_OK)
        return false;
    return true;
}

bool Settings::open_file() {
    if (!open_database(path_)) return false;
    // WAL with FULL synchronisation: every commit is flushed to disk before it returns.
    char* err = nullptr;
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                     &err) != SQLITE_OK) {
        sqlite3_free(err);
        return false;
    }
    if (!load_all()) return false;
    persistent_ = true;
    return true;
}

bool Settings::load_all() {
    values_.clear();
    null_value_.reset();
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) return false;
    bool ok = sqlite3_step(check) == SQLITE_ROW &&
              std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (!ok) return false;

    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT is_null, name, value FROM settings", -1, &all, nullptr) !=
        SQLITE_OK)
        return false;
    int rc;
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
    return rc == SQLITE_DONE;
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

bool Settings::write(SettingKey key, const Value& v) {
    // Memory first: the run goes on with the value even if the disk refuses it.
    if (key.is_null()) {
        null_value_ = v;
    } else {
        auto it = values_.find(key.name());
        if (it == values_.end()) values_.emplace(std::string(key.name()), v);
        else it->second = v;
    }
    if (!put_) return false;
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
        log::warning("settings: cannot save \"" + std::string(key.is_null() ? "<null>" : key.name()) +
                     "\": " + sqlite3_errmsg(db_));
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
    if (!del_) return false;
    sqlite3_reset(del_);
    sqlite3_bind_int(del_, 1, key.is_null() ? 1 : 0);
    sqlite3_bind_text(del_, 2, text_of(key.name()), static_cast<int>(key.name().size()), SQLITE_STATIC);
    int rc = sqlite3_step(del_);
    sqlite3_reset(del_);
    sqlite3_clear_bindings(del_);
    if (rc != SQLITE_DONE) {
        log::warning("settings: cannot delete a key: " + std::string(sqlite3_errmsg(db_)));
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

#pragma once
// The settings store: integers and strings by key, in one SQLite database
// ("settings.db" in the data folder).
//
// - Reads never fail and never touch the disk: a missing int reads 0, a missing string "".
//   They come from an in-memory copy kept in step with the database (several components
//   read the money balance every frame).
// - Each write is one transaction that is durable when it returns (WAL journal with
//   synchronous=FULL: the commit is flushed before the call returns).
// - A key holds one value: writing an int replaces a string under the same key and the other
//   way round; reading the other kind gives 0 or "".
// - The null key (what an unassigned string key stands for) is one fixed key of its own,
//   distinct from "" and from every named key.
// - Only a database that opens and fails its integrity check (or is not a database at all) is
//   corrupt: it is moved aside ("settings.db.corrupt-N", kept), a warning is logged and a
//   fresh store starts, so the game always starts.
// - A database that cannot be written (read-only folder or file, full disk, locked by another
//   process past the busy timeout) is never moved: it is read if it can be read, one warning
//   is logged, and this run's writes are held in memory only. One that cannot even be read is
//   left as it is and the run starts with empty settings, likewise held in memory.
// - A write the database refuses during the run (disk full...) logs one warning; from then on
//   writes are held in memory for the rest of the run, so what is on disk stays one
//   consistent earlier state instead of a mix of saved and lost changes.
// Game thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::storage {

// A key as the game passes it: a name, or null (an unassigned string). Non-owning: it lives
// for the call only.
class SettingKey {
public:
    SettingKey(const char* name) : null_(name == nullptr), name_(name ? name : "") {}
    SettingKey(const std::string& name) : name_(name) {}
    SettingKey(std::string_view name) : name_(name) {}
    SettingKey(const std::optional<std::string>& name)
        : null_(!name.has_value()), name_(name ? std::string_view(*name) : std::string_view()) {}
    SettingKey(std::nullopt_t) : null_(true) {}
    static SettingKey null_key() { return SettingKey(std::nullopt); }

    bool is_null() const { return null_; }
    std::string_view name() const { return name_; }

private:
    bool null_ = false;
    std::string_view name_;
};

class Settings {
public:
    // Opens (or creates, or recovers) the database at `database_path`.
    explicit Settings(std::string database_path);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    std::int32_t get_int(SettingKey key) const;
    // Valid until the next write to this store.
    const std::string& get_string(SettingKey key) const;
    bool has(SettingKey key) const;

    // True when the value reached the database (false while writes are held in memory).
    bool set_int(SettingKey key, std::int32_t value);
    bool set_string(SettingKey key, std::string_view value);
    bool remove(SettingKey key);

    const std::string& path() const { return path_; }
    // False when this run's writes are held in memory only.
    bool persistent() const { return db_ != nullptr; }
    std::size_t size() const { return values_.size() + (null_value_ ? 1 : 0); }

private:
    struct Value {
        bool is_int = true;
        std::int32_t i = 0;
        std::string s;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    using Map = std::unordered_map<std::string, Value, Hash, std::equal_to<>>;

    // What stopped the database from opening, and whether that makes it corrupt.
    struct Failure {
        bool corrupt = false;
        int code = 0;  // SQLite's primary result code
        std::string why;
    };

    std::optional<Failure> open_writable();
    std::optional<Failure> read_without_writing(const Failure& why_not_writable);
    std::optional<Failure> read_only(const std::string& where, int flags);
    std::optional<Failure> load_all();
    Failure failure(int rc, std::string why = {}) const;
    void hold_from_now(std::string_view what);
    void close_database();
    void move_aside(const std::string& why);
    bool write(SettingKey key, const Value& v);
    const Value* find(SettingKey key) const;

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* del_ = nullptr;
    Map values_;
    std::optional<Value> null_value_;
};

// The process-wide store in the current data folder, opened on first use and reopened after
// the data folder changes.
Settings& settings();
// Closes the process-wide store (the next settings() call reopens it).
void close_settings();

}  // namespace engine::storage

#pragma once
// The weapon and mission records: one MS-NRBF file per weapon and per mission in the data
// folder ("<name>.dat"), byte-compatible with what the reference .NET serializer writes for
// these classes. The library record carries the game's code library name, NimbusCity.
//
// Writes are atomic and a failed one leaves the old file (engine/storage/record_file.h). A
// file that was read but is not exactly such a record is kept aside under a new name with one
// warning and read as missing, so the caller rewrites the scene values as on a first run. One
// that cannot be opened (permission denied, not a regular file) reads as missing too, but is
// left as it is: the caller's rewrite is held in memory for the run and read back from there.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/nrbf.h"
#include "engine/storage/record_file.h"

inline constexpr const char* kGameLibraryName = "NimbusCity";

// Weapon record; member order is the file's.
struct serialized_objects {
    std::int32_t gun_prize_data = 0;
    std::int32_t total_bullets_data = 0;  // reserve ammunition
    std::int32_t clip_size_data = 0;
    std::int32_t damage_data = 0;
    std::int32_t gun_range_data = 0;
    bool equipped_or_not = false;  // owned
    bool operator==(const serialized_objects&) const = default;
};

// Mission record.
struct serialized_data {
    bool mission_clear_data = false;  // the mission has been passed
    bool operator==(const serialized_data&) const = default;
};

namespace records {

const engine::storage::nrbf::Schema& weapon_schema();
const engine::storage::nrbf::Schema& mission_schema();

std::vector<std::uint8_t> encode(const serialized_objects& r,
                                 std::string_view library = kGameLibraryName);
std::vector<std::uint8_t> encode(const serialized_data& r,
                                 std::string_view library = kGameLibraryName);
// nullopt: unreadable.
std::optional<serialized_objects> decode_serialized_objects(
    std::span<const std::uint8_t> bytes, std::string_view library = kGameLibraryName);
std::optional<serialized_data> decode_serialized_data(std::span<const std::uint8_t> bytes,
                                                      std::string_view library = kGameLibraryName);

// The two Save_ALL operations: the record replaced on the game thread, synchronously.
// False (after a warning) when the name is refused or the disk refused the write.
bool save_weapon_record(const std::string& filename, int gun_prize, int total_bullets,
                        int clip_size, int damage, int gun_range, bool equipped);
bool save_mission_record(const std::string& filename, bool get_mission_cleared);

// nullopt when there is no readable record under that name.
std::optional<serialized_objects> read_weapon_record(const std::string& filename);
std::optional<serialized_data> read_mission_record(const std::string& filename);

// The Load operation of Player_Tps_Controller: `loaded` tells whether a record was there;
// every entry of `guns` whose Gun object is named `filename` takes the six values, then
// `refresh_store_widgets(entry)` runs for it. An entry needs the Guns fields Gun (a handle
// to the gun object), gun_prize, total_bullets, clip_size, damage, gun_Range and
// equipped_gun_bool.
template <class GunsList, class Refresh>
void load_weapon(const std::string& filename, bool& loaded, GunsList& guns,
                 Refresh&& refresh_store_widgets) {
    std::optional<serialized_objects> r = read_weapon_record(filename);
    if (!r) {
        loaded = false;
        return;
    }
    loaded = true;
    for (auto& g : guns) {
        auto* gun = g.Gun.get();
        if (!gun || gun->name() != filename) continue;
        g.gun_prize = r->gun_prize_data;
        g.total_bullets = r->total_bullets_data;
        g.clip_size = r->clip_size_data;
        g.damage = r->damage_data;
        g.gun_Range = r->gun_range_data;
        g.equipped_gun_bool = r->equipped_or_not;
        refresh_store_widgets(g);
    }
}

// The Load operation of Mission_Generic_System: `loaded` as above; every mission whose
// mission_name equals `filename` is handed to `mark_passed(mission)` when the record says
// it was cleared.
template <class MissionList, class MarkPassed>
void load_mission(const std::string& filename, bool& loaded, MissionList& missions,
                  MarkPassed&& mark_passed) {
    std::optional<serialized_data> r = read_mission_record(filename);
    if (!r) {
        loaded = false;
        return;
    }
    loaded = true;
    for (auto& m : missions)
        if (m.mission_name == filename && r->mission_clear_data) mark_passed(m);
}

}  // namespace records

/*
 * Turns the two record structs into flat arrays of 32-bit values and back, and passes those arrays
 * with the matching schema to the NRBF writer and reader or to the record file store. Values carry
 * no names here, so the array order must equal the schema's member order. Booleans travel as 1 or
 * 0, and a non-zero value reads back as true. A failed read yields nullopt, not a default record.
 */
#include "game/foundation/records.h"

#include "game/foundation/record_schemas.h"

#include <array>

namespace {
using engine::storage::nrbf::Schema;
using records::schema::kMission;
using records::schema::kWeapon;

// Slots follow kWeaponMembers. A record of 500, 90, 30, 12, 100, true becomes 500, 90, 30, 12,
// 100, 1.
std::array<std::int32_t, 6> values_of(const serialized_objects& r) {
    return {r.gun_prize_data, r.total_bullets_data, r.clip_size_data,
            r.damage_data,    r.gun_range_data,     r.equipped_or_not ? 1 : 0};
}
// Inverse of values_of. The braces fill the struct by position, so reordering its integer fields
// would swap values without a compile error.
serialized_objects weapon_from(const std::array<std::int32_t, 6>& v) {
    return {v[0], v[1], v[2], v[3], v[4], v[5] != 0};
}
}  // namespace

namespace records {

const Schema& weapon_schema() { return kWeapon; }
const Schema& mission_schema() { return kMission; }

std::vector<std::uint8_t> encode(const serialized_objects& r, std::string_view library) {
    return engine::storage::nrbf::write(kWeapon, library, values_of(r));
}

std::vector<std::uint8_t> encode(const serialized_data& r, std::string_view library) {
    const std::int32_t v[1] = {r.mission_clear_data ? 1 : 0};
    return engine::storage::nrbf::write(kMission, library, v);
}

std::optional<serialized_objects> decode_serialized_objects(std::span<const std::uint8_t> bytes,
                                                            std::string_view library) {
    std::array<std::int32_t, 6> v{};
    // The array is scratch space: when the read fails it is dropped, so partly filled values do
    // not reach the caller.
    if (!engine::storage::nrbf::read(bytes, kWeapon, library, v)) return std::nullopt;
    return weapon_from(v);
}

std::optional<serialized_data> decode_serialized_data(std::span<const std::uint8_t> bytes,
                                                      std::string_view library) {
    std::int32_t v[1] = {0};
    if (!engine::storage::nrbf::read(bytes, kMission, library, v)) return std::nullopt;
    return serialized_data{v[0] != 0};
}

bool save_weapon_record(const std::string& filename, int gun_prize, int total_bullets,
                        int clip_size, int damage, int gun_range, bool equipped) {
    // Filled by position as well; the parameters must stay in the struct's field order.
    const serialized_objects r{gun_prize, total_bullets, clip_size, damage, gun_range, equipped};
    return engine::storage::save_record(filename, kWeapon, kGameLibraryName, values_of(r));
}

bool save_mission_record(const std::string& filename, bool get_mission_cleared) {
    const std::int32_t v[1] = {get_mission_cleared ? 1 : 0};
    return engine::storage::save_record(filename, kMission, kGameLibraryName, v);
}

std::optional<serialized_objects> read_weapon_record(const std::string& filename) {
    std::array<std::int32_t, 6> v{};
    // Every status but Ok ends as nullopt, so callers cannot tell a missing record from a rejected
    // one.
    if (engine::storage::load_record(filename, kWeapon, kGameLibraryName, v) !=
        engine::storage::RecordRead::Ok)
        return std::nullopt;
    return weapon_from(v);
}

std::optional<serialized_data> read_mission_record(const std::string& filename) {
    std::int32_t v[1] = {0};
    if (engine::storage::load_record(filename, kMission, kGameLibraryName, v) !=
        engine::storage::RecordRead::Ok)
        return std::nullopt;
    return serialized_data{v[0] != 0};
}

}  // namespace records

#include "game/foundation/records.h"

#include <array>

namespace {
using engine::storage::nrbf::Member;
using engine::storage::nrbf::Primitive;
using engine::storage::nrbf::Schema;

constexpr Member kWeaponMembers[] = {
    {"gun_prize_data", Primitive::Int32}, {"total_bullets_data", Primitive::Int32},
    {"clip_size_data", Primitive::Int32}, {"damage_data", Primitive::Int32},
    {"gun_range_data", Primitive::Int32}, {"equipped_or_not", Primitive::Boolean}};
constexpr Schema kWeapon{"serialized_objects", kWeaponMembers};

constexpr Member kMissionMembers[] = {{"mission_clear_data", Primitive::Boolean}};
constexpr Schema kMission{"serialized_data", kMissionMembers};

std::array<std::int32_t, 6> values_of(const serialized_objects& r) {
    return {r.gun_prize_data, r.total_bullets_data, r.clip_size_data,
            r.damage_data,    r.gun_range_data,     r.equipped_or_not ? 1 : 0};
}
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
    const serialized_objects r{gun_prize, total_bullets, clip_size, damage, gun_range, equipped};
    return engine::storage::save_record(filename, kWeapon, kGameLibraryName, values_of(r));
}

bool save_mission_record(const std::string& filename, bool get_mission_cleared) {
    const std::int32_t v[1] = {get_mission_cleared ? 1 : 0};
    return engine::storage::save_record(filename, kMission, kGameLibraryName, v);
}

std::optional<serialized_objects> read_weapon_record(const std::string& filename) {
    std::array<std::int32_t, 6> v{};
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

#pragma once
// The member layout of the two record classes as the record files carry them (the reader
// checks names, order and types exactly).
#include "engine/storage/nrbf.h"

namespace records::schema {

using engine::storage::nrbf::Member;
using engine::storage::nrbf::Primitive;
using engine::storage::nrbf::Schema;

inline constexpr Member kWeaponMembers[] = {
    {"gun_prize_data", Primitive::Int32}, {"total_bullets_data", Primitive::Int32},
    {"clip_size_data", Primitive::Int32}, {"damage_data", Primitive::Int32},
    {"gun_range_data", Primitive::Int32}, {"equipped_or_not", Primitive::Boolean}};
inline constexpr Schema kWeapon{"serialized_objects", kWeaponMembers};

inline constexpr Member kMissionMembers[] = {{"mission_clear_data", Primitive::Boolean}};
inline constexpr Schema kMission{"serialized_data", kMissionMembers};

}  // namespace records::schema

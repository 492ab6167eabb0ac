/*
 * Pairs each record's schema with the hex text of its expected bytes, so a test can compare what
 * the engine's nrbf code produces or reads with a fixed reference. The schemas refer to the member
 * tables declared above them, and from_hex turns the text into bytes. A change to a name, type or
 * order in a table has to be matched in the hex.
 */
#pragma once
// The two record classes as the reference .NET serializer sees them, and the exact bytes it
// writes for them in a library whose simple name is GameCode: serialized_data with
// mission_clear_data = true (138 bytes), serialized_objects with 500, 120, 12, 25, 60, true
// (244 bytes).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/nrbf.h"

namespace testsupport {

using engine::storage::nrbf::Member;
using engine::storage::nrbf::Primitive;
using engine::storage::nrbf::Schema;

// The order counts: the format stores the values in the order of the member names, here five
// integers and then the boolean.
inline constexpr Member kWeaponMembers[] = {
    {"gun_prize_data", Primitive::Int32}, {"total_bullets_data", Primitive::Int32},
    {"clip_size_data", Primitive::Int32}, {"damage_data", Primitive::Int32},
    {"gun_range_data", Primitive::Int32}, {"equipped_or_not", Primitive::Boolean}};
inline constexpr Schema kWeapon{"serialized_objects", kWeaponMembers};
inline constexpr Member kMissionMembers[] = {{"mission_clear_data", Primitive::Boolean}};
inline constexpr Schema kMission{"serialized_data", kMissionMembers};

inline constexpr const char* kMissionHex =
    "0001000000ffffffff01000000000000000c020000003f47616d65436f64652c2056657273696f6e3d302e30"
    "2e302e302c2043756c747572653d6e65757472616c2c205075626c69634b6579546f6b656e3d6e756c6c0501"
    "0000000f73657269616c697a65645f6461746101000000126d697373696f6e5f636c6561725f646174610001"
    "02000000010b";
inline constexpr const char* kWeaponHex =
    "0001000000ffffffff01000000000000000c020000003f47616d65436f64652c2056657273696f6e3d302e30"
    "2e302e302c2043756c747572653d6e65757472616c2c205075626c69634b6579546f6b656e3d6e756c6c0501"
    "0000001273657269616c697a65645f6f626a65637473060000000e67756e5f7072697a655f6461746112746f"
    "74616c5f62756c6c6574735f646174610e636c69705f73697a655f646174610b64616d6167655f646174610e"
    "67756e5f72616e67655f646174610f65717569707065645f6f725f6e6f740000000000000808080808010200"
    "0000f4010000780000000c000000190000003c000000010b";

// Takes two digits per byte, so "ff0" gives the single byte 255 and the odd digit is dropped.
// Empty text gives an empty vector.
inline std::vector<std::uint8_t> from_hex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

}  // namespace testsupport

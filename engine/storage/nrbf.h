#pragma once
// MS-NRBF (the .NET binary object format) for one fixed shape of stream: a single root object
// of a user class whose members are all primitives, as the reference .NET serializer writes
// it for such a class:
//   serialization header (root id 1, header id -1, version 1.0)
//   library record (id 2, "<simple name>, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null")
//   class with members and types (object id 1, class name, member names, primitive types,
//   library id 2), then the member values, then the message end.
//
// The reader is a strict fixed-schema reader: it accepts only that exact shape for the schema
// it is given and reports anything else as unreadable. It never allocates from a size the
// input claims and builds nothing the input names. Kept free of engine dependencies so the
// fuzz target can compile it alone.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::storage::nrbf {

// Primitive type codes of the format (only the ones our records use).
enum class Primitive : std::uint8_t { Boolean = 1, Int32 = 8 };

struct Member {
    std::string_view name;
    Primitive type;
};

struct Schema {
    std::string_view class_name;  // no namespace
    std::span<const Member> members;
};

// "<simple>, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"
std::string library_full_name(std::string_view simple_name);

// One value per member, in member order; a Boolean member writes 1 for non-zero, else 0.
// `values` must have exactly as many entries as the schema has members.
std::vector<std::uint8_t> write(const Schema& schema, std::string_view library_simple_name,
                                std::span<const std::int32_t> values);

// Fills `values` (one per member; Booleans read as 0 or 1) and returns true when `bytes` is
// exactly the stream write() makes for this schema and library name; false ("unreadable")
// otherwise, with `values` unspecified.
bool read(std::span<const std::uint8_t> bytes, const Schema& schema,
          std::string_view library_simple_name, std::span<std::int32_t> values);

}  // namespace engine::storage::nrbf

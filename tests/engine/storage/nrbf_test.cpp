// The record stream format against the bytes the reference .NET serializer writes, and the
// strict reader against every kind of damage.
#include <gtest/gtest.h>

#include <array>
#include <climits>

#include "engine/storage/nrbf.h"
#include "storage_fixture.h"
#include "support/reference_records.h"

namespace {
using engine::storage::nrbf::Member;
using engine::storage::nrbf::Primitive;
using engine::storage::nrbf::Schema;
namespace nrbf = engine::storage::nrbf;

using testsupport::kMission;
using testsupport::kMissionHex;
using testsupport::kWeapon;
using testsupport::kWeaponHex;
using testsupport::kWeaponMembers;

// A known stream with the schema and values that must produce it. Values are int32 whatever the
// member's type, so a bool is given as 0 or 1.
struct Reference {
    const char* what;
    const Schema* schema;
    const char* hex;
    std::vector<std::int32_t> values;
    std::size_t size;
};
const Reference kReferences[] = {
    {"mission", &kMission, kMissionHex, {1}, 138},
    {"weapon", &kWeapon, kWeaponHex, {500, 120, 12, 25, 60, 1}, 244},
};

// Tells whether the bytes are accepted under this schema and library name, and drops the values.
// The scratch vector is sized by the schema being read as, which may differ from the one the bytes
// were written with.
bool readable(const std::vector<std::uint8_t>& bytes, const Schema& schema,
              std::string_view library = "GameCode") {
    std::vector<std::int32_t> v(schema.members.size());
    return nrbf::read(bytes, schema, library, v);
}

TEST(Nrbf, WritesTheReferenceStreamsByteForByte) {
    for (const Reference& r : kReferences) {
        SCOPED_TRACE(r.what);
        auto bytes = nrbf::write(*r.schema, "GameCode", r.values);
        EXPECT_EQ(bytes.size(), r.size);
        EXPECT_EQ(bytes, storagetest::from_hex(r.hex));
        // No reference value is -7, so a slot the reader failed to fill would show in the
        // comparison.
        std::vector<std::int32_t> back(r.values.size(), -7);
        ASSERT_TRUE(nrbf::read(bytes, *r.schema, "GameCode", back));
        EXPECT_EQ(back, r.values);
    }
}

TEST(Nrbf, LibraryNameIsAParameter) {
    auto bytes = nrbf::write(kMission, "NimbusCity", std::vector<std::int32_t>{0});
    // Two more bytes of name; the length prefix says so.
    EXPECT_EQ(bytes.size(), 140u);
    // Byte 22 is the length prefix of the full library name: 10 bytes of "NimbusCity" plus the
    // 55-byte version suffix make 65. The name itself starts at byte 23.
    EXPECT_EQ(bytes[22], 65);
    EXPECT_EQ(std::string(bytes.begin() + 23, bytes.begin() + 33), "NimbusCity");
    // The bool's value is the last byte but one, just before the byte that ends the stream.
    EXPECT_EQ(bytes[bytes.size() - 2], 0);
    EXPECT_TRUE(readable(bytes, kMission, "NimbusCity"));
    EXPECT_FALSE(readable(bytes, kMission, "GameCode"));
}

TEST(Nrbf, LongNamesUseMultiByteLengthPrefixes) {
    // 130 bytes needs a two-byte prefix (0x82 0x01); the reader must take it.
    std::string lib(130 - std::string(", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null").size(), 'x');
    // The suffix takes 55 bytes, so the name is padded with 75 to reach 130.
    auto bytes = nrbf::write(kMission, lib, std::vector<std::int32_t>{1});
    // A prefix byte holds seven bits, lowest first, and its top bit says that another follows: 130
    // is 2 + 1 * 128, so 2 with the top bit set gives 0x82, then 0x01.
    EXPECT_EQ(bytes[22], 0x82);
    EXPECT_EQ(bytes[23], 0x01);
    EXPECT_TRUE(readable(bytes, kMission, lib));
}

TEST(Nrbf, WriteThenReadGivesTheSameValues) {
    // The last column is the bool and stays 0 or 1. The others cover both signs, the int32 limits
    // and patterns with differing bytes, so a lost or misplaced byte shows.
    const std::array<std::int32_t, 6> cases[] = {
        {0, 0, 0, 0, 0, 0},
        {500, 120, 12, 25, 60, 1},
        {-1, -120, -12, -25, -60, 0},
        {INT_MAX, INT_MIN, INT_MAX, INT_MIN, 0, 1},
        {INT_MIN, INT_MIN + 1, -2, 2, INT_MAX - 1, 0},
        {0x01020304, 0x7f00ff00, static_cast<std::int32_t>(0x80000001u), 255, 256, 1},
    };
    for (const auto& c : cases) {
        auto bytes = nrbf::write(kWeapon, "NimbusCity", c);
        std::array<std::int32_t, 6> back{};
        ASSERT_TRUE(nrbf::read(bytes, kWeapon, "NimbusCity", back));
        EXPECT_EQ(back, c);
    }
}

TEST(Nrbf, TruncatedAtEveryLengthIsUnreadable) {
    for (const Reference& r : kReferences) {
        auto full = storagetest::from_hex(r.hex);
        // Stops one short of the full length, which is readable. Length 0 is included.
        for (std::size_t n = 0; n < full.size(); ++n) {
            std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<long>(n));
            EXPECT_FALSE(readable(cut, *r.schema)) << r.what << " cut to " << n;
        }
    }
}

TEST(Nrbf, AFlippedByteInAnyStructuralFieldIsUnreadable) {
    // Everything but the int32 value bytes is structure (the bool's byte may only be 0 or 1:
    // its true, 1, flipped by 0x02 or 0x03 reads 3 or 2).
    for (const Reference& r : kReferences) {
        auto full = storagetest::from_hex(r.hex);
        std::size_t int_bytes = 0;
        for (const Member& m : r.schema->members) int_bytes += m.type == Primitive::Int32 ? 4 : 0;
        // For the weapon, five ints take 20 bytes: 244 - 1 - 20 - 1 = 222, so ints fill 222 to
        // 241, the bool is at 242 and the end byte at 243. The mission has no ints, so its start
        // is 136, the bool itself.
        std::size_t value_start = full.size() - 1 - int_bytes - 1;  // ints, then the bool, then end
        for (std::size_t i = 0; i < full.size(); ++i) {
            // Any four bytes form a valid int32, so damage here cannot be detected from the format
            // and is left out.
            if (i >= value_start && i < value_start + int_bytes) continue;
            // The masks change low bits, the top bit, which marks continuation in length prefixes,
            // and finally all bits.
            for (std::uint8_t mask : {0x01, 0x02, 0x03, 0x80, 0xff}) {
                auto bad = full;
                bad[i] ^= mask;
                // Both reference bools are 1, and flipping the lowest bit gives 0, which is a
                // different value but still a well-formed one.
                if (i == value_start + int_bytes && mask == 0x01) continue;  // true <-> false
                EXPECT_FALSE(readable(bad, *r.schema))
                    << r.what << " byte " << i << " ^ " << int(mask);
            }
        }
    }
}

TEST(Nrbf, WrongNamesTypesOrLibraryAreUnreadable) {
    const std::vector<std::int32_t> v{500, 120, 12, 25, 60, 1};
    // Writes with the given schema and library but reads as a weapon from "GameCode", so a refusal
    // comes from the one thing changed.
    auto read_as_weapon = [&](const Schema& written, std::string_view lib = "GameCode") {
        return readable(nrbf::write(written, lib, v), kWeapon);
    };
    // The unchanged schema must pass first, or the refusals below would prove nothing.
    EXPECT_TRUE(read_as_weapon(kWeapon));

    // The changes are made on copies because the other tests share `kWeaponMembers`.
    Member renamed[6], swapped[6], retyped[6];
    std::copy(std::begin(kWeaponMembers), std::end(kWeaponMembers), renamed);
    std::copy(std::begin(kWeaponMembers), std::end(kWeaponMembers), swapped);
    std::copy(std::begin(kWeaponMembers), std::end(kWeaponMembers), retyped);
    renamed[3].name = "damage_Data";
    // The same names in another order must be refused too: members are matched by position, not
    // looked up by name.
    std::swap(swapped[0], swapped[1]);
    retyped[5].type = Primitive::Int32;

    EXPECT_FALSE(read_as_weapon(Schema{"serialized_objectz", kWeaponMembers}));
    EXPECT_FALSE(read_as_weapon(Schema{"Game.serialized_objects", kWeaponMembers}));
    EXPECT_FALSE(read_as_weapon(Schema{"serialized_objects", renamed}));
    EXPECT_FALSE(read_as_weapon(Schema{"serialized_objects", swapped}));
    EXPECT_FALSE(read_as_weapon(Schema{"serialized_objects", retyped}));
    // A record with just the first five of the six members.
    EXPECT_FALSE(read_as_weapon(Schema{"serialized_objects", std::span(kWeaponMembers, 5)}));
    EXPECT_FALSE(read_as_weapon(kWeapon, "OtherCode"));
    // A mission record is not a weapon record and the other way round.
    EXPECT_FALSE(readable(storagetest::from_hex(kMissionHex), kWeapon));
    EXPECT_FALSE(readable(storagetest::from_hex(kWeaponHex), kMission));
}

TEST(Nrbf, LengthPrefixesBeyondTheFileOrPaddedAreUnreadable) {
    auto full = storagetest::from_hex(kMissionHex);
    // From the library prefix at 22: one byte of prefix, 63 of name (8 + 55) and five more bytes
    // lead to offset 91. The assertion on 15, the length of the class name, catches a wrong offset
    // before the damage below is applied.
    const std::size_t class_len_at = 22 + 1 + 63 + 1 + 4;  // prefix of "serialized_data"
    ASSERT_EQ(full[class_len_at], 15);

    auto huge = full;  // claims 2^31-1 bytes: must be refused without allocating
    huge[class_len_at] = 0xff;
    // Four groups of seven set bits give 28 ones, and 0x07 adds three more above them, which makes
    // 2^31-1.
    huge.insert(huge.begin() + class_len_at + 1, {0xff, 0xff, 0xff, 0x07});
    EXPECT_FALSE(readable(huge, kMission));

    auto six_bytes = full;  // more continuation bytes than a 32-bit length has
    six_bytes[class_len_at] = 0x8f;
    // The added groups are all zero, so the value would still be 15. The refusal has to come from
    // the number of bytes.
    six_bytes.insert(six_bytes.begin() + class_len_at + 1, {0x80, 0x80, 0x80, 0x80, 0x00});
    EXPECT_FALSE(readable(six_bytes, kMission));

    auto padded = full;  // 15 written as 0x8f 0x00: same value, not the writer's form
    padded[class_len_at] = 0x8f;
    // Accepting this would let one record have several byte forms.
    padded.insert(padded.begin() + class_len_at + 1, 0x00);
    EXPECT_FALSE(readable(padded, kMission));

    auto past_end = std::vector<std::uint8_t>(full.begin(), full.begin() + class_len_at + 1);
    past_end.push_back('s');  // prefix 15 with one byte left
    EXPECT_FALSE(readable(past_end, kMission));
}

TEST(Nrbf, TrailingBytesAndEmptyInputAreUnreadable) {
    for (const Reference& r : kReferences) {
        auto full = storagetest::from_hex(r.hex);
        for (std::uint8_t extra : {0x00, 0x0b, 0xff}) {
            auto longer = full;
            longer.push_back(extra);
            EXPECT_FALSE(readable(longer, *r.schema)) << r.what;
        }
        auto doubled = full;
        // The first half is a complete valid stream, so the reader must also check that nothing
        // follows the end.
        doubled.insert(doubled.end(), full.begin(), full.end());
        EXPECT_FALSE(readable(doubled, *r.schema)) << r.what;
        // With no bytes at all the reader has to return false instead of looking at a first byte.
        EXPECT_FALSE(readable({}, *r.schema));
    }
}

}  // namespace

/*
 * Writes one flat object of Boolean and 32-bit integer members in the .NET binary serialization
 * format, and reads back only that exact layout. write() emits the header, library, class
 * description, values and end marker; read() walks the same sequence with a Cursor and compares
 * everything but the values with what the schema and library name call for. A change to the layout
 * therefore has to be made in both functions.
 */
#include "engine/storage/nrbf.h"

namespace engine::storage::nrbf {
namespace {

// Record type codes.
constexpr std::uint8_t kSerializedStreamHeader = 0x00;
constexpr std::uint8_t kClassWithMembersAndTypes = 0x05;
constexpr std::uint8_t kBinaryLibrary = 0x0C;
constexpr std::uint8_t kMessageEnd = 0x0B;
constexpr std::uint8_t kBinaryTypePrimitive = 0x00;

// The header names the root by this id and the class record carries the same one. The library id
// likewise ties the class to its library record.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kHeaderId = -1;
constexpr std::int32_t kLibraryId = 2;

void put_byte(std::vector<std::uint8_t>& out, std::uint8_t b) { out.push_back(b); }

void put_i32(std::vector<std::uint8_t>& out, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    // Lowest byte first whatever the host's byte order: 258 becomes 02 01 00 00. Shifting the
    // unsigned copy keeps negative values well defined, so -1 gives four FF bytes.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

// Length-prefixed string: the byte length in 7-bit groups, low group first.
void put_string(std::vector<std::uint8_t>& out, std::string_view s) {
    auto n = static_cast<std::uint32_t>(s.size());
    // The high bit marks that another group follows: a length of 200 is written as C8 01. Testing
    // at the end lets an empty string still write its single zero byte.
    do {
        std::uint8_t b = n & 0x7f;
        n >>= 7;
        if (n) b |= 0x80;
        out.push_back(b);
    } while (n);
    out.insert(out.end(), s.begin(), s.end());
}

// Reads forward through the input and checks the bytes left before each access, so pos_ never
// passes the end. A failed expectation may already have consumed bytes and nothing rewinds, so the
// caller has to give up at the first false.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> b) : bytes_(b) {}
    std::size_t left() const { return bytes_.size() - pos_; }

    bool byte(std::uint8_t& v) {
        if (left() < 1) return false;
        v = bytes_[pos_++];
        return true;
    }
    bool expect_byte(std::uint8_t want) {
        std::uint8_t b;
        return byte(b) && b == want;
    }
    bool i32(std::int32_t& v) {
        if (left() < 4) return false;
        std::uint32_t u = 0;
        // Widened before the shift, because a byte would otherwise promote to signed int and
        // shifting it by 24 could reach the sign bit.
        for (int i = 0; i < 4; ++i) u |= std::uint32_t(bytes_[pos_ + i]) << (8 * i);
        pos_ += 4;
        v = static_cast<std::int32_t>(u);
        return true;
    }
    bool expect_i32(std::int32_t want) {
        std::int32_t v;
        return i32(v) && v == want;
    }
    // A length-prefixed string equal to `want`. The prefix must be the shortest encoding
    // (what the writer makes) and must fit in the bytes left; the text is compared in place.
    bool expect_string(std::string_view want) {
        std::uint32_t n = 0;
        for (int group = 0;; ++group) {
            std::uint8_t b;
            if (group == 5 || !byte(b)) return false;
            // The fifth group starts at bit 28, so only its low three bits fit. The mask also
            // covers the continuation bit, which rules out a sixth group.
            if (group == 4 && (b & 0xf8)) return false;  // beyond 31 bits
            n |= std::uint32_t(b & 0x7f) << (7 * group);
            if (!(b & 0x80)) {
                // For example 85 00 decodes to 5 but is refused, while a lone 00 is the valid
                // empty string.
                if (group > 0 && b == 0) return false;  // padded, not the shortest form
                break;
            }
        }
        // Checking the length against the bytes left keeps the comparison loop inside the input.
        if (n > left() || n != want.size()) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (bytes_[pos_ + i] != static_cast<std::uint8_t>(want[i])) return false;
        pos_ += n;
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

}  // namespace

std::string library_full_name(std::string_view simple_name) {
    std::string s(simple_name);
    s += ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    return s;
}

std::vector<std::uint8_t> write(const Schema& schema, std::string_view library_simple_name,
                                std::span<const std::int32_t> values) {
    std::vector<std::uint8_t> out;
    // Only an estimate to save reallocations; the vector still grows if names are longer.
    out.reserve(128 + schema.class_name.size() + schema.members.size() * 32);
    put_byte(out, kSerializedStreamHeader);
    put_i32(out, kRootId);
    put_i32(out, kHeaderId);
    put_i32(out, 1);  // major version
    put_i32(out, 0);  // minor version

    put_byte(out, kBinaryLibrary);
    put_i32(out, kLibraryId);
    put_string(out, library_full_name(library_simple_name));

    put_byte(out, kClassWithMembersAndTypes);
    put_i32(out, kRootId);
    put_string(out, schema.class_name);
    put_i32(out, static_cast<std::int32_t>(schema.members.size()));
    for (const Member& m : schema.members) put_string(out, m.name);
    // The format lists the kind of every member first and then every primitive type, so these
    // loops cannot be merged into one.
    for (std::size_t i = 0; i < schema.members.size(); ++i) put_byte(out, kBinaryTypePrimitive);
    for (const Member& m : schema.members) put_byte(out, static_cast<std::uint8_t>(m.type));
    put_i32(out, kLibraryId);

    for (std::size_t i = 0; i < schema.members.size(); ++i) {
        // Missing values are written as zero and surplus ones are ignored. For a Boolean, any
        // nonzero value becomes 1.
        std::int32_t v = i < values.size() ? values[i] : 0;
        if (schema.members[i].type == Primitive::Boolean) put_byte(out, v ? 1 : 0);
        else put_i32(out, v);
    }
    put_byte(out, kMessageEnd);
    return out;
}

bool read(std::span<const std::uint8_t> bytes, const Schema& schema,
          std::string_view library_simple_name, std::span<std::int32_t> values) {
    // Stricter than write(): the caller must supply exactly one slot per member.
    if (values.size() != schema.members.size()) return false;
    Cursor c(bytes);

    if (!c.expect_byte(kSerializedStreamHeader) || !c.expect_i32(kRootId) ||
        !c.expect_i32(kHeaderId) || !c.expect_i32(1) || !c.expect_i32(0))
        return false;

    if (!c.expect_byte(kBinaryLibrary) || !c.expect_i32(kLibraryId)) return false;
    // The expected text comes from our own name, never from a size in the input.
    {
        const std::string full = library_full_name(library_simple_name);
        if (!c.expect_string(full)) return false;
    }

    if (!c.expect_byte(kClassWithMembersAndTypes) || !c.expect_i32(kRootId) ||
        !c.expect_string(schema.class_name) ||
        !c.expect_i32(static_cast<std::int32_t>(schema.members.size())))
        return false;
    for (const Member& m : schema.members)
        if (!c.expect_string(m.name)) return false;
    for (std::size_t i = 0; i < schema.members.size(); ++i)
        if (!c.expect_byte(kBinaryTypePrimitive)) return false;
    for (const Member& m : schema.members)
        if (!c.expect_byte(static_cast<std::uint8_t>(m.type))) return false;
    if (!c.expect_i32(kLibraryId)) return false;

    // Values are stored as they are parsed, so a failure further on leaves the earlier slots
    // overwritten. Callers should use them only when read() returns true.
    for (std::size_t i = 0; i < schema.members.size(); ++i) {
        if (schema.members[i].type == Primitive::Boolean) {
            std::uint8_t b;
            // Accepting just 0 and 1 matches the two bytes write() can produce for a Boolean.
            if (!c.byte(b) || b > 1) return false;
            values[i] = b;
        } else if (!c.i32(values[i])) {
            return false;
        }
    }
    // The end marker must be the last byte, so input with anything after it is rejected.
    return c.expect_byte(kMessageEnd) && c.left() == 0;
}

}  // namespace engine::storage::nrbf

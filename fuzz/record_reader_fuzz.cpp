// Feeds arbitrary bytes to the strict record reader with both record schemas. Besides the
// sanitizers' checks: whatever the reader accepts must be exactly what the writer makes for
// the values it read, so nothing loose ever passes as a record.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/storage/nrbf.h"
#include "game/foundation/record_schemas.h"

namespace {
using engine::storage::nrbf::Schema;

constexpr Schema kSchemas[] = {records::schema::kWeapon, records::schema::kMission};
constexpr const char* kLibraries[] = {"GameCode", "NimbusCity"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    for (const Schema& schema : kSchemas) {
        for (const char* lib : kLibraries) {
            std::array<std::int32_t, 6> values{};
            std::span<std::int32_t> out(values.data(), schema.members.size());
            if (!engine::storage::nrbf::read(bytes, schema, lib, out)) continue;
            auto again = engine::storage::nrbf::write(schema, lib, out);
            if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
        }
    }
    return 0;
}

// The navigation cache file: the baked mesh with its input hash, a version and a checksum,
// written atomically and read back strictly.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/navigation/nav_bake.h"

namespace engine::navigation::detail {

namespace {

// Written low byte first, so the file itself starts with the bytes 4d 43 56 4e.
constexpr std::uint32_t kMagic = 0x4e56434du;  // "NVCM"

// Shifts fix the byte order as little-endian whatever the host uses: 0x01020304 becomes 04 03 02
// 01, which Reader::u32 puts back together.
void put_u32(std::vector<unsigned char>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put_u64(std::vector<unsigned char>& b, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// Appends memory as it lies. For the parameter structs that means host byte order and padding, so
// serialize stores their size in front and deserialize compares it.
void put_bytes(std::vector<unsigned char>& b, const void* p, std::size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    b.insert(b.end(), c, c + n);
}

// A bounds-checked cursor with a sticky failure flag: after one short read, later reads return 0
// or leave their target alone, so callers may read several fields and test ok once. The range ends
// at `end`, not at b.size(), which keeps the trailing checksum out of the payload. It needs at <=
// end <= b.size().
struct Reader {
    const std::vector<unsigned char>& b;
    std::size_t at = 0;
    std::size_t end;
    bool ok = true;
    // Compares against what is left instead of computing at + n, which could wrap for a huge n.
    bool need(std::size_t n) {
        if (!ok || end - at < n) ok = false;
        return ok;
    }
    std::uint32_t u32() {
        if (!need(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(b[at + i]) << (8 * i);
        at += 4;
        return v;
    }
    std::uint64_t u64() {
        if (!need(8)) return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t(b[at + i]) << (8 * i);
        at += 8;
        return v;
    }
    void raw(void* p, std::size_t n) {
        if (!need(n)) return;
        std::memcpy(p, b.data() + at, n);
        at += n;
    }
    // Reads `count` blobs, each a 4-byte length and then its bytes. On failure `out` keeps the
    // blobs read so far.
    bool blobs(std::uint32_t count, std::vector<std::vector<unsigned char>>& out) {
        out.clear();
        for (std::uint32_t i = 0; i < count && ok; ++i) {
            const std::uint32_t n = u32();
            // A length cut off by the end of the data reads as 0 and fails here too. need() runs
            // before the copy, so a false length allocates nothing.
            if (n == 0 || !need(n)) return ok = false;
            out.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(at),
                             b.begin() + static_cast<std::ptrdiff_t>(at + n));
            at += n;
        }
        return ok;
    }
};

}  // namespace

// The field order here is the format: deserialize reads the same sequence, and a change needs a
// new kFormatVersion.
std::vector<unsigned char> serialize(const BakedMesh& m, std::uint64_t hash) {
    std::vector<unsigned char> b;
    // Only a reservation: the fixed fields take 40 bytes (4+4+8, two sizes, two counts, checksum),
    // so 64 leaves some slack.
    std::size_t total = 64 + sizeof m.cache_params + sizeof m.mesh_params;
    for (const auto& l : m.layers) total += 4 + l.size();
    for (const auto& t : m.tiles) total += 4 + t.size();
    b.reserve(total);
    put_u32(b, kMagic);
    put_u32(b, kFormatVersion);
    put_u64(b, hash);
    put_u32(b, sizeof m.cache_params);
    put_bytes(b, &m.cache_params, sizeof m.cache_params);
    put_u32(b, sizeof m.mesh_params);
    put_bytes(b, &m.mesh_params, sizeof m.mesh_params);
    put_u32(b, static_cast<std::uint32_t>(m.layers.size()));
    put_u32(b, static_cast<std::uint32_t>(m.tiles.size()));
    for (const auto& l : m.layers) {
        put_u32(b, static_cast<std::uint32_t>(l.size()));
        put_bytes(b, l.data(), l.size());
    }
    for (const auto& t : m.tiles) {
        put_u32(b, static_cast<std::uint32_t>(t.size()));
        put_bytes(b, t.data(), t.size());
    }
    // Hashed before the checksum is appended, so it covers the bytes in front of it and not
    // itself.
    Fnv f;
    f.bytes(b.data(), b.size());
    put_u64(b, f.h);
    return b;
}

// Strict inverse of serialize. After a false return `out` may be partly filled, so callers must
// discard it.
bool deserialize(const std::vector<unsigned char>& bytes, std::uint64_t hash, BakedMesh* out) {
    // Without this, size() - 8 would wrap around to a huge length.
    if (bytes.size() < 8) return false;
    Reader r{bytes, 0, bytes.size() - 8};
    // The checksum covers everything before it: test it first so nothing below reads garbage
    // that merely happens to fit.
    Fnv f;
    f.bytes(bytes.data(), bytes.size() - 8);
    {
        Reader tail{bytes, bytes.size() - 8, bytes.size()};
        if (tail.u64() != f.h) return false;
    }
    if (r.u32() != kMagic || r.u32() != kFormatVersion || r.u64() != hash) return false;
    if (r.u32() != sizeof out->cache_params) return false;
    r.raw(&out->cache_params, sizeof out->cache_params);
    if (r.u32() != sizeof out->mesh_params) return false;
    r.raw(&out->mesh_params, sizeof out->mesh_params);
    // Declarators are initialised left to right, so the layer count is read first, as it was
    // written.
    const std::uint32_t nl = r.u32(), nt = r.u32();
    // Failed reads gave 0, hence the test of r.ok along with the counts. The bounds stop an absurd
    // count before the blob loops start.
    if (!r.ok || nl == 0 || nt == 0 || nl > (1u << 22) || nt > nl) return false;
    if (!r.blobs(nl, out->layers) || !r.blobs(nt, out->tiles)) return false;
    // Leftover bytes between the last tile and the checksum also make the file invalid.
    return r.ok && r.at == r.end;
}

bool read_file(const std::string& path, std::size_t max_bytes, std::vector<unsigned char>* out) {
    namespace fs = std::filesystem;
    // Sized before anything is allocated; a FIFO or device there would block or never end.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    const std::uintmax_t n = fs::file_size(path, ec);
    if (ec || n == 0 || n > max_bytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The cast cannot truncate, as n is at most max_bytes, itself a size_t.
    out->resize(static_cast<std::size_t>(n));
    in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(n));
    // A file that shrank since it was measured gives a short read, which sets the fail bit and
    // returns false.
    return static_cast<bool>(in);
}

// Writes a sibling file and renames it over the target, so a reader opening `path` finds the old
// content or the new, not a half-written mix.
bool write_file_atomic(const std::string& path, const std::vector<unsigned char>& bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error is not examined: if the folder is still missing, opening the temporary file fails
    // below.
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string tmp = path + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        if (!o) return false;
        o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!o) return false;
    }
    // Runs after the block above has closed the stream, so buffered bytes have been handed over
    // before the name changes.
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace engine::navigation::detail

#pragma once
// Internal to the navigation module: the Recast bake, the cache file format and the pieces of
// DetourTileCache set-up shared by baking, loading and carving.
#include <DetourNavMesh.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/navigation/navigation.h"

namespace engine::navigation::detail {

// Bump whenever the bake pipeline or the file layout changes: old caches then miss.
inline constexpr std::uint32_t kFormatVersion = 4;

// FNV-1a over bytes: the input hash and the cache file's checksum.
struct Fnv {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void value(const T& v) { bytes(&v, sizeof v); }
};

// A solid blocker (a building): everything inside its footprint between ymin and ymax is
// filled, so neither its inside nor its roof becomes floor.
struct SolidBlocker {
    std::vector<float> hull;  // footprint, convex, counter-clockwise: x, z pairs
    float ymin = 0, ymax = 0;
    float bmin[2]{}, bmax[2]{};  // footprint bounds (x, z)
};

// World-space bake input. Triangles with blocker[t] set are rasterised after every walkable one
// and never become floor; solids are filled in last.
struct BakeGeometry {
    std::vector<float> verts;          // x, y, z per vertex
    std::vector<int> tris;             // three indices per triangle
    std::vector<std::uint8_t> areas;   // NavArea id per triangle
    std::vector<std::uint8_t> blocker; // 1 per blocker triangle
    std::vector<SolidBlocker> solids;
    bool has_walkable() const;
    // The solid prism around eight box corners (world space).
    void add_solid(const Vec3* corners, int count);
};

// What a bake produces and the cache stores: tile-cache layers (compressed) and the Detour tiles
// built from them with no obstacle, plus the parameters both were made with.
struct BakedMesh {
    dtTileCacheParams cache_params{};
    dtNavMeshParams mesh_params{};
    std::vector<std::vector<unsigned char>> layers;
    std::vector<std::vector<unsigned char>> tiles;
};

std::uint64_t hash_input(const BakeGeometry& g, const NavMeshSettings& s);
bool bake_mesh(const BakeGeometry& g, const NavMeshSettings& s, BakedMesh* out);

std::vector<unsigned char> serialize(const BakedMesh& m, std::uint64_t hash);
// Strict: every count and length is checked against the bytes left, the hash must match and
// the trailing checksum must agree. False leaves `out` unspecified.
bool deserialize(const std::vector<unsigned char>& bytes, std::uint64_t hash, BakedMesh* out);

// The largest cache file a bake of this input can write (0 when it cannot be baked): every
// tile of its grid with the most layers a tile keeps, each at its largest.
std::size_t max_cache_bytes(const BakeGeometry& g, const NavMeshSettings& s);
// False for anything but a regular file of 1 to `max_bytes` bytes read whole.
bool read_file(const std::string& path, std::size_t max_bytes, std::vector<unsigned char>* out);
bool write_file_atomic(const std::string& path, const std::vector<unsigned char>& bytes);

// Run-length coder for tile-cache layers: a flat city's layers are long runs of one value.
struct RunLengthCompressor : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override;
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, const int compressedSize,
                        unsigned char* buffer, const int maxBufferSize, int* bufferSize) override;
};

// Polygon flags carry the area bit, so query filters select areas by flag.
struct AreaFlagsProcess : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override;
};

}  // namespace engine::navigation::detail

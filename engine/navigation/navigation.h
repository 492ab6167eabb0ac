#pragma once
// Navigation: a mesh baked with Recast from the scene's NavMeshSource components, path queries
// and agents over Detour / DetourCrowd, carved obstacles over DetourTileCache.
//
// Units: metres, seconds, degrees. Positions are world space; an agent's position is its feet.
//
// Areas. Every walkable polygon carries one area id (1 to 15). An area mask has bit `id` set for
// each area it selects, so a game layer-mask field can be handed over as an area mask as it is.
// Bit 0 is unused (id 0 means "not walkable" while baking).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/math/vector.h"

namespace engine {

class Scene;

enum class NavArea : std::uint8_t {
    NotWalkable = 0,
    Ground = 1,
    Road = 2,
    Sidewalk = 3,
    Grass = 4,
};

// Result of a nearest-point query.
struct NavHit {
    bool hit = false;
    // On success: the nearest mesh point. On failure: the query point, unchanged (see
    // sample_position).
    Vec3 position;
    // Straight-line distance from the query point to `position`; +infinity on failure.
    float distance = 0;
    NavArea area = NavArea::NotWalkable;
    std::uint32_t mask = 0;  // the area's bit; 0 on failure
};

// Bake settings. Part of the cache key: changing any of them rebakes.
struct NavMeshSettings {
    float cell_size = 0.25f;      // horizontal voxel size
    float cell_height = 0.2f;     // vertical voxel size
    float agent_radius = 0.4f;    // the mesh keeps this far from walls
    float agent_height = 1.8f;    // minimum clearance
    float agent_max_climb = 0.4f; // steps up to this height are walkable
    float agent_max_slope = 45;   // degrees
    int tile_size = 128;          // cells per tile side (at most 240 with the border)
    float max_edge_length = 12;   // metres
    float max_simplification_error = 1.3f;  // cells
    float min_region_size = 8;    // cells per side; smaller islands are dropped
    float merge_region_size = 20; // cells per side
    int max_obstacles = 512;      // carved obstacles alive at once
    // Baking splits the tiles over this many threads (0: the hardware's count).
    int bake_threads = 0;
};

// Line lists for the developer inspector: no GL here, the caller draws them.
struct NavDebugGeometry {
    std::vector<Vec3> triangles;               // three corners per walkable triangle
    std::vector<NavArea> triangle_areas;       // one per triangle
    std::vector<Vec3> path_lines;              // pairs: each agent's remaining straight path
    std::vector<Vec3> obstacle_lines;          // pairs: outlines of enabled obstacles
};

namespace navigation {

inline constexpr std::uint32_t kAllAreas = 0xffffffffu;
inline constexpr int kMaxAreaId = 15;

constexpr std::uint32_t area_bit(NavArea a) { return 1u << static_cast<unsigned>(a); }
constexpr std::uint32_t area_mask(std::initializer_list<NavArea> areas) {
    std::uint32_t m = 0;
    for (NavArea a : areas) m |= area_bit(a);
    return m;
}
const char* area_name(NavArea a);

// Folder where baked meshes are cached (the data folder); empty switches caching off (the
// default). Process-wide; takes effect at the next bake.
void set_cache_folder(const std::string& path);
const std::string& cache_folder();

// Nearest mesh point to `point` within `max_distance` (a sphere), on areas of `area_mask`, in
// the active scene's navigation world (baked on first use).
//
// On failure (no mesh, nothing of those areas within the distance, a non-finite point or a
// negative distance) it returns false and out->position is the query point itself: a finite
// point near the caller, never the zero vector a caller may use as "no destination yet" and
// never a non-finite value that would poison later arithmetic. An agent sent there fails its
// set_destination when the point is off the mesh, has no path and reads a remaining distance of
// 0, so a caller that treats "arrived" as "pick a new point" simply tries again next frame.
bool sample_position(Vec3 point, float max_distance, std::uint32_t area_mask, NavHit* out);

// Debug geometry of the active scene's navigation world (empty when nothing is baked).
NavDebugGeometry debug_geometry();

}  // namespace navigation
}  // namespace engine

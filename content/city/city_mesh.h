#pragma once
// Triangle lists for drawing the city, batched per material so the whole city is a handful of
// draw calls (it has to hold 60 frames per second on a software rasteriser).
//
// Meshes are plain, non-indexed triangle lists: every three entries of `positions` (and of
// the parallel `normals`, `uvs`, `colours`) form one triangle. Winding: for a triangle
// (a, b, c), cross(b - a, c - a) as engine/math computes it points along the face normal.
// Vertex colours carry each building's or piece's own colour, so one material serves many
// colours. UVs are in metres for the tiling ground materials (asphalt, sidewalk, grass...);
// building walls use window-cell units (see WindowPattern in city.h). Meshes are returned by
// value and owned by the caller.
#include <cstdint>
#include <vector>

#include "content/city/city.h"

namespace content::city {

enum class Material : uint8_t {
    Asphalt,       // carriageways, junctions, under the crossing stripes
    Marking,       // crossing stripes and lane lines, just above the asphalt; u counts paint
                   // periods (paint from 0.25 to 0.75 of each), v is constant
    Sidewalk,
    Kerb,          // the kerb faces between road and sidewalk
    Ground,        // lots, the margin and the skirt beyond the wall
    Grass,         // the park
    Paving,        // the plaza
    Gravel,        // promenade strips in the park
    BuildingWall,  // one batch per window style: draw with window_texture(style)
    Roof,
    Furniture,     // static street furniture (lamps, benches, trees)
    Boundary,      // the boundary wall and the fountain
};
const char* material_name(Material);

struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colours;
    size_t triangle_count() const { return positions.size() / 3; }
    void append(const Mesh& other);
};

struct MeshBatch {
    Material material;
    int window_style = -1;  // BuildingWall batches only
    Mesh mesh;
};

// A planar quad from `origin` spanning `u` and `v` (edges as vectors), facing `normal` (the
// winding follows it whichever way u and v go). UVs run uv0 + (0..u_len, 0..v_len) * scale.
void add_quad(Mesh& m, Vec3 origin, Vec3 u, Vec3 v, Vec3 normal, Color colour,
              Vec2 uv0 = {}, Vec2 uv_size = {1, 1});
// An axis-aligned box with metre UVs; the bottom face is left out unless asked for (nobody
// sees under the city).
void add_box(Mesh& m, const Box& box, Color colour, bool bottom = false);
// A box of half extents `half` centred at `centre`, turned by `yaw_degrees` about Y.
void add_yawed_box(Mesh& m, Vec3 centre, Vec3 half, float yaw_degrees, Color colour);

// A building's four walls, UVs in window cells (one texture tile per cells_x columns and
// cells_y floors, ground floor at v = 0).
Mesh building_walls(const Building& b, const WindowPattern& w, int building_index = 0);
// Its roof: the top face and the roof box.
Mesh building_roof(const Building& b);

// A furniture piece in its own space: base centre at the origin, no yaw (local +Z faces the
// road). For loose props, whose objects move with their rigid bodies.
Mesh furniture_mesh(const Furniture& f);

// Every static part of the city in world space, one batch per material (building walls one
// per window style). Loose props are left out: draw them with furniture_mesh.
std::vector<MeshBatch> build_city_meshes(const CityLayout& layout);

// An RGBA8 window texture for a pattern: cells_x x cells_y cells of `cell_pixels` square.
// Row 0 is v = 0 (the bottom, the first row GL uploads); cell (cx, cy) is lit when
// window_lit(w, cx, cy). Alpha 0 is wall (show the vertex colour), alpha 255 is glass,
// frame or a lit window (show the texel): colour = mix(vertex colour, texel, alpha).
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};
Image window_texture(const WindowPattern& w, int cell_pixels = 16);

}  // namespace content::city

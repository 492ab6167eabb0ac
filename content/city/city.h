#pragma once
// The procedural city of the play scene "first", as plain data.
//
// generate_city() turns a seed into a CityLayout: the street grid, the walkable surfaces with
// their area types, the buildings (the blockers), the street furniture, and the closed loops
// of path nodes that traffic cars and pedestrians follow. Scene code turns this data into
// objects (colliders, render meshes, navigation sources, path objects); nothing here knows
// about the engine beyond its math types.
//
// Units and axes: metres; Y up, Z forward, X right (a positive yaw turns +Z toward +X). The
// city is centred on the origin; the road surface is at y = 0, sidewalks and block lots are
// raised to `kerb_height`. Angles are degrees.
//
// Traffic drives on the right. Every road is two-way with `lanes_per_direction` lanes each
// way. The default is one lane each way (a two-lane road, 8 m wide); two lanes each way
// (16 m) is supported and gives the loops a kerb lane for right turns and an inner lane for
// left turns.
//
// Paths: a PathLoop is a closed loop of nodes, in order; the node after the last is node 0,
// exactly like a path object whose child nodes form its loop. Cars drive lane loops in node
// order only. Pedestrians may walk sidewalk loops either way.
//
// Everything is a pure function of CityParams: the same params give bit-identical layouts.
// Sub-generators draw from their own seeded streams, so a change in one (say, furniture)
// does not reshuffle another (the buildings).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/vector.h"

namespace content::city {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

struct CityParams {
    uint64_t seed = 1;
    int blocks_x = 8;            // blocks along X (at least 2)
    int blocks_z = 8;            // blocks along Z (at least 2)
    float block_size = 66.0f;    // one block, kerb to kerb, metres (sidewalk ring included)
    int lanes_per_direction = 1; // 1 or 2
    float lane_width = 4.0f;
    float sidewalk_width = 4.0f; // also the length of a crossing along its road
    float kerb_height = 0.15f;
    float margin = 20.0f;        // open ground between the outer road and the boundary wall
    float wall_height = 3.0f;
    float lane_node_spacing = 20.0f;     // largest gap between lane nodes on a straight
    float sidewalk_node_spacing = 10.0f; // largest gap between pedestrian nodes
    int extra_lane_loops = 12;     // multi-block traffic loops drawn before gap filling
    int crossing_walk_loops = 8;   // pedestrian loops around several blocks, over crossings
    float min_building_height = 9.0f;
    float max_building_height = 80.0f;
    float prop_density = 1.0f;     // scales bins, boxes and barriers per sidewalk side
};

// Axis-aligned box in world space.
struct Box {
    Vec3 min, max;
    Vec3 centre() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    // Inclusive on the edges, `margin` shrinks (positive) or grows (negative) the box.
    bool contains_xz(float x, float z, float margin = 0.0f) const {
        return x >= min.x + margin && x <= max.x - margin && z >= min.z + margin &&
               z <= max.z - margin;
    }
    // True when the interiors overlap in XZ (touching edges do not count).
    bool overlaps_xz(const Box& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.z < o.max.z && o.min.z < max.z;
    }
};

// Navigation area types. Road covers carriageways and junctions; Crossing is road surface
// marked for pedestrians (prefer it when crossing); Ground is open ground and the unbuilt
// parts of building lots.
enum class AreaType : uint8_t { Road, Crossing, Sidewalk, Ground, Park, Plaza };
const char* area_name(AreaType);

// A walkable slab: the top face (max.y) is the surface; min.y is its underside, so the box can
// be a static collider as it is.
struct WalkArea {
    AreaType type;
    Box box;
    int block = -1;  // owning block for sidewalks and lots, -1 for roads and the margin
};

enum class Heading : uint8_t { PosX, NegX, PosZ, NegZ };
Vec3 heading_vector(Heading);

// A junction (r, s) sits where vertical road line r (constant x) meets horizontal road line s
// (constant z). Lines run 0..blocks (the outer roads are lines 0 and blocks).
enum class Arm : uint8_t { North, East, South, West };  // +Z, +X, -Z, -X from the centre

struct PathNodeRef {
    int loop = -1;
    int node = -1;
    bool valid() const { return loop >= 0; }
};

// A lane loop's way through a junction: the last node before it and the first node after it.
// Two passes of the same junction can be joined (leave one loop at `enter_node`, join the other
// at its `exit_node`) to let a car change loops.
struct LanePass {
    int loop;
    int enter_node;
    int exit_node;
    Heading in;
    Heading out;
};

struct Crossing {
    int junction;
    Arm arm;
    Box box;              // the marked strip on the road (its surface is y = 0)
    Vec3 end_a, end_b;    // mid points of its two kerb edges, on the sidewalk centre line
    // The nearest corner node of the single-block sidewalk loop on each side, -1 at the
    // city's outer edge where the crossing ends on open ground.
    PathNodeRef a_node, b_node;
    std::vector<PathNodeRef> walk_uses;  // nodes of multi-block sidewalk loops just before it
};

struct Junction {
    int r, s;
    Vec3 centre;
    Box box;
    std::array<int, 4> crossings{-1, -1, -1, -1};  // by Arm
    std::array<int, 4> corner_blocks{-1, -1, -1, -1};  // NE, SE, SW, NW blocks, -1 outside
    std::vector<LanePass> passes;
};

// A carriageway between two junctions. Axis X roads have constant z.
struct RoadSegment {
    bool along_x;
    int line;       // the road line (s for along_x, r otherwise)
    int index;      // which block span along the line
    Box box;        // kerb to kerb, junction edge to junction edge (crossings included)
    int junction_low, junction_high;  // at the low and high coordinate end
};

enum class BlockKind : uint8_t { Buildings, Park, Plaza };

struct Block {
    int ix, iz;
    BlockKind kind;
    Box kerb;            // outer edge of the sidewalk ring (XZ), y from 0 to kerb_height
    Box lot;             // inside the sidewalk ring
    int sidewalk_loop;   // the loop around this block
    int first_building = 0, building_count = 0;
};

// How the render module draws a building's windows. A wall texture tile holds
// cells_x x cells_y window cells; wall UVs run one tile per cells_x columns across and
// cells_y floors up, so windows line up with floors. Lit windows are chosen by
// window_lit(pattern, cx, cy).
struct WindowPattern {
    float floor_height;     // metres per floor (one cell high)
    float column_spacing;   // metres per window column (one cell wide)
    float window_width;     // fraction of the cell width that is glass
    float window_height;    // fraction of the cell height that is glass
    float sill;             // fraction of the cell height below the glass
    int cells_x, cells_y;
    Color glass;
    Color lit;
    Color frame;
    float lit_fraction;
    uint32_t seed;
};
bool window_lit(const WindowPattern&, int cx, int cy);

struct Building {
    Box box;                  // footprint and height; min.y is the lot surface
    int block;
    int window_style;         // index into CityLayout::window_styles
    int floors;
    Color wall;
    Color roof;
    bool has_roof_box;
    Box roof_box;             // plant room or water tank on the roof (drawn only)
};

enum class BlockerKind : uint8_t { Building, Wall, Fountain };

// Solid static volumes: colliders that are not walked on and holes in the walkable areas.
// Building blockers are the colliders tagged "Buildings".
struct Blocker {
    BlockerKind kind;
    Box box;
    int building = -1;
};

enum class FurnitureKind : uint8_t { Lamp, Bench, Bin, Barrier, Crate, Tree };
const char* furniture_name(FurnitureKind);

// One piece of street furniture. Its collider is a box of `half_extents` centred at
// position + (0, half_extents.y, 0), turned by yaw. Local axes: x along the kerb, z facing the
// road (a bench faces the street), y up. Props (bins, crates, barriers) are loose physics
// bodies tagged "props"; the rest are static.
struct Furniture {
    FurnitureKind kind;
    Vec3 position;        // centre of the base, on the surface
    float yaw_degrees;
    Vec3 half_extents;
    bool prop;
    float mass;           // kilograms, 0 for static pieces
    Color colour;
    int block;
};

enum class PathKind : uint8_t {
    Lane,       // a car loop on the carriageway, driven in node order
    Sidewalk,   // a pedestrian loop on sidewalks, over crossings when it spans several blocks
    Promenade,  // a pedestrian loop inside a park or plaza
};

struct PathLoop {
    PathKind kind;
    std::string name;            // unique, usable as the path object's name
    std::vector<Vec3> nodes;     // closed loop, in order
    // Lanes: the block rectangle it circles (inclusive), whether that rectangle is on the
    // driver's right (right turns only) and the lane, counted from the driver's kerb (0).
    int i0 = 0, j0 = 0, i1 = 0, j1 = 0;
    bool rect_on_right = false;
    int lane = 0;
    int block = -1;              // sidewalk and promenade loops of one block
};

// Suggested sky and fog for the renderer: the fog closes in before the ground skirt ends.
struct Atmosphere {
    Color sky_zenith;
    Color sky_horizon;
    Color fog;
    float fog_start;            // metres from the camera
    float fog_end;
    Vec3 sun_direction;         // unit, pointing from the sun toward the ground
    Color sun;
    Color ambient;
};

struct CityLayout {
    CityParams params;
    Atmosphere atmosphere;
    // Where the hero starts: on the plaza's promenade, facing the fountain.
    Vec3 hero_start;
    float hero_start_yaw_degrees = 0;
    float road_width;            // kerb to kerb
    Box bounds;                  // the street grid, outer kerb to outer kerb
    Box world_bounds;            // inside the boundary wall
    std::vector<float> line_x;   // centre x of vertical road line r
    std::vector<float> line_z;   // centre z of horizontal road line s

    std::vector<Block> blocks;   // index = iz * blocks_x + ix
    std::vector<Junction> junctions;  // index = s * (blocks_x + 1) + r
    std::vector<RoadSegment> roads;
    std::vector<Crossing> crossings;
    std::vector<WalkArea> areas;
    std::vector<Building> buildings;
    std::vector<WindowPattern> window_styles;
    std::vector<Blocker> blockers;
    std::vector<Furniture> furniture;
    std::vector<PathLoop> loops;

    int block_index(int ix, int iz) const { return iz * params.blocks_x + ix; }
    int junction_index(int r, int s) const { return s * (params.blocks_x + 1) + r; }
    // Indices into `loops` of a kind.
    std::vector<int> loops_of(PathKind) const;
    // The first walk area whose top face contains (x, z), or nullptr.
    const WalkArea* area_at(float x, float z) const;
};

CityLayout generate_city(const CityParams& params = {});

}  // namespace content::city

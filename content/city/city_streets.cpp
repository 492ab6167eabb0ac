// The street grid of the generated city: blocks, junctions, roads, crossings and their walkable
// areas.
#include "content/city/generator.h"

#include "engine/math/mathf.h"

namespace content::city::detail {

// The slab hangs 0.5 below `top`, so `top` is the surface walked on: 0 for roads and open ground,
// kh for everything on a block. `block` is -1 for an area that belongs to no block.
void Generator::add_area(AreaType t, float x0, float z0, float x1, float z1, float top, int block) {
    L.areas.push_back({t, Box{{x0, top - 0.5f, z0}, {x1, top, z1}}, block});
}

// Sets the sizes and road centre lines that bx0, bx1, bz0 and bz1 read, so it has to come before
// the other street steps. The lines are appended, so a second call on the same layout would double
// them.
void Generator::grid() {
    nx = p.blocks_x;
    nz = p.blocks_z;
    // Both directions together: two lanes each way at 3.5 wide give 14.
    rw = 2.0f * float(p.lanes_per_direction) * p.lane_width;
    bs = p.block_size;
    sw = p.sidewalk_width;
    kh = p.kerb_height;
    L.road_width = rw;
    // There is one road more than there are blocks, so every block has a road on all four sides.
    float w = float(nx) * bs + float(nx + 1) * rw;
    float d = float(nz) * bs + float(nz + 1) * rw;
    // The grid is centred on the origin. With nx = 2, bs = 60 and rw = 10, w is 150 and the lines
    // fall at -70, 0 and 70; bx0(0) is then -65 and bx1(0) is -5, a block 60 wide.
    for (int r = 0; r <= nx; ++r) L.line_x.push_back(-w * 0.5f + rw * 0.5f + float(r) * (bs + rw));
    for (int s = 0; s <= nz; ++s) L.line_z.push_back(-d * 0.5f + rw * 0.5f + float(s) * (bs + rw));
    L.bounds = Box{{-w * 0.5f, 0, -d * 0.5f}, {w * 0.5f, kh, d * 0.5f}};
    L.world_bounds = Box{{-w * 0.5f - p.margin, 0, -d * 0.5f - p.margin},
                         {w * 0.5f + p.margin, kh, d * 0.5f + p.margin}};
}

void Generator::choose_special_blocks() {
    Rng rng = Rng::stream(p.seed, kSpecial);
    auto pick = [&](std::vector<int>& out) {
        // From six blocks up, the two outermost on each side are left out. The upper end is
        // exclusive, so nx = 6 draws 2 or 3; a smaller city draws from all its blocks.
        int lo_x = nx >= 6 ? 2 : 0, hi_x = nx >= 6 ? nx - 2 : nx;
        int lo_z = nz >= 6 ? 2 : 0, hi_z = nz >= 6 ? nz - 2 : nz;
        // The limit ends the search when no block is free. In a city of one block the park takes
        // it and plaza_blocks stays empty.
        for (int tries = 0; tries < 64; ++tries) {
            int b = L.block_index(rng.range(lo_x, hi_x), rng.range(lo_z, hi_z));
            bool used = std::find(park_blocks.begin(), park_blocks.end(), b) != park_blocks.end() ||
                        std::find(plaza_blocks.begin(), plaza_blocks.end(), b) != plaza_blocks.end();
            if (!used) { out.push_back(b); return; }
        }
    };
    // Both picks draw from the same stream, so swapping them would change the city a seed gives.
    pick(park_blocks);
    pick(plaza_blocks);
}

// Relies on grid for the sizes and on choose_special_blocks for the block kinds.
void Generator::blocks_and_roads() {
    for (int iz = 0; iz < nz; ++iz)
        for (int ix = 0; ix < nx; ++ix) {
            Block b;
            b.ix = ix;
            b.iz = iz;
            int idx = L.block_index(ix, iz);
            b.kind = BlockKind::Buildings;
            if (std::find(park_blocks.begin(), park_blocks.end(), idx) != park_blocks.end())
                b.kind = BlockKind::Park;
            if (std::find(plaza_blocks.begin(), plaza_blocks.end(), idx) != plaza_blocks.end())
                b.kind = BlockKind::Plaza;
            float x0 = bx0(ix), x1 = bx1(ix), z0 = bz0(iz), z1 = bz1(iz);
            b.kerb = Box{{x0, 0, z0}, {x1, kh, z1}};
            // The lot is the block less a sidewalk on each side: a 60 block with 4 wide sidewalks
            // leaves 52.
            b.lot = Box{{x0 + sw, 0, z0 + sw}, {x1 - sw, kh, z1 - sw}};
            b.sidewalk_loop = -1;
            L.blocks.push_back(b);
            // The sidewalk ring as four slabs: south and north full length, west and east
            // between them, so no two overlap.
            add_area(AreaType::Sidewalk, x0, z0, x1, z0 + sw, kh, idx);
            add_area(AreaType::Sidewalk, x0, z1 - sw, x1, z1, kh, idx);
            add_area(AreaType::Sidewalk, x0, z0 + sw, x0 + sw, z1 - sw, kh, idx);
            add_area(AreaType::Sidewalk, x1 - sw, z0 + sw, x1, z1 - sw, kh, idx);
            AreaType lot = b.kind == BlockKind::Park    ? AreaType::Park
                           : b.kind == BlockKind::Plaza ? AreaType::Plaza
                                                        : AreaType::Ground;
            // The lot's top is at kh like the sidewalk's, so there is no step between them.
            add_area(lot, x0 + sw, z0 + sw, x1 - sw, z1 - sw, kh, idx);
        }

    // Junctions come before the roads because add_crossing writes into them. It finds them through
    // L.junction_index, so the push order here, r fastest, must agree with that index.
    for (int s = 0; s <= nz; ++s)
        for (int r = 0; r <= nx; ++r) {
            Junction j;
            j.r = r;
            j.s = s;
            j.centre = {L.line_x[r], 0, L.line_z[s]};
            j.box = Box{{L.line_x[r] - rw * 0.5f, -0.5f, L.line_z[s] - rw * 0.5f},
                        {L.line_x[r] + rw * 0.5f, 0, L.line_z[s] + rw * 0.5f}};
            auto blk = [&](int ix, int iz) {
                return ix >= 0 && ix < nx && iz >= 0 && iz < nz ? L.block_index(ix, iz) : -1;
            };
            // Starts at the +x +z block and goes round by +x -z and -x -z to -x +z. At the outer
            // junctions the missing blocks are -1: junction (0, 0) has only the first.
            j.corner_blocks = {blk(r, s), blk(r, s - 1), blk(r - 1, s - 1), blk(r - 1, s)};
            L.junctions.push_back(j);
            add_area(AreaType::Road, j.box.min.x, j.box.min.z, j.box.max.x, j.box.max.z, 0, -1);
        }

    // Carriageways, each with a crossing at both ends. A crossing is as long as the
    // sidewalk is wide, so the sidewalk centre lines run straight over it.
    for (int s = 0; s <= nz; ++s)
        for (int i = 0; i < nx; ++i) {
            float z0 = L.line_z[s] - rw * 0.5f, z1 = L.line_z[s] + rw * 0.5f;
            float x0 = bx0(i), x1 = bx1(i);
            // The box runs from block edge to block edge, crossings included, and stops where the
            // junction boxes begin, so the road slabs meet without overlapping.
            RoadSegment seg{true, s, i, Box{{x0, -0.5f, z0}, {x1, 0, z1}},
                            L.junction_index(i, s), L.junction_index(i + 1, s)};
            L.roads.push_back(seg);
            add_area(AreaType::Crossing, x0, z0, x0 + sw, z1, 0, -1);
            add_area(AreaType::Road, x0 + sw, z0, x1 - sw, z1, 0, -1);
            add_area(AreaType::Crossing, x1 - sw, z0, x1, z1, 0, -1);
            // The arm is named as seen from its junction: the road leaves the low junction towards
            // +x, which is East, and reaches the high one from its West side.
            add_crossing(seg.junction_low, Arm::East, x0, z0, x0 + sw, z1, true);
            add_crossing(seg.junction_high, Arm::West, x1 - sw, z0, x1, z1, true);
        }
    // The same for roads along Z, where the low junction's arm is North, towards +z.
    for (int r = 0; r <= nx; ++r)
        for (int j = 0; j < nz; ++j) {
            float x0 = L.line_x[r] - rw * 0.5f, x1 = L.line_x[r] + rw * 0.5f;
            float z0 = bz0(j), z1 = bz1(j);
            RoadSegment seg{false, r, j, Box{{x0, -0.5f, z0}, {x1, 0, z1}},
                            L.junction_index(r, j), L.junction_index(r, j + 1)};
            L.roads.push_back(seg);
            add_area(AreaType::Crossing, x0, z0, x1, z0 + sw, 0, -1);
            add_area(AreaType::Road, x0, z0 + sw, x1, z1 - sw, 0, -1);
            add_area(AreaType::Crossing, x0, z1 - sw, x1, z1, 0, -1);
            add_crossing(seg.junction_low, Arm::North, x0, z0, x1, z0 + sw, false);
            add_crossing(seg.junction_high, Arm::South, x0, z1 - sw, x1, z1, false);
        }

    // Open ground between the outer road and the boundary wall, then the wall itself.
    const Box& b = L.bounds;
    const Box& w = L.world_bounds;
    // The first two strips take the full width and the other two fill only the gap between them,
    // so the corners are covered once.
    add_area(AreaType::Ground, w.min.x, w.min.z, w.max.x, b.min.z, 0, -1);
    add_area(AreaType::Ground, w.min.x, b.max.z, w.max.x, w.max.z, 0, -1);
    add_area(AreaType::Ground, w.min.x, b.min.z, b.min.x, b.max.z, 0, -1);
    add_area(AreaType::Ground, b.max.x, b.min.z, w.max.x, b.max.z, 0, -1);
    float t = 1.0f, h = p.wall_height;
    auto wall = [&](float x0, float z0, float x1, float z1) {
        L.blockers.push_back({BlockerKind::Wall, Box{{x0, 0, z0}, {x1, h, z1}}, -1});
    };
    // The walls stand just outside the world bounds. These two are longer by t at each end, which
    // closes the corners.
    wall(w.min.x - t, w.min.z - t, w.max.x + t, w.min.z);
    wall(w.min.x - t, w.max.z, w.max.x + t, w.max.z + t);
    wall(w.min.x - t, w.min.z, w.min.x, w.max.z);
    wall(w.max.x, w.min.z, w.max.x + t, w.max.z);
}

void Generator::add_crossing(int junction, Arm arm, float x0, float z0, float x1, float z1, bool across_z) {
    Crossing c;
    c.junction = junction;
    c.arm = arm;
    c.box = Box{{x0, -0.5f, z0}, {x1, 0, z1}};
    // The ends lie on the strip's centre line at the two road edges: a strip over x 0 to 4 and z
    // -5 to 5 with across_z runs from (2, 0, -5) to (2, 0, 5).
    float cx = (x0 + x1) * 0.5f, cz = (z0 + z1) * 0.5f;
    // across_z: the strip is on an X road, pedestrians cross it along Z.
    c.end_a = across_z ? Vec3{cx, 0, z0} : Vec3{x0, 0, cz};
    c.end_b = across_z ? Vec3{cx, 0, z1} : Vec3{x1, 0, cz};
    // Taken before the push, so it is the index the new crossing gets, and the junction's arm can
    // refer to it.
    int id = int(L.crossings.size());
    L.crossings.push_back(c);
    L.junctions[junction].crossings[int(arm)] = id;
}

}  // namespace content::city::detail

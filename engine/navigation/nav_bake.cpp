/*
 * Turns world-space triangles and solid blockers into compressed tile-cache layers and the Detour
 * tiles built from them. The bake lays a grid of square tiles over the walkable surfaces, sorts
 * the input into one job per tile and lets several threads run the jobs; each job goes from voxels
 * to layers to navigation tiles. Worker threads share only read-only input and write only to their
 * own job, so no locks are needed, and the results are gathered in grid order once the threads
 * have joined. The input hash and the cache size bound take the same geometry and settings, and
 * the size bound uses the same grid helpers as the bake, so a change to the grid rules reaches
 * both.
 */
#include "engine/navigation/nav_bake.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace engine::navigation::detail {

namespace {

// Layers past this number are left out of a tile. max_cache_bytes multiplies by the same constant,
// so its bound follows a change made here.
constexpr int kMaxLayersPerTile = 8;

// Everything one tile of the bake needs and produces.
struct TileJob {
    int tx = 0, ty = 0;
    std::vector<int> tris;  // triangle indices touching the tile (walkable first)
    // Length of the leading run of tris that comes from non-blocker triangles. It is the split
    // point between the two rasterisation calls, and a zero means the tile is not baked at all.
    // Triangles too steep to walk on are counted too.
    int walkable_count = 0;
    // Indices into BakeGeometry::solids, not copies.
    std::vector<int> solids;
    std::vector<std::vector<unsigned char>> layers;
    // Can be shorter than layers, because a layer without polygons yields no tile; an index into
    // one is therefore not valid for the other.
    std::vector<std::vector<unsigned char>> tiles;
    // Written by the worker that owns the job and read after the join. One failed tile fails the
    // whole bake.
    bool failed = false;
};

// Filled once by bake_mesh and then only read by the workers. The x/z bounds inside rc stay unset
// here, since they differ per tile; bake_tile sets them on its own copy.
struct Config {
    rcConfig rc{};
    float orig[3]{};
    float tile_world = 0;
    int walkable_climb_vx = 0;
};

// Takes over a buffer allocated by Detour: the bytes are copied into a vector and the original is
// freed, so the caller must not touch the pointer afterwards.
std::vector<unsigned char> take(unsigned char* data, int size) {
    std::vector<unsigned char> v(data, data + size);
    dtFree(data);
    return v;
}

// Mirrors what the tile cache does for a tile with no obstacle, so the tiles built here are the
// ones it would rebuild.
bool build_nav_tile(const dtTileCacheParams& tp, std::vector<unsigned char>& layer_data,
                    std::vector<unsigned char>* out) {
    dtTileCacheAlloc alloc;
    RunLengthCompressor comp;
    AreaFlagsProcess proc;
    dtTileCacheLayer* layer = nullptr;
    if (dtStatusFailed(dtDecompressTileCacheLayer(&alloc, &comp, layer_data.data(),
                                                  static_cast<int>(layer_data.size()), &layer)))
        return false;
    // World units to voxels, rounded down: a climb of 0.4 with cells 0.25 high gives 1.
    const int climb_vx = static_cast<int>(tp.walkableClimb / tp.ch);
    bool ok = false;
    dtTileCacheContourSet* cset = nullptr;
    dtTileCachePolyMesh* pmesh = nullptr;
    // Runs once; each break leads to the shared clean-up below. The order is fixed: regions are
    // written into the layer, contours are traced around those regions, and polygons are cut from
    // the contours.
    do {
        if (dtStatusFailed(dtBuildTileCacheRegions(&alloc, *layer, climb_vx))) break;
        cset = dtAllocTileCacheContourSet(&alloc);
        if (!cset || dtStatusFailed(dtBuildTileCacheContours(&alloc, *layer, climb_vx,
                                                             tp.maxSimplificationError, *cset)))
            break;
        pmesh = dtAllocTileCachePolyMesh(&alloc);
        if (!pmesh || dtStatusFailed(dtBuildTileCachePolyMesh(&alloc, *cset, *pmesh))) break;
        // Set before the polygon check so that an empty layer counts as success with `out`
        // untouched. The caller tells the two cases apart by testing whether the vector is empty.
        ok = true;
        if (pmesh->npolys == 0) break;  // empty tile: nothing to add
        dtNavMeshCreateParams params;
        std::memset(&params, 0, sizeof params);
        params.verts = pmesh->verts;
        params.vertCount = pmesh->nverts;
        params.polys = pmesh->polys;
        params.polyAreas = pmesh->areas;
        params.polyFlags = pmesh->flags;
        params.polyCount = pmesh->npolys;
        params.nvp = DT_VERTS_PER_POLYGON;
        // These three are world units, unlike the voxel counts of the same names in rcConfig.
        params.walkableHeight = tp.walkableHeight;
        params.walkableRadius = tp.walkableRadius;
        params.walkableClimb = tp.walkableClimb;
        params.tileX = layer->header->tx;
        params.tileY = layer->header->ty;
        params.tileLayer = layer->header->tlayer;
        params.cs = tp.cs;
        params.ch = tp.ch;
        params.buildBvTree = false;
        dtVcopy(params.bmin, layer->header->bmin);
        dtVcopy(params.bmax, layer->header->bmax);
        // Has to run before dtCreateNavMeshData, which copies the areas and flags into the tile.
        // params points at the same two arrays, so whatever is written here is what gets stored.
        proc.process(&params, pmesh->areas, pmesh->flags);
        unsigned char* nav = nullptr;
        int nav_size = 0;
        if (!dtCreateNavMeshData(&params, &nav, &nav_size)) {
            ok = false;
            break;
        }
        *out = take(nav, nav_size);
    } while (false);
    dtFreeTileCachePolyMesh(&alloc, pmesh);
    dtFreeTileCacheContourSet(&alloc, cset);
    dtFreeTileCacheLayer(&alloc, layer);
    return ok;
}

// Tests the point against each edge with a cross product; a negative value means it lies to the
// right of the edge, which is outside for a counter-clockwise hull. A clockwise hull would give
// wrong answers. Points on an edge count as inside. For the square (0,0), (4,0), (4,4), (0,4) and
// the point (5,1), the edge from (4,0) to (4,4) gives 0 * 1 - 4 * 1 = -4, so the point is outside.
bool inside_hull(const std::vector<float>& hull, float x, float z) {
    const std::size_t n = hull.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const float ax = hull[i * 2], az = hull[i * 2 + 1];
        const float bx = hull[((i + 1) % n) * 2], bz = hull[((i + 1) % n) * 2 + 1];
        if ((bx - ax) * (z - az) - (bz - az) * (x - ax) < 0) return false;
    }
    return true;
}

// Fills every cell whose centre lies inside the footprint with a null span from the blocker's
// bottom to its top; merged onto a floor span, the null area wins because the tops differ.
void fill_solid(const SolidBlocker& b, const rcConfig& cfg, rcHeightfield& hf, rcContext* ctx) {
    // Cell range of the footprint's bounds, clamped to this tile's grid; a solid beside the grid
    // gives an empty range. With cells of 0.5 and the grid starting at 10, a footprint from 11.2
    // to 13 covers cells 2 to 6. Cell 6 has its centre at 13.25 and is then turned down by the
    // hull test. Index 1 of the solid's bounds is z, which is index 2 in cfg.
    const int x0 = std::max(0, static_cast<int>(std::floor((b.bmin[0] - cfg.bmin[0]) / cfg.cs)));
    const int x1 = std::min(cfg.width - 1, static_cast<int>(std::floor((b.bmax[0] - cfg.bmin[0]) / cfg.cs)));
    const int z0 = std::max(0, static_cast<int>(std::floor((b.bmin[1] - cfg.bmin[2]) / cfg.cs)));
    const int z1 = std::min(cfg.height - 1, static_cast<int>(std::floor((b.bmax[1] - cfg.bmin[2]) / cfg.cs)));
    const float lo = std::max(0.0f, (b.ymin - cfg.bmin[1]) / cfg.ch);
    const float hi = (b.ymax - cfg.bmin[1]) / cfg.ch;
    if (hi <= 0) return;
    // The bottom rounds down and the top up, so the span covers the whole solid. With 0.25 high
    // cells above a base of 0, 0.6 to 1.6 becomes 2 to 7. A flat solid at 1.0 gives 4 for both
    // ends, and the clamp lifts the top to 5 because a span must be at least one cell thick.
    // Capping the bottom one below the maximum leaves room for that cell.
    const auto smin = static_cast<unsigned short>(std::min<float>(std::floor(lo), RC_SPAN_MAX_HEIGHT - 1));
    const auto smax = static_cast<unsigned short>(
        std::clamp<float>(std::ceil(hi), smin + 1.0f, static_cast<float>(RC_SPAN_MAX_HEIGHT)));
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            const float cx = cfg.bmin[0] + (x + 0.5f) * cfg.cs;
            const float cz = cfg.bmin[2] + (z + 0.5f) * cfg.cs;
            if (inside_hull(b.hull, cx, cz))
                rcAddSpan(ctx, hf, x, z, smin, smax, RC_NULL_AREA, cfg.walkableClimb);
        }
}

void bake_tile(const BakeGeometry& g, const std::vector<std::uint8_t>& tri_area,
               const Config& c, const dtTileCacheParams& tp, TileJob& job) {
    // A copy, because the shared Config is read by other threads at the same time.
    rcConfig cfg = c.rc;
    // The tile's square is widened by the border on each side, so filters and erosion see the
    // neighbours' geometry and agree along shared edges. With tiles 12 wide, an origin of 0, cells
    // of 0.25 and a border of 5 cells, tile 2 spans 22.75 to 37.25, which is 58 cells: 48 + 2 * 5,
    // matching cfg.width.
    cfg.bmin[0] = c.orig[0] + job.tx * c.tile_world - cfg.borderSize * cfg.cs;
    cfg.bmin[2] = c.orig[2] + job.ty * c.tile_world - cfg.borderSize * cfg.cs;
    cfg.bmax[0] = c.orig[0] + (job.tx + 1) * c.tile_world + cfg.borderSize * cfg.cs;
    cfg.bmax[2] = c.orig[2] + (job.ty + 1) * c.tile_world + cfg.borderSize * cfg.cs;

    rcContext ctx(false);
    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = nullptr;
    rcHeightfieldLayerSet* lset = nullptr;
    std::vector<unsigned char> areas(job.tris.size());
    // Recast wants one unbroken run of index triples with one area each, so the tile's triangles
    // are gathered here. The indices still point into the full vertex array, which is why nverts
    // counts all vertices.
    std::vector<int> idx(job.tris.size() * 3);
    for (std::size_t i = 0; i < job.tris.size(); ++i) {
        const int t = job.tris[i];
        areas[i] = tri_area[t];
        for (int k = 0; k < 3; ++k) idx[i * 3 + k] = g.tris[t * 3 + k];
    }
    const int nverts = static_cast<int>(g.verts.size() / 3);
    do {
        if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                        cfg.cs, cfg.ch)) {
            job.failed = true;
            break;
        }
        // Walkable surfaces first, blockers after: a blocker span merged onto the floor keeps
        // its null area only when it comes second.
        const int nw = job.walkable_count;
        const int nb = static_cast<int>(job.tris.size()) - nw;
        if (nw > 0 && !rcRasterizeTriangles(&ctx, g.verts.data(), nverts, idx.data(),
                                            areas.data(), nw, *hf, cfg.walkableClimb)) {
            job.failed = true;
            break;
        }
        // Blockers start where the walkable run ends: with nw = 7 that is index 21 in idx and
        // entry 7 in areas.
        if (nb > 0 && !rcRasterizeTriangles(&ctx, g.verts.data(), nverts, idx.data() + nw * 3,
                                            areas.data() + nw, nb, *hf, cfg.walkableClimb)) {
            job.failed = true;
            break;
        }
        for (int si : job.solids) fill_solid(g.solids[si], cfg, *hf, &ctx);
        // This filter can make a span walkable when its top is within climbing reach of the
        // walkable one below. The next two only take walkable spans away, so they come after it
        // and have the last word.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
        chf = rcAllocCompactHeightfield();
        if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf,
                                               *chf)) {
            job.failed = true;
            break;
        }
        // The compact field keeps walkable spans only, so zero is a valid, empty result and the
        // job is not marked as failed.
        if (chf->spanCount == 0) break;  // nothing walkable here
        // Pulls the walkable area back from walls and edges by the agent's radius, so a path for
        // the agent's centre keeps its body clear. The border is wider than this radius, which
        // keeps the outer rim of the grid from eating into the tile proper.
        if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
            job.failed = true;
            break;
        }
        lset = rcAllocHeightfieldLayerSet();
        // Splits floors lying above one another into separate flat layers and cuts the border off
        // again.
        if (!lset || !rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight,
                                               *lset)) {
            job.failed = true;
            break;
        }
        RunLengthCompressor comp;
        for (int i = 0; i < std::min(lset->nlayers, kMaxLayersPerTile); ++i) {
            const rcHeightfieldLayer& l = lset->layers[i];
            dtTileCacheLayerHeader header;
            // The header is copied byte for byte into the layer data, so its padding must be zero
            // for equal input to give equal bytes.
            std::memset(&header, 0, sizeof header);
            header.magic = DT_TILECACHE_MAGIC;
            header.version = DT_TILECACHE_VERSION;
            header.tx = job.tx;
            header.ty = job.ty;
            header.tlayer = i;
            dtVcopy(header.bmin, l.bmin);
            dtVcopy(header.bmax, l.bmax);
            // The casts to a byte lose nothing, because bake_mesh refuses grids wider than 255
            // cells.
            header.width = static_cast<unsigned char>(l.width);
            header.height = static_cast<unsigned char>(l.height);
            header.minx = static_cast<unsigned char>(l.minx);
            header.maxx = static_cast<unsigned char>(l.maxx);
            header.miny = static_cast<unsigned char>(l.miny);
            header.maxy = static_cast<unsigned char>(l.maxy);
            header.hmin = static_cast<unsigned short>(l.hmin);
            header.hmax = static_cast<unsigned short>(l.hmax);
            unsigned char* data = nullptr;
            int size = 0;
            if (dtStatusFailed(dtBuildTileCacheLayer(&comp, &header, l.heights, l.areas, l.cons,
                                                     &data, &size))) {
                job.failed = true;
                // Leaves only the layer loop; the flag set above carries the failure out while the
                // frees below still run.
                break;
            }
            job.layers.push_back(take(data, size));
            std::vector<unsigned char> nav;
            // Built from the stored, compressed bytes rather than from the Recast layer, so the
            // tile rests on exactly the data the cache keeps.
            if (!build_nav_tile(tp, job.layers.back(), &nav)) {
                job.failed = true;
                break;
            }
            if (!nav.empty()) job.tiles.push_back(std::move(nav));
        }
    } while (false);
    rcFreeHeightfieldLayerSet(lset);
    rcFreeCompactHeightfield(chf);
    rcFreeHeightField(hf);
}

}  // namespace

// Projects the corners onto the ground plane, wraps them in a convex hull and keeps their height
// range, so a tilted box becomes an upright prism around it. Corners that enclose no ground area
// add nothing.
void BakeGeometry::add_solid(const Vec3* corners, int count) {
    // Convex hull of the footprint (monotone chain).
    std::vector<std::pair<float, float>> pts;
    SolidBlocker b;
    b.ymin = 1e30f;
    b.ymax = -1e30f;
    for (int i = 0; i < count; ++i) {
        pts.emplace_back(corners[i].x, corners[i].z);
        b.ymin = std::min(b.ymin, corners[i].y);
        b.ymax = std::max(b.ymax, corners[i].y);
    }
    // The chain needs points sorted by x, then z. Duplicates are dropped because the top and
    // bottom corners of an upright box share their x and z: eight corners become four points.
    std::sort(pts.begin(), pts.end());
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 3) return;
    // Positive for a left turn, zero for points in a line. Popping on zero or less keeps only true
    // corners, in counter-clockwise order.
    auto turn = [](std::pair<float, float> o, std::pair<float, float> a, std::pair<float, float> c) {
        return (a.first - o.first) * (c.second - o.second) - (a.second - o.second) * (c.first - o.first);
    };
    std::vector<std::pair<float, float>> h(pts.size() * 2);
    std::size_t k = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && turn(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
        h[k++] = pts[i];
    }
    // The way back starts at the second to last point. The limit t stops this pass from popping
    // points of the first chain.
    for (std::size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && turn(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
        h[k++] = pts[i];
    }
    // The last point repeats the first and is dropped. For the corners of a 4 by 4 square at the
    // origin, the result is (0,0), (4,0), (4,4), (0,4). Points in one line leave only two here and
    // are rejected next.
    h.resize(k - 1);
    if (h.size() < 3) return;
    b.bmin[0] = b.bmin[1] = 1e30f;
    b.bmax[0] = b.bmax[1] = -1e30f;
    for (auto [x, z] : h) {
        b.hull.push_back(x);
        b.hull.push_back(z);
        b.bmin[0] = std::min(b.bmin[0], x);
        b.bmin[1] = std::min(b.bmin[1], z);
        b.bmax[0] = std::max(b.bmax[0], x);
        b.bmax[1] = std::max(b.bmax[1], z);
    }
    solids.push_back(std::move(b));
}

// Looks at the blocker marks alone, not at slope, so a true result does not promise that the bake
// finds any floor.
bool BakeGeometry::has_walkable() const {
    for (std::size_t i = 0; i < blocker.size(); ++i)
        if (!blocker[i]) return true;
    return false;
}

// Feeds settings and geometry to the hash field by field in a fixed order, so changing that order
// changes every hash. bake_threads is left out because it affects only which thread bakes a tile,
// not the result.
std::uint64_t hash_input(const BakeGeometry& g, const NavMeshSettings& s) {
    Fnv f;
    f.value(kFormatVersion);
    f.value(s.cell_size);
    f.value(s.cell_height);
    f.value(s.agent_radius);
    f.value(s.agent_height);
    f.value(s.agent_max_climb);
    f.value(s.agent_max_slope);
    f.value(s.tile_size);
    f.value(s.max_edge_length);
    f.value(s.max_simplification_error);
    f.value(s.min_region_size);
    f.value(s.merge_region_size);
    f.value(s.max_obstacles);
    // Counts go in ahead of the arrays so that the same bytes split differently between arrays do
    // not hash alike. They are widened to 64 bits to keep the hash independent of the size of
    // size_t.
    const std::uint64_t nv = g.verts.size(), nt = g.tris.size();
    f.value(nv);
    f.bytes(g.verts.data(), g.verts.size() * sizeof(float));
    f.value(nt);
    f.bytes(g.tris.data(), g.tris.size() * sizeof(int));
    f.bytes(g.areas.data(), g.areas.size());
    f.bytes(g.blocker.data(), g.blocker.size());
    const std::uint64_t ns = g.solids.size();
    f.value(ns);
    for (const SolidBlocker& b : g.solids) {
        // The footprint bounds are not hashed, as add_solid derives them from the hull.
        const std::uint64_t nh = b.hull.size();
        f.value(nh);
        f.bytes(b.hull.data(), b.hull.size() * sizeof(float));
        f.value(b.ymin);
        f.value(b.ymax);
    }
    return f.h;
}

namespace {

// Shared gate of max_cache_bytes and bake_mesh. Both cell sizes are divisors later on, and
// input_bounds needs at least one walkable triangle to replace its starting values in x and z.
bool bakeable(const BakeGeometry& g, const NavMeshSettings& s) {
    return g.tris.size() / 3 > 0 && g.has_walkable() && s.cell_size > 0 && s.cell_height > 0 &&
           s.tile_size >= 8;
}

// Bounds of the bake: x/z of the walkable surfaces, y of everything.
void input_bounds(const BakeGeometry& g, const NavMeshSettings& s, float* bmin, float* bmax) {
    const int ntris = static_cast<int>(g.tris.size() / 3);
    for (int k = 0; k < 3; ++k) {
        bmin[k] = 1e30f;
        bmax[k] = -1e30f;
    }
    for (int t = 0; t < ntris; ++t)
        for (int k = 0; k < 3; ++k) {
            const float* v = &g.verts[g.tris[t * 3 + k] * 3];
            bmin[1] = std::min(bmin[1], v[1]);
            bmax[1] = std::max(bmax[1], v[1]);
            // Blockers have already widened the height range at this point. Skipping them for x
            // and z keeps a wall beyond the walkable ground from adding tiles to the grid.
            if (g.blocker[t]) continue;
            bmin[0] = std::min(bmin[0], v[0]);
            bmin[2] = std::min(bmin[2], v[2]);
            bmax[0] = std::max(bmax[0], v[0]);
            bmax[2] = std::max(bmax[2], v[2]);
        }
    for (const SolidBlocker& b : g.solids) {
        bmin[1] = std::min(bmin[1], b.ymin);
        bmax[1] = std::max(bmax[1], b.ymax);
    }
    bmax[1] += s.agent_height;
}

// Rounds up so the last, partly covered tile is included: 25 units over tiles of 12 give 3. Input
// without extent still gets one tile.
int tiles_across(float lo, float hi, float tile_world) {
    return std::max(1, static_cast<int>(std::ceil((hi - lo) / tile_world)));
}

// The agent's radius in cells, rounded up, plus a margin of three: 0.4 over cells of 0.25 gives 2
// + 3 = 5.
int border_cells(const NavMeshSettings& s) {
    return static_cast<int>(std::ceil(s.agent_radius / s.cell_size)) + 3;
}

// A Detour tile holds, per polygon, its vertices, links and detail triangles, and a layer's
// polygons are made of its cells' corners: this allowance per cell is far above what any layer
// makes (the city's tiles use under one byte per cell).
constexpr std::size_t kNavTileBytesPerCell = 64;

}  // namespace

std::size_t max_cache_bytes(const BakeGeometry& g, const NavMeshSettings& s) {
    if (!bakeable(g, s)) return 0;
    float bmin[3], bmax[3];
    input_bounds(g, s, bmin, bmax);
    const float tile_world = s.tile_size * s.cell_size;
    const std::size_t tiles =
        static_cast<std::size_t>(tiles_across(bmin[0], bmax[0], tile_world)) *
        static_cast<std::size_t>(tiles_across(bmin[2], bmax[2], tile_world));
    // Includes the border although finished layers do not, which only makes the bound larger. The
    // cap matches the widest grid bake_mesh accepts.
    const int side = std::min(255, s.tile_size + 2 * border_cells(s));
    const std::size_t cells = static_cast<std::size_t>(side) * side;
    // A layer: its header and three planes (heights, areas, connections) at their worst coding.
    RunLengthCompressor rle;
    const std::size_t layer =
        4 + sizeof(dtTileCacheLayerHeader) + rle.maxCompressedSize(static_cast<int>(3 * cells));
    const std::size_t tile = 4 + cells * kNavTileBytesPerCell;
    const std::size_t head = 64 + sizeof(dtTileCacheParams) + sizeof(dtNavMeshParams);
    // Each kept layer yields at most one Detour tile, so the two sizes are counted in pairs: a
    // grid of 3 by 2 tiles allows for 6 * 8 = 48 pairs.
    return head + tiles * kMaxLayersPerTile * (layer + tile);
}

// Works in stages: derive the settings, mark the triangles, sort the input into tiles, bake in
// parallel, then gather the results and size the mesh. False can come after `out` has been partly
// written, so its contents count only on true.
bool bake_mesh(const BakeGeometry& g, const NavMeshSettings& s, BakedMesh* out) {
    if (!bakeable(g, s)) return false;
    const int ntris = static_cast<int>(g.tris.size() / 3);
    float bmin[3], bmax[3];
    input_bounds(g, s, bmin, bmax);

    Config c;
    rcConfig& cfg = c.rc;
    cfg.cs = s.cell_size;
    cfg.ch = s.cell_height;
    cfg.walkableSlopeAngle = s.agent_max_slope;
    // Each rounding goes against the agent: height and radius up, climb down. With 0.25 cells, a
    // height of 1.8 gives 8, a climb of 0.4 gives 1 and a radius of 0.4 gives 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agent_max_climb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.max_edge_length / cfg.cs);
    cfg.maxSimplificationError = s.max_simplification_error;
    cfg.minRegionArea = static_cast<int>(s.min_region_size * s.min_region_size);
    cfg.mergeRegionArea = static_cast<int>(s.merge_region_size * s.merge_region_size);
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = s.tile_size;
    cfg.borderSize = border_cells(s);
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    if (cfg.width > 255) return false;  // layer headers hold the size in a byte
    // All tiles share one height range; only x and z differ between them.
    cfg.bmin[1] = bmin[1];
    cfg.bmax[1] = bmax[1];
    c.orig[0] = bmin[0];
    c.orig[1] = bmin[1];
    c.orig[2] = bmin[2];
    c.tile_world = cfg.tileSize * cfg.cs;
    const int tw = tiles_across(bmin[0], bmax[0], c.tile_world);
    const int th = tiles_across(bmin[2], bmax[2], c.tile_world);

    // Refers into `out` and must be filled before the threads start, since they read it. maxTiles
    // is the exception: it waits for the layer count and is not used while baking.
    dtTileCacheParams& tp = out->cache_params;
    std::memset(&tp, 0, sizeof tp);
    dtVcopy(tp.orig, c.orig);
    tp.cs = cfg.cs;
    tp.ch = cfg.ch;
    tp.width = cfg.tileSize;
    tp.height = cfg.tileSize;
    tp.walkableHeight = s.agent_height;
    tp.walkableRadius = s.agent_radius;
    tp.walkableClimb = s.agent_max_climb;
    tp.maxSimplificationError = s.max_simplification_error;
    tp.maxObstacles = std::max(1, s.max_obstacles);

    // Per-triangle area: the source's area where the slope allows walking, else not walkable.
    std::vector<std::uint8_t> tri_area(ntris, 0);
    {
        // Must start at zero, as rcMarkWalkableTriangles only writes to triangles that pass. It
        // judges by the upward part of the normal, so a triangle wound to face down is not
        // walkable.
        std::vector<unsigned char> walk(ntris, 0);
        rcContext ctx(false);
        rcMarkWalkableTriangles(&ctx, s.agent_max_slope, g.verts.data(),
                                static_cast<int>(g.verts.size() / 3), g.tris.data(), ntris,
                                walk.data());
        for (int t = 0; t < ntris; ++t)
            tri_area[t] = (!g.blocker[t] && walk[t]) ? g.areas[t] : RC_NULL_AREA;
    }

    // Bucket triangles by the tiles (with border) they touch.
    std::vector<TileJob> jobs(static_cast<std::size_t>(tw) * th);
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            jobs[y * tw + x].tx = x;
            jobs[y * tw + x].ty = y;
        }
    const float border = cfg.borderSize * cfg.cs;
    // The first pass takes walkable triangles and the second blockers, which gives each job the
    // order that walkable_count relies on.
    for (int pass = 0; pass < 2; ++pass)
        for (int t = 0; t < ntris; ++t) {
            if ((g.blocker[t] != 0) != (pass == 1)) continue;
            float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
            for (int k = 0; k < 3; ++k) {
                const float* v = &g.verts[g.tris[t * 3 + k] * 3];
                lo[0] = std::min(lo[0], v[0]);
                hi[0] = std::max(hi[0], v[0]);
                lo[1] = std::min(lo[1], v[2]);
                hi[1] = std::max(hi[1], v[2]);
            }
            // The triangle's bounds are widened by the border, so it also reaches tiles that see
            // it only in their margin. With tiles of 12 and a border of 1.25, a triangle from 10.8
            // to 11.5 goes to tile 0 and, because 12.75 / 12 rounds down to 1, to tile 1 as well.
            // One far off the grid gives an empty range.
            const int x0 = std::max(0, static_cast<int>(std::floor((lo[0] - border - c.orig[0]) / c.tile_world)));
            const int x1 = std::min(tw - 1, static_cast<int>(std::floor((hi[0] + border - c.orig[0]) / c.tile_world)));
            const int y0 = std::max(0, static_cast<int>(std::floor((lo[1] - border - c.orig[2]) / c.tile_world)));
            const int y1 = std::min(th - 1, static_cast<int>(std::floor((hi[1] + border - c.orig[2]) / c.tile_world)));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    TileJob& j = jobs[y * tw + x];
                    j.tris.push_back(t);
                    if (pass == 0) ++j.walkable_count;
                }
        }

    // Same widening as for triangles, so a solid just across a tile edge still shapes this tile's
    // margin.
    for (int si = 0; si < static_cast<int>(g.solids.size()); ++si) {
        const SolidBlocker& b = g.solids[si];
        const int x0 = std::max(0, static_cast<int>(std::floor((b.bmin[0] - border - c.orig[0]) / c.tile_world)));
        const int x1 = std::min(tw - 1, static_cast<int>(std::floor((b.bmax[0] + border - c.orig[0]) / c.tile_world)));
        const int y0 = std::max(0, static_cast<int>(std::floor((b.bmin[1] - border - c.orig[2]) / c.tile_world)));
        const int y1 = std::min(th - 1, static_cast<int>(std::floor((b.bmax[1] + border - c.orig[2]) / c.tile_world)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) jobs[y * tw + x].solids.push_back(si);
    }

    int threads = s.bake_threads > 0 ? s.bake_threads
                                     : static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0, which becomes 1 here. The upper limit is at least 1
    // because the grid never has fewer than one tile.
    threads = std::clamp(threads, 1, static_cast<int>(jobs.size()));
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        // fetch_add hands each index to exactly one thread, and a thread stops at its first index
        // past the end.
        for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            if (jobs[i].walkable_count > 0) bake_tile(g, tri_area, c, tp, jobs[i]);
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works as well.
    for (int i = 1; i < threads; ++i) pool.emplace_back(worker);
    worker();
    // The jobs may be read only after this; joining also makes the workers' writes visible here.
    for (auto& t : pool) t.join();

    out->layers.clear();
    out->tiles.clear();
    // Going through the jobs in grid order makes the output the same for any number of threads.
    for (TileJob& j : jobs) {
        if (j.failed) return false;
        for (auto& l : j.layers) out->layers.push_back(std::move(l));
        for (auto& t : j.tiles) out->tiles.push_back(std::move(t));
    }
    // Each tile comes from a layer, so passing this check also means the layer count below is at
    // least 1.
    if (out->tiles.empty()) return false;
    tp.maxTiles = static_cast<int>(dtNextPow2(static_cast<unsigned>(out->layers.size())));

    dtNavMeshParams& mp = out->mesh_params;
    std::memset(&mp, 0, sizeof mp);
    dtVcopy(mp.orig, c.orig);
    mp.tileWidth = c.tile_world;
    mp.tileHeight = c.tile_world;
    // Tile and polygon numbers share 22 bits. For 100 layers, maxTiles is 128, which takes 7 bits
    // and leaves 15, or 32768 polygons per tile. The cap of 14 bits keeps at least 8 for polygons.
    const int tile_bits = std::min(static_cast<int>(dtIlog2(static_cast<unsigned>(tp.maxTiles))), 14);
    mp.maxTiles = 1 << tile_bits;
    mp.maxPolys = 1 << (22 - tile_bits);
    return true;
}

}  // namespace engine::navigation::detail

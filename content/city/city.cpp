#include "content/city/city.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/city/rng.h"
#include "engine/math/mathf.h"

namespace content::city {

const char* area_name(AreaType t) {
    switch (t) {
        case AreaType::Road: return "road";
        case AreaType::Crossing: return "crossing";
        case AreaType::Sidewalk: return "sidewalk";
        case AreaType::Ground: return "ground";
        case AreaType::Park: return "park";
        case AreaType::Plaza: return "plaza";
    }
    return "?";
}

const char* furniture_name(FurnitureKind k) {
    switch (k) {
        case FurnitureKind::Lamp: return "lamp";
        case FurnitureKind::Bench: return "bench";
        case FurnitureKind::Bin: return "bin";
        case FurnitureKind::Barrier: return "barrier";
        case FurnitureKind::Crate: return "crate";
        case FurnitureKind::Tree: return "tree";
    }
    return "?";
}

Vec3 heading_vector(Heading h) {
    switch (h) {
        case Heading::PosX: return {1, 0, 0};
        case Heading::NegX: return {-1, 0, 0};
        case Heading::PosZ: return {0, 0, 1};
        case Heading::NegZ: return {0, 0, -1};
    }
    return {};
}

bool window_lit(const WindowPattern& w, int cx, int cy) {
    uint64_t h = mix64((uint64_t(w.seed) << 32) ^ (uint64_t(uint32_t(cx)) * 0x9e3779b1u) ^
                       (uint64_t(uint32_t(cy)) << 16));
    return float(h & 0xffffff) * (1.0f / 16777216.0f) < w.lit_fraction;
}

std::vector<int> CityLayout::loops_of(PathKind k) const {
    std::vector<int> out;
    for (int i = 0; i < int(loops.size()); ++i)
        if (loops[i].kind == k) out.push_back(i);
    return out;
}

const WalkArea* CityLayout::area_at(float x, float z) const {
    for (const WalkArea& a : areas)
        if (a.box.contains_xz(x, z)) return &a;
    return nullptr;
}

namespace {

// Sub-stream names.
enum Stream : uint64_t { kSpecial = 1, kBuildings, kStyles, kFurniture, kLanes, kWalks };

constexpr float kFurnitureKerbOffset = 0.6f;  // centre of the kerb-side band from the kerb
constexpr float kFurnitureInnerOffset = 0.6f; // centre of the inner band from the lot edge

Color jitter(Rng& rng, Color c, float amount) {
    auto j = [&](float v) { return std::clamp(v + rng.uniform(-amount, amount), 0.0f, 1.0f); };
    return {j(c.r), j(c.g), j(c.b), 1.0f};
}

struct Generator {
    const CityParams& p;
    CityLayout& L;
    float rw = 0, bs = 0, sw = 0, kh = 0;
    int nx = 0, nz = 0;
    // Corner node indices of each block's own sidewalk loop: SW, SE, NE, NW.
    std::vector<std::array<int, 4>> corner_nodes;
    std::vector<int> park_blocks, plaza_blocks;

    Generator(const CityParams& params, CityLayout& layout) : p(params), L(layout) {}

    float bx0(int i) const { return L.line_x[i] + rw * 0.5f; }
    float bx1(int i) const { return L.line_x[i + 1] - rw * 0.5f; }
    float bz0(int j) const { return L.line_z[j] + rw * 0.5f; }
    float bz1(int j) const { return L.line_z[j + 1] - rw * 0.5f; }

    void add_area(AreaType t, float x0, float z0, float x1, float z1, float top, int block) {
        L.areas.push_back({t, Box{{x0, top - 0.5f, z0}, {x1, top, z1}}, block});
    }

    void grid() {
        nx = p.blocks_x;
        nz = p.blocks_z;
        rw = 2.0f * float(p.lanes_per_direction) * p.lane_width;
        bs = p.block_size;
        sw = p.sidewalk_width;
        kh = p.kerb_height;
        L.road_width = rw;
        float w = float(nx) * bs + float(nx + 1) * rw;
        float d = float(nz) * bs + float(nz + 1) * rw;
        for (int r = 0; r <= nx; ++r) L.line_x.push_back(-w * 0.5f + rw * 0.5f + float(r) * (bs + rw));
        for (int s = 0; s <= nz; ++s) L.line_z.push_back(-d * 0.5f + rw * 0.5f + float(s) * (bs + rw));
        L.bounds = Box{{-w * 0.5f, 0, -d * 0.5f}, {w * 0.5f, kh, d * 0.5f}};
        L.world_bounds = Box{{-w * 0.5f - p.margin, 0, -d * 0.5f - p.margin},
                             {w * 0.5f + p.margin, kh, d * 0.5f + p.margin}};
    }

    // The park and the plaza sit near the middle, where the hero starts.
    void choose_special_blocks() {
        Rng rng = Rng::stream(p.seed, kSpecial);
        auto pick = [&](std::vector<int>& out) {
            int lo_x = nx >= 6 ? 2 : 0, hi_x = nx >= 6 ? nx - 2 : nx;
            int lo_z = nz >= 6 ? 2 : 0, hi_z = nz >= 6 ? nz - 2 : nz;
            for (int tries = 0; tries < 64; ++tries) {
                int b = L.block_index(rng.range(lo_x, hi_x), rng.range(lo_z, hi_z));
                bool used = std::find(park_blocks.begin(), park_blocks.end(), b) != park_blocks.end() ||
                            std::find(plaza_blocks.begin(), plaza_blocks.end(), b) != plaza_blocks.end();
                if (!used) { out.push_back(b); return; }
            }
        };
        pick(park_blocks);
        pick(plaza_blocks);
    }

    void blocks_and_roads() {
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
                add_area(lot, x0 + sw, z0 + sw, x1 - sw, z1 - sw, kh, idx);
            }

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
                RoadSegment seg{true, s, i, Box{{x0, -0.5f, z0}, {x1, 0, z1}},
                                L.junction_index(i, s), L.junction_index(i + 1, s)};
                L.roads.push_back(seg);
                add_area(AreaType::Crossing, x0, z0, x0 + sw, z1, 0, -1);
                add_area(AreaType::Road, x0 + sw, z0, x1 - sw, z1, 0, -1);
                add_area(AreaType::Crossing, x1 - sw, z0, x1, z1, 0, -1);
                add_crossing(seg.junction_low, Arm::East, x0, z0, x0 + sw, z1, true);
                add_crossing(seg.junction_high, Arm::West, x1 - sw, z0, x1, z1, true);
            }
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
        add_area(AreaType::Ground, w.min.x, w.min.z, w.max.x, b.min.z, 0, -1);
        add_area(AreaType::Ground, w.min.x, b.max.z, w.max.x, w.max.z, 0, -1);
        add_area(AreaType::Ground, w.min.x, b.min.z, b.min.x, b.max.z, 0, -1);
        add_area(AreaType::Ground, b.max.x, b.min.z, w.max.x, b.max.z, 0, -1);
        float t = 1.0f, h = p.wall_height;
        auto wall = [&](float x0, float z0, float x1, float z1) {
            L.blockers.push_back({BlockerKind::Wall, Box{{x0, 0, z0}, {x1, h, z1}}, -1});
        };
        wall(w.min.x - t, w.min.z - t, w.max.x + t, w.min.z);
        wall(w.min.x - t, w.max.z, w.max.x + t, w.max.z + t);
        wall(w.min.x - t, w.min.z, w.min.x, w.max.z);
        wall(w.max.x, w.min.z, w.max.x + t, w.max.z);
    }

    void add_crossing(int junction, Arm arm, float x0, float z0, float x1, float z1, bool across_z) {
        Crossing c;
        c.junction = junction;
        c.arm = arm;
        c.box = Box{{x0, -0.5f, z0}, {x1, 0, z1}};
        float cx = (x0 + x1) * 0.5f, cz = (z0 + z1) * 0.5f;
        // across_z: the strip is on an X road, pedestrians cross it along Z.
        c.end_a = across_z ? Vec3{cx, 0, z0} : Vec3{x0, 0, cz};
        c.end_b = across_z ? Vec3{cx, 0, z1} : Vec3{x1, 0, cz};
        int id = int(L.crossings.size());
        L.crossings.push_back(c);
        L.junctions[junction].crossings[int(arm)] = id;
    }

    // ---------------------------------------------------------------- buildings

    void window_styles() {
        Rng rng = Rng::stream(p.seed, kStyles);
        const Color glass[] = {{0.18f, 0.25f, 0.33f, 1}, {0.22f, 0.28f, 0.30f, 1},
                               {0.12f, 0.16f, 0.24f, 1}, {0.30f, 0.36f, 0.42f, 1}};
        for (int i = 0; i < 6; ++i) {
            WindowPattern w;
            w.floor_height = rng.uniform(3.0f, 3.8f);
            w.column_spacing = rng.uniform(2.2f, 3.6f);
            w.window_width = rng.uniform(0.45f, 0.8f);
            w.window_height = rng.uniform(0.45f, 0.65f);
            w.sill = rng.uniform(0.2f, 0.3f);
            w.cells_x = 8;
            w.cells_y = 8;
            w.glass = jitter(rng, glass[i % 4], 0.03f);
            w.lit = jitter(rng, {0.95f, 0.85f, 0.55f, 1}, 0.05f);
            w.frame = jitter(rng, {0.2f, 0.2f, 0.22f, 1}, 0.05f);
            w.lit_fraction = rng.uniform(0.1f, 0.35f);
            w.seed = uint32_t(rng.next());
            L.window_styles.push_back(w);
        }
    }

    void buildings() {
        const Color palette[] = {
            {0.72f, 0.70f, 0.66f, 1}, {0.62f, 0.33f, 0.27f, 1}, {0.80f, 0.72f, 0.56f, 1},
            {0.88f, 0.85f, 0.76f, 1}, {0.45f, 0.52f, 0.60f, 1}, {0.55f, 0.55f, 0.57f, 1},
            {0.74f, 0.46f, 0.33f, 1}, {0.60f, 0.68f, 0.58f, 1}, {0.92f, 0.92f, 0.90f, 1},
            {0.36f, 0.38f, 0.42f, 1}};
        float half_diag = std::sqrt(L.bounds.max.x * L.bounds.max.x + L.bounds.max.z * L.bounds.max.z);
        for (int bi = 0; bi < int(L.blocks.size()); ++bi) {
            Block& b = L.blocks[bi];
            b.first_building = int(L.buildings.size());
            if (b.kind != BlockKind::Buildings) continue;
            Rng rng = Rng::stream(p.seed, kBuildings, uint64_t(bi));
            Vec3 c = b.lot.centre();
            float central = 1.0f - std::min(1.0f, std::sqrt(c.x * c.x + c.z * c.z) / half_diag);
            auto splits = [&](float lo, float hi) {
                int n = rng.chance(0.12f) ? 1 : rng.range(2, 4);
                std::vector<float> cuts{lo};
                for (int k = 1; k < n; ++k) {
                    float even = lo + (hi - lo) * float(k) / float(n);
                    cuts.push_back(even + rng.uniform(-0.12f, 0.12f) * (hi - lo) / float(n));
                }
                cuts.push_back(hi);
                return cuts;
            };
            std::vector<float> xs = splits(b.lot.min.x, b.lot.max.x);
            std::vector<float> zs = splits(b.lot.min.z, b.lot.max.z);
            int style_base = rng.range(0, int(L.window_styles.size()));
            for (size_t a = 0; a + 1 < xs.size(); ++a)
                for (size_t e = 0; e + 1 < zs.size(); ++e) {
                    if ((xs.size() - 1) * (zs.size() - 1) >= 6 && rng.chance(0.08f)) continue;  // a yard
                    // Set back a little from the sidewalk, wider gaps between neighbours.
                    auto inset = [&](bool outer) {
                        return outer ? rng.uniform(0.5f, 2.0f) : rng.uniform(1.0f, 3.0f);
                    };
                    float x0 = xs[a] + inset(a == 0), x1 = xs[a + 1] - inset(a + 2 == xs.size());
                    float z0 = zs[e] + inset(e == 0), z1 = zs[e + 1] - inset(e + 2 == zs.size());
                    Building bd;
                    bd.block = bi;
                    bd.window_style = (style_base + rng.range(0, 3)) % int(L.window_styles.size());
                    const WindowPattern& w = L.window_styles[bd.window_style];
                    float t = (0.1f + 0.9f * std::pow(central, 1.5f)) * rng.uniform(0.35f, 1.0f);
                    if (rng.chance(0.15f)) t *= 0.2f;  // low-rise: shops, garages
                    float h = p.min_building_height + (p.max_building_height - p.min_building_height) * t;
                    bd.floors = std::max(2, int(std::lround(h / w.floor_height)));
                    float height = float(bd.floors) * w.floor_height;
                    bd.box = Box{{x0, kh, z0}, {x1, kh + height, z1}};
                    bd.wall = jitter(rng, palette[rng.range(0, 10)], 0.04f);
                    bd.roof = jitter(rng, {0.30f, 0.30f, 0.32f, 1}, 0.04f);
                    bd.has_roof_box = height > 20.0f && rng.chance(0.45f);
                    if (bd.has_roof_box) {
                        float sx = (x1 - x0) * rng.uniform(0.25f, 0.45f);
                        float sz = (z1 - z0) * rng.uniform(0.25f, 0.45f);
                        float cx = rng.uniform(x0 + sx * 0.5f + 1, x1 - sx * 0.5f - 1);
                        float cz = rng.uniform(z0 + sz * 0.5f + 1, z1 - sz * 0.5f - 1);
                        float top = bd.box.max.y;
                        bd.roof_box = Box{{cx - sx * 0.5f, top, cz - sz * 0.5f},
                                          {cx + sx * 0.5f, top + rng.uniform(2.0f, 4.0f), cz + sz * 0.5f}};
                    }
                    L.blockers.push_back({BlockerKind::Building, bd.box, int(L.buildings.size())});
                    L.buildings.push_back(bd);
                }
            b.building_count = int(L.buildings.size()) - b.first_building;
        }
    }

    // ---------------------------------------------------------------- paths

    // Points from a to b (both included), no gap larger than `spacing`.
    static void sample(std::vector<Vec3>& out, Vec3 a, Vec3 b, float spacing) {
        float len = distance(a, b);
        int n = std::max(1, int(std::ceil(len / spacing - 1e-4f)));
        for (int k = 0; k <= n; ++k) {
            float t = float(k) / float(n);
            out.push_back(k == n ? b : a + (b - a) * t);
        }
    }

    // A pedestrian loop on the sidewalk centre line around blocks [i0, i1] x [j0, j1], going
    // SW -> SE -> NE -> NW. Between blocks it hops over the crossings. Returns the loop index.
    int sidewalk_loop(int i0, int j0, int i1, int j1, const std::string& name, int block,
                      std::array<int, 4>* corners) {
        PathLoop loop;
        loop.kind = PathKind::Sidewalk;
        loop.name = name;
        loop.i0 = i0, loop.j0 = j0, loop.i1 = i1, loop.j1 = j1;
        loop.block = block;
        float h = sw * 0.5f;
        float X0 = bx0(i0) + h, X1 = bx1(i1) - h, Z0 = bz0(j0) + h, Z1 = bz1(j1) - h;
        int loop_index = int(L.loops.size());
        std::vector<std::pair<int, Vec3>> hops;  // node before a hop, hop midpoint
        // Each edge: a list of intervals along one axis at a fixed coordinate.
        auto edge = [&](bool along_x, float fixed, float from, float to, int c0, int c1) {
            int sign = to > from ? 1 : -1;
            std::vector<Vec3> pts;
            for (int c = c0;; c += sign) {
                float lo = along_x ? bx0(c) : bz0(c), hi = along_x ? bx1(c) : bz1(c);
                float a = sign > 0 ? std::max(lo, from) : std::min(hi, from);
                float e = sign > 0 ? std::min(hi, to) : std::max(lo, to);
                Vec3 pa = along_x ? Vec3{a, kh, fixed} : Vec3{fixed, kh, a};
                Vec3 pe = along_x ? Vec3{e, kh, fixed} : Vec3{fixed, kh, e};
                if (!pts.empty()) {
                    hops.push_back({int(loop.nodes.size() + pts.size()) - 1, (pts.back() + pa) * 0.5f});
                }
                sample(pts, pa, pe, p.sidewalk_node_spacing);
                if (c == c1) break;
            }
            pts.pop_back();  // the next edge starts on this corner
            loop.nodes.insert(loop.nodes.end(), pts.begin(), pts.end());
        };
        std::array<int, 4> corner{};
        corner[0] = int(loop.nodes.size());
        edge(true, Z0, X0, X1, i0, i1);
        corner[1] = int(loop.nodes.size());
        edge(false, X1, Z0, Z1, j0, j1);
        corner[2] = int(loop.nodes.size());
        edge(true, Z1, X1, X0, i1, i0);
        corner[3] = int(loop.nodes.size());
        edge(false, X0, Z1, Z0, j1, j0);
        if (corners) *corners = corner;
        for (auto& [node, mid] : hops)
            for (Crossing& c : L.crossings)
                if (c.box.contains_xz(mid.x, mid.z)) c.walk_uses.push_back({loop_index, node});
        L.loops.push_back(std::move(loop));
        return loop_index;
    }

    // A car loop around blocks [i0, i1] x [j0, j1] in lane `lane` (from the driver's kerb).
    // With the rectangle on the driver's right it turns right at every corner, on the near
    // side of the road; otherwise it runs the far side and turns left. Corners are quarter
    // circles around the block corner, so they stay inside the junction.
    void lane_loop(int i0, int j0, int i1, int j1, bool on_right, int lane) {
        float lw = p.lane_width;
        float d = on_right ? lw * (float(lane) + 0.5f) : rw - lw * (float(lane) + 0.5f);
        float X0 = bx0(i0), X1 = bx1(i1), Z0 = bz0(j0), Z1 = bz1(j1);
        struct Edge { bool along_x; int sign; float fixed; int line; int b_first, b_last; };
        std::array<Edge, 4> edges;
        if (on_right)
            edges = {Edge{true, -1, Z0 - d, j0, i1, i0}, Edge{false, +1, X0 - d, i0, j0, j1},
                     Edge{true, +1, Z1 + d, j1 + 1, i0, i1}, Edge{false, -1, X1 + d, i1 + 1, j1, j0}};
        else
            edges = {Edge{true, +1, Z0 - d, j0, i0, i1}, Edge{false, +1, X1 + d, i1 + 1, j0, j1},
                     Edge{true, -1, Z1 + d, j1 + 1, i1, i0}, Edge{false, -1, X0 - d, i0, j1, j0}};
        auto heading = [](const Edge& e) {
            return e.along_x ? (e.sign > 0 ? Heading::PosX : Heading::NegX)
                             : (e.sign > 0 ? Heading::PosZ : Heading::NegZ);
        };
        auto outward = [&](const Edge& e) {
            float dx = e.along_x ? float(e.sign) : 0.0f, dz = e.along_x ? 0.0f : float(e.sign);
            // The driver's left is (-dz, dx), the right (dz, -dx).
            return on_right ? Vec3{-dz, 0, dx} : Vec3{dz, 0, -dx};
        };

        PathLoop loop;
        loop.kind = PathKind::Lane;
        int loop_index = int(L.loops.size());
        char name[48];
        std::snprintf(name, sizeof name, "lane_loop_%02d", loop_index);
        loop.name = name;
        loop.i0 = i0, loop.j0 = j0, loop.i1 = i1, loop.j1 = j1;
        loop.rect_on_right = on_right;
        loop.lane = lane;
        std::vector<std::pair<int, LanePass>> passes;  // junction, pass
        for (int k = 0; k < 4; ++k) {
            const Edge& e = edges[k];
            for (int b = e.b_first;; b += e.sign) {
                float lo = e.along_x ? bx0(b) : bz0(b), hi = e.along_x ? bx1(b) : bz1(b);
                float a = e.sign > 0 ? lo : hi, z = e.sign > 0 ? hi : lo;
                Vec3 pa = e.along_x ? Vec3{a, 0, e.fixed} : Vec3{e.fixed, 0, a};
                Vec3 pz = e.along_x ? Vec3{z, 0, e.fixed} : Vec3{e.fixed, 0, z};
                if (b != e.b_first) {
                    // Straight over the junction between the previous block and this one.
                    int cross_line = e.sign > 0 ? b : b + 1;
                    int jn = e.along_x ? L.junction_index(cross_line, e.line)
                                       : L.junction_index(e.line, cross_line);
                    int enter = int(loop.nodes.size()) - 1;
                    passes.push_back({jn, {loop_index, enter, enter + 1, heading(e), heading(e)}});
                }
                sample(loop.nodes, pa, pz, p.lane_node_spacing);
                if (b == e.b_last) break;
            }
            const Edge& n = edges[(k + 1) % 4];
            Vec3 n0 = outward(e), n1 = outward(n);
            Vec3 centre = loop.nodes.back() - n0 * d;
            int jn = e.along_x ? L.junction_index(n.line, e.line) : L.junction_index(e.line, n.line);
            int enter = int(loop.nodes.size()) - 1;
            float arc = d * engine::kPi * 0.5f;
            int segs = std::max(2, int(std::ceil(arc / 4.0f)));
            for (int m = 1; m < segs; ++m) {
                float t = float(m) / float(segs) * engine::kPi * 0.5f;
                loop.nodes.push_back(centre + (n0 * std::cos(t) + n1 * std::sin(t)) * d);
            }
            int exit = k == 3 ? 0 : int(loop.nodes.size());
            passes.push_back({jn, {loop_index, enter, exit, heading(e), heading(n)}});
        }
        for (auto& [jn, pass] : passes) L.junctions[jn].passes.push_back(pass);
        L.loops.push_back(std::move(loop));
    }

    void lanes() {
        int lanes = p.lanes_per_direction;
        // One flag per stretch of lane: (road, block span, direction, lane).
        auto key = [&](bool along_x, int line, int seg, int sign, int lane) {
            int base = along_x ? 0 : (nz + 1) * nx * 2 * lanes;
            int per_line = along_x ? nx : nz;
            return base + ((line * per_line + seg) * 2 + (sign > 0 ? 1 : 0)) * lanes + lane;
        };
        std::vector<char> covered(size_t((nz + 1) * nx + (nx + 1) * nz) * 2 * size_t(lanes), 0);
        // The stretches a loop drives: the south edge runs -X with the rectangle on the
        // right (+X otherwise), the west edge +Z (-Z otherwise), north and east the reverse.
        auto for_keys = [&](int i0, int j0, int i1, int j1, bool on_right, int lane, auto&& f) {
            int south = on_right ? -1 : 1, west = on_right ? 1 : -1;
            for (int i = i0; i <= i1; ++i) {
                f(key(true, j0, i, south, lane));
                f(key(true, j1 + 1, i, -south, lane));
            }
            for (int j = j0; j <= j1; ++j) {
                f(key(false, i0, j, west, lane));
                f(key(false, i1 + 1, j, -west, lane));
            }
        };
        auto fresh = [&](int i0, int j0, int i1, int j1, bool on_right, int lane) {
            int n = 0;
            for_keys(i0, j0, i1, j1, on_right, lane, [&](int k) { n += covered[k] ? 0 : 1; });
            return n;
        };
        auto add = [&](int i0, int j0, int i1, int j1, bool on_right, int lane) {
            for_keys(i0, j0, i1, j1, on_right, lane, [&](int k) { covered[k] = 1; });
            lane_loop(i0, j0, i1, j1, on_right, lane);
        };

        // The ring road, every lane, against the city's outer edge.
        for (int k = 0; k < lanes; ++k) add(0, 0, nx - 1, nz - 1, false, k);

        // Longer loops of several blocks: right turns from the kerb lane, left turns from the
        // lane next to the centre line.
        Rng rng = Rng::stream(p.seed, kLanes);
        int accepted = 0;
        for (int tries = 0; tries < p.extra_lane_loops * 8 && accepted < p.extra_lane_loops; ++tries) {
            int w = rng.range(1, std::min(nx, 5) + 1), h = rng.range(1, std::min(nz, 5) + 1);
            if (w * h < 2) continue;
            int i0 = rng.range(0, nx - w + 1), j0 = rng.range(0, nz - h + 1);
            bool on_right = rng.chance(0.5f);
            int lane = on_right ? 0 : lanes - 1;
            if (fresh(i0, j0, i0 + w - 1, j0 + h - 1, on_right, lane) < 4) continue;
            add(i0, j0, i0 + w - 1, j0 + h - 1, on_right, lane);
            ++accepted;
        }

        // Fill what is still undriven with as few small loops as a greedy pick manages (up to
        // 3 x 3 blocks, ties broken by the seed), so every lane carries traffic.
        struct Candidate { int i0, j0, i1, j1; bool on_right; int lane; uint64_t tie; };
        std::vector<Candidate> cands;
        for (int w = 1; w <= std::min(3, nx); ++w)
            for (int h = 1; h <= std::min(3, nz); ++h)
                for (int i0 = 0; i0 + w <= nx; ++i0)
                    for (int j0 = 0; j0 + h <= nz; ++j0)
                        for (int o = 0; o < 2; ++o)
                            for (int k = 0; k < lanes; ++k)
                                cands.push_back({i0, j0, i0 + w - 1, j0 + h - 1, o == 0, k, rng.next()});
        for (;;) {
            int best = -1, best_fresh = 0;
            for (int c = 0; c < int(cands.size()); ++c) {
                const Candidate& k = cands[c];
                int f = fresh(k.i0, k.j0, k.i1, k.j1, k.on_right, k.lane);
                if (f > best_fresh || (f == best_fresh && f > 0 && k.tie < cands[best].tie))
                    best = c, best_fresh = f;
            }
            if (best < 0) break;
            const Candidate& k = cands[best];
            add(k.i0, k.j0, k.i1, k.j1, k.on_right, k.lane);
        }
    }

    void sidewalks() {
        corner_nodes.resize(L.blocks.size());
        for (int bi = 0; bi < int(L.blocks.size()); ++bi) {
            Block& b = L.blocks[bi];
            char name[48];
            std::snprintf(name, sizeof name, "sidewalk_loop_%02d_%02d", b.ix, b.iz);
            b.sidewalk_loop = sidewalk_loop(b.ix, b.iz, b.ix, b.iz, name, bi, &corner_nodes[bi]);
        }
        // Crossing ends and the corner nodes of the blocks they reach.
        for (Crossing& c : L.crossings) {
            auto corner_ref = [&](Vec3 end) -> PathNodeRef {
                int best_block = -1, best_corner = 0;
                float best = 1e30f;
                for (int bi = 0; bi < int(L.blocks.size()); ++bi) {
                    const Block& b = L.blocks[bi];
                    if (!b.kerb.contains_xz(end.x, end.z, -0.01f)) continue;
                    const PathLoop& loop = L.loops[b.sidewalk_loop];
                    for (int k = 0; k < 4; ++k) {
                        float dd = distance(loop.nodes[corner_nodes[bi][k]], end);
                        if (dd < best) best = dd, best_block = bi, best_corner = k;
                    }
                }
                if (best_block < 0) return {};
                return {L.blocks[best_block].sidewalk_loop, corner_nodes[best_block][best_corner]};
            };
            c.a_node = corner_ref(c.end_a);
            c.b_node = corner_ref(c.end_b);
        }
        // A few longer walks that cross streets.
        Rng rng = Rng::stream(p.seed, kWalks);
        for (int n = 0; n < p.crossing_walk_loops; ++n) {
            int w = rng.range(1, 3), h = rng.range(1, 3);
            if (w * h < 2) w = 2;
            w = std::min(w, nx), h = std::min(h, nz);
            int i0 = rng.range(0, nx - w + 1), j0 = rng.range(0, nz - h + 1);
            char name[48];
            std::snprintf(name, sizeof name, "walk_loop_%02d", n);
            sidewalk_loop(i0, j0, i0 + w - 1, j0 + h - 1, name, -1, nullptr);
        }
    }

    // ---------------------------------------------------------------- furniture

    void place(FurnitureKind kind, Vec3 pos, float yaw, Vec3 half, float mass, Color colour, int block) {
        L.furniture.push_back({kind, pos, yaw, half, mass > 0, mass, colour, block});
    }

    struct Band {
        std::vector<std::pair<float, float>> used;
        bool free(float a0, float a1) const {
            for (auto& [u0, u1] : used)
                if (a0 < u1 + 0.4f && u0 < a1 + 0.4f) return false;
            return true;
        }
    };

    void sidewalk_furniture(int bi, Rng& rng) {
        const Block& b = L.blocks[bi];
        float dens = p.prop_density;
        for (int side = 0; side < 4; ++side) {
            // Side frame: origin at a kerb corner, t along the kerb, n into the block.
            Vec3 origin, t, n;
            float yaw;
            switch (side) {
                case 0: origin = {b.kerb.min.x, kh, b.kerb.min.z}; t = {1, 0, 0}; n = {0, 0, 1}; yaw = 180; break;
                case 1: origin = {b.kerb.min.x, kh, b.kerb.max.z}; t = {1, 0, 0}; n = {0, 0, -1}; yaw = 0; break;
                case 2: origin = {b.kerb.min.x, kh, b.kerb.min.z}; t = {0, 0, 1}; n = {1, 0, 0}; yaw = 270; break;
                default: origin = {b.kerb.max.x, kh, b.kerb.min.z}; t = {0, 0, 1}; n = {-1, 0, 0}; yaw = 90; break;
            }
            float lo = sw + 1.0f, hi = bs - sw - 1.0f;  // clear of the corners and crossings
            Band kerb, inner;
            auto at = [&](float a, float off) { return origin + t * a + n * off; };
            auto try_place = [&](Band& band, float len, float a_hint, auto&& put) {
                for (int tries = 0; tries < 10; ++tries) {
                    float a = a_hint >= 0 && tries == 0 ? a_hint : rng.uniform(lo + len * 0.5f, hi - len * 0.5f);
                    if (a - len * 0.5f < lo || a + len * 0.5f > hi) continue;
                    if (!band.free(a - len * 0.5f, a + len * 0.5f)) continue;
                    band.used.push_back({a - len * 0.5f, a + len * 0.5f});
                    put(a);
                    return true;
                }
                return false;
            };
            for (float f : {0.25f, 0.75f})
                try_place(kerb, 0.6f, bs * f, [&](float a) {
                    place(FurnitureKind::Lamp, at(a, kFurnitureKerbOffset), yaw, {0.12f, 2.9f, 0.12f}, 0,
                          {0.25f, 0.26f, 0.28f, 1}, bi);
                });
            if (rng.chance(0.4f))
                try_place(inner, 1.9f, -1, [&](float a) {
                    place(FurnitureKind::Bench, at(a, sw - kFurnitureInnerOffset), yaw, {0.9f, 0.45f, 0.3f}, 0,
                          jitter(rng, {0.45f, 0.30f, 0.18f, 1}, 0.05f), bi);
                });
            if (rng.chance(0.55f * dens))
                try_place(kerb, 0.6f, -1, [&](float a) {
                    place(FurnitureKind::Bin, at(a, kFurnitureKerbOffset), yaw, {0.3f, 0.5f, 0.3f}, 15,
                          jitter(rng, {0.20f, 0.35f, 0.22f, 1}, 0.05f), bi);
                });
            if (rng.chance(0.10f * dens)) {
                int count = rng.range(2, 4);
                float len = 2.0f * float(count) + 0.2f * float(count - 1);
                try_place(kerb, len, -1, [&](float a) {
                    for (int k = 0; k < count; ++k) {
                        float ak = a - len * 0.5f + 1.0f + 2.2f * float(k);
                        place(FurnitureKind::Barrier, at(ak, kFurnitureKerbOffset), yaw, {1.0f, 0.5f, 0.25f}, 20,
                              {0.85f, 0.35f, 0.1f, 1}, bi);
                    }
                });
            }
            if (rng.chance(0.18f * dens)) {
                int count = rng.range(1, 4);
                float len = 0.9f * float(count);
                try_place(inner, len, -1, [&](float a) {
                    for (int k = 0; k < count; ++k) {
                        float s = rng.uniform(0.3f, 0.4f);
                        float ak = a - len * 0.5f + 0.45f + 0.9f * float(k);
                        place(FurnitureKind::Crate, at(ak, sw - kFurnitureInnerOffset), yaw + rng.uniform(-10, 10),
                              {s, s, s}, 10, jitter(rng, {0.58f, 0.45f, 0.28f, 1}, 0.06f), bi);
                    }
                });
            }
        }
    }

    // A square promenade inset into the lot; returns its half size.
    float promenade(int bi, float inset, const char* prefix) {
        const Block& b = L.blocks[bi];
        Vec3 c = b.lot.centre();
        float half = (b.lot.max.x - b.lot.min.x) * 0.5f - inset;
        PathLoop loop;
        loop.kind = PathKind::Promenade;
        char name[48];
        std::snprintf(name, sizeof name, "%s_loop_%02d_%02d", prefix, b.ix, b.iz);
        loop.name = name;
        loop.i0 = loop.i1 = b.ix;
        loop.j0 = loop.j1 = b.iz;
        loop.block = bi;
        Vec3 corners[4] = {{c.x - half, kh, c.z - half}, {c.x + half, kh, c.z - half},
                           {c.x + half, kh, c.z + half}, {c.x - half, kh, c.z + half}};
        for (int k = 0; k < 4; ++k) {
            sample(loop.nodes, corners[k], corners[(k + 1) % 4], p.sidewalk_node_spacing);
            loop.nodes.pop_back();
        }
        L.loops.push_back(std::move(loop));
        return half;
    }

    // Benches facing the promenade from outside, lamps at its corners.
    void promenade_furniture(int bi, Rng& rng, float half, float out) {
        Vec3 c = L.blocks[bi].lot.centre();
        c.y = kh;
        for (int side = 0; side < 4; ++side) {
            Vec3 n = side == 0 ? Vec3{0, 0, -1} : side == 1 ? Vec3{1, 0, 0} : side == 2 ? Vec3{0, 0, 1} : Vec3{-1, 0, 0};
            Vec3 t{n.z, 0, -n.x};
            float yaw = side == 0 ? 0.0f : side == 1 ? 270.0f : side == 2 ? 180.0f : 90.0f;  // face the path
            for (float f : {-0.4f, 0.4f}) {
                Vec3 pos = c + n * (half + out) + t * (half * f);
                place(FurnitureKind::Bench, pos, yaw, {0.9f, 0.45f, 0.3f}, 0, jitter(rng, {0.45f, 0.30f, 0.18f, 1}, 0.05f), bi);
            }
            // A little off the middle of the side: the hero starts on the middle of side 0, and a
            // bin there would stand between the follow camera and the hero.
            place(FurnitureKind::Bin, c + n * (half + out) + t * (half * 0.2f), yaw, {0.3f, 0.5f, 0.3f}, 15,
                  jitter(rng, {0.20f, 0.35f, 0.22f, 1}, 0.05f), bi);
            Vec3 corner = c + n * (half + out) + t * (half + out);
            place(FurnitureKind::Lamp, corner, yaw, {0.12f, 2.9f, 0.12f}, 0, {0.25f, 0.26f, 0.28f, 1}, bi);
        }
    }

    void tree(int bi, Rng& rng, Vec3 pos) {
        float h = rng.uniform(5.0f, 8.0f);
        place(FurnitureKind::Tree, pos, rng.uniform(0, 90), {0.25f, h * 0.5f, 0.25f}, 0,
              jitter(rng, {0.22f, 0.45f, 0.20f, 1}, 0.06f), bi);
    }

    void furniture() {
        for (int bi = 0; bi < int(L.blocks.size()); ++bi) {
            Rng rng = Rng::stream(p.seed, kFurniture, uint64_t(bi));
            sidewalk_furniture(bi, rng);
            const Block& b = L.blocks[bi];
            if (b.kind == BlockKind::Park) {
                float half = promenade(bi, 10.0f, "park");
                promenade_furniture(bi, rng, half, 1.5f);
                // Trees on a jittered grid, clear of the promenade, its benches and the lot edge.
                Vec3 c = b.lot.centre();
                for (float x = b.lot.min.x + 4.0f; x <= b.lot.max.x - 4.0f; x += 7.0f)
                    for (float z = b.lot.min.z + 4.0f; z <= b.lot.max.z - 4.0f; z += 7.0f) {
                        if (rng.chance(0.25f)) continue;
                        float px = x + rng.uniform(-1.2f, 1.2f), pz = z + rng.uniform(-1.2f, 1.2f);
                        float ring = std::max(std::fabs(px - c.x), std::fabs(pz - c.z));
                        if (std::fabs(ring - half) < 4.5f) continue;
                        tree(bi, rng, {px, kh, pz});
                    }
            } else if (b.kind == BlockKind::Plaza) {
                Vec3 c = b.lot.centre();
                L.blockers.push_back({BlockerKind::Fountain, Box{{c.x - 5, kh, c.z - 5}, {c.x + 5, kh + 0.8f, c.z + 5}}, -1});
                L.blockers.push_back({BlockerKind::Fountain, Box{{c.x - 0.6f, kh, c.z - 0.6f}, {c.x + 0.6f, kh + 4.0f, c.z + 0.6f}}, -1});
                float half = promenade(bi, (b.lot.max.x - b.lot.min.x) * 0.5f - 12.0f, "plaza");
                promenade_furniture(bi, rng, half, 2.0f);
                float q = (b.lot.max.x - b.lot.min.x) * 0.5f - 5.0f;
                for (int k = 0; k < 4; ++k)
                    tree(bi, rng, {c.x + (k & 1 ? q : -q), kh, c.z + (k & 2 ? q : -q)});
            }
        }
    }

    void atmosphere_and_start() {
        Atmosphere& a = L.atmosphere;
        a.sky_zenith = {0.32f, 0.52f, 0.82f, 1};
        a.sky_horizon = {0.72f, 0.80f, 0.88f, 1};
        // The sky is the camera's clear colour: fog of the same colour lets the far city
        // melt into it, and lets the renderer skip what lies wholly beyond the fog's end.
        a.fog = a.sky_horizon;
        a.fog_start = 120.0f;
        a.fog_end = 420.0f;
        a.sun_direction = Vec3{-0.35f, -0.8f, 0.48f}.normalized();
        a.sun = {1.0f, 0.96f, 0.88f, 1};
        a.ambient = {0.42f, 0.45f, 0.5f, 1};
        // The south side of the plaza's promenade, the fountain behind, looking south across the
        // plaza's edge into the street, so that the first steps forward have open ground;
        // failing a plaza, the middle of the first block's south sidewalk.
        for (const PathLoop& loop : L.loops)
            if (loop.kind == PathKind::Promenade && L.blocks[loop.block].kind == BlockKind::Plaza) {
                Vec3 c = L.blocks[loop.block].lot.centre();
                L.hero_start = {c.x, kh, loop.nodes[0].z};
                L.hero_start_yaw_degrees = 180;
                return;
            }
        const Block& b = L.blocks[0];
        L.hero_start = {b.kerb.centre().x, kh, b.kerb.min.z + sw * 0.5f};
        L.hero_start_yaw_degrees = 90;
    }

    void run() {
        grid();
        choose_special_blocks();
        blocks_and_roads();
        window_styles();
        buildings();
        sidewalks();
        lanes();
        furniture();
        atmosphere_and_start();
    }
};

CityParams sanitised(CityParams p) {
    p.blocks_x = std::max(2, p.blocks_x);
    p.blocks_z = std::max(2, p.blocks_z);
    p.lanes_per_direction = std::clamp(p.lanes_per_direction, 1, 2);
    p.lane_width = std::max(2.5f, p.lane_width);
    p.sidewalk_width = std::max(2.5f, p.sidewalk_width);
    // Room for the corners, a lamp band and the buildings' lots.
    p.block_size = std::max(p.block_size, 4.0f * p.sidewalk_width + 24.0f);
    p.lane_node_spacing = std::max(4.0f, p.lane_node_spacing);
    p.sidewalk_node_spacing = std::max(3.0f, p.sidewalk_node_spacing);
    p.max_building_height = std::max(p.max_building_height, p.min_building_height);
    p.prop_density = std::clamp(p.prop_density, 0.0f, 4.0f);
    return p;
}

}  // namespace

CityLayout generate_city(const CityParams& params) {
    CityLayout layout;
    layout.params = sanitised(params);
    Generator g(layout.params, layout);
    g.run();
    return layout;
}

}  // namespace content::city

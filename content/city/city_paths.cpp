// The generated city's path loops: pedestrian loops on the sidewalks and car loops in the lanes.
#include "content/city/generator.h"

#include "engine/math/mathf.h"

namespace content::city::detail {

// Appends both ends, so callers joining stretches at a shared point must drop one copy. Steps are
// equal and no longer than `spacing`, which must be above 0: 10 m at 4 m gives 3 steps of 3.33 m.
// The 1e-4 stops float rounding from adding a step to an exact multiple, and the last point is b
// itself, free of rounding.
void Generator::sample(std::vector<Vec3>& out, Vec3 a, Vec3 b, float spacing) {
    float len = distance(a, b);
    int n = std::max(1, int(std::ceil(len / spacing - 1e-4f)));
    for (int k = 0; k <= n; ++k) {
        float t = float(k) / float(n);
        out.push_back(k == n ? b : a + (b - a) * t);
    }
}

// Walks the middle of the sidewalk round a rectangle of blocks, starting at the low x, low z
// corner and going +X, +Z, -X, -Z. Returns the loop's index in L.loops. Where the rectangle spans
// several blocks, the walk hops the street between them, and each hop is entered on the crossing
// it uses.
int Generator::sidewalk_loop(int i0, int j0, int i1, int j1, const std::string& name, int block, std::array<int, 4>* corners) {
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
            // Outer blocks are cut to the corner inset, while inner ones run to their own kerb
            // edge. Between two blocks no nodes are sampled, so one straight link spans the
            // street.
            float a = sign > 0 ? std::max(lo, from) : std::min(hi, from);
            float e = sign > 0 ? std::min(hi, to) : std::max(lo, to);
            Vec3 pa = along_x ? Vec3{a, kh, fixed} : Vec3{fixed, kh, a};
            Vec3 pe = along_x ? Vec3{e, kh, fixed} : Vec3{fixed, kh, e};
            if (!pts.empty()) {
                // pts is not yet part of the loop, so the index adds the nodes already there: with
                // 10 in the loop and 4 in pts, the hop leaves node 13.
                hops.push_back({int(loop.nodes.size() + pts.size()) - 1, (pts.back() + pa) * 0.5f});
            }
            sample(pts, pa, pe, p.sidewalk_node_spacing);
            if (c == c1) break;
        }
        pts.pop_back();  // the next edge starts on this corner
        loop.nodes.insert(loop.nodes.end(), pts.begin(), pts.end());
    };
    // corner[k] is the index of the first node of edge k. It stays right because each edge drops
    // its last point, which the next edge adds again.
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
    // A hop is matched by its midpoint, and one that lies in no crossing box is not recorded.
    // loop_index was taken before the push, so nothing may add to L.loops in between.
    for (auto& [node, mid] : hops)
        for (Crossing& c : L.crossings)
            if (c.box.contains_xz(mid.x, mid.z)) c.walk_uses.push_back({loop_index, node});
    L.loops.push_back(std::move(loop));
    return loop_index;
}

void Generator::lane_loop(int i0, int j0, int i1, int j1, bool on_right, int lane) {
    float lw = p.lane_width;
    // Distance from the rectangle's kerb line to the lane's centre. Lane 0 is always the kerb
    // lane: with 3.5 m lanes on a 7 m road it lies 1.75 m out when the rectangle is on the right,
    // and 5.25 m out, by the opposite kerb, when it is on the left.
    float d = on_right ? lw * (float(lane) + 0.5f) : rw - lw * (float(lane) + 0.5f);
    float X0 = bx0(i0), X1 = bx1(i1), Z0 = bz0(j0), Z1 = bz1(j1);
    // `line` is the road's index, and b_first to b_last are the blocks passed, in driving order.
    // The directions must agree with for_keys in lanes(), or the coverage flags would describe
    // other stretches than those driven.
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
    // The side away from the rectangle, which is the driver's left when the rectangle is on the
    // right.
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
                // The last node so far ends the previous block, and the sample() call below adds
                // the exit node right after it.
                int enter = int(loop.nodes.size()) - 1;
                passes.push_back({jn, {loop_index, enter, enter + 1, heading(e), heading(e)}});
            }
            sample(loop.nodes, pa, pz, p.lane_node_spacing);
            if (b == e.b_last) break;
        }
        const Edge& n = edges[(k + 1) % 4];
        Vec3 n0 = outward(e), n1 = outward(n);
        // Stepping back by d lands on the rectangle's kerb corner, and the turn is a quarter
        // circle of radius d about it.
        Vec3 centre = loop.nodes.back() - n0 * d;
        int jn = e.along_x ? L.junction_index(n.line, e.line) : L.junction_index(e.line, n.line);
        int enter = int(loop.nodes.size()) - 1;
        float arc = d * engine::kPi * 0.5f;
        // Pieces are at most 4 m long, with no fewer than two. A radius of 5.25 m makes an 8.25 m
        // arc and 3 pieces, so two nodes are added; the arc's ends already belong to the two
        // edges.
        int segs = std::max(2, int(std::ceil(arc / 4.0f)));
        for (int m = 1; m < segs; ++m) {
            float t = float(m) / float(segs) * engine::kPi * 0.5f;
            loop.nodes.push_back(centre + (n0 * std::cos(t) + n1 * std::sin(t)) * d);
        }
        // The next edge's first node will get this index; after the fourth turn the loop closes on
        // node 0.
        int exit = k == 3 ? 0 : int(loop.nodes.size());
        passes.push_back({jn, {loop_index, enter, exit, heading(e), heading(n)}});
    }
    for (auto& [jn, pass] : passes) L.junctions[jn].passes.push_back(pass);
    L.loops.push_back(std::move(loop));
}

void Generator::lanes() {
    int lanes = p.lanes_per_direction;
    // One flag per stretch of lane: (road, block span, direction, lane).
    auto key = [&](bool along_x, int line, int seg, int sign, int lane) {
        // Roads along x fill the first part of the table and roads along z the rest. With nx = 3,
        // nz = 2 and 2 lanes, the z roads start at 3 * 3 * 2 * 2 = 36 and the table holds 68
        // flags.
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
    // Counts the stretches a loop would be the first to drive, out of 2 * (width + height) in
    // blocks.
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
        // Even the smallest loop allowed here, two blocks, has 6 stretches, so some overlap with
        // earlier loops is accepted. Rejected tries still count, so fewer loops than asked for may
        // result.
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
    // Each round adds at least one new stretch, so this ends. Single blocks are among the
    // candidates, in both directions and every lane, and together they reach every stretch, so
    // none is left undriven.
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

void Generator::sidewalks() {
    // The block loops come first because corner_ref below needs both their indices and their
    // corner nodes. The crossings must already exist, since the longer walks register on them.
    corner_nodes.resize(L.blocks.size());
    for (int bi = 0; bi < int(L.blocks.size()); ++bi) {
        Block& b = L.blocks[bi];
        char name[48];
        std::snprintf(name, sizeof name, "sidewalk_loop_%02d_%02d", b.ix, b.iz);
        b.sidewalk_loop = sidewalk_loop(b.ix, b.iz, b.ix, b.iz, name, bi, &corner_nodes[bi]);
    }
    // Crossing ends and the corner nodes of the blocks they reach.
    for (Crossing& c : L.crossings) {
        // Finds the nearest sidewalk corner among the blocks whose kerb box holds the crossing's
        // end. If no block does, the reference stays at its default.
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
        // A single block would cross no street, so it is widened to two. The clamp comes
        // afterwards and wins where the city is only one block wide.
        if (w * h < 2) w = 2;
        w = std::min(w, nx), h = std::min(h, nz);
        int i0 = rng.range(0, nx - w + 1), j0 = rng.range(0, nz - h + 1);
        char name[48];
        std::snprintf(name, sizeof name, "walk_loop_%02d", n);
        // These walks belong to no single block, hence block -1 and no corner list.
        sidewalk_loop(i0, j0, i0 + w - 1, j0 + h - 1, name, -1, nullptr);
    }
}

}  // namespace content::city::detail

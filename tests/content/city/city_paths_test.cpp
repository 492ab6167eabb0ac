// The car and pedestrian loops and the junction data that links them.
#include <gtest/gtest.h>

#include <set>

#include "tests/content/city/city_fixture.h"

using namespace city_test;

namespace {

// Half a car's width: a car centred on the lane must not scrape a kerb.
constexpr float kCarHalfWidth = 0.9f;
// A pedestrian's radius.
constexpr float kWalkerRadius = 0.4f;

}  // namespace

TEST(CityPaths, LoopsAreClosedEvenlyNodedAndUniquelyNamed) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        CityLayout L = generate_city(c.params);
        std::set<std::string> names;
        for (const PathLoop& loop : L.loops) {
            SCOPED_TRACE(loop.name);
            // insert() returns false in second for a name already taken by another loop of the
            // same city.
            EXPECT_TRUE(names.insert(loop.name).second);
            ASSERT_GE(loop.nodes.size(), 4u);
            // Promenades fall under the sidewalk spacing here, since only lanes have their own.
            float spacing = loop.kind == PathKind::Lane ? L.params.lane_node_spacing
                                                        : L.params.sidewalk_node_spacing;
            // Lanes hop a whole junction between two nodes; crossings hop a road.
            float allowed = spacing + L.road_width + 0.01f;
            for (size_t i = 0; i < loop.nodes.size(); ++i) {
                // The modulo brings in the segment from the last node back to the first, so a loop
                // that is not properly closed shows up as an oversized gap.
                float d = distance(loop.nodes[i], loop.nodes[(i + 1) % loop.nodes.size()]);
                // Nodes at least half a metre apart also guarantee that the direction and
                // projection arithmetic in the tests below never divides by a zero length.
                EXPECT_GT(d, 0.5f) << "node " << i << " doubles the next";
                EXPECT_LE(d, allowed) << "gap after node " << i;
            }
        }
        // One sidewalk loop around each block, plus the longer ones that use crossings.
        EXPECT_EQ(L.loops_of(PathKind::Sidewalk).size(),
                  L.blocks.size() + size_t(L.params.crossing_walk_loops));
        EXPECT_EQ(L.loops_of(PathKind::Promenade).size(), 2u);
        EXPECT_GE(L.loops_of(PathKind::Lane).size(), 5u);
    }
}

TEST(CityPaths, LaneLoopsStayOnTheCarriageway) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        CityLayout L = generate_city(c.params);
        for (int li : L.loops_of(PathKind::Lane)) {
            const PathLoop& loop = L.loops[li];
            // walk_loop() subdivides each segment into steps of at most 1 m, so a corner cut
            // across a kerb between two nodes is caught as well.
            walk_loop(loop, 1.0f, [&](Vec3 p, size_t i) {
                // Probes the centre and half a car's width along both axes, so the test needs no
                // heading: whichever way the car drives, two of the offsets are its sides.
                for (auto [dx, dz] : {std::pair{0.f, 0.f}, {kCarHalfWidth, 0.f}, {-kCarHalfWidth, 0.f},
                                      {0.f, kCarHalfWidth}, {0.f, -kCarHalfWidth}})
                    ASSERT_TRUE(on_any(L, p.x + dx, p.z + dz, {AreaType::Road, AreaType::Crossing}))
                        << loop.name << " leaves the road after node " << i << " at " << p.x + dx << ","
                        << p.z + dz;
                // An ASSERT inside the lambda only returns from the lambda; walk_loop() goes on to
                // the next point.
                ASSERT_FLOAT_EQ(p.y, 0.0f);
            });
        }
    }
}

// Traffic keeps right: on a straight stretch of carriageway the road's centre line is on the
// driver's left, and the lane index counts from the driver's kerb.
TEST(CityPaths, LaneLoopsDriveOnTheRightInTheirLane) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        CityLayout L = generate_city(c.params);
        float lw = L.params.lane_width;
        int checked = 0;
        for (int li : L.loops_of(PathKind::Lane)) {
            const PathLoop& loop = L.loops[li];
            for (size_t i = 0; i < loop.nodes.size(); ++i) {
                Vec3 a = loop.nodes[i], b = loop.nodes[(i + 1) % loop.nodes.size()];
                // The midpoint decides which road segment the stretch belongs to. A hop across a
                // junction has its midpoint in no road box and is left out.
                Vec3 m = (a + b) * 0.5f;
                for (const RoadSegment& seg : L.roads) {
                    if (!seg.box.contains_xz(m.x, m.z)) continue;
                    Vec3 dir = (b - a).normalized();
                    // The driver's right for a heading in XZ: driving along +Z (0, 0, 1) gives (1,
                    // 0, 0), which is +X.
                    Vec3 right{dir.z, 0, -dir.x};
                    // Only the coordinate across the road matters: z for a road running along X, x
                    // for the other kind.
                    float centre = seg.along_x ? seg.box.centre().z : seg.box.centre().x;
                    float pos = seg.along_x ? m.z : m.x;
                    float right_comp = seg.along_x ? right.z : right.x;
                    // Distance from the centre line toward the driver's right.
                    float off = (pos - centre) * right_comp;
                    ASSERT_GT(off, 0.0f) << loop.name << " drives on the left after node " << i;
                    float kerb_gap = L.road_width * 0.5f - off;
                    // Lanes are numbered from the kerb inwards. On an 8 m road with 4 m lanes,
                    // lane 0 runs 2 m right of the centre line, leaving a gap of 4 - 2 = 2 m,
                    // which is 4 x (0 + 0.5).
                    ASSERT_NEAR(kerb_gap, lw * (float(loop.lane) + 0.5f), 1e-3f) << loop.name;
                    ++checked;
                }
            }
        }
        // Makes sure the midpoints really fell inside road segments; otherwise the loop would pass
        // without having tested anything.
        EXPECT_GT(checked, 100);
    }
}

// Every lane of every carriageway, both ways, is driven by some loop, so cars can appear
// anywhere on the network.
TEST(CityPaths, EveryLaneStretchIsDrivenInItsDirection) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        CityLayout L = generate_city(c.params);
        float lw = L.params.lane_width;
        for (const RoadSegment& seg : L.roads)
            for (int sign : {-1, 1})
                for (int lane = 0; lane < L.params.lanes_per_direction; ++lane) {
                    Vec3 dir = seg.along_x ? Vec3{float(sign), 0, 0} : Vec3{0, 0, float(sign)};
                    Vec3 right{dir.z, 0, -dir.x};
                    // Offset of the lane's centre from the road's centre line. With 3 m lanes on a
                    // 12 m road, lane 0 lies at 6 - 1.5 = 4.5 m and lane 1 at 6 - 4.5 = 1.5 m.
                    float off = L.road_width * 0.5f - lw * (float(lane) + 0.5f);
                    // The target point is halfway along the segment, in the middle of the lane to
                    // the right of the chosen direction.
                    Vec3 want = seg.box.centre() + right * off;
                    want.y = 0;
                    bool found = false;
                    for (int li : L.loops_of(PathKind::Lane)) {
                        const PathLoop& loop = L.loops[li];
                        for (size_t i = 0; i < loop.nodes.size() && !found; ++i) {
                            Vec3 a = loop.nodes[i], b = loop.nodes[(i + 1) % loop.nodes.size()];
                            Vec3 ab = b - a;
                            // Projects the target onto the line through a and b. t is the fraction
                            // of the way from a to b, so values outside 0 to 1 fall beyond the
                            // segment's ends.
                            float t = dot(want - a, ab) / dot(ab, ab);
                            if (t < 0 || t > 1) continue;
                            if (distance(a + ab * t, want) > 0.05f) continue;
                            // Passing through the point is not enough, the loop must also drive
                            // the right way. A stretch in the opposite direction leaves found
                            // false and the search goes on.
                            found = dot(ab, dir) > 0;
                        }
                        // The inner loop stops by its own condition; this ends the search over the
                        // remaining loops.
                        if (found) break;
                    }
                    EXPECT_TRUE(found) << (seg.along_x ? "x" : "z") << " road " << seg.line << " span "
                                       << seg.index << " sign " << sign << " lane " << lane;
                }
    }
}

TEST(CityPaths, JunctionPassesMarkWhereLoopsEnterAndLeave) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        CityLayout L = generate_city(c.params);
        size_t total = 0;
        std::set<std::pair<int, int>> turns;
        for (const Junction& j : L.junctions) {
            for (const LanePass& p : j.passes) {
                ++total;
                const PathLoop& loop = L.loops.at(p.loop);
                ASSERT_EQ(loop.kind, PathKind::Lane);
                int n = int(loop.nodes.size());
                // Read with at(), so a node index outside the loop throws instead of reading past
                // the array.
                Vec3 enter = loop.nodes.at(p.enter_node), exit = loop.nodes.at(p.exit_node);
                // Both ends on the junction's edge, every node between them inside it.
                EXPECT_TRUE(j.box.contains_xz(enter.x, enter.z, -0.01f));
                // A negative margin grows the box and a positive one shrinks it. Inside the grown
                // box but outside the shrunken one pins the node to the junction's edge within 1
                // cm.
                EXPECT_FALSE(j.box.contains_xz(enter.x, enter.z, 0.01f));
                EXPECT_TRUE(j.box.contains_xz(exit.x, exit.z, -0.01f));
                EXPECT_FALSE(j.box.contains_xz(exit.x, exit.z, 0.01f));
                // Steps forward modulo n because a pass may span the loop's end: with 40 nodes,
                // entering at 38 and leaving at 1, it visits 39 and 0.
                for (int k = (p.enter_node + 1) % n; k != p.exit_node; k = (k + 1) % n)
                    EXPECT_TRUE(j.box.contains_xz(loop.nodes[k].x, loop.nodes[k].z, 0.01f));
                // Headings agree with the way the loop runs before and after.
                Vec3 before = enter - loop.nodes[(p.enter_node + n - 1) % n];
                // The segment after the exit node, like the one before the entry node, lies
                // outside the junction, so it shows the straight heading rather than part of the
                // turn.
                Vec3 after = loop.nodes[(p.exit_node + 1) % n] - exit;
                EXPECT_GT(dot(before.normalized(), heading_vector(p.in)), 0.99f);
                EXPECT_GT(dot(after.normalized(), heading_vector(p.out)), 0.99f);
                turns.insert({int(p.in), int(p.out)});
            }
        }
        // Each loop passes four corners plus its straight crossings; each corner is a pass.
        size_t expected = 0;
        for (int li : L.loops_of(PathKind::Lane)) {
            const PathLoop& loop = L.loops[li];
            // A loop with i0 = i1 and j0 = j1 passes just its four corners. Widening it by two in
            // i and one in j adds 2 x 2 + 2 x 1 = 6 straight crossings, ten passes in all.
            expected += 4 + 2 * size_t(loop.i1 - loop.i0) + 2 * size_t(loop.j1 - loop.j0);
        }
        // Comparing totals catches passes that are missing or recorded twice, which the checks on
        // each single pass cannot see.
        EXPECT_EQ(total, expected);
        // Four headings times three choices, so the loops have to run both clockwise and
        // anticlockwise to supply the left and the right turns.
        EXPECT_GE(turns.size(), 12u);  // straight on, right and left turns in every heading
    }
}

TEST(CityPaths, SidewalkLoopsKeepToSidewalksAndCrossings) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        CityLayout L = generate_city(c.params);
        int crossing_hops = 0;
        for (int li : L.loops_of(PathKind::Sidewalk)) {
            const PathLoop& loop = L.loops[li];
            // A loop with a block index circles that block alone and may not leave its sidewalk; a
            // loop without one may also step onto crossings.
            bool single = loop.block >= 0;
            walk_loop(loop, 0.5f, [&](Vec3 p, size_t i) {
                const WalkArea* a = L.area_at(p.x, p.z);
                // Without this stop, the single-block branch would dereference a null area.
                ASSERT_NE(a, nullptr);
                if (single) {
                    ASSERT_TRUE(a->type == AreaType::Sidewalk && a->block == loop.block)
                        << loop.name << " after node " << i << " on " << area_name(a->type);
                } else {
                    ASSERT_TRUE(on_any(L, p.x, p.z, {AreaType::Sidewalk, AreaType::Crossing}))
                        << loop.name << " after node " << i;
                }
                // Growing each blocker by the walker's radius lets a single point stand for the
                // whole pedestrian.
                ASSERT_FALSE(in_blocker(L, p.x, p.z, kWalkerRadius)) << loop.name << " node " << i;
                // Pieces 4 m or more away along either axis are skipped, since the exact distance
                // to a rotated footprint costs more and this runs for each sample of each loop.
                for (const Furniture& f : L.furniture)
                    if (std::fabs(f.position.x - p.x) < 4 && std::fabs(f.position.z - p.z) < 4) {
                        ASSERT_GT(distance_to_footprint(f, p), kWalkerRadius)
                            << loop.name << " walks into a " << furniture_name(f.kind);
                    }
            });
            // Ties the crossing data to the loops: a use names the node where the hop starts, so
            // the midpoint to the following node must lie on that crossing.
            if (!single)
                for (const Crossing& cr : L.crossings)
                    for (const PathNodeRef& u : cr.walk_uses)
                        if (u.loop == li) {
                            ++crossing_hops;
                            Vec3 a = loop.nodes[u.node], b = loop.nodes[(u.node + 1) % loop.nodes.size()];
                            Vec3 m = (a + b) * 0.5f;
                            EXPECT_TRUE(cr.box.contains_xz(m.x, m.z));
                        }
        }
        // A closed loop that leaves its block over a crossing must also come back, hence at least
        // two hops per crossing loop.
        EXPECT_GE(crossing_hops, 2 * L.params.crossing_walk_loops);
    }
}

TEST(CityPaths, PromenadesStayInTheParkAndPlazaClearOfEverything) {
    CityLayout L = generate_city();
    for (int li : L.loops_of(PathKind::Promenade)) {
        const PathLoop& loop = L.loops[li];
        // The loop's block decides which surface it must stay on for its whole length.
        AreaType want = L.blocks.at(loop.block).kind == BlockKind::Park ? AreaType::Park : AreaType::Plaza;
        walk_loop(loop, 0.5f, [&](Vec3 p, size_t i) {
            const WalkArea* a = L.area_at(p.x, p.z);
            ASSERT_NE(a, nullptr);
            ASSERT_EQ(a->type, want) << loop.name << " after node " << i;
            // Promenades keep 2 m from blockers and more than 1 m from furniture, well beyond the
            // 0.4 m walker radius required on sidewalks.
            ASSERT_FALSE(in_blocker(L, p.x, p.z, 2.0f));
            // Here each piece in the city is measured without a distance filter, which is
            // affordable for two loops in a single layout.
            for (const Furniture& f : L.furniture)
                ASSERT_GT(distance_to_footprint(f, p), 1.0f) << loop.name << " meets a " << furniture_name(f.kind);
        });
    }
}

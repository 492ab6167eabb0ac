// The city's grid, surfaces, buildings and furniture.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/content/city/city_fixture.h"

using namespace city_test;

TEST(CityLayout, SameSeedGivesTheSameCityBitForBit) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        CityLayout a = generate_city(c.params), b = generate_city(c.params);
        EXPECT_TRUE(fingerprint(a) == fingerprint(b));
        CityParams other = c.params;
        other.seed += 1;
        // Only the buildings are compared here: the neighbouring seed has to change them, and a
        // difference in furniture or paths alone would not satisfy the check.
        EXPECT_FALSE(buildings_fingerprint(a) == buildings_fingerprint(generate_city(other)));
    }
}

// The two parameter sets differ in prop_density and nothing else, so equal building bytes show
// that the number of props placed has no influence on the values the buildings are made from.
// Sharing one random sequence between props and buildings, with props drawn first, would break
// this.
TEST(CityLayout, FurnitureDensityDoesNotReshuffleTheBuildings) {
    CityParams p;
    p.seed = 5;
    CityParams q = p;
    q.prop_density = 0.3f;
    CityLayout a = generate_city(p), b = generate_city(q);
    EXPECT_TRUE(buildings_fingerprint(a) == buildings_fingerprint(b));
    auto props = [](const CityLayout& L) {
        return std::count_if(L.furniture.begin(), L.furniture.end(), [](auto& f) { return f.prop; });
    };
    // Guards against a vacuous pass: if the density setting had no effect, the building comparison
    // above would hold trivially.
    EXPECT_LT(props(b), props(a));
}

TEST(CityLayout, DefaultGridIsEightByEightAndAboutSixHundredMetres) {
    CityLayout L = generate_city();
    EXPECT_EQ(L.blocks.size(), 64u);
    // Eight blocks in a row lie between nine grid lines, so the junctions number 9 x 9 = 81.
    EXPECT_EQ(L.junctions.size(), 81u);
    // Each of the nine lines in either direction is cut into eight segments, one per block it
    // passes: 2 x 9 x 8 = 144.
    EXPECT_EQ(L.roads.size(), 2u * 9u * 8u);
    EXPECT_FLOAT_EQ(L.road_width, 8.0f);
    EXPECT_NEAR(L.bounds.max.x - L.bounds.min.x, 600.0f, 0.01f);
    EXPECT_NEAR(L.bounds.max.z - L.bounds.min.z, 600.0f, 0.01f);
    EXPECT_NEAR(L.bounds.centre().x, 0.0f, 1e-3f);
    EXPECT_NEAR(L.bounds.centre().z, 0.0f, 1e-3f);
    // Blocks are indexed row by row and sit in their grid cell.
    for (int iz = 0; iz < 8; ++iz)
        for (int ix = 0; ix < 8; ++ix) {
            const Block& b = L.blocks[L.block_index(ix, iz)];
            EXPECT_EQ(b.ix, ix);
            EXPECT_EQ(b.iz, iz);
            // Strict comparisons: the kerb box may not even touch the grid lines on its two sides.
            // Block ix lies between line_x[ix] and line_x[ix + 1], so the last block reads entry 8
            // of line_x.
            EXPECT_GT(b.kerb.min.x, L.line_x[ix]);
            EXPECT_LT(b.kerb.max.x, L.line_x[ix + 1]);
        }
}

// The walk areas cover the whole ground inside the wall exactly once: no gaps the navigation
// mesh would fall through, no overlaps that would double colliders.
TEST(CityLayout, WalkAreasTileTheGroundWithoutOverlap) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        CityLayout L = generate_city(c.params);
        // Summed in double because the total runs to hundreds of thousands of square metres and is
        // compared to within one.
        double total = 0;
        for (size_t i = 0; i < L.areas.size(); ++i) {
            const Box& a = L.areas[i].box;
            // Both sides must be positive before the area is added; an inverted box would
            // contribute a negative or misleading product to the total.
            ASSERT_GT(a.max.x, a.min.x);
            ASSERT_GT(a.max.z, a.min.z);
            total += double(a.max.x - a.min.x) * double(a.max.z - a.min.z);
            // Starting at i + 1 tests each pair once and never a box against itself.
            for (size_t j = i + 1; j < L.areas.size(); ++j)
                ASSERT_FALSE(a.overlaps_xz(L.areas[j].box)) << i << " overlaps " << j;
        }
        const Box& w = L.world_bounds;
        // With no two boxes overlapping, the sum equals the ground they cover. For areas inside
        // the world rectangle, matching its area within 1 square metre therefore leaves no room
        // for a larger gap.
        EXPECT_NEAR(total, double(w.max.x - w.min.x) * double(w.max.z - w.min.z), 1.0);
        // Surfaces: roads at 0, sidewalks and lots on the kerb.
        for (const WalkArea& a : L.areas) {
            // A block index of zero or more marks an area that belongs to a block and sits at kerb
            // height; a negative index marks road-level ground at height 0.
            bool raised = a.block >= 0;
            EXPECT_FLOAT_EQ(a.box.max.y, raised ? L.params.kerb_height : 0.0f) << area_name(a.type);
        }
    }
}

TEST(CityLayout, BuildingsStayInsideTheirLotsAndOffRoadsAndSidewalks) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        CityLayout L = generate_city(c.params);
        // More buildings than blocks, even though the park and plaza blocks hold none. This also
        // keeps the loops below from passing on an empty list.
        ASSERT_GT(L.buildings.size(), L.blocks.size());
        for (size_t i = 0; i < L.buildings.size(); ++i) {
            const Building& b = L.buildings[i];
            const Block& blk = L.blocks[b.block];
            EXPECT_EQ(blk.kind, BlockKind::Buildings);
            // The lot and the building are both axis-aligned boxes, so testing two opposite
            // corners is enough to contain the whole footprint.
            EXPECT_TRUE(blk.lot.contains_xz(b.box.min.x, b.box.min.z));
            EXPECT_TRUE(blk.lot.contains_xz(b.box.max.x, b.box.max.z));
            for (const WalkArea& a : L.areas)
                if (a.type == AreaType::Road || a.type == AreaType::Crossing || a.type == AreaType::Sidewalk) {
                    ASSERT_FALSE(b.box.overlaps_xz(a.box)) << "building " << i << " on " << area_name(a.type);
                }
            for (size_t j = i + 1; j < L.buildings.size(); ++j)
                ASSERT_FALSE(b.box.overlaps_xz(L.buildings[j].box)) << i << " and " << j;
            // No footprint side may be shorter than 5 m, however a lot is split.
            EXPECT_GE(b.box.max.x - b.box.min.x, 5.0f);
            EXPECT_GE(b.box.max.z - b.box.min.z, 5.0f);
            const WindowPattern& w = L.window_styles.at(b.window_style);
            // The height must be a whole number of storeys of the building's own window style: 10
            // floors of 3 m give 30 m. The wall texture check in the mesh tests relies on the same
            // floor count.
            EXPECT_NEAR(b.box.max.y - b.box.min.y, float(b.floors) * w.floor_height, 1e-3f);
            EXPECT_FLOAT_EQ(b.box.min.y, L.params.kerb_height);
        }
        // Every building is a blocker, and the blocker is its footprint.
        int building_blockers = 0;
        for (const Blocker& bl : L.blockers)
            if (bl.kind == BlockerKind::Building) {
                ++building_blockers;
                // The corner is matched exactly, without a tolerance, so a blocker recomputed by
                // slightly different arithmetic would fail even if it looked the same.
                EXPECT_TRUE(bl.box.min.exactly(L.buildings.at(bl.building).box.min));
            }
        EXPECT_EQ(building_blockers, int(L.buildings.size()));
    }
}

TEST(CityLayout, SkylineVariesInHeightFootprintAndColour) {
    CityLayout L = generate_city();
    // The extremes start beyond any plausible height, so the first building sets both.
    float lo = 1e9f, hi = 0;
    // A tuple of the three channels supplies the ordering std::set needs. Two walls count as the
    // same colour only if all three floats are equal.
    std::set<std::tuple<float, float, float>> colours;
    std::set<int> styles;
    std::set<int> per_block;
    for (const Building& b : L.buildings) {
        float h = b.box.max.y - b.box.min.y;
        lo = std::min(lo, h), hi = std::max(hi, h);
        colours.insert({b.wall.r, b.wall.g, b.wall.b});
        styles.insert(b.window_style);
    }
    for (const Block& b : L.blocks)
        if (b.kind == BlockKind::Buildings) per_block.insert(b.building_count);
    EXPECT_LT(lo, 15.0f);
    EXPECT_GT(hi, 50.0f);
    // More than half as many distinct wall colours as buildings, so picking from a short fixed
    // palette would not pass.
    EXPECT_GT(colours.size(), L.buildings.size() / 2);
    EXPECT_GE(styles.size(), 4u);
    EXPECT_GE(per_block.size(), 3u);  // lots are split differently
    // The middle of town is taller than its edge.
    double mid = 0, edge = 0;
    int nm = 0, ne = 0;
    for (const Building& b : L.buildings) {
        Vec3 c = b.box.centre();
        // The larger of the two axis distances makes the rings square, like the grid around the
        // origin. A building at (100, -240) has r = 240 and counts as edge, whatever its x.
        float r = std::max(std::fabs(c.x), std::fabs(c.z));
        float h = b.box.max.y - b.box.min.y;
        // Buildings with r from 150 to 225 fall in neither group, which keeps the middle and the
        // edge clearly apart.
        if (r < 150) mid += h, ++nm;
        if (r > 225) edge += h, ++ne;
    }
    // Both counts divide the sums below, so an empty ring has to stop the test here.
    ASSERT_GT(nm, 0);
    ASSERT_GT(ne, 0);
    // Compares mean heights: with an edge mean of 20 m, the middle has to average more than 26 m.
    EXPECT_GT(mid / nm, 1.3 * edge / ne);
}

TEST(CityLayout, ParkAndPlazaExistNearTheMiddle) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        CityLayout L = generate_city(c.params);
        int parks = 0, plazas = 0;
        for (size_t bi = 0; bi < L.blocks.size(); ++bi) {
            const Block& b = L.blocks[bi];
            if (b.kind == BlockKind::Buildings) continue;
            EXPECT_EQ(b.building_count, 0);
            AreaType want = b.kind == BlockKind::Park ? AreaType::Park : AreaType::Plaza;
            Vec3 centre = b.lot.centre();
            // The null check is an ASSERT because the next line dereferences the same lookup.
            ASSERT_NE(L.area_at(centre.x, centre.z + 3.0f), nullptr);
            EXPECT_EQ(L.area_at(centre.x, centre.z + 3.0f)->type, want);
            int trees = 0;
            for (const Furniture& f : L.furniture)
                if (f.block == int(bi) && f.kind == FurnitureKind::Tree) ++trees;
            if (b.kind == BlockKind::Park) {
                ++parks;
                // Blocks wider than 60 m need ten trees; smaller ones, such as the 48 m blocks of
                // small_3x5, need only four.
                EXPECT_GE(trees, L.params.block_size > 60 ? 10 : 4);
            } else {
                ++plazas;
                EXPECT_TRUE(in_blocker(L, centre.x, centre.z, 0));  // the fountain
            }
            if (b.kind == BlockKind::Plaza) {
                // The hero starts here, on open paving with the fountain behind and nothing
                // in the way for the first 20 m ahead (a new player's first run).
                EXPECT_EQ(L.area_at(L.hero_start.x, L.hero_start.z)->type, AreaType::Plaza);
                EXPECT_FALSE(in_blocker(L, L.hero_start.x, L.hero_start.z, 1.0f));
                Vec3 to_fountain = (centre - L.hero_start).normalized();
                // A yaw of 0 looks along +Z and 90 degrees along +X, the same convention
                // footprint() uses in the fixture.
                float yaw = L.hero_start_yaw_degrees * engine::kDeg2Rad;
                Vec3 ahead{std::sin(yaw), 0, std::cos(yaw)};
                // The dot product of two unit vectors is the cosine of the angle between them, so
                // below -0.99 puts the fountain within about 8 degrees of straight behind the
                // hero.
                EXPECT_LT(dot(to_fountain, ahead), -0.99f);
                // Steps of 0.5 are exact in a float, so the sample at 20 m is included. The 1 m
                // clearance at each sample checks a corridor rather than a thin line.
                for (float d = 0; d <= 20.0f; d += 0.5f) {
                    Vec3 p = L.hero_start + ahead * d;
                    EXPECT_FALSE(in_blocker(L, p.x, p.z, 1.0f)) << d << " m ahead";
                }
            }
            // On eight columns this allows ix from 2 to 5. With three columns the range would run
            // from 2 to 0 and hold nothing, so narrow grids are exempt.
            if (L.params.blocks_x >= 6) {
                EXPECT_GE(b.ix, 2);
                EXPECT_LE(b.ix, L.params.blocks_x - 3);
            }
        }
        // Exactly one of each per city, in the small grid too.
        EXPECT_EQ(parks, 1);
        EXPECT_EQ(plazas, 1);
    }
}

TEST(CityLayout, FurnitureStandsOnSidewalksParksAndPlazasOnly) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        CityLayout L = generate_city(c.params);
        std::set<FurnitureKind> kinds;
        int props = 0;
        for (const Furniture& f : L.furniture) {
            kinds.insert(f.kind);
            bool loose = f.kind == FurnitureKind::Bin || f.kind == FurnitureKind::Crate ||
                         f.kind == FurnitureKind::Barrier;
            // The prop flag and a positive mass have to agree with the loose kinds in both
            // directions: a bin without mass fails, and so does a lamp with some.
            EXPECT_EQ(f.prop, loose) << furniture_name(f.kind);
            EXPECT_EQ(f.mass > 0, loose);
            props += f.prop;
            // The whole footprint within one surface of the right kind, at its height.
            const WalkArea* home = L.area_at(f.position.x, f.position.z);
            // Stops before home is dereferenced if the piece stands outside every walk area.
            ASSERT_NE(home, nullptr);
            EXPECT_TRUE(home->type == AreaType::Sidewalk || home->type == AreaType::Park ||
                        home->type == AreaType::Plaza)
                << furniture_name(f.kind) << " on " << area_name(home->type);
            // The area is a convex box, so four corners inside it mean the whole rotated footprint
            // is. Testing against the one area under the position also rejects a piece that
            // straddles two surfaces.
            for (Vec3 corner : footprint(f))
                EXPECT_TRUE(home->box.contains_xz(corner.x, corner.z))
                    << furniture_name(f.kind) << " hangs over the edge at " << corner.x << "," << corner.z;
            EXPECT_FLOAT_EQ(f.position.y, home->box.max.y);
            for (Vec3 corner : footprint(f)) EXPECT_FALSE(in_blocker(L, corner.x, corner.z, 0.0f));
        }
        for (FurnitureKind k : {FurnitureKind::Lamp, FurnitureKind::Bench, FurnitureKind::Bin,
                                FurnitureKind::Barrier, FurnitureKind::Crate, FurnitureKind::Tree})
            EXPECT_TRUE(kinds.count(k)) << furniture_name(k);
        // On average more than one loose prop per block.
        EXPECT_GT(props, int(L.blocks.size()));
    }
}

TEST(CityLayout, EveryCarriagewayEndHasACrossingLinkedToTheSidewalks) {
    CityLayout L = generate_city();
    // One crossing at each end of each segment: 2 x 144 = 288 on the default grid.
    EXPECT_EQ(L.crossings.size(), 2 * L.roads.size());
    for (const Junction& j : L.junctions) {
        int arms = 0;
        for (int arm = 0; arm < 4; ++arm) {
            // An arm exists unless it points out of the grid.
            bool exists = !(arm == int(Arm::North) && j.s == L.params.blocks_z) &&
                          !(arm == int(Arm::South) && j.s == 0) &&
                          !(arm == int(Arm::East) && j.r == L.params.blocks_x) &&
                          !(arm == int(Arm::West) && j.r == 0);
            // A negative index stands for an arm without a crossing, and the test requires it
            // exactly where the arm would leave the grid.
            EXPECT_EQ(j.crossings[arm] >= 0, exists);
            arms += exists;
        }
        // Grid corners have two arms, edges three and inner junctions four. For the default grid
        // that is 4 x 2 + 28 x 3 + 49 x 4 = 288, the same as the number of crossings.
        EXPECT_GE(arms, 2);
    }
    for (const Crossing& c : L.crossings) {
        Vec3 m = c.box.centre();
        ASSERT_NE(L.area_at(m.x, m.z), nullptr);
        EXPECT_EQ(L.area_at(m.x, m.z)->type, AreaType::Crossing);
        // Linked ends sit on a corner of the next block's sidewalk loop.
        for (auto [end, ref] : {std::pair{c.end_a, c.a_node}, std::pair{c.end_b, c.b_node}}) {
            // A positive margin shrinks the box, so an end lying on the city's edge already counts
            // as outer, with 1 cm allowed for rounding.
            bool outer = !L.bounds.contains_xz(end.x, end.z, 0.01f);
            EXPECT_EQ(ref.valid(), !outer);
            // An outer end has no sidewalk loop to look up, so the node checks below apply to
            // linked ends only.
            if (!ref.valid()) continue;
            const PathLoop& loop = L.loops.at(ref.loop);
            EXPECT_EQ(loop.kind, PathKind::Sidewalk);
            // The node need not coincide with the crossing's end, only lie less than one sidewalk
            // width from it.
            EXPECT_LT(distance(loop.nodes.at(ref.node), end), L.params.sidewalk_width);
        }
    }
}

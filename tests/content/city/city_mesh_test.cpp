// The city's triangle lists and window textures.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "content/city/city_mesh.h"
#include "tests/content/city/city_fixture.h"

using namespace city_test;

namespace {

// Starts from an inside-out box, so the first vertex sets both corners. A mesh without vertices
// returns that inverted box unchanged.
Box bounds_of(const Mesh& m) {
    Box b{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    for (Vec3 p : m.positions) {
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
    return b;
}

// Area of the upward-facing triangles of a mesh.
double up_area(const Mesh& m) {
    double a = 0;
    for (size_t i = 0; i + 2 < m.positions.size(); i += 3) {
        // The cross product is twice the triangle's area long, and the sign of its y tells which
        // way the winding faces. A flat right triangle with sides 2 and 3 gives length 6 and adds
        // an area of 3.
        Vec3 n = cross(m.positions[i + 1] - m.positions[i], m.positions[i + 2] - m.positions[i]);
        if (n.y > 0) a += 0.5 * double(n.magnitude());
    }
    return a;
}

// The sizes are checked first because the loop indexes normals by position. A failed ASSERT only
// leaves this helper, which must return void for that, and the calling test carries on. Running
// through the mesh with ASSERT reports the first bad triangle instead of thousands.
void expect_well_formed(const Mesh& m, const char* what) {
    ASSERT_EQ(m.positions.size() % 3, 0u) << what;
    ASSERT_EQ(m.normals.size(), m.positions.size()) << what;
    ASSERT_EQ(m.uvs.size(), m.positions.size()) << what;
    ASSERT_EQ(m.colours.size(), m.positions.size()) << what;
    for (size_t i = 0; i < m.positions.size(); i += 3) {
        Vec3 n = cross(m.positions[i + 1] - m.positions[i], m.positions[i + 2] - m.positions[i]);
        // Also needed by the next check, since a zero-length cross product has no direction to
        // normalise.
        ASSERT_GT(n.magnitude(), 1e-6f) << what << ": degenerate triangle " << i / 3;
        // The winding agrees with the normal the renderer lights with.
        for (int k = 0; k < 3; ++k)
            ASSERT_GT(dot(n.normalized(), m.normals[i + k]), 0.999f) << what << ": triangle " << i / 3;
    }
}

}  // namespace

TEST(CityMesh, BatchesAreWellFormedOnePerMaterialAndWithinBudget) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        CityLayout L = generate_city(c.params);
        std::vector<MeshBatch> batches = build_city_meshes(L);
        // Material alone is not unique, because walls come in one batch per window style; the pair
        // of the two is.
        std::set<std::pair<int, int>> keys;
        std::set<int> wall_styles;
        size_t tris = 0;
        for (const MeshBatch& b : batches) {
            expect_well_formed(b.mesh, material_name(b.material));
            // insert() reports false in second when the key is already there, so a second batch
            // for the same pair fails.
            EXPECT_TRUE(keys.insert({int(b.material), b.window_style}).second) << material_name(b.material);
            // Wall batches must carry a style and the others must not. The material list further
            // down looks for exactly -1 as the style of non-wall batches.
            EXPECT_EQ(b.window_style >= 0, b.material == Material::BuildingWall);
            if (b.material == Material::BuildingWall) wall_styles.insert(b.window_style);
            EXPECT_GT(b.mesh.triangle_count(), 0u);
            tris += b.mesh.triangle_count();
        }
        std::set<int> used;
        for (const Building& b : L.buildings) used.insert(b.window_style);
        // Set equality works both ways: a style used by some building must have a wall batch, and
        // no wall batch may exist for a style that no building uses.
        EXPECT_EQ(wall_styles, used);
        for (Material m : {Material::Asphalt, Material::Marking, Material::Sidewalk, Material::Kerb,
                           Material::Ground, Material::Grass, Material::Paving, Material::Gravel,
                           Material::Roof, Material::Furniture, Material::Boundary})
            EXPECT_TRUE(keys.count({int(m), -1})) << material_name(m);
        // A few draw calls and tens of thousands of triangles, not hundreds.
        EXPECT_LE(batches.size(), 20u);
        EXPECT_LT(tris, 60000u);
    }
}

TEST(CityMesh, SurfacesCoverTheirAreasAndPropsAreLeftOut) {
    CityLayout L = generate_city();
    std::vector<MeshBatch> batches = build_city_meshes(L);
    std::map<Material, const Mesh*> by;
    // Wall batches are skipped because several share one material and would overwrite each other
    // in the map.
    for (const MeshBatch& b : batches)
        if (b.window_style < 0) by[b.material] = &b.mesh;
    std::map<AreaType, double> area;
    for (const WalkArea& a : L.areas)
        area[a.type] += double(a.box.max.x - a.box.min.x) * double(a.box.max.z - a.box.min.z);
    // Crossings are drawn as part of the asphalt, so their area is added to the roads'. Only
    // upward-facing triangles are measured, and the total may differ by 1 square metre to absorb
    // float rounding.
    EXPECT_NEAR(up_area(*by[Material::Asphalt]), area[AreaType::Road] + area[AreaType::Crossing], 1.0);
    EXPECT_NEAR(up_area(*by[Material::Sidewalk]), area[AreaType::Sidewalk], 1.0);
    EXPECT_NEAR(up_area(*by[Material::Grass]), area[AreaType::Park], 1.0);
    size_t static_tris = 0;
    // The expected count is rebuilt piece by piece from furniture_mesh(). A prop that slipped into
    // the static batch, or a fixed piece missing from it, would change the total.
    for (const Furniture& f : L.furniture)
        if (!f.prop) static_tris += furniture_mesh(f).triangle_count();
    EXPECT_EQ(by[Material::Furniture]->triangle_count(), static_tris);
    // Every marking lies on asphalt, just above it.
    for (Vec3 p : by[Material::Marking]->positions) {
        ASSERT_TRUE(on_any(L, p.x, p.z, {AreaType::Road, AreaType::Crossing})) << p.x << "," << p.z;
        // Strictly above the road surface at 0, so the marking does not share a plane with the
        // asphalt and flicker, yet less than 5 cm up.
        ASSERT_GT(p.y, 0.0f);
        ASSERT_LT(p.y, 0.05f);
    }
}

TEST(CityMesh, BuildingWallsFaceOutAndCountWindowsInCells) {
    CityLayout L = generate_city();
    // Samples each 17th building (0, 17, 34 and so on), which spreads the checks over the list at
    // a fraction of the cost.
    for (size_t i = 0; i < L.buildings.size(); i += 17) {
        const Building& b = L.buildings[i];
        const WindowPattern& w = L.window_styles[b.window_style];
        Mesh m = building_walls(b, w, int(i));
        expect_well_formed(m, "walls");
        // Four walls of two triangles each; a roof or floor in this mesh would raise the count.
        EXPECT_EQ(m.triangle_count(), 8u);
        Vec3 c = b.box.centre();
        // One repeat of the texture spans cells_y floors, so v is in repeats: 12 floors with 8
        // cells give 1.5 at the roof line.
        float top_v = float(b.floors) / float(w.cells_y);
        for (size_t k = 0; k < m.positions.size(); ++k) {
            // With the height removed, the vector from the building's centre to a wall vertex must
            // point to the same side as the normal. A wall facing inwards gives a negative
            // product.
            Vec3 out = m.positions[k] - c;
            out.y = 0;
            EXPECT_GT(dot(out, m.normals[k]), 0.0f);
            // v counts floors: the roof line is exactly `floors` cells up.
            float v = m.uvs[k].y;
            bool at_top = m.positions[k].y > b.box.min.y + 0.01f;
            EXPECT_NEAR(v, at_top ? top_v : 0.0f, 1e-4f);
        }
        // u counts columns along each wall.
        for (size_t t = 0; t < m.positions.size(); t += 6) {
            float len = 0, du = 0;
            // Each wall is taken as six consecutive vertices. Comparing all ordered pairs finds
            // the wall's horizontal length and its full u span, whichever end u starts from.
            for (int a = 0; a < 6; ++a)
                for (int e = 0; e < 6; ++e) {
                    Vec3 d = m.positions[t + a] - m.positions[t + e];
                    d.y = 0;
                    len = std::max(len, d.magnitude());
                    du = std::max(du, m.uvs[t + a].x - m.uvs[t + e].x);
                }
            // A 24 m wall with columns 3 m apart and 4 cells across the texture has to span 24 /
            // (3 x 4) = 2 repeats.
            EXPECT_NEAR(du, len / (w.column_spacing * float(w.cells_x)), 1e-3f);
        }
    }
}

// What a prop's body collides with is what the player sees.
TEST(CityMesh, PropMeshesFillTheirCollidersAndStandOnTheirBase) {
    CityLayout L = generate_city();
    std::set<FurnitureKind> seen;
    for (const Furniture& f : L.furniture) {
        // The first piece of each kind stands for the rest and is measured against its own half
        // extents.
        if (!seen.insert(f.kind).second) continue;
        Mesh m = furniture_mesh(f);
        expect_well_formed(m, furniture_name(f.kind));
        Box b = bounds_of(m);
        // The mesh is in the piece's local space with its base at y = 0, so its top is at twice
        // the half height.
        EXPECT_NEAR(b.min.y, 0.0f, 1e-4f) << furniture_name(f.kind);
        EXPECT_NEAR(b.max.y, 2 * f.half_extents.y, 0.02f) << furniture_name(f.kind);
        // Fixed pieces are held to their collider in height only; loose props must match it in X
        // and Z as well.
        if (!f.prop) continue;
        EXPECT_NEAR(b.min.x, -f.half_extents.x, 0.02f) << furniture_name(f.kind);
        EXPECT_NEAR(b.max.x, f.half_extents.x, 0.02f) << furniture_name(f.kind);
        EXPECT_NEAR(b.min.z, -f.half_extents.z, 0.02f) << furniture_name(f.kind);
        EXPECT_NEAR(b.max.z, f.half_extents.z, 0.02f) << furniture_name(f.kind);
    }
    // All six kinds must turn up in the layout, otherwise one would go unchecked without notice.
    EXPECT_EQ(seen.size(), 6u);
}

TEST(CityMesh, WindowTextureShowsLitAndDarkPanesOnBareWall) {
    CityLayout L = generate_city();
    for (const WindowPattern& w : L.window_styles) {
        // Checked at a coarse and a fine resolution, because at 4 pixels per cell rounding could
        // easily squeeze out a pane or its border.
        for (int cp : {4, 16}) {
            Image img = window_texture(w, cp);
            ASSERT_EQ(img.width, w.cells_x * cp);
            ASSERT_EQ(img.height, w.cells_y * cp);
            ASSERT_EQ(img.rgba.size(), size_t(img.width * img.height * 4));
            int lit = 0;
            for (int cy = 0; cy < w.cells_y; ++cy)
                for (int cx = 0; cx < w.cells_x; ++cx) {
                    // Four bytes per pixel, row after row. The fourth byte tells wall (0) from
                    // glass (255).
                    auto px = [&](int x, int y) { return &img.rgba[(size_t(y) * img.width + x) * 4]; };
                    // The cell's corner is wall; the middle of its pane is glass, lit or not.
                    EXPECT_EQ(px(cx * cp, cy * cp)[3], 0);
                    // sill and window_height are fractions of a cell. With 16 pixels per cell, a
                    // sill of 0.25 and a height of 0.5, the middle of the pane is row 8 of the
                    // cell.
                    int gy = cy * cp + int(float(cp) * (w.sill + w.window_height * 0.5f));
                    const uint8_t* g = px(cx * cp + cp / 2, gy);
                    EXPECT_EQ(g[3], 255);
                    Color want = window_lit(w, cx, cy) ? w.lit : w.glass;
                    // A difference of 1 is allowed because a float channel turned into a byte may
                    // be rounded or truncated.
                    EXPECT_NEAR(g[0], want.r * 255, 1.0);
                    EXPECT_NEAR(g[2], want.b * 255, 1.0);
                    lit += window_lit(w, cx, cy);
                }
            // Each style needs at least one lit and one dark window, or the texture would repeat
            // as a uniform facade.
            EXPECT_GT(lit, 0);
            EXPECT_LT(lit, w.cells_x * w.cells_y);
        }
    }
}

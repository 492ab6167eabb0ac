/*
 * Turns a finished CityLayout into coloured triangle lists and paints window patterns into pixels.
 * Ground, kerbs, road paint, walls and furniture parts are all cut into quads and handed to
 * add_quad, which settles their winding. build_city_meshes walks the layout and sorts the quads
 * into one batch per material, with walls split further by window style. Wall UVs count tiles of
 * the image that window_texture paints, so both must be given the same WindowPattern. Furniture is
 * modelled around the origin and then turned into place, except loose props, which the caller
 * draws. No state outlives a call.
 */
#include "content/city/city_mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"

namespace content::city {

// With no default case, compilers can warn when a new Material has no name. A value outside the
// enum ends at "?". The results are string literals, so nobody frees them.
const char* material_name(Material m) {
    switch (m) {
        case Material::Asphalt: return "asphalt";
        case Material::Marking: return "marking";
        case Material::Sidewalk: return "sidewalk";
        case Material::Kerb: return "kerb";
        case Material::Ground: return "ground";
        case Material::Grass: return "grass";
        case Material::Paving: return "paving";
        case Material::Gravel: return "gravel";
        case Material::BuildingWall: return "building_wall";
        case Material::Roof: return "roof";
        case Material::Furniture: return "furniture";
        case Material::Boundary: return "boundary";
    }
    return "?";
}

// Without indices there is nothing to offset, but all four arrays must grow together, or later
// vertices would pair with the wrong normals, UVs or colours. Pass a different mesh: a vector may
// not insert a range of its own elements.
void Mesh::append(const Mesh& o) {
    positions.insert(positions.end(), o.positions.begin(), o.positions.end());
    normals.insert(normals.end(), o.normals.begin(), o.normals.end());
    uvs.insert(uvs.end(), o.uvs.begin(), o.uvs.end());
    colours.insert(colours.end(), o.colours.begin(), o.colours.end());
}

// Corners are numbered round the quad as origin, +u, +u+v, +v, and split into triangles (0, 1, 2)
// and (0, 2, 3). uv_size.x is laid along u and uv_size.y along v, whatever their lengths in
// metres.
void add_quad(Mesh& m, Vec3 origin, Vec3 u, Vec3 v, Vec3 normal, Color colour, Vec2 uv0, Vec2 uv_size) {
    Vec3 p[4] = {origin, origin + u, origin + u + v, origin + v};
    Vec2 t[4] = {uv0, uv0 + Vec2{uv_size.x, 0}, uv0 + uv_size, uv0 + Vec2{0, uv_size.y}};
    int order[6] = {0, 1, 2, 0, 2, 3};
    // Only the sign counts, so the normal need not be unit length yet. The flipped order is 0, 2,
    // 1, 0, 3, 2: the same triangles turned over, each corner keeping its UV.
    if (dot(cross(u, v), normal) < 0) {
        // Wound the other way round for this normal.
        order[1] = 2, order[2] = 1, order[4] = 3, order[5] = 2;
    }
    Vec3 n = normal.normalized();
    for (int k : order) {
        m.positions.push_back(p[k]);
        m.normals.push_back(n);
        m.uvs.push_back(t[k]);
        m.colours.push_back(colour);
    }
}

namespace {

// The four side faces and the top of a box given by its eight corners, `c[i]` with bit 0 = +x,
// bit 1 = +y, bit 2 = +z of the box's own axes `ax`, `az` (unit, horizontal).
void box_faces(Mesh& m, Vec3 base_centre_bottom, Vec3 half, Vec3 ax, Vec3 az, Color colour, bool bottom) {
    Vec3 up{0, 1, 0};
    Vec3 o = base_centre_bottom - ax * half.x - az * half.z;  // the -x -z bottom corner
    Vec3 X = ax * (2 * half.x), Y = up * (2 * half.y), Z = az * (2 * half.z);
    float sx = 2 * half.x, sy = 2 * half.y, sz = 2 * half.z;
    add_quad(m, o + Y, X, Z, up, colour, {}, {sx, sz});            // top
    if (bottom) add_quad(m, o, X, Z, -up, colour, {}, {sx, sz});
    // Each side starts at the bottom corner on the left of someone facing it from outside, so u
    // runs to their right and v goes up. That is why the +z face starts at +x and runs along -X.
    add_quad(m, o, X, Y, -az, colour, {}, {sx, sy});                // -z
    add_quad(m, o + Z + X, -X, Y, az, colour, {}, {sx, sy});        // +z
    add_quad(m, o + X, Z, Y, ax, colour, {}, {sz, sy});             // +x
    add_quad(m, o + Z, -Z, Y, -ax, colour, {}, {sz, sy});           // -x
}

// At yaw 90 local +X becomes world -Z and, by yaw_axis_z, local +Z becomes world +X. Change the
// two together, or turned pieces will shear.
Vec3 yaw_axis_x(float yaw) {
    float r = yaw * engine::kDeg2Rad;
    return {std::cos(r), 0, -std::sin(r)};
}
Vec3 yaw_axis_z(float yaw) {
    float r = yaw * engine::kDeg2Rad;
    return {std::sin(r), 0, std::cos(r)};
}

// Appends `local` moved by yaw and position.
void append_placed(Mesh& out, const Mesh& local, Vec3 position, float yaw) {
    // Normals are turned but not moved. They keep their length because the two axes are
    // perpendicular unit vectors and y passes straight through.
    Vec3 ax = yaw_axis_x(yaw), az = yaw_axis_z(yaw);
    for (size_t i = 0; i < local.positions.size(); ++i) {
        Vec3 p = local.positions[i], n = local.normals[i];
        out.positions.push_back(position + ax * p.x + Vec3{0, p.y, 0} + az * p.z);
        out.normals.push_back(ax * n.x + Vec3{0, n.y, 0} + az * n.z);
        out.uvs.push_back(local.uvs[i]);
        out.colours.push_back(local.colours[i]);
    }
}

Color shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// Only the x and z extent of the box is used. UVs are world x and z, so a tiling texture runs on
// unbroken from one area into the next.
void top_quad(Mesh& m, const Box& b, float y, Color colour) {
    add_quad(m, {b.min.x, y, b.min.z}, {b.max.x - b.min.x, 0, 0}, {0, 0, b.max.z - b.min.z}, {0, 1, 0},
             colour, {b.min.x, b.min.z}, {b.max.x - b.min.x, b.max.z - b.min.z});
}

// A flat strip on the ground from a to b (horizontal), `width` wide, at height y.
void strip(Mesh& m, Vec3 a, Vec3 b, float width, float y, Color colour, Vec2 uv0, Vec2 uv_size) {
    // a and b must differ in x or z, since side takes its direction from d. Starting half a width
    // back centres the strip on the line from a to b, with u along it and v across.
    Vec3 d = b - a;
    d.y = 0;
    Vec3 side = Vec3{d.z, 0, -d.x}.normalized() * width;
    Vec3 o = a - side * 0.5f;
    o.y = y;
    add_quad(m, o, d, side, {0, 1, 0}, colour, uv0, uv_size);
}
void strip(Mesh& m, Vec3 a, Vec3 b, float width, float y, Color colour) {
    strip(m, a, b, width, y, colour, {}, {(b - a).magnitude(), width});
}

}  // namespace

void add_box(Mesh& m, const Box& b, Color colour, bool bottom) {
    Vec3 half = b.size() * 0.5f;
    Vec3 base{(b.min.x + b.max.x) * 0.5f, b.min.y, (b.min.z + b.max.z) * 0.5f};
    box_faces(m, base, half, {1, 0, 0}, {0, 0, 1}, colour, bottom);
}

void add_yawed_box(Mesh& m, Vec3 centre, Vec3 half, float yaw, Color colour) {
    box_faces(m, centre - Vec3{0, half.y, 0}, half, yaw_axis_x(yaw), yaw_axis_z(yaw), colour, false);
}

Mesh building_walls(const Building& b, const WindowPattern& w, int building_index) {
    Mesh m;
    // Metres covered by one texture tile. Columns 3 m apart and 8 cells across make a 24 m tile,
    // so a 36 m wall spans 1.5 in u. cells_x must be at least 1, because the shift below takes a
    // remainder by it.
    float cell_u = w.column_spacing * float(w.cells_x), cell_v = w.floor_height * float(w.cells_y);
    float x0 = b.box.min.x, x1 = b.box.max.x, z0 = b.box.min.z, z1 = b.box.max.z;
    float y0 = b.box.min.y, h = b.box.max.y - b.box.min.y;
    struct Face { Vec3 origin, along, normal; };
    // Each wall's u runs to the right of someone facing it from outside.
    Face faces[4] = {{{x0, y0, z0}, {x1 - x0, 0, 0}, {0, 0, -1}},
                     {{x1, y0, z1}, {x0 - x1, 0, 0}, {0, 0, 1}},
                     {{x1, y0, z0}, {0, 0, z1 - z0}, {1, 0, 0}},
                     {{x0, y0, z1}, {0, 0, z0 - z1}, {-1, 0, 0}}};
    // With 8 cells across, building 2 gets shifts of 6/8, 3/8, 0 and 5/8 for its four walls.
    // Whole-cell steps change which windows are lit but not where the columns stand.
    for (int f = 0; f < 4; ++f) {
        // Shift each wall by whole cells so neighbouring buildings do not light up alike.
        float shift = float((building_index * 3 + f * 5) % w.cells_x) / float(w.cells_x);
        float len = faces[f].along.magnitude();
        add_quad(m, faces[f].origin, faces[f].along, {0, h, 0}, faces[f].normal, b.wall, {shift, 0},
                 {len / cell_u, h / cell_v});
    }
    return m;
}

Mesh building_roof(const Building& b) {
    Mesh m;
    top_quad(m, b.box, b.box.max.y, b.roof);
    if (b.has_roof_box) add_box(m, b.roof_box, shade(b.roof, 0.8f));
    return m;
}

Mesh furniture_mesh(const Furniture& f) {
    Mesh m;
    Vec3 X{1, 0, 0}, Z{0, 0, 1};
    // Parts are given by centre and half extents, while box_faces wants the middle of the
    // underside, hence the step down by h.y.
    auto box = [&](Vec3 c, Vec3 h, Color col) { box_faces(m, c - Vec3{0, h.y, 0}, h, X, Z, col, false); };
    Vec3 he = f.half_extents;
    switch (f.kind) {
        case FurnitureKind::Lamp: {
            // For a half height of 2.9 the post stands 5.8 m tall, and the head fills the top 0.16
            // m of that, reaching from -0.05 to 1.15 in z.
            float top = he.y * 2;
            box({0, he.y, 0}, {he.x, he.y, he.z}, f.colour);
            // The head reaches out over the kerb toward the road (+Z).
            box({0, top - 0.08f, 0.55f}, {0.15f, 0.08f, 0.6f}, {0.95f, 0.9f, 0.7f, 1});
            break;
        }
        case FurnitureKind::Bench: {
            // Heights here are fixed and ignore half_extents.y: legs to 0.4 m, seat to 0.5 m, back
            // to 0.9 m. The back is on the -Z side, so a sitter faces the road.
            box({0, 0.45f, 0}, {he.x, 0.05f, he.z - 0.05f}, f.colour);
            box({0, 0.7f, -he.z + 0.04f}, {he.x, 0.2f, 0.04f}, f.colour);
            for (float sx : {-1.0f, 1.0f})
                box({sx * (he.x - 0.1f), 0.2f, 0}, {0.05f, 0.2f, he.z - 0.08f}, {0.2f, 0.2f, 0.2f, 1});
            break;
        }
        case FurnitureKind::Bin:
            box({0, he.y - 0.05f, 0}, {he.x - 0.02f, he.y - 0.05f, he.z - 0.02f}, f.colour);
            box({0, he.y * 2 - 0.05f, 0}, {he.x, 0.05f, he.z}, shade(f.colour, 0.7f));
            break;
        case FurnitureKind::Barrier:
            for (float sx : {-1.0f, 1.0f})
                box({sx * (he.x - 0.1f), 0.35f, 0}, {0.08f, 0.35f, he.z}, {0.3f, 0.3f, 0.3f, 1});
            // With a half height of 0.5 this board covers 0.7 to 1.0 m, resting on the 0.7 m
            // posts, and the white one covers 0.4 to 0.6 m. The boards follow half_extents.y but
            // the posts do not.
            box({0, he.y * 2 - 0.15f, 0}, {he.x, 0.15f, 0.05f}, f.colour);
            box({0, he.y * 2 - 0.5f, 0}, {he.x, 0.1f, 0.05f}, {0.95f, 0.95f, 0.95f, 1});
            break;
        case FurnitureKind::Crate:
            box({0, he.y, 0}, he, f.colour);
            break;
        case FurnitureKind::Tree: {
            // The trunk ends at 0.6 h and the crown starts at 0.5 h, so they overlap without a
            // gap. The crown's width comes from the height: 2.64 m for a 6 m tree, far wider than
            // half_extents.x suggests.
            float h = he.y * 2;
            box({0, h * 0.3f, 0}, {he.x * 0.8f, h * 0.3f, he.z * 0.8f}, {0.35f, 0.25f, 0.15f, 1});
            box({0, h * 0.75f, 0}, {h * 0.22f, h * 0.25f, h * 0.22f}, f.colour);
            break;
        }
    }
    return m;
}

std::vector<MeshBatch> build_city_meshes(const CityLayout& L) {
    std::vector<MeshBatch> out;
    // Finds the batch for a material and style, or appends an empty one, so batches come out in
    // order of first use. The reference points into `out` and can dangle once a later call appends
    // a batch, so finish with one mesh before asking for a new one.
    auto batch = [&](Material mat, int style = -1) -> Mesh& {
        for (MeshBatch& b : out)
            if (b.material == mat && b.window_style == style) return b.mesh;
        out.push_back({mat, style, {}});
        return out.back().mesh;
    };
    const CityParams& p = L.params;
    float kh = p.kerb_height, sw = p.sidewalk_width, rw = L.road_width;
    const Color asphalt{0.22f, 0.22f, 0.24f, 1}, paint{0.92f, 0.92f, 0.88f, 1};
    const Color pavement{0.62f, 0.61f, 0.58f, 1}, kerb{0.72f, 0.71f, 0.68f, 1};
    const Color ground{0.42f, 0.40f, 0.33f, 1}, grass{0.30f, 0.50f, 0.24f, 1};
    const Color paving{0.70f, 0.64f, 0.55f, 1}, gravel{0.66f, 0.60f, 0.48f, 1};
    const Color concrete{0.55f, 0.55f, 0.53f, 1};

    for (const WalkArea& a : L.areas) {
        switch (a.type) {
            case AreaType::Road:
            case AreaType::Crossing: top_quad(batch(Material::Asphalt), a.box, a.box.max.y, asphalt); break;
            case AreaType::Sidewalk: top_quad(batch(Material::Sidewalk), a.box, a.box.max.y, pavement); break;
            case AreaType::Ground: top_quad(batch(Material::Ground), a.box, a.box.max.y, ground); break;
            case AreaType::Park: top_quad(batch(Material::Grass), a.box, a.box.max.y, grass); break;
            case AreaType::Plaza: top_quad(batch(Material::Paving), a.box, a.box.max.y, paving); break;
        }
    }
    // The kerb faces around each block.
    Mesh& kerbs = batch(Material::Kerb);
    // Opposite faces share the same u and v and differ only in place and normal; add_quad winds
    // each to suit.
    for (const Block& b : L.blocks) {
        const Box& k = b.kerb;
        float w = k.max.x - k.min.x, d = k.max.z - k.min.z;
        add_quad(kerbs, {k.min.x, 0, k.min.z}, {w, 0, 0}, {0, kh, 0}, {0, 0, -1}, kerb, {}, {w, kh});
        add_quad(kerbs, {k.min.x, 0, k.max.z}, {w, 0, 0}, {0, kh, 0}, {0, 0, 1}, kerb, {}, {w, kh});
        add_quad(kerbs, {k.min.x, 0, k.min.z}, {0, 0, d}, {0, kh, 0}, {-1, 0, 0}, kerb, {}, {d, kh});
        add_quad(kerbs, {k.max.x, 0, k.min.z}, {0, 0, d}, {0, kh, 0}, {1, 0, 0}, kerb, {}, {d, kh});
    }
    // Markings are painted by the marking texture along u: paint where frac(u) is from 0.25
    // to 0.75, bare asphalt elsewhere. One quad carries a whole crossing or dashed line, so at a
    // distance the stripes blend to grey in the texture's mipmaps instead of shimmering.
    // Zebra stripes run with the traffic, spread across the road a metre apart.
    Mesh& marks = batch(Material::Marking);
    // Two centimetres above y = 0, the foot of the kerbs, so that paint and asphalt do not compete
    // for the same depth.
    const float mark_y = 0.02f;
    for (const Crossing& c : L.crossings) {
        bool across_z = std::fabs(c.end_b.z - c.end_a.z) > 0.0f;  // the strip sits on an X road
        float len = sw - 0.6f;
        // A 7 m road gives int(6.5) = 6 stripes over 6 m, with u running from 0 to 6. Each metre
        // is then 0.5 m of paint between two bare quarters. The strip's width, `len`, is the
        // length of a stripe.
        int stripes = int((rw - 0.5f) / 1.0f);
        Vec3 m = c.box.centre();
        Vec3 spread = across_z ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
        float half = float(stripes) * 0.5f;
        strip(marks, m - spread * half, m + spread * half, len, mark_y, paint, {0, 0}, {float(stripes), 0});
    }
    // Lane lines between the crossings: a dashed centre line on two-lane roads (3 m dashes
    // every 6 m); a solid centre line and dashed lane lines on four-lane roads.
    for (const RoadSegment& seg : L.roads) {
        Vec3 c = seg.box.centre();
        Vec3 along = seg.along_x ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
        Vec3 across = seg.along_x ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
        float half_len = (seg.along_x ? seg.box.max.x - seg.box.min.x : seg.box.max.z - seg.box.min.z) * 0.5f - sw - 0.5f;
        auto dashed = [&](float off) {
            if (2.0f * half_len < 3.0f) return;
            // Fits whole dashes only. For 40 m that is int(37 / 6) + 1 = 7 dashes over 39 m, and u
            // runs from 0.25 to 0.25 + 6.5 = 6.75, so the line starts and ends exactly at the edge
            // of a dash.
            int dashes = int((2.0f * half_len - 3.0f) / 6.0f) + 1;
            float length = float(dashes - 1) * 6.0f + 3.0f;
            Vec3 a = c + across * off - along * half_len;
            strip(marks, a, a + along * length, 0.15f, mark_y, paint, {0.25f, 0}, {length / 6.0f, 0});
        };
        if (p.lanes_per_direction == 1) {
            dashed(0);
        } else {
            // u stays at 0.5, inside the painted half of the period, so the dash texture yields a
            // solid line.
            strip(marks, c - along * half_len, c + along * half_len, 0.2f, mark_y, {0.9f, 0.75f, 0.2f, 1}, {0.5f, 0}, {0, 0});
            for (int k = 1; k < p.lanes_per_direction; ++k) {
                dashed(p.lane_width * float(k));
                dashed(-p.lane_width * float(k));
            }
        }
    }
    // Gravel along the promenades in the park.
    for (const PathLoop& loop : L.loops) {
        if (loop.kind != PathKind::Promenade || L.blocks[loop.block].kind != BlockKind::Park) continue;
        Mesh& g = batch(Material::Gravel);
        // The loop does not repeat its first node, so the modulo draws the closing stretch.
        for (size_t i = 0; i < loop.nodes.size(); ++i) {
            Vec3 a = loop.nodes[i], b = loop.nodes[(i + 1) % loop.nodes.size()];
            Vec3 dir = (b - a).normalized();
            // Overlap at the ends so the corners close.
            strip(g, a - dir * 1.25f, b + dir * 1.25f, 2.5f, kh + 0.02f, gravel);
        }
    }
    // A ground skirt beyond the wall out to the fog.
    {
        Mesh& g = batch(Material::Ground);
        const Box& w = L.world_bounds;
        float e = 1.0f, far = 400.0f;
        // The first two strips run the full width, corners included, and the other two only fill
        // the gap between them, so no ground is laid twice.
        Box rings[4] = {{{w.min.x - far, 0, w.min.z - far}, {w.max.x + far, 0, w.min.z - e}},
                        {{w.min.x - far, 0, w.max.z + e}, {w.max.x + far, 0, w.max.z + far}},
                        {{w.min.x - far, 0, w.min.z - e}, {w.min.x - e, 0, w.max.z + e}},
                        {{w.max.x + e, 0, w.min.z - e}, {w.max.x + far, 0, w.max.z + e}}};
        for (const Box& r : rings) top_quad(g, r, 0, shade(ground, 0.9f));
    }
    for (const Blocker& b : L.blockers)
        if (b.kind != BlockerKind::Building) add_box(batch(Material::Boundary), b.box, concrete);

    for (size_t i = 0; i < L.buildings.size(); ++i) {
        const Building& b = L.buildings[i];
        batch(Material::BuildingWall, b.window_style)
            .append(building_walls(b, L.window_styles[b.window_style], int(i)));
        batch(Material::Roof).append(building_roof(b));
    }
    // Generator::place sets prop on pieces with a mass above 0. Those move with their bodies and
    // would leave a still copy behind if batched here.
    for (const Furniture& f : L.furniture)
        if (!f.prop) append_placed(batch(Material::Furniture), furniture_mesh(f), f.position, f.yaw_degrees);
    return out;
}

Image window_texture(const WindowPattern& w, int cell_pixels) {
    Image img;
    cell_pixels = std::max(4, cell_pixels);
    img.width = w.cells_x * cell_pixels;
    img.height = w.cells_y * cell_pixels;
    // Zero fill makes every pixel wall, with alpha 0; put() turns a pixel into window by setting
    // alpha to 255.
    img.rgba.assign(size_t(img.width) * size_t(img.height) * 4, 0);
    auto put = [&](int x, int y, Color c) {
        uint8_t* px = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
        px[0] = uint8_t(std::lround(engine::clamp01(c.r) * 255));
        px[1] = uint8_t(std::lround(engine::clamp01(c.g) * 255));
        px[2] = uint8_t(std::lround(engine::clamp01(c.b) * 255));
        px[3] = 255;
    };
    // Pane bounds inside a cell, upper ends excluded. At 16 pixels, a width of 0.5, a sill of 0.25
    // and a height of 0.5 give 4 to 12 both ways.
    int gx0 = int(std::lround(float(cell_pixels) * (1.0f - w.window_width) * 0.5f));
    int gx1 = int(std::lround(float(cell_pixels) * (1.0f + w.window_width) * 0.5f));
    int gy0 = int(std::lround(float(cell_pixels) * w.sill));
    int gy1 = int(std::lround(float(cell_pixels) * std::min(0.95f, w.sill + w.window_height)));
    for (int cy = 0; cy < w.cells_y; ++cy)
        for (int cx = 0; cx < w.cells_x; ++cx) {
            Color glass = window_lit(w, cx, cy) ? w.lit : w.glass;
            // At least one pixel of wall all round, so panes never merge across cells.
            for (int y = std::max(1, gy0 - 1); y <= std::min(cell_pixels - 2, gy1); ++y)
                for (int x = std::max(1, gx0 - 1); x <= std::min(cell_pixels - 2, gx1); ++x) {
                    // A transom across the upper quarter where the pane is tall enough.
                    bool transom = gy1 - gy0 >= 8 && y == gy0 + (gy1 - gy0) * 3 / 4;
                    // In that example the frame lies on pixels 3 and 12 and the transom on row 4 +
                    // 8 * 3 / 4 = 10. A frame line beyond the loop bounds is not drawn.
                    bool edge = y == gy0 - 1 || y == gy1 || x == gx0 - 1 || x == gx1 || transom;
                    put(cx * cell_pixels + x, cy * cell_pixels + y, edge ? w.frame : glass);
                }
        }
    return img;
}

}  // namespace content::city

/*
 * Builds triangle meshes and RGBA textures in main memory and tells the backend when a mesh goes
 * away. Shapes are put together from flat quads or from a profile turned about Y, and round ones
 * also carry coarser meshes from which `lod_for` picks by screen size. Code that edits a mesh's
 * vertices directly has to finish with `changed()`, which refreshes the bounds and raises the
 * version. Textures live in one registry keyed by name; the pattern makers fill a pixel buffer and
 * hand it to `add`, which reuses an existing entry. Meshes and textures draw their ids from the
 * same counter.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include "engine/math/quaternion.h"
#include "engine/render/backend.h"

namespace engine {

namespace {
// Ids start at 1, so 0 is never handed out first, and the atomic counter keeps them distinct when
// resources are made on several threads.
std::uint64_t next_resource_id() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
// Adding 0.5 rounds to nearest instead of truncating: 0.5 becomes 128. Values outside 0 to 1 are
// clamped first, so the cast cannot overflow.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

Mesh::Mesh() : id_(next_resource_id()) {}
Mesh::~Mesh() { render::detail::mesh_destroyed(id_); }

void Mesh::changed() {
    ++version_;
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    // Starts from a real vertex, because an empty box at the origin would stretch the bounds of a
    // mesh that lies away from it.
    bounds_ = {vertices[0].position, vertices[0].position};
    for (const Vertex& v : vertices) bounds_.encapsulate(v.position);
}

// The last match wins, so `lods` must run from the largest fraction to the smallest. With limits
// 0.12, 0.05 and 0.022, a fraction of 0.04 passes the first two and gets the second. The result
// refers to this mesh or to one held in `lods`, so it must not outlive them.
const Mesh& Mesh::lod_for(float screen_fraction) const {
    const Mesh* pick = this;
    for (const MeshLod& l : lods)
        if (l.mesh && screen_fraction <= l.max_screen_fraction) pick = l.mesh.get();
    return *pick;
}

// Corners go around the edge, in either direction, since the winding is corrected against `n`.
// Bounds and version are left alone, so a caller adding many quads calls `changed()` once at the
// end.
void Mesh::add_quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n, Color c) {
    auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back({p0, n, {0, 0}, c});
    vertices.push_back({p1, n, {1, 0}, c});
    vertices.push_back({p2, n, {1, 1}, c});
    vertices.push_back({p3, n, {0, 1}, c});
    // Front faces wind so that cross(b - a, c - a) points along the outward normal.
    bool along = dot(cross(p1 - p0, p2 - p0), n) >= 0;
    if (along)
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
        indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

// `s` is the full size, not the half extent. Each face gets its own four vertices, because a
// shared corner could hold only one normal and the edges would shade as if rounded.
void Mesh::add_box(Vec3 c, Vec3 s, Color col) {
    Vec3 h = s * 0.5f;
    auto P = [&](float x, float y, float z) { return Vec3{c.x + x * h.x, c.y + y * h.y, c.z + z * h.z}; };
    add_quad(P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), Vec3::right(), col);
    add_quad(P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), P(-1, -1, -1), Vec3::left(), col);
    add_quad(P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), Vec3::up(), col);
    add_quad(P(-1, -1, 1), P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), Vec3::down(), col);
    add_quad(P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), Vec3::forward(), col);
    add_quad(P(1, -1, -1), P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), Vec3::back(), col);
    changed();
}

// Only shifts and tints, so normals carry over unchanged. `base` is taken before any vertex is
// added, which makes the copied indices point at the copied vertices. The other mesh's `lods` are
// not brought along.
void Mesh::append(const Mesh& o, Vec3 offset, Color tint) {
    auto base = static_cast<std::uint32_t>(vertices.size());
    for (Vertex v : o.vertices) {
        v.position += offset;
        v.color = {v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a};
        vertices.push_back(v);
    }
    for (std::uint32_t i : o.indices) indices.push_back(base + i);
    changed();
}

namespace meshes {

MeshPtr box(Vec3 size) {
    auto m = std::make_shared<Mesh>();
    m->name = "box";
    m->add_box({}, size);
    return m;
}

MeshPtr plane(float w, float d, int cells) {
    auto m = std::make_shared<Mesh>();
    m->name = "plane";
    cells = std::max(1, cells);
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            // Each edge is computed from its index rather than by adding up steps, so neighbouring
            // cells meet without drift. With w = 10 and 4 cells, i = 1 spans -2.5 to 0.
            float x0 = -w * 0.5f + w * i / cells, x1 = -w * 0.5f + w * (i + 1) / cells;
            float z0 = -d * 0.5f + d * j / cells, z1 = -d * 0.5f + d * (j + 1) / cells;
            m->add_quad({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}, Vec3::up());
        }
    m->changed();
    return m;
}

namespace {
// Surface of revolution about Y from a profile of (radius, y) pairs, bottom to top.
MeshPtr lathe(const char* name, const std::vector<Vec2>& profile, int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    segments = std::max(3, segments);
    int rows = static_cast<int>(profile.size());
    // Each row has segments + 1 vertices: the last repeats the first one's position so that u can
    // reach 1 at the seam instead of running back to 0.
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s <= segments; ++s) {
            float a = 2.0f * kPi * s / segments;
            float ca = std::cos(a), sa = std::sin(a);
            Vec3 p{profile[r].x * sa, profile[r].y, profile[r].x * ca};
            // Normal from the profile's slope.
            Vec2 prev = profile[std::max(0, r - 1)], next = profile[std::min(rows - 1, r + 1)];
            // The slope is taken between the rows on either side, and the normal is perpendicular
            // to it. Doubling a row therefore makes a hard edge: on a cylinder's lower rim the
            // first copy sees only the cap and points down, the second sees only the side and
            // points outward.
            float dr = next.x - prev.x, dy = next.y - prev.y;
            Vec3 n = Vec3{dy * sa, -dr, dy * ca}.normalized();
            // When both neighbouring rows coincide there is no slope to use, so the normal falls
            // back to up or down by the sign of y.
            if (n.sqr_magnitude() == 0) n = profile[r].y > 0 ? Vec3::up() : Vec3::down();
            m->vertices.push_back({p, n, {static_cast<float>(s) / segments, static_cast<float>(r) / (rows - 1)}, Color::white()});
        }
    auto idx = [&](int r, int s) { return static_cast<std::uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r + 1 < rows; ++r) {
        Vec2 lo = profile[r], hi = profile[r + 1];
        // Rows at the same place (the doubled rims of flat caps) and pole rows would only
        // add zero-area triangles, which still cost vertex work on every frame.
        if (lo.x == hi.x && lo.y == hi.y) continue;
        for (int s = 0; s < segments; ++s) {
            // At a pole a and b (or c and d) are the same point, so only one of the two triangles
            // has any area. The tests need a radius of exactly 0.
            std::uint32_t a = idx(r, s), b = idx(r, s + 1), c = idx(r + 1, s + 1), d = idx(r + 1, s);
            // Angle rises from +Z toward +X; cross(b - a, d - a) points outward.
            if (lo.x != 0) m->indices.insert(m->indices.end(), {a, b, d});
            if (hi.x != 0) m->indices.insert(m->indices.end(), {b, c, d});
        }
    }
    m->changed();
    return m;
}

MeshPtr sphere_mesh(float radius, int segments, int rings) {
    std::vector<Vec2> prof;
    for (int i = 0; i <= rings; ++i) {
        float a = -kPi * 0.5f + kPi * i / rings;
        prof.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    // The cosine of a rounded quarter turn is tiny but not exactly 0, and `lathe` recognises a
    // pole only by an exact 0.
    prof.front().x = 0;
    prof.back().x = 0;
    return lathe("sphere", prof, segments);
}

MeshPtr cylinder_mesh(float radius, float height, int segments) {
    float h = height * 0.5f;
    // Doubled rim rows keep the caps flat-shaded.
    std::vector<Vec2> prof = {{0, -h}, {radius, -h}, {radius, -h}, {radius, h}, {radius, h}, {0, h}};
    return lathe("cylinder", prof, segments);
}

MeshPtr capsule_mesh(float radius, float height, int segments, int quarter_rows) {
    // `height` includes both round ends: radius 0.5 and height 2 leave `half` at 0.5, so the shape
    // runs from -1 to 1. A height below twice the radius gives a plain sphere. The side wall comes
    // from joining the last row of the lower end to the first row of the upper.
    float half = std::max(0.0f, height * 0.5f - radius);
    std::vector<Vec2> prof;
    int q = quarter_rows;
    for (int i = 0; i <= q; ++i) {
        float a = -kPi * 0.5f + kPi * 0.5f * i / q;
        prof.push_back({radius * std::cos(a), -half + radius * std::sin(a)});
    }
    for (int i = 0; i <= q; ++i) {
        float a = kPi * 0.5f * i / q;
        prof.push_back({radius * std::cos(a), half + radius * std::sin(a)});
    }
    prof.front().x = 0;
    prof.back().x = 0;
    return lathe("capsule", prof, segments);
}

// Round shapes get coarser stand-ins by screen size: at a few dozen pixels eight sides read
// as round, and below a dozen pixels four do. Vertex work is what a software rasteriser
// spends most of its frame on, so far objects must not pay for near detail.
template <class Make>
void add_round_lods(Mesh& m, int segments, Make make) {
    struct Level {
        int segments;
        float max_screen_fraction;
    };
    // Ordered from large to small, as `lod_for` requires. Levels that would not be coarser are
    // skipped: a 10-sided mesh gets all three, an 8-sided one only 6 and 4.
    const Level levels[] = {{8, 0.12f}, {6, 0.05f}, {4, 0.022f}};
    for (const Level& l : levels)
        if (l.segments < segments) m.lods.push_back({make(l.segments), l.max_screen_fraction});
}
}  // namespace

MeshPtr sphere(float radius, int segments) {
    segments = std::max(3, segments);
    MeshPtr m = sphere_mesh(radius, segments, std::max(4, segments / 2));
    add_round_lods(*m, segments, [&](int s) { return sphere_mesh(radius, s, std::max(2, s / 2)); });
    return m;
}

MeshPtr cylinder(float radius, float height, int segments) {
    segments = std::max(3, segments);
    MeshPtr m = cylinder_mesh(radius, height, segments);
    add_round_lods(*m, segments, [&](int s) { return cylinder_mesh(radius, height, s); });
    return m;
}

MeshPtr capsule(float radius, float height, int segments) {
    segments = std::max(3, segments);
    MeshPtr m = capsule_mesh(radius, height, segments, std::max(2, segments / 4));
    add_round_lods(*m, segments, [&](int s) { return capsule_mesh(radius, height, s, s >= 6 ? 2 : 1); });
    return m;
}

MeshPtr city_block(Vec3 fp, int floors, float fh, Color wall, Color window) {
    auto m = std::make_shared<Mesh>();
    m->name = "city_block";
    m->add_box({0, 0.1f, 0}, {fp.x, 0.2f, fp.z}, Color{0.6f, 0.6f, 0.62f, 1});
    Vec3 body{fp.x * 0.8f, fh, fp.z * 0.8f};
    // Each floor is `fh` tall around its centre y, and at least one is built. The window slab
    // spans -0.5 to -0.2 of `fh` and the wall starts at -0.3; the window is 2% narrower, so the
    // overlap stays hidden inside the wall.
    for (int f = 0; f < std::max(1, floors); ++f) {
        float y = 0.2f + fh * (f + 0.5f);
        m->add_box({0, y, 0}, {body.x, fh * 0.6f, body.z}, wall);
        m->add_box({0, y + fh * 0.3f + fh * 0.05f, 0}, {body.x * 0.98f, fh * 0.1f, body.z * 0.98f}, wall);
        m->add_box({0, y - fh * 0.35f, 0}, {body.x * 0.98f, fh * 0.3f, body.z * 0.98f}, window);
    }
    m->changed();
    return m;
}

// Each of these is built on first use and then shared, so editing one changes it for every user.
// The capsule and cylinder are 2 tall, not 1.
const MeshPtr& unit_box() { static MeshPtr m = box(); return m; }
const MeshPtr& unit_sphere() { static MeshPtr m = sphere(0.5f, 10); return m; }
const MeshPtr& unit_capsule() { static MeshPtr m = capsule(0.5f, 2, 10); return m; }
const MeshPtr& unit_cylinder() { static MeshPtr m = cylinder(0.5f, 2, 10); return m; }
const MeshPtr& unit_plane() { static MeshPtr m = plane(); return m; }

}  // namespace meshes

Texture::Texture(std::string name, int w, int h, std::vector<std::uint8_t> rgba)
    : name_(std::move(name)), width_(w), height_(h), rgba_(std::move(rgba)), id_(next_resource_id()) {
    // Missing pixels become opaque white and surplus bytes are cut, so the buffer always matches
    // the size. Widening before the multiplication keeps large sizes from overflowing int.
    rgba_.resize(static_cast<std::size_t>(w) * h * 4, 255);
}

void Texture::set_pixels(std::vector<std::uint8_t> rgba) {
    rgba_ = std::move(rgba);
    rgba_.resize(static_cast<std::size_t>(width_) * height_ * 4, 255);
    ++version_;
}

namespace textures {
namespace {
std::map<std::string, std::unique_ptr<Texture>>& registry() {
    static std::map<std::string, std::unique_ptr<Texture>> r;
    return r;
}
void put(std::vector<std::uint8_t>& px, int i, Color c) {
    px[i * 4 + 0] = to_byte(c.r);
    px[i * 4 + 1] = to_byte(c.g);
    px[i * 4 + 2] = to_byte(c.b);
    px[i * 4 + 3] = to_byte(c.a);
}
}  // namespace

// The registry keeps ownership; callers get a plain pointer. Reusing a name at the same size only
// swaps the pixels and raises the version, and everyone holding that texture sees the new image.
Texture* add(const std::string& name, int w, int h, std::vector<std::uint8_t> rgba) {
    auto& r = registry();
    auto it = r.find(name);
    if (it != r.end() && it->second->width() == w && it->second->height() == h) {
        it->second->set_pixels(std::move(rgba));
        return it->second.get();
    }
    if (it != r.end()) {
        // Keep the object (pointers stay valid) but give it the new shape.
        *it->second = Texture(name, w, h, std::move(rgba));
        return it->second.get();
    }
    auto t = std::make_unique<Texture>(name, w, h, std::move(rgba));
    Texture* raw = t.get();
    r.emplace(name, std::move(t));
    return raw;
}

Texture* find(const std::string& name) {
    auto& r = registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second.get();
}

Texture* white() {
    static Texture* w = solid("white", Color::white());
    return w;
}

Texture* solid(const std::string& name, Color c) {
    std::vector<std::uint8_t> px(4);
    put(px, 0, c);
    return add(name, 1, 1, std::move(px));
}

// Integer division finds the cell: with size 8 and 2 cells, x from 0 to 3 is cell 0 and 4 to 7 is
// cell 1. An odd sum of column and row picks `b`.
Texture* checker(const std::string& name, Color a, Color b, int cells, int size) {
    cells = std::max(1, cells);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            put(px, y * size + x, ((x * cells / size) + (y * cells / size)) % 2 ? b : a);
    return add(name, size, size, std::move(px));
}

Texture* bands(const std::string& name, const std::vector<Color>& colours, int size) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4);
    // Keeps the index arithmetic valid for an empty list, which gives plain white. Three colours
    // over 8 rows take 3, 3 and 2 rows.
    int n = std::max<int>(1, static_cast<int>(colours.size()));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            put(px, y * size + x, colours.empty() ? Color::white() : colours[std::min(n - 1, y * n / size)]);
    return add(name, size, size, std::move(px));
}

Texture* noise(const std::string& name, Color base, float amount, int size, unsigned seed) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4);
    std::uint32_t s = seed * 2654435761u + 1;
    for (int i = 0; i < size * size; ++i) {
        s = s * 1664525u + 1013904223u;
        // Uses the upper 24 bits, as the low bits of such a generator repeat quickly. They map to
        // -amount up to just below +amount: a fraction of 0.75 with amount 0.1 gives 0.05. One
        // value shifts all three channels, and the same seed repeats the same pattern.
        float v = (static_cast<float>(s >> 8) / 16777216.0f - 0.5f) * 2.0f * amount;
        put(px, i, {base.r + v, base.g + v, base.b + v, base.a});
    }
    return add(name, size, size, std::move(px));
}

// Names come out sorted, because the registry is an ordered map.
std::vector<std::string> names() {
    std::vector<std::string> out;
    for (auto& [k, v] : registry()) out.push_back(k);
    return out;
}

}  // namespace textures

}  // namespace engine

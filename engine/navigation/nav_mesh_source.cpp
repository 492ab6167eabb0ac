/*
 * Turns a source's local box or triangle list into world-space geometry for the bake.
 * NavMeshWorld::bake() takes the eight corners of a blocker box and the triangles of other
 * sources, appended to buffers shared by many sources.
 */
#include "engine/navigation/nav_mesh_source.h"

#include "engine/core/game_object.h"

namespace engine {

NIMBUS_REGISTER(NavMeshSource) {
    t.field("shape", &NavMeshSource::shape)
        .field("center", &NavMeshSource::center)
        .field("size", &NavMeshSource::size)
        .field("vertices", &NavMeshSource::vertices)
        .field("indices", &NavMeshSource::indices)
        .field("area", &NavMeshSource::area)
        .field("walkable", &NavMeshSource::walkable);
}

// The bits of i pick the signs: i = 5 (binary 101) is +x, -y, +z. append_world_triangles numbers
// its corners the same way.
void NavMeshSource::world_box_corners(Vec3 out[8]) const {
    const Transform& tr = transform();
    const Vec3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i)
        out[i] = tr.transform_point(
            center + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
}

void NavMeshSource::append_world_triangles(std::vector<float>& verts, std::vector<int>& tris) const {
    const Transform& tr = transform();
    // Taken before any push, since it shifts this source's indices past earlier vertices: with 24
    // floats present, base is 8 and local index 2 becomes 10.
    const int base = static_cast<int>(verts.size() / 3);
    auto push = [&](Vec3 local) {
        Vec3 w = tr.transform_point(local);
        verts.push_back(w.x);
        verts.push_back(w.y);
        verts.push_back(w.z);
    };
    if (shape == Shape::Box) {
        const Vec3 h = size * 0.5f;
        for (int i = 0; i < 8; ++i)
            push(center + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
        // Corner i: bit 0 = +x, bit 1 = +y, bit 2 = +z. Faces wound so that Recast's slope test
        // (normal from (b - a) x (c - a)) sees the top face pointing up.
        static const int kFaces[12][3] = {
            {2, 6, 7}, {2, 7, 3},  // top (+y)
            {0, 1, 5}, {0, 5, 4},  // bottom (-y)
            {0, 4, 6}, {0, 6, 2},  // -x
            {1, 3, 7}, {1, 7, 5},  // +x
            {0, 2, 3}, {0, 3, 1},  // -z
            {4, 5, 7}, {4, 7, 6},  // +z
        };
        // With size 2 the first face 2, 6, 7 has edges (0, 0, 2) and (2, 0, 2), whose cross
        // product (0, 4, 0) points up.
        for (const auto& f : kFaces)
            for (int k = 0; k < 3; ++k) tris.push_back(base + f[k]);
        return;
    }
    for (const Vec3& v : vertices) push(v);
    const int n = static_cast<int>(vertices.size());
    // Written as i + 2 < size so an empty list does not wrap and one or two leftover indices are
    // ignored.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;  // bad content: skip
        tris.push_back(base + a);
        tris.push_back(base + b);
        tris.push_back(base + c);
    }
}

}  // namespace engine

#pragma once
// NavMeshSource: marks an object's static geometry as input to the navigation bake. Content adds
// it next to the static colliders it makes walkable (ground, roads, sidewalks) and, with
// `walkable` false, to blockers such as buildings, whose volume cuts the mesh but whose tops
// are never walked on.
//
// A blocker box is solid: the whole volume is cut, inside and roof alike (a tilted box cuts the
// upright prism around it). A blocker mesh only cuts where its surfaces are, so a closed
// building made of triangles would keep a walkable floor inside: use boxes for buildings.
//
// Geometry is in the object's local space (the object's world transform, scale included, is
// applied at bake time): either a box (`center`, `size`) or a triangle list (`vertices`, three
// indices per triangle in `indices`, wound so that (b - a) x (c - a) points up on a floor). Only sources on objects active in the hierarchy count.
// Editing a source after a bake has no effect until the next NavMeshWorld::bake().
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/navigation/navigation.h"

namespace engine {

class NavMeshSource : public Component {
    NIMBUS_COMPONENT(NavMeshSource, Component)
public:
    enum class Shape { Box, Mesh };

    Shape shape = Shape::Box;
    Vec3 center;                  // box centre, local
    Vec3 size{1, 1, 1};           // box edge lengths, local
    std::vector<Vec3> vertices;   // mesh shape, local
    std::vector<int> indices;     // mesh shape, three per triangle
    NavArea area = NavArea::Ground;
    bool walkable = true;         // false: a blocker (its volume removes mesh, its top is no floor)

    void set_box(Vec3 box_center, Vec3 box_size) {
        shape = Shape::Box;
        center = box_center;
        size = box_size;
    }
    void set_mesh(std::vector<Vec3> verts, std::vector<int> tris) {
        shape = Shape::Mesh;
        vertices = std::move(verts);
        indices = std::move(tris);
    }

    // Appends this source's triangles in world space; indices are offset by the vertex count
    // already in `verts` (three floats per vertex).
    void append_world_triangles(std::vector<float>& verts, std::vector<int>& tris) const;
    // The box shape's eight corners in world space.
    void world_box_corners(Vec3 out[8]) const;
};

}  // namespace engine

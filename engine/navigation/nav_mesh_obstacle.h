#pragma once
// NavMeshObstacle: something agents must get around (a parked car, the hero standing still).
//
// With `carve` the obstacle cuts its footprint out of the mesh (a DetourTileCache obstacle),
// so paths go around it; it re-cuts when it has moved more than carve_move_threshold or turned
// more than 2 degrees. Without `carve` it stays out of the mesh and agents avoid it like another
// agent (a still member of the crowd, circumscribing circle of its shape, moving with it).
// Enabling carves at once, so a path asked for in the same frame already goes around; later
// changes of the fields (shape, size, carve) are taken up in the next steering step.
//
// Shape in the object's local space: a box (`center`, `size`; only turns about the vertical axis
// are honoured) or an upright cylinder (`center`, `radius`, `height`). Metres.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine {

class NavMeshObstacle : public Behaviour {
    NIMBUS_COMPONENT(NavMeshObstacle, Behaviour)
public:
    enum class Shape { Box, Cylinder };

    NavMeshObstacle() = default;
    NavMeshObstacle(const NavMeshObstacle& o);
    NavMeshObstacle& operator=(const NavMeshObstacle&) = delete;
    ~NavMeshObstacle() override;

    Shape shape = Shape::Box;
    Vec3 center;
    Vec3 size{1, 1, 1};   // box
    float radius = 0.5f;  // cylinder
    float height = 2;     // cylinder
    bool carve = false;
    float carve_move_threshold = 0.1f;

    void on_enable() override;
    void on_disable() override;

private:
    friend class NavMeshWorld;
    // Runtime state kept by the world.
    std::uint32_t carve_ref_ = 0;   // tile-cache obstacle, 0 when none
    bool carved_box_ = false;       // what the current cut was made for
    Vec3 carved_dims_;
    Vec3 carved_center_;
    float carved_yaw_ = 0;
    int proxy_index_ = -1;          // crowd slot of the avoidance proxy
    Vec3 proxy_last_;
};

}  // namespace engine

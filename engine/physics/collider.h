#pragma once
// Colliders: the shapes the physics world collides, triggers and queries against.
//
// A collider belongs to the nearest Rigidbody on its own object or above it (a compound body:
// a car's body colliders may sit two levels below the car root). Without a body above it, a
// collider is static. A collider joins the scene's PhysicsWorld while it is enabled and its
// object active, and leaves when either stops.
//
// Sizes are metres in the object's local space; the object's scale applies (boxes per axis,
// spheres by the largest axis, capsules by the largest of the two cross axes for the radius
// and the length axis for the height). Size writes take effect before the next physics step
// or query. Writing the value a collider already has costs nothing.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine {

namespace physics {
// World-space axis-aligned box, metres.
struct Bounds {
    Vec3 min, max;
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    Vec3 size() const { return max - min; }
    bool contains(Vec3 p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
               p.z <= max.z;
    }
};
namespace detail {
struct ColliderState;
}
}  // namespace physics

enum class ColliderShape { None, Box, Sphere, Capsule, Mesh };

class Collider : public Behaviour {
    NIMBUS_COMPONENT(Collider, Behaviour)
public:
    Collider();
    Collider(const Collider& o);
    ~Collider() override;

    // A trigger reports enter and exit but pushes nothing.
    bool is_trigger() const { return is_trigger_; }
    void set_trigger(bool trigger);

    // World bounds as the physics world has them (after syncing moved transforms); when the
    // collider is not in a world, computed from its transform and size.
    physics::Bounds bounds() const;

    // The body this collider moves with: the nearest Rigidbody on this object or above it
    // that is in the world; nullptr for a static collider (and for mesh colliders, which are
    // always static).
    Rigidbody* attached_rigidbody() const;

    virtual ColliderShape shape_kind() const { return ColliderShape::None; }

    // Creation order; overlap queries report colliders in this order.
    std::uint64_t serial() const { return serial_; }

    void on_enable() override;
    void on_disable() override;
    void on_layer_changed() override;
    void on_parent_changed() override;

    // Engine-internal.
    physics::detail::ColliderState* physics_state() const { return state_; }
    void internal_set_state(physics::detail::ColliderState* s) { state_ = s; }

protected:
    // Subclasses call this after a size or centre write.
    void shape_changed();

private:
    bool is_trigger_ = false;
    std::uint64_t serial_ = 0;
    physics::detail::ColliderState* state_ = nullptr;  // owned by the world; never copied
};

class BoxCollider : public Collider {
    NIMBUS_COMPONENT(BoxCollider, Collider)
public:
    ColliderShape shape_kind() const override { return ColliderShape::Box; }
    Vec3 center() const { return center_; }
    void set_center(Vec3 c);
    Vec3 size() const { return size_; }  // edge lengths
    void set_size(Vec3 s);

private:
    Vec3 center_;
    Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
    NIMBUS_COMPONENT(SphereCollider, Collider)
public:
    ColliderShape shape_kind() const override { return ColliderShape::Sphere; }
    Vec3 center() const { return center_; }
    void set_center(Vec3 c);
    float radius() const { return radius_; }
    void set_radius(float r);

private:
    Vec3 center_;
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
    NIMBUS_COMPONENT(CapsuleCollider, Collider)
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };
    ColliderShape shape_kind() const override { return ColliderShape::Capsule; }
    Vec3 center() const { return center_; }
    void set_center(Vec3 c);
    float radius() const { return radius_; }
    void set_radius(float r);
    // Total length including both caps; below 2 x radius the capsule is a sphere.
    float height() const { return height_; }
    void set_height(float h);
    Axis direction() const { return direction_; }
    void set_direction(Axis a);

private:
    Vec3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Axis direction_ = Axis::Y;
};

// A static triangle mesh (the city). Vertices are local to the object; three indices per
// triangle. It never joins a body: under a Rigidbody it still acts as static geometry. Rays
// do not hit the back faces of its triangles.
class MeshCollider : public Collider {
    NIMBUS_COMPONENT(MeshCollider, Collider)
public:
    ColliderShape shape_kind() const override { return ColliderShape::Mesh; }
    void set_mesh(std::vector<Vec3> vertices, std::vector<int> indices);
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }

private:
    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine

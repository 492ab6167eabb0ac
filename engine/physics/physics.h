#pragma once
// Physics queries and the layer collision matrix. Queries run against the active scene's
// PhysicsWorld after bringing it in line with every transform written since the last sync, so
// a body moved a moment ago is found where it now is.
//
// Common rules:
// - `mask`: layer bits (engine::layers::mask / bit); a collider counts when its object's layer
//   bit is in the mask. Default: every layer.
// - `triggers`: whether trigger colliders count. Default Include for every query (shot rays
//   hit trigger volumes such as a car's seat trigger; node searches look for trigger nodes);
//   pass Ignore where triggers must not count.
// - A ray that starts inside a collider does not hit that collider (ground rays from inside
//   the capsule, wheel rays from inside the wheel sphere). Mesh back faces are never hit.
// - A sphere cast ignores every collider the sphere already overlaps at its start (the
//   caster's own capsule).
// - Directions need not be unit length; a zero direction hits nothing. "Unlimited" length
//   (the default, infinity) is taken as kMaxQueryDistance.
// - Order: raycast_all and sphere casts by distance, ties by collider creation order;
//   overlap_sphere in collider creation order (Collider::serial()).
// Returned pointers live until the caller's function returns (weak-handle rule).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/layers.h"
#include "engine/math/mathf.h"
#include "engine/math/vector.h"

namespace engine {
class Collider;
class Rigidbody;
class Transform;
class GameObject;
}  // namespace engine

namespace engine::physics {

inline constexpr float kMaxQueryDistance = 100000.0f;  // metres

enum class Triggers { Include, Ignore };

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's attached body, if any
    Vec3 point;                      // world
    Vec3 normal;                     // unit, world, facing the query
    float distance = 0;              // metres from the origin along the direction
    Transform* transform() const;    // the collider's transform
    GameObject* game_object() const; // the collider's object
};

// Closest hit; false when nothing is hit.
bool raycast(Vec3 origin, Vec3 direction, RaycastHit* hit = nullptr,
             float max_distance = kInfinity, std::uint32_t mask = layers::kAll,
             Triggers triggers = Triggers::Include);
// One ray of a batch (raycast_batch).
struct Ray {
    Vec3 origin;
    Vec3 direction;
    float max_distance = 0;  // metres
};
// Closest hits of several rays taken at one moment (the four wheels of a car): one broadphase
// walk over the box around all of them instead of one walk per ray, so it suits short rays
// close together. hits[i] is what raycast() finds for rays[i] (collider null: nothing hit),
// except that of two hits at exactly the same distance the collider created first is taken.
// Returns how many rays hit; rays beyond hits.size() are not cast.
int raycast_batch(std::span<const Ray> rays, std::span<RaycastHit> hits,
                  std::uint32_t mask = layers::kAll, Triggers triggers = Triggers::Include);
// Every hit, nearest first (one per collider).
std::vector<RaycastHit> raycast_all(Vec3 origin, Vec3 direction, float max_distance = kInfinity,
                                    std::uint32_t mask = layers::kAll,
                                    Triggers triggers = Triggers::Include);
// Colliders touching the sphere, in creation order.
std::vector<Collider*> overlap_sphere(Vec3 centre, float radius,
                                      std::uint32_t mask = layers::kAll,
                                      Triggers triggers = Triggers::Include);
// The same into a caller's vector (cleared first); returns the count. No allocation once the
// vector has grown.
int overlap_sphere(Vec3 centre, float radius, std::vector<Collider*>& out,
                   std::uint32_t mask = layers::kAll, Triggers triggers = Triggers::Include);
// Sweeps a sphere of `radius` from `origin` along `direction`; the first collider it meets
// (not counting those it overlaps at the start). `hit->point` is the contact point,
// `hit->distance` how far the sphere's centre travelled.
bool sphere_cast(Vec3 origin, float radius, Vec3 direction, RaycastHit* hit = nullptr,
                 float max_distance = kInfinity, std::uint32_t mask = layers::kAll,
                 Triggers triggers = Triggers::Include);

// Layer collision matrix, process-wide, symmetric; every pair collides by default. Changing
// it re-filters existing pairs at the next step or query (pairs that stop colliding end, and
// triggers between them report exit). Queries ignore the matrix: they use their mask.
void set_layer_collision(int a, int b, bool collide);
bool layers_collide(int a, int b);
void reset_layer_collisions();
std::uint32_t collision_mask_of(int layer);  // layers that `layer` touches
std::uint64_t layer_matrix_revision();

// Gravity of the active scene's world, metres per second squared (default (0, -9.81, 0)).
Vec3 gravity();
void set_gravity(Vec3 g);

}  // namespace engine::physics

#pragma once
// Exact ray and sphere tests against one leaf shape, for the queries. Bullet's broadphase
// picks the candidates; these decide. Bullet's own per-object paths cost several times more:
// contactTest builds a collision algorithm and a contact manifold per candidate for a yes or
// no, and rayTest meets every convex shape with an iterative convex cast. Box, sphere and
// capsule are closed-form; triangle meshes use their own BVH (Bullet's mesh ray and triangle
// walk); any other shape goes through Bullet's general path.
#include <btBulletCollisionCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

namespace engine::physics::detail {

// Separation (metres) that still counts as touching, so a sphere resting exactly on a face
// is found whichever way rounding goes.
inline constexpr btScalar kTouchTolerance = 1e-4f;

// Closest point to `p` on triangle abc (Ericson, Real-Time Collision Detection 5.1.5).
inline btVector3 closest_on_triangle(const btVector3& p, const btVector3& a, const btVector3& b,
                                     const btVector3& c) {
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const btScalar denom = va + vb + vc;
    if (!(denom > 0)) {
        // Degenerate (zero-area) triangle: nearest of its three edges.
        auto on_segment = [&p](const btVector3& s, const btVector3& e) {
            btVector3 d = e - s;
            btScalar len2 = d.length2();
            btScalar t = len2 > 0 ? std::clamp((p - s).dot(d) / len2, btScalar(0), btScalar(1)) : 0;
            return s + d * t;
        };
        btVector3 best = on_segment(a, b);
        for (btVector3 q : {on_segment(b, c), on_segment(c, a)})
            if (q.distance2(p) < best.distance2(p)) best = q;
        return best;
    }
    const btScalar v = vb / denom, w = vc / denom;
    return a + ab * v + ac * w;
}

namespace sphere_overlap_internal {
struct TriangleProbe : btTriangleCallback {
    btVector3 centre;
    btScalar reach2 = 0;
    bool hit = false;
    void processTriangle(btVector3* t, int, int) override {
        if (!hit && closest_on_triangle(centre, t[0], t[1], t[2]).distance2(centre) <= reach2) hit = true;
    }
};
}  // namespace sphere_overlap_internal

// Whether a sphere (world centre, radius in metres) touches a leaf shape placed at `pose`.
// Compounds are not leaves: callers walk their children.
inline bool sphere_touches(const btCollisionShape& shape, const btTransform& pose,
                           const btVector3& centre, btScalar radius) {
    const btVector3 l = pose.invXform(centre);
    const btScalar reach = radius + kTouchTolerance;
    switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
        const btScalar r = static_cast<const btSphereShape&>(shape).getRadius() + reach;
        return l.length2() <= r * r;
    }
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        const btVector3 q(std::clamp(l.x(), -h.x(), h.x()), std::clamp(l.y(), -h.y(), h.y()),
                          std::clamp(l.z(), -h.z(), h.z()));
        return (l - q).length2() <= reach * reach;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& c = static_cast<const btCapsuleShape&>(shape);
        const int up = c.getUpAxis();
        btVector3 q = l;
        q[(up + 1) % 3] = 0;
        q[(up + 2) % 3] = 0;
        q[up] = std::clamp(l[up], -c.getHalfHeight(), c.getHalfHeight());
        const btScalar r = c.getRadius() + reach;
        return (l - q).length2() <= r * r;
    }
    case TRIANGLE_MESH_SHAPE_PROXYTYPE:
    case SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE: {
        sphere_overlap_internal::TriangleProbe probe;
        probe.centre = l;
        probe.reach2 = reach * reach;
        const btVector3 e(reach, reach, reach);
        static_cast<const btConcaveShape&>(shape).processAllTriangles(&probe, l - e, l + e);
        return probe.hit;
    }
    default:
        break;
    }
    if (!shape.isConvex()) return false;
    btSphereShape sphere(radius);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    btGjkPairDetector gjk(&sphere, const_cast<btConvexShape*>(static_cast<const btConvexShape*>(&shape)),
                          &simplex, &depth);
    btGjkPairDetector::ClosestPointInput in;
    in.m_transformA = btTransform(btQuaternion::getIdentity(), centre);
    in.m_transformB = pose;
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    return out.m_hasResult && out.m_distance <= kTouchTolerance;
}

// The world box a sphere query hands the broadphase.
inline void sphere_query_box(const btVector3& centre, btScalar radius, btVector3& min,
                             btVector3& max) {
    const btScalar e = radius + kTouchTolerance;
    min = centre - btVector3(e, e, e);
    max = centre + btVector3(e, e, e);
}

// ---- rays

// A ray from `from` to `to` (world) against a leaf shape placed at `pose`: the entry
// fraction along the segment (below `*fraction`, which it lowers) and the outward unit normal
// there, world. A ray that starts inside (or on) a solid shape does not hit it; meshes have
// no inside and are hit on their front faces only.
namespace shape_queries_internal {

// Entry of o + t d (t in [0, t_max)) into a sphere of radius r at the origin; origin outside.
inline bool ray_sphere(const btVector3& o, const btVector3& d, btScalar r, btScalar t_max,
                       btScalar& t_out) {
    const btScalar a = d.length2();
    const btScalar b = o.dot(d);
    const btScalar c = o.length2() - r * r;
    if (!(a > 0) || b >= 0) return false;  // heading away (or not moving)
    const btScalar disc = b * b - a * c;
    if (disc < 0) return false;
    const btScalar t = (-b - std::sqrt(disc)) / a;
    if (!(t < t_max)) return false;
    t_out = std::max(t, btScalar(0));
    return true;
}

struct MeshRay : btTriangleRaycastCallback {
    btVector3 normal{0, 0, 0};
    bool hit = false;
    MeshRay(const btVector3& from, const btVector3& to, btScalar max_fraction)
        : btTriangleRaycastCallback(from, to, kF_FilterBackfaces) {
        m_hitFraction = max_fraction;
    }
    btScalar reportHit(const btVector3& n, btScalar fraction, int, int) override {
        if (fraction < m_hitFraction) {
            hit = true;
            normal = n;
            return fraction;
        }
        return m_hitFraction;
    }
};

struct SingleRay : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normal_in_world ? r.m_hitNormalLocal
                                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

}  // namespace shape_queries_internal

// `object` is only used by the general path for shapes without a closed form.
inline bool ray_touches(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                        const btVector3& to, btScalar* fraction, btVector3* normal,
                        const btCollisionObject* object = nullptr) {
    namespace in = shape_queries_internal;
    const btScalar t_max = *fraction;
    const btVector3 o = pose.invXform(from);
    const btVector3 d = pose.getBasis().transpose() * (to - from);
    switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
        const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
        btScalar t;
        if (o.length2() <= r * r || !in::ray_sphere(o, d, r, t_max, t)) return false;
        *fraction = t;
        *normal = pose.getBasis() * (o + d * t).normalized();
        return true;
    }
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        if (std::fabs(o.x()) <= h.x() && std::fabs(o.y()) <= h.y() && std::fabs(o.z()) <= h.z()) return false;
        btScalar t = t_max;
        btVector3 n(0, 0, 0);
        if (!btRayAabb(o, o + d, -h, h, t, n) || !(t < t_max)) return false;
        *fraction = t;
        *normal = pose.getBasis() * -n;  // btRayAabb's normal points into the box
        return true;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& c = static_cast<const btCapsuleShape&>(shape);
        const int up = c.getUpAxis();
        const btScalar r = c.getRadius(), hh = c.getHalfHeight();
        btVector3 axis_point(0, 0, 0);
        axis_point[up] = std::clamp(o[up], -hh, hh);
        if ((o - axis_point).length2() <= r * r) return false;
        // The capsule is a side cylinder and two end spheres; the ray enters it where it
        // first enters one of them.
        btScalar best = t_max;
        btVector3 n(0, 0, 0);
        btVector3 o_r = o, d_r = d;
        o_r[up] = 0;
        d_r[up] = 0;
        const btScalar a = d_r.length2(), b = o_r.dot(d_r), k = o_r.length2() - r * r;
        if (a > 0 && b < 0 && b * b - a * k >= 0) {
            const btScalar t = std::max(btScalar(0), (-b - std::sqrt(b * b - a * k)) / a);
            const btScalar along = o[up] + d[up] * t;
            if (t < best && along >= -hh && along <= hh) {
                best = t;
                n = (o_r + d_r * t).normalized();
            }
        }
        for (btScalar end : {-hh, hh}) {
            btVector3 centre(0, 0, 0);
            centre[up] = end;
            btScalar t;
            if (in::ray_sphere(o - centre, d, r, best, t)) {
                best = t;
                n = (o - centre + d * t).normalized();
            }
        }
        if (!(best < t_max)) return false;
        *fraction = best;
        *normal = pose.getBasis() * n;
        return true;
    }
    case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
        auto& mesh = const_cast<btBvhTriangleMeshShape&>(static_cast<const btBvhTriangleMeshShape&>(shape));
        in::MeshRay cb(o, o + d, t_max);
        mesh.performRaycast(&cb, o, o + d);
        if (!cb.hit) return false;
        *fraction = cb.m_hitFraction;
        *normal = (pose.getBasis() * cb.normal).normalized();
        return true;
    }
    default:
        break;
    }
    if (!object) return false;
    in::SingleRay cb;
    cb.m_closestHitFraction = t_max;
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to),
                                    const_cast<btCollisionObject*>(object), &shape, pose, cb);
    if (!cb.hasHit() || !(cb.m_closestHitFraction < t_max)) return false;
    *fraction = cb.m_closestHitFraction;
    *normal = cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal;
    return true;
}

// Sets up a broadphase ray walk from `from` to `to` the way btCollisionWorld::rayTest does.
inline void prepare_ray(btBroadphaseRayCallback& cb, const btVector3& from, const btVector3& to) {
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
        cb.m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
    }
    cb.m_lambda_max = dir.dot(to - from);
}

}  // namespace engine::physics::detail

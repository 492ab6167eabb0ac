/*
 * Answers ray, sphere-overlap and sphere-sweep queries against a physics world and keeps the table
 * of which layers collide. Free functions find the active scene's world and forward to WorldImpl,
 * which checks the arguments, syncs moved transforms into Bullet and then asks the broadphase for
 * candidates. Ray and overlap candidates are split into single colliders and decided by exact
 * shape tests, while the sphere sweep lets Bullet test the shapes and filters its results. Layer
 * mask and trigger choice are checked twice: cheaply per object, then per collider. Results leave
 * as owner components, and lists come back in a repeatable order.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/detail/convert.h"
#include "engine/physics/detail/shape_queries.h"
#include "engine/physics/detail/world_impl.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"

namespace engine::physics {

// ---- layer matrix

namespace {
// Row a, bit b says whether layers a and b collide; all pairs start out colliding. The table lives
// inside the function so that it is built on first use, even when that use comes from another
// static initialiser.
std::array<std::uint32_t, 32>& matrix() {
    static std::array<std::uint32_t, 32> m = [] {
        std::array<std::uint32_t, 32> a;
        a.fill(layers::kAll);
        return a;
    }();
    return m;
}
// Goes up when the matrix changes, so code that keeps a copy of a mask can compare numbers instead
// of rows.
std::uint64_t g_revision = 1;
}  // namespace

// Writes both rows so the matrix stays symmetric: turning off 2 against 5 clears bit 5 in row 2
// and bit 2 in row 5. Layers outside 0 to 31 are ignored. The revision moves only when a row
// really changed, so repeating a setting does not make cached masks look stale.
void set_layer_collision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    auto& m = matrix();
    std::uint32_t before_a = m[a], before_b = m[b];
    if (collide) {
        m[a] |= layers::bit(b);
        m[b] |= layers::bit(a);
    } else {
        m[a] &= ~layers::bit(b);
        m[b] &= ~layers::bit(a);
    }
    if (m[a] != before_a || m[b] != before_b) ++g_revision;
}
// One row is enough to read because the setter keeps both in step. An unknown layer collides with
// nothing.
bool layers_collide(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (matrix()[a] & layers::bit(b)) != 0;
}
// Counts as a change even when the matrix was already full.
void reset_layer_collisions() {
    matrix().fill(layers::kAll);
    ++g_revision;
}
// The whole row for one layer; a layer out of range gets an empty mask.
std::uint32_t collision_mask_of(int layer) {
    return layer >= 0 && layer < 32 ? matrix()[layer] : 0u;
}
std::uint64_t layer_matrix_revision() { return g_revision; }

// ---- hits

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
GameObject* RaycastHit::game_object() const { return collider ? collider->game_object() : nullptr; }

namespace detail {
namespace {

// The negated test also catches NaN, which compares false with everything. Negative and NaN
// lengths become 0, which the casts treat as a miss, and an infinite one is cut to
// kMaxQueryDistance.
float query_length(float max_distance) {
    if (!(max_distance >= 0.0f)) return 0.0f;
    return std::min(max_distance, kMaxQueryDistance);
}

// The final word on one collider, where object_may_match can only speak for a whole body. A shape
// without a record is refused.
bool accept(const ColliderState* s, std::uint32_t mask, Triggers triggers) {
    if (!s) return false;
    if (!(layers::bit(s->layer) & mask)) return false;
    if (s->trigger && triggers == Triggers::Ignore) return false;
    return true;
}

// Object-level prefilter: the union of the object's layers must meet the mask.
bool object_may_match(const WorldImpl& w, const btCollisionObject* o, std::uint32_t mask,
                      Triggers triggers) {
    if (triggers == Triggers::Ignore && w.is_trigger_object(o)) return false;
    // Passing here is only a maybe: a body with colliders on layers 1 and 3 passes a mask of layer
    // 1 alone, and its layer 3 collider has to be refused later by accept().
    return (w.groups_of(o) & mask) != 0;
}

// Calls leaf(shape, pose, record) for each collider of a broadphase candidate that may meet
// the mask: a body's compound children, the one collider's shape a body holds, or a collider's
// own object. Each collider is one leaf, so none comes twice. The record is null where the
// mask is known to take the leaf (every layer of the body is in it): the caller looks it up
// with hit_record() only once the exact test passes, which most candidates do not.
template <class Leaf>
void for_each_leaf(const WorldImpl& w, const btCollisionObject* o, std::uint32_t mask,
                   Triggers triggers, Leaf&& leaf) {
    if (!object_may_match(w, o, mask, triggers)) return;
    const btCollisionShape* shape = o->getCollisionShape();
    if (shape->isCompound()) {
        // True when no layer of the body lies outside the mask, so no child can fail on its layer
        // and the record lookup can wait. Triggers are still checked in hit_record().
        const bool all_pass = (w.groups_of(o) & ~mask) == 0;
        auto* compound = static_cast<const btCompoundShape*>(shape);
        const int n = compound->getNumChildShapes();
        for (int i = 0; i < n; ++i) {
            const btCollisionShape* child = compound->getChildShape(i);
            ColliderState* s = nullptr;
            if (!all_pass) {
                s = WorldImpl::collider_of_shape(child);
                if (!accept(s, mask, triggers)) continue;
            }
            // Child transforms are relative to the body, so the body's pose goes on the left to
            // give the child's world pose.
            leaf(*child, o->getWorldTransform() * compound->getChildTransform(i), s);
        }
        return;
    }
    // A body without colliders holds an empty shape with no record.
    ColliderState* s = o->getUserIndex() == kColliderObject
                           ? static_cast<ColliderState*>(o->getUserPointer())
                           : WorldImpl::collider_of_shape(shape);
    // A collider's own object carries its record in the user pointer; for a body the record is
    // found through the one shape it holds.
    if (s) leaf(*shape, o->getWorldTransform(), s);
}

// The record of a leaf whose exact test passed: the one given, or looked up from its shape;
// null when the mask or the trigger flag refuses it.
ColliderState* hit_record(ColliderState* s, const btCollisionShape& shape, std::uint32_t mask,
                          Triggers triggers) {
    // A null record here means the compound loop skipped the lookup, not that the collider is
    // unknown.
    if (!s) s = WorldImpl::collider_of_shape(&shape);
    return accept(s, mask, triggers) ? s : nullptr;
}

// Broadphase candidates along a ray, decided by the exact tests of shape_queries.h (which
// also leave out the collider the ray starts in).
struct RayGather : btBroadphaseRayCallback {
    const WorldImpl* world = nullptr;
    std::uint32_t mask = layers::kAll;
    Triggers triggers = Triggers::Include;
    btVector3 from{0, 0, 0}, to{0, 0, 0};
    struct Hit {
        ColliderState* s;
        btScalar fraction;
        btVector3 normal;
    };
    // Fraction 1 is the far end of the ray, so the search starts with the full length allowed.
    Hit best{nullptr, 1, {0, 0, 0}};
    std::vector<Hit>* all = nullptr;  // every hit, when set

    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        for_each_leaf(*world, o, mask, triggers,
                      [&](const btCollisionShape& shape, const btTransform& pose, ColliderState* s) {
                          // The fraction goes in as the limit and comes back as the hit's own. For
                          // the nearest hit the limit shrinks with each find, which rejects
                          // farther colliders early; when collecting all hits, every collider gets
                          // the full ray.
                          btScalar fraction = all ? btScalar(1) : best.fraction;
                          btVector3 normal;
                          if (!ray_touches(shape, pose, from, to, &fraction, &normal, o)) return;
                          // Must run before best is written: a refused collider stored there would
                          // shorten the ray and hide an acceptable one behind it.
                          if (!(s = hit_record(s, shape, mask, triggers))) return;
                          if (all) all->push_back({s, fraction, normal});
                          else best = {s, fraction, normal};
                      });
        return true;
    }
};

// Turns a fraction of the ray into world values. With a length of 20 and a fraction of 0.25 the
// distance is 5 and the point lies a quarter of the way from start to end. The rigidbody stays
// null for a collider without a body.
void fill_hit(RaycastHit& out, ColliderState* s, const btVector3& from, const btVector3& to,
              btScalar fraction, const btVector3& normal, float length) {
    out.collider = s->owner;
    out.rigidbody = s->body ? s->body->owner : nullptr;
    out.point = from_bt(from.lerp(to, fraction));
    // A zero normal is passed on as it is, since normalizing it would divide by zero.
    out.normal = from_bt(normal.length2() > 0 ? normal.normalized() : normal);
    out.distance = fraction * length;
}

// Broadphase candidates of a sphere query, decided by the exact tests of shape_queries.h.
struct OverlapGather : btBroadphaseAabbCallback {
    const WorldImpl* world = nullptr;
    std::uint32_t mask = layers::kAll;
    Triggers triggers = Triggers::Include;
    btVector3 centre{0, 0, 0};
    btScalar radius = 0;
    // Borrowed from the caller and appended to, so it must be set before the broadphase runs and
    // be emptied by whoever owns it.
    std::vector<ColliderState*>* found = nullptr;

    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        for_each_leaf(*world, o, mask, triggers,
                      [&](const btCollisionShape& shape, const btTransform& pose, ColliderState* s) {
                          if (!sphere_touches(shape, pose, centre, radius)) return;
                          if ((s = hit_record(s, shape, mask, triggers))) found->push_back(s);
                      });
        return true;
    }
};

// Colliders touching the sphere, unordered.
void gather_overlaps(const WorldImpl& w, btBroadphaseInterface& broadphase, const btVector3& centre,
                     btScalar radius, std::uint32_t mask, Triggers triggers,
                     std::vector<ColliderState*>& found) {
    OverlapGather cb;
    cb.world = &w;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.centre = centre;
    cb.radius = radius;
    cb.found = &found;
    btVector3 min, max;
    // The box only narrows down the candidates; an object in its corner can still miss the sphere,
    // which sphere_touches decides.
    sphere_query_box(centre, radius, min, max);
    broadphase.aabbTest(min, max, cb);
}

// Collects the nearest acceptable hit of a sphere sweep. Bullet asks needsCollision per object,
// then reports contacts to addSingleResult. The first four fields have no defaults and must be set
// before the sweep.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const WorldImpl* world;
    std::uint32_t mask;
    Triggers triggers;
    const std::vector<ColliderState*>* ignore;
    ColliderState* best = nullptr;
    btVector3 point{0, 0, 0}, normal{0, 1, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return object_may_match(*world, static_cast<const btCollisionObject*>(proxy->m_clientObject),
                                mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
        // For a compound, Bullet reports the child's index in the triangle index field; without
        // shape info there is no child and -1 stands for the object itself.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* s = WorldImpl::collider_of(r.m_hitCollisionObject, child);
        if (!accept(s, mask, triggers)) return m_closestHitFraction;
        // Returning the unchanged closest fraction drops this contact without shortening the
        // sweep, so colliders farther along can still be found.
        if (std::find(ignore->begin(), ignore->end(), s) != ignore->end()) return m_closestHitFraction;
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        best = s;
        m_closestHitFraction = r.m_hitFraction;
        point = r.m_hitPointLocal;
        // Bullet gives the hit point in world space despite the member's name, but the normal may
        // be local to the object. Only the rotation is applied, as a direction has no position.
        normal = normal_in_world ? r.m_hitNormalLocal
                                 : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                       r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

}  // namespace

// Finds the nearest collider along the ray. The hit pointer may be null when only yes or no
// matters, and it is left untouched on a miss. A zero direction or a zero length is a miss.
bool WorldImpl::raycast(Vec3 origin, Vec3 dir, RaycastHit* hit, float max_distance,
                        std::uint32_t mask, Triggers triggers) {
    Vec3 d = dir.normalized();
    float len = query_length(max_distance);
    if (d.sqr_magnitude() == 0.0f || len <= 0.0f) return false;
    // Comes before the broadphase walk so that a transform moved earlier in the same frame is seen
    // at its new place.
    sync(false, 0.0f);
    RayGather cb;
    cb.world = this;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.from = to_bt(origin);
    cb.to = to_bt(origin + d * len);
    // Bullet's tree walk reads the inverse direction, its signs and the ray length from the
    // callback, so this has to run with the same end points before rayTest.
    prepare_ray(cb, cb.from, cb.to);
    world_->getBroadphase()->rayTest(cb.from, cb.to, cb);
    if (!cb.best.s) return false;
    if (hit) fill_hit(*hit, cb.best.s, cb.from, cb.to, cb.best.fraction, cb.best.normal, len);
    return true;
}

namespace {

// The broadphase candidates in the box around a batch of rays, each decided for every ray by
// the exact tests RayGather uses.
struct BatchGather : btBroadphaseAabbCallback {
    struct Cast {
        btVector3 from, to;
        float length;
        RayGather::Hit best;
    };
    const WorldImpl* world = nullptr;
    std::uint32_t mask = layers::kAll;
    Triggers triggers = Triggers::Include;
    std::vector<Cast>* casts = nullptr;

    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Every candidate is tried against every ray, so 4 rays and 10 candidates cost up to 40
        // tests. That pays off for rays close together; rays spread far apart make the shared box
        // large.
        for (Cast& c : *casts)
            for_each_leaf(*world, o, mask, triggers,
                          [&](const btCollisionShape& shape, const btTransform& pose, ColliderState* s) {
                              // Up to and including the best so far: the candidates come in
                              // tree order, so a tie goes to the lower serial, not the first met.
                              btScalar fraction = c.best.s ? std::nextafter(c.best.fraction, btScalar(2))
                                                           : c.best.fraction;
                              btVector3 normal;
                              if (!ray_touches(shape, pose, c.from, c.to, &fraction, &normal, o)) return;
                              if (!(s = hit_record(s, shape, mask, triggers))) return;
                              // The limit was widened by one float step, so a hit just past the
                              // best can arrive here and is dropped. On an equal fraction the
                              // lower serial wins: serials 7 and 3 both at 0.5 give 3, whichever
                              // came first.
                              if (c.best.s && (fraction > c.best.fraction ||
                                               (fraction == c.best.fraction && s->serial > c.best.s->serial)))
                                  return;
                              c.best = {s, fraction, normal};
                          });
        return true;
    }
};

}  // namespace

// Result i belongs to ray i, and only as many rays are cast as both spans can hold. Returns how
// many rays hit.
int WorldImpl::raycast_batch(std::span<const Ray> rays, std::span<RaycastHit> hits,
                             std::uint32_t mask, Triggers triggers) {
    const std::size_t n = std::min(rays.size(), hits.size());
    // Kept per thread so that repeated batches reuse their memory. Since rays that cannot be cast
    // are left out, index maps back to the caller's slot: if ray 1 of three has no direction,
    // index holds 0 and 2.
    static thread_local std::vector<BatchGather::Cast> casts;
    static thread_local std::vector<std::size_t> index;
    casts.clear();
    index.clear();
    // An inside-out box, so the first end point sets both corners.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (std::size_t i = 0; i < n; ++i) {
        // Cleared before the ray is checked, so skipped rays and misses both read as no hit.
        hits[i] = RaycastHit{};
        const Ray& r = rays[i];
        Vec3 d = r.direction.normalized();
        float len = query_length(r.max_distance);
        if (d.sqr_magnitude() == 0.0f || len <= 0.0f) continue;
        BatchGather::Cast c{to_bt(r.origin), to_bt(r.origin + d * len), len, {nullptr, 1, {0, 0, 0}}};
        lo.setMin(c.from);
        lo.setMin(c.to);
        hi.setMax(c.from);
        hi.setMax(c.to);
        casts.push_back(c);
        index.push_back(i);
    }
    if (casts.empty()) return 0;
    sync(false, 0.0f);
    BatchGather cb;
    cb.world = this;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.casts = &casts;
    world_->getBroadphase()->aabbTest(lo, hi, cb);
    int found = 0;
    for (std::size_t k = 0; k < casts.size(); ++k) {
        const BatchGather::Cast& c = casts[k];
        if (!c.best.s) continue;
        fill_hit(hits[index[k]], c.best.s, c.from, c.to, c.best.fraction, c.best.normal, c.length);
        ++found;
    }
    return found;
}

// Lists each collider on the ray, nearest first. The output is emptied before the checks, so a
// refused query leaves no old hits behind.
void WorldImpl::raycast_all(Vec3 origin, Vec3 dir, float max_distance, std::uint32_t mask,
                            Triggers triggers, std::vector<RaycastHit>& out) {
    out.clear();
    Vec3 d = dir.normalized();
    float len = query_length(max_distance);
    if (d.sqr_magnitude() == 0.0f || len <= 0.0f) return;
    sync(false, 0.0f);
    std::vector<RayGather::Hit> hits;
    RayGather cb;
    cb.world = this;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.from = to_bt(origin);
    cb.to = to_bt(origin + d * len);
    cb.all = &hits;
    prepare_ray(cb, cb.from, cb.to);
    world_->getBroadphase()->rayTest(cb.from, cb.to, cb);
    std::sort(hits.begin(), hits.end(), [](const RayGather::Hit& a, const RayGather::Hit& b) {
        // The broadphase order depends on its tree, so equal fractions fall back to the serial to
        // keep the result repeatable.
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.s->serial < b.s->serial;
    });
    out.reserve(hits.size());
    for (const auto& h : hits) {
        RaycastHit r;
        fill_hit(r, h.s, cb.from, cb.to, h.fraction, h.normal, len);
        out.push_back(r);
    }
}

// Lists the colliders touching the sphere, sorted by serial and not by distance. A radius that is
// zero, negative, NaN or infinite finds nothing.
int WorldImpl::overlap_sphere(Vec3 centre, float radius, std::uint32_t mask, Triggers triggers,
                              std::vector<Collider*>& out) {
    out.clear();
    if (!(radius > 0.0f) || !std::isfinite(radius)) return 0;
    sync(false, 0.0f);
    static thread_local std::vector<ColliderState*> found;
    found.clear();
    gather_overlaps(*this, *world_->getBroadphase(), to_bt(centre), radius, mask, triggers, found);
    if (found.size() > 1)
        std::sort(found.begin(), found.end(),
                  [](const ColliderState* a, const ColliderState* b) { return a->serial < b->serial; });
    for (ColliderState* s : found) out.push_back(s->owner);
    return static_cast<int>(out.size());
}

// Sweeps a sphere and reports the first collider it newly meets. Colliders overlapped at the start
// are gathered first and ignored for the whole sweep.
bool WorldImpl::sphere_cast(Vec3 origin, float radius, Vec3 dir, RaycastHit* hit,
                            float max_distance, std::uint32_t mask, Triggers triggers) {
    Vec3 d = dir.normalized();
    float len = query_length(max_distance);
    if (d.sqr_magnitude() == 0.0f || len <= 0.0f || !(radius > 0.0f)) return false;
    sync(false, 0.0f);
    // What the sphere already overlaps at its start is not a hit.
    static thread_local std::vector<ColliderState*> at_start;
    at_start.clear();
    // Gathered with every layer and with triggers whatever the caller asked for. Extra entries do
    // no harm, as the list only excludes and the sweep applies the caller's filter itself.
    gather_overlaps(*this, *world_->getBroadphase(), to_bt(origin), radius, layers::kAll,
                    Triggers::Include, at_start);
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), to_bt(origin));
    btTransform to(btQuaternion::getIdentity(), to_bt(origin + d * len));
    SweepCallback cb;
    cb.world = this;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.ignore = &at_start;
    world_->convexSweepTest(&sphere, from, to, cb, 0.0f);
    if (!cb.best) return false;
    if (hit) {
        hit->collider = cb.best->owner;
        hit->rigidbody = cb.best->body ? cb.best->body->owner : nullptr;
        hit->point = from_bt(cb.point);
        hit->normal = from_bt(cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal);
        // How far the centre travels, not how far away the contact point is: a sphere of radius
        // 0.5 facing a wall 10 away reports 9.5.
        hit->distance = cb.m_closestHitFraction * len;
    }
    return true;
}

}  // namespace detail

// ---- free functions on the active scene's world

namespace {
// Null when there is no active world; the queries below then answer with a miss or an empty list.
detail::WorldImpl* active() {
    PhysicsWorld* w = active_world();
    return w ? &w->impl() : nullptr;
}
}  // namespace

bool raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float max_distance, std::uint32_t mask,
             Triggers triggers) {
    detail::WorldImpl* w = active();
    return w && w->raycast(origin, direction, hit, max_distance, mask, triggers);
}

int raycast_batch(std::span<const Ray> rays, std::span<RaycastHit> hits, std::uint32_t mask,
                  Triggers triggers) {
    detail::WorldImpl* w = active();
    if (!w) {
        // Clears the same slots the world's version would, so a caller never takes old hits for
        // new ones.
        for (std::size_t i = 0; i < std::min(rays.size(), hits.size()); ++i) hits[i] = RaycastHit{};
        return 0;
    }
    return w->raycast_batch(rays, hits, mask, triggers);
}

std::vector<RaycastHit> raycast_all(Vec3 origin, Vec3 direction, float max_distance,
                                    std::uint32_t mask, Triggers triggers) {
    std::vector<RaycastHit> out;
    if (detail::WorldImpl* w = active()) w->raycast_all(origin, direction, max_distance, mask, triggers, out);
    return out;
}

std::vector<Collider*> overlap_sphere(Vec3 centre, float radius, std::uint32_t mask,
                                      Triggers triggers) {
    std::vector<Collider*> out;
    overlap_sphere(centre, radius, out, mask, triggers);
    return out;
}

// Fills a list the caller owns, so its memory can be reused between calls. It is emptied even when
// there is no world.
int overlap_sphere(Vec3 centre, float radius, std::vector<Collider*>& out, std::uint32_t mask,
                   Triggers triggers) {
    out.clear();
    detail::WorldImpl* w = active();
    return w ? w->overlap_sphere(centre, radius, mask, triggers, out) : 0;
}

bool sphere_cast(Vec3 origin, float radius, Vec3 direction, RaycastHit* hit, float max_distance,
                 std::uint32_t mask, Triggers triggers) {
    detail::WorldImpl* w = active();
    return w && w->sphere_cast(origin, radius, direction, hit, max_distance, mask, triggers);
}

// Without a world this still gives a usable default, pointing down the Y axis.
Vec3 gravity() {
    PhysicsWorld* w = active_world();
    return w ? w->gravity() : Vec3{0, -9.81f, 0};
}

// Applies to the active scene's world only, and does nothing when no engine exists.
void set_gravity(Vec3 g) {
    if (Engine* e = Engine::current_or_null()) e->active_scene().system<PhysicsWorld>().set_gravity(g);
}

}  // namespace engine::physics

#pragma once
// Internal to engine/physics: the Bullet-side records of colliders, bodies and joints, and the
// world that owns them. Components hold raw pointers to their record while registered; the
// world frees a record when its component leaves.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/detail/convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {
class PhysicsWorld;
}

namespace engine::physics::detail {

class WorldImpl;
struct BodyState;

// btCollisionObject user index: which record the user pointer is.
inline constexpr int kColliderObject = 1;
inline constexpr int kBodyObject = 2;
// btCollisionObject user index 2 holds the object's layer bits (WorldImpl::groups_of) and user
// index 3 these flags, so filters and queries need not visit the records.
inline constexpr int kTriggerFlag = 1;

struct ColliderState {
    Collider* owner = nullptr;
    const Transform* transform = nullptr;  // the owner's, which never changes
    WorldImpl* world = nullptr;
    std::uint64_t serial = 0;
    BodyState* body = nullptr;                        // attached body (solids and triggers)
    std::unique_ptr<btCollisionShape> shape;          // leaf shape, user pointer = this
    std::unique_ptr<btTriangleIndexVertexArray> mesh_array;
    std::vector<btScalar> mesh_vertices;
    std::vector<int> mesh_indices;
    std::unique_ptr<btCollisionObject> object;        // own object: static solids and triggers
    bool trigger = false;
    bool in_world = false;
    bool rebuild = true;    // shape or role must be rebuilt at the next sync
    bool reattach = true;   // attached body must be looked up again
    int layer = 0;
    Vec3 scale{1, 1, 1};
    btTransform local = btTransform::getIdentity();  // in the body frame, when attached
    std::uint64_t synced = 0;
    std::size_t index = 0;  // in WorldImpl::colliders_
    std::uint64_t visited = 0;  // WorldImpl::visit_mark_ when last listed by sync_written
};

struct BodyState {
    Rigidbody* owner = nullptr;
    const Transform* transform = nullptr;  // the owner's, which never changes
    WorldImpl* world = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<ColliderState*> solids;
    std::vector<ColliderState*> triggers;
    bool in_world = false;
    bool rebuild = true;
    bool quarantined = false;
    bool logged_nonfinite = false;
    bool kinematic = false;  // as built
    bool shapeless = false;  // as built: no solid or trigger collider on, nothing can meet it
    std::uint32_t groups = 0, collides = 0;
    std::uint64_t synced = 0;
    bool root = false;  // the object had no parent at the last full sync
    int depth = 0;
    Vec3 com_offset;          // scaled centre of mass, local
    Vec3 scale{1, 1, 1};
    btVector3 pre_velocity{0, 0, 0};
    btTransform last_step_pose = btTransform::getIdentity();
    bool has_move_position = false, has_move_rotation = false;
    Vec3 move_position;
    Quat move_rotation;
    std::size_t index = 0;
    std::uint64_t visited = 0;  // WorldImpl::visit_mark_ when last listed by sync_written
};

struct JointState {
    Joint* owner = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyState* a = nullptr;
    BodyState* b = nullptr;
    bool in_world = false;
};

struct PairRecord {
    std::uint64_t key_a = 0, key_b = 0;  // collider serials, key_a < key_b
    Ref<Collider> a, b;
    bool trigger = false;
};

struct Event {
    enum Type { TriggerEnter, TriggerExit, CollisionEnter } type = TriggerEnter;
    Ref<Collider> a, b;
    Vec3 point;          // collision: first contact point
    Vec3 normal_on_b;    // collision: normal pointing from b toward a
    Vec3 velocity_a, velocity_b;  // bodies' velocities before the step
    Ref<Rigidbody> a_body, b_body;   // attached bodies when the event was made
    int contacts = 0;
};

class WorldImpl {
public:
    WorldImpl();
    ~WorldImpl();

    // Registration (components call these from on_enable / on_disable and their setters).
    void add_collider(Collider& c);
    void remove_collider(Collider& c);
    void collider_changed(ColliderState& s);   // shape, trigger flag
    void collider_moved_in_hierarchy(ColliderState& s);
    void layer_changed(ColliderState& s);
    void add_body(Rigidbody& rb);
    void remove_body(Rigidbody& rb);
    void body_changed(BodyState& b);
    void body_moved_in_hierarchy(BodyState& b);
    void add_joint(Joint& j);
    void remove_joint(Joint& j);

    void sync(bool fixed_step, float dt);
    // Only what one body's reads and writes need (see world_sync.cpp).
    void sync_body(BodyState& b);
    void step(float dt);
    void dispatch();

    // Queries.
    bool raycast(Vec3 origin, Vec3 dir, RaycastHit* hit, float max_distance, std::uint32_t mask,
                 Triggers triggers);
    int raycast_batch(std::span<const Ray> rays, std::span<RaycastHit> hits, std::uint32_t mask,
                      Triggers triggers);
    void raycast_all(Vec3 origin, Vec3 dir, float max_distance, std::uint32_t mask,
                     Triggers triggers, std::vector<RaycastHit>& out);
    int overlap_sphere(Vec3 centre, float radius, std::uint32_t mask, Triggers triggers,
                       std::vector<Collider*>& out);
    bool sphere_cast(Vec3 origin, float radius, Vec3 dir, RaycastHit* hit, float max_distance,
                     std::uint32_t mask, Triggers triggers);

    // Lookups from Bullet objects.
    static ColliderState* collider_of(const btCollisionObject* o, int child_index);
    static ColliderState* collider_of_shape(const btCollisionShape* s);
    static BodyState* body_of(const btCollisionObject* o);
    bool has_body(const btCollisionObject* o) const;
    bool is_dynamic(const btCollisionObject* o) const;
    bool is_trigger_object(const btCollisionObject* o) const;
    bool same_body(const btCollisionObject* a, const btCollisionObject* b) const;
    std::uint32_t groups_of(const btCollisionObject* o) const;
    std::uint32_t collides_of(const btCollisionObject* o) const;

    bool bounds_of(const ColliderState& s, Bounds& out) const;
    btTransform collider_world(const ColliderState& s) const;

    btDiscreteDynamicsWorld& bullet() { return *world_; }
    Vec3 gravity() const;
    void set_gravity(Vec3 g);
    PhysicsWorld::Stats stats() const;

private:
    void resolve_attachment(ColliderState& s);
    void rebuild_collider(ColliderState& s);
    void rebuild_body(BodyState& b);
    void build_shape(ColliderState& s);
    void remove_collider_object(ColliderState& s);
    void add_collider_object(ColliderState& s);
    void remove_body_object(BodyState& b);
    void add_body_object(BodyState& b);
    void detach(ColliderState& s);
    void update_body_groups(BodyState& b);
    void refilter(btCollisionObject* o);
    void end_pairs_of(ColliderState& s);
    void sync_joints();
    void remove_joints_of(BodyState& b);
    void quarantine(BodyState& b);
    void rebuild_structure();
    void write_back();
    void collect_pairs();
    void deliver(const Event& e);
    btTransform body_pose_from_transform(const BodyState& b) const;
    bool place_body(BodyState& b);
    void sync_pose(BodyState* b, bool skip, bool only_written, bool fixed_step, float dt);
    void sync_static(ColliderState& s);
    bool sync_written();
    void track_records();
    void read_write_log();

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;  // filters by layer (physics_world.cpp)
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<ColliderState*> colliders_;
    std::vector<BodyState*> bodies_;
    std::vector<JointState*> joints_;
    std::vector<ColliderState*> dirty_colliders_;
    std::vector<BodyState*> dirty_bodies_;
    bool joints_dirty_ = true;
    bool bodies_order_dirty_ = true;
    std::vector<BodyState*> write_order_;

    std::vector<PairRecord> pairs_;       // touching after the last step, sorted
    std::vector<PairRecord> scratch_pairs_;
    struct Touch {
        ColliderState* a = nullptr;  // lower serial
        ColliderState* b = nullptr;
        const btPersistentManifold* manifold = nullptr;
        int best = 0;                // deepest point
        btScalar best_distance = 0;
        bool swapped = false;        // a is the manifold's second body
    };
    std::vector<Touch> touches_;          // this step's, reused
    std::vector<Event> exits_, enters_;   // this step's, reused
    std::vector<Event> pending_;          // exits from disabled colliders, waiting for dispatch
    std::vector<Event> events_;           // this step's, waiting for dispatch
    bool dispatching_ = false;

    std::uint64_t last_sync_stamp_ = ~0ull;
    // Stamps written by the last write_back when nothing else had been written since the sync
    // before it (0 otherwise): until other writes come, only what sits below a written body
    // can be out of line, so sync walks nested bodies and nested static colliders only.
    std::uint64_t writeback_from_ = 0, writeback_to_ = 0;
    std::vector<ColliderState*> nested_statics_;  // static colliders with a parent object
    // Static colliders in the world, with their transforms at hand so the walk over the city
    // touches one transform per collider; `synced` trails the record's (never ahead of it).
    struct StaticEntry {
        const Transform* transform;
        ColliderState* state;
        std::uint64_t synced;
    };
    std::vector<StaticEntry> statics_;
    bool statics_stale_ = true;
    std::uint64_t statics_walked_at_ = 0;  // the stamp at the last walk over statics_
    bool lists_stale_ = true;                     // root flags / nested_statics_ need a full walk
    std::uint64_t matrix_revision_ = 0;
    bool structure_dirty_ = true;
    int steps_ = 0;
    // The records on each transform that holds one, all tracked (Transform::track_writes), so
    // a query-time sync after a few writes visits only what sits on or below a written one.
    struct TrackedRecords {
        std::vector<BodyState*> bodies;
        std::vector<ColliderState*> colliders;
    };
    std::unordered_map<const Transform*, TrackedRecords> tracked_;
    bool tracked_stale_ = true;   // a record came or went since tracked_ was made
    std::uint64_t log_read_ = 0;  // the write log's end at the last sync
    bool log_valid_ = false;      // everything written since that sync is in the log from log_read_
    std::uint64_t visit_mark_ = 0;
    std::vector<BodyState*> visit_bodies_;
    std::vector<ColliderState*> visit_statics_;
    std::vector<const Transform*> visit_stack_;
};

// Asked for every broadphase pair and query candidate: kept inline.
inline BodyState* WorldImpl::body_of(const btCollisionObject* o) {
    if (o->getUserIndex() == kBodyObject) return static_cast<BodyState*>(o->getUserPointer());
    if (o->getUserIndex() == kColliderObject)
        return static_cast<ColliderState*>(o->getUserPointer())->body;
    return nullptr;
}

inline bool WorldImpl::has_body(const btCollisionObject* o) const { return body_of(o) != nullptr; }

inline bool WorldImpl::is_dynamic(const btCollisionObject* o) const {
    if (o->getUserIndex() != kBodyObject) return false;
    auto* b = static_cast<const BodyState*>(o->getUserPointer());
    return !b->kinematic && !b->quarantined;
}

inline bool WorldImpl::is_trigger_object(const btCollisionObject* o) const {
    return o->getUserIndex() == kColliderObject && (o->getUserIndex3() & kTriggerFlag) != 0;
}

inline bool WorldImpl::same_body(const btCollisionObject* a, const btCollisionObject* b) const {
    const BodyState* ba = body_of(a);
    return ba && ba == body_of(b);
}

inline std::uint32_t WorldImpl::groups_of(const btCollisionObject* o) const {
    // Kept on the object itself (queries and the dispatcher ask for every candidate); Bullet's
    // default of -1 is every layer.
    return static_cast<std::uint32_t>(o->getUserIndex2());
}

// Asked for every contact manifold and every moved body: kept inline too.
inline ColliderState* WorldImpl::collider_of_shape(const btCollisionShape* s) {
    return s ? static_cast<ColliderState*>(s->getUserPointer()) : nullptr;
}

inline ColliderState* WorldImpl::collider_of(const btCollisionObject* o, int child_index) {
    if (o->getUserIndex() == kColliderObject) return static_cast<ColliderState*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyObject) {
        auto* b = static_cast<BodyState*>(o->getUserPointer());
        // A body of one collider on its own object holds that collider's shape itself; a
        // body without colliders holds an empty shape with no record.
        if (!b->compound) return collider_of_shape(o->getCollisionShape());
        if (child_index >= 0 && child_index < b->compound->getNumChildShapes())
            return collider_of_shape(b->compound->getChildShape(child_index));
        if (b->compound->getNumChildShapes() == 1)
            return collider_of_shape(b->compound->getChildShape(0));
    }
    return nullptr;
}

inline btTransform WorldImpl::body_pose_from_transform(const BodyState& b) const {
    const Transform& t = b.owner->transform();
    Quat q = t.rotation();
    Vec3 p = t.position() + q * b.com_offset;
    return btTransform(to_bt(q), to_bt(p));
}

}  // namespace engine::physics::detail

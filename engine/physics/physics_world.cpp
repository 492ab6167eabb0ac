#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/detail/convert.h"
#include "engine/physics/detail/world_impl.h"

namespace engine {

namespace physics::detail {

namespace {

// A new pair must come this close (metres of separation; negative is overlap) to begin. Once
// begun it lasts while Bullet keeps any contact point (within its breaking threshold), so a
// resting body does not flicker in and out of contact.
constexpr btScalar kBeginDistance = 0.005f;

bool child_pair_filter(const btCollisionShape* s0, const btCollisionShape* s1) {
    const ColliderState* a = WorldImpl::collider_of_shape(s0);
    const ColliderState* b = WorldImpl::collider_of_shape(s1);
    if (!a || !b) return true;
    return layers_collide(a->layer, b->layer);
}

bool finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Stamp of the latest write between `t` (included) and `stop` (excluded).
std::uint64_t chain_stamp(const Transform* t, const Transform* stop) {
    std::uint64_t s = 0;
    for (; t && t != stop; t = t->parent()) s = std::max(s, t->stamp());
    return s;
}

int depth_of(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

Vec3 abs3(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

template <class T>
void erase_value(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

}  // namespace

class Dispatcher : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* c, WorldImpl* w) : btCollisionDispatcher(c), w_(w) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (!btCollisionDispatcher::needsCollision(a, b)) return false;
        return (w_->groups_of(a) & w_->collides_of(b)) != 0;
    }

private:
    WorldImpl* w_;
};

// Which kinds of objects may pair at all: a trigger needs a body on one side; two solids need
// a dynamic body on one side; a body never pairs with its own triggers.
class FilterCallback : public btOverlapFilterCallback {
public:
    explicit FilterCallback(const WorldImpl* w) : w_(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (w_->same_body(a, b)) return false;
        if (w_->is_trigger_object(a) || w_->is_trigger_object(b))
            return w_->has_body(a) || w_->has_body(b);
        return w_->is_dynamic(a) || w_->is_dynamic(b);
    }

private:
    const WorldImpl* w_;
};

WorldImpl::WorldImpl(PhysicsWorld& owner) : owner_(owner) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<Dispatcher>(config_.get(), this);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    filter_ = std::make_unique<FilterCallback>(this);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get());
    world_->setGravity(btVector3(0, -9.81f, 0));
    // Only awake objects get their bounds refreshed each step; sync refreshes whatever it
    // moves by hand. Otherwise every static prop of the city is touched every step.
    world_->setForceUpdateAllAabbs(false);
    // Compound children filter by their own collider's layer.
    gCompoundChildShapePairCallback = &child_pair_filter;
    gCompoundCompoundChildShapePairCallback = &child_pair_filter;
    matrix_revision_ = layer_matrix_revision();
}

WorldImpl::~WorldImpl() {
    // Components normally leave before their scene's systems go; free whatever is left.
    for (JointState* j : joints_) {
        if (j->in_world) world_->removeConstraint(j->constraint.get());
        if (j->owner) j->owner->internal_set_state(nullptr);
        delete j;
    }
    for (ColliderState* s : colliders_) {
        if (s->in_world) world_->removeCollisionObject(s->object.get());
        if (s->owner) s->owner->internal_set_state(nullptr);
    }
    for (BodyState* b : bodies_) {
        if (b->in_world) world_->removeRigidBody(b->body.get());
        if (b->owner) b->owner->internal_set_state(nullptr);
    }
    for (ColliderState* s : colliders_) delete s;
    for (BodyState* b : bodies_) delete b;
}

// ---- lookups

ColliderState* WorldImpl::collider_of_shape(const btCollisionShape* s) {
    return s ? static_cast<ColliderState*>(s->getUserPointer()) : nullptr;
}

ColliderState* WorldImpl::collider_of(const btCollisionObject* o, int child_index) {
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

std::uint32_t WorldImpl::collides_of(const btCollisionObject* o) const {
    if (o->getUserIndex() == kBodyObject)
        return static_cast<const BodyState*>(o->getUserPointer())->collides;
    if (o->getUserIndex() == kColliderObject)
        return collision_mask_of(static_cast<const ColliderState*>(o->getUserPointer())->layer);
    return layers::kAll;
}

// ---- registration

void WorldImpl::add_collider(Collider& c) {
    auto* s = new ColliderState;
    s->owner = &c;
    s->transform = &c.transform();
    s->world = this;
    s->serial = c.serial();
    s->trigger = c.is_trigger();
    s->layer = c.game_object()->layer();
    s->index = colliders_.size();
    colliders_.push_back(s);
    c.internal_set_state(s);
    dirty_colliders_.push_back(s);
    structure_dirty_ = true;
}

void WorldImpl::remove_collider(Collider& c) {
    ColliderState* s = c.physics_state();
    if (!s) return;
    end_pairs_of(*s);
    detach(*s);
    remove_collider_object(*s);
    erase_value(dirty_colliders_, s);
    erase_value(nested_statics_, s);
    statics_stale_ = true;
    ColliderState* last = colliders_.back();
    colliders_[s->index] = last;
    last->index = s->index;
    colliders_.pop_back();
    c.internal_set_state(nullptr);
    delete s;
    structure_dirty_ = true;
}

void WorldImpl::collider_changed(ColliderState& s) {
    if (s.trigger != s.owner->is_trigger()) {
        end_pairs_of(s);
        s.trigger = s.owner->is_trigger();
        if (s.object) s.object->setUserIndex3(s.trigger ? kTriggerFlag : 0);
        s.reattach = true;
        detach(s);
    }
    s.rebuild = true;
    if (std::find(dirty_colliders_.begin(), dirty_colliders_.end(), &s) == dirty_colliders_.end())
        dirty_colliders_.push_back(&s);
    structure_dirty_ = true;
}

void WorldImpl::collider_moved_in_hierarchy(ColliderState& s) {
    s.reattach = true;
    collider_changed(s);
}

void WorldImpl::layer_changed(ColliderState& s) {
    s.layer = s.owner->game_object()->layer();
    if (s.object) s.object->setUserIndex2(static_cast<int>(layers::bit(s.layer)));
    if (s.body && !s.trigger) {
        update_body_groups(*s.body);
        if (s.body->in_world) refilter(s.body->body.get());
    } else if (s.in_world) {
        refilter(s.object.get());
    }
}

void WorldImpl::refilter(btCollisionObject* o) {
    // Drops the object's pairs and their contact points; the broadphase finds the pairs again
    // on the next step and the dispatcher re-applies the layer matrix.
    if (!o || !o->getBroadphaseHandle()) return;
    world_->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(),
                                                                           dispatcher_.get());
    o->activate(true);
}

void WorldImpl::add_body(Rigidbody& rb) {
    auto* b = new BodyState;
    b->owner = &rb;
    b->transform = &rb.transform();
    b->world = this;
    b->index = bodies_.size();
    b->depth = depth_of(rb.transform());
    bodies_.push_back(b);
    rb.internal_set_state(b);
    dirty_bodies_.push_back(b);
    // Colliders below now may belong to this body.
    for (Collider* c : rb.game_object()->get_components_in_children<Collider>(true))
        if (ColliderState* s = c->physics_state()) collider_moved_in_hierarchy(*s);
    bodies_order_dirty_ = true;
    joints_dirty_ = true;
    structure_dirty_ = true;
}

void WorldImpl::remove_body(Rigidbody& rb) {
    BodyState* b = rb.physics_state();
    if (!b) return;
    remove_joints_of(*b);
    std::vector<ColliderState*> members = b->solids;
    members.insert(members.end(), b->triggers.begin(), b->triggers.end());
    for (ColliderState* s : members) {
        detach(*s);
        collider_moved_in_hierarchy(*s);
    }
    remove_body_object(*b);
    erase_value(dirty_bodies_, b);
    BodyState* last = bodies_.back();
    bodies_[b->index] = last;
    last->index = b->index;
    bodies_.pop_back();
    rb.internal_set_state(nullptr);
    delete b;
    bodies_order_dirty_ = true;
    joints_dirty_ = true;
    structure_dirty_ = true;
}

void WorldImpl::body_changed(BodyState& b) {
    b.rebuild = true;
    if (std::find(dirty_bodies_.begin(), dirty_bodies_.end(), &b) == dirty_bodies_.end())
        dirty_bodies_.push_back(&b);
    joints_dirty_ = true;
    structure_dirty_ = true;
}

void WorldImpl::body_moved_in_hierarchy(BodyState& b) {
    b.depth = depth_of(b.owner->transform());
    bodies_order_dirty_ = true;
    for (Collider* c : b.owner->game_object()->get_components_in_children<Collider>(true))
        if (ColliderState* s = c->physics_state()) collider_moved_in_hierarchy(*s);
    body_changed(b);
}

void WorldImpl::add_joint(Joint& j) {
    auto* s = new JointState;
    s->owner = &j;
    joints_.push_back(s);
    j.internal_set_state(s);
    joints_dirty_ = true;
    structure_dirty_ = true;
}

void WorldImpl::remove_joint(Joint& j) {
    JointState* s = j.physics_state();
    if (!s) return;
    if (s->in_world) world_->removeConstraint(s->constraint.get());
    erase_value(joints_, s);
    j.internal_set_state(nullptr);
    delete s;
}

void WorldImpl::remove_joints_of(BodyState& b) {
    for (JointState* j : joints_) {
        if (j->a != &b && j->b != &b) continue;
        if (j->in_world) world_->removeConstraint(j->constraint.get());
        j->in_world = false;
        j->constraint.reset();
        j->a = j->b = nullptr;
    }
    joints_dirty_ = true;
}

// ---- building

void WorldImpl::detach(ColliderState& s) {
    if (!s.body) return;
    BodyState* b = s.body;
    erase_value(b->solids, &s);
    erase_value(b->triggers, &s);
    s.body = nullptr;
    body_changed(*b);
}

void WorldImpl::resolve_attachment(ColliderState& s) {
    BodyState* found = nullptr;
    if (s.owner->shape_kind() != ColliderShape::Mesh) {
        for (Transform* t = &s.owner->transform(); t && !found; t = t->parent())
            for (Rigidbody* rb : t->game_object()->get_components<Rigidbody>())
                if (rb->physics_state()) {
                    found = rb->physics_state();
                    break;
                }
    }
    if (found == s.body) return;
    detach(s);
    remove_collider_object(s);
    s.body = found;
    if (found) {
        (s.trigger ? found->triggers : found->solids).push_back(&s);
        body_changed(*found);
    }
    s.rebuild = true;
}

btTransform WorldImpl::body_pose_from_transform(const BodyState& b) const {
    const Transform& t = b.owner->transform();
    Quat q = t.rotation();
    Vec3 p = t.position() + q * b.com_offset;
    return btTransform(to_bt(q), to_bt(p));
}

static Vec3 collider_centre(const Collider& c) {
    switch (c.shape_kind()) {
    case ColliderShape::Box: return static_cast<const BoxCollider&>(c).center();
    case ColliderShape::Sphere: return static_cast<const SphereCollider&>(c).center();
    case ColliderShape::Capsule: return static_cast<const CapsuleCollider&>(c).center();
    default: return {};
    }
}

static btTransform collider_pose_from_transform(const Collider& c) {
    const Transform& t = c.transform();
    return btTransform(to_bt(t.rotation()), to_bt(t.transform_point(collider_centre(c))));
}

btTransform WorldImpl::collider_world(const ColliderState& s) const {
    if (s.body && s.body->body) return s.body->body->getWorldTransform() * s.local;
    if (s.object) return s.object->getWorldTransform();
    return collider_pose_from_transform(*s.owner);
}

void WorldImpl::build_shape(ColliderState& s) {
    s.shape.reset();
    s.inner.reset();
    s.mesh_array.reset();
    Vec3 sc = abs3(s.owner->transform().lossy_scale());
    s.scale = sc;
    const float kMin = 1e-4f;
    switch (s.owner->shape_kind()) {
    case ColliderShape::Box: {
        auto& c = static_cast<const BoxCollider&>(*s.owner);
        Vec3 h = abs3(scale(c.size(), sc)) * 0.5f;
        s.shape = std::make_unique<btBoxShape>(
            btVector3(std::max(h.x, kMin), std::max(h.y, kMin), std::max(h.z, kMin)));
        break;
    }
    case ColliderShape::Sphere: {
        auto& c = static_cast<const SphereCollider&>(*s.owner);
        float m = std::max(sc.x, std::max(sc.y, sc.z));
        s.shape = std::make_unique<btSphereShape>(std::max(std::fabs(c.radius()) * m, kMin));
        break;
    }
    case ColliderShape::Capsule: {
        auto& c = static_cast<const CapsuleCollider&>(*s.owner);
        int axis = static_cast<int>(c.direction());
        float cross = std::max(sc[(axis + 1) % 3], sc[(axis + 2) % 3]);
        float r = std::max(std::fabs(c.radius()) * cross, kMin);
        float h = std::fabs(c.height()) * sc[axis];
        float cyl = std::max(0.0f, h - 2.0f * r);
        if (axis == 0) s.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (axis == 2) s.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
        else s.shape = std::make_unique<btCapsuleShape>(r, cyl);
        break;
    }
    case ColliderShape::Mesh: {
        auto& c = static_cast<const MeshCollider&>(*s.owner);
        const auto& v = c.vertices();
        const auto& ix = c.indices();
        int tris = static_cast<int>(ix.size() / 3);
        bool ok = tris > 0;
        for (int i : ix) ok = ok && i >= 0 && static_cast<std::size_t>(i) < v.size();
        if (!ok) break;
        s.mesh_vertices.clear();
        s.mesh_vertices.reserve(v.size() * 3);
        for (Vec3 p : v) {
            Vec3 q = scale(p, c.transform().lossy_scale());
            s.mesh_vertices.push_back(q.x);
            s.mesh_vertices.push_back(q.y);
            s.mesh_vertices.push_back(q.z);
        }
        s.mesh_indices.assign(ix.begin(), ix.begin() + tris * 3);
        s.mesh_array = std::make_unique<btTriangleIndexVertexArray>(
            tris, s.mesh_indices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(v.size()), s.mesh_vertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
        s.shape = std::make_unique<btBvhTriangleMeshShape>(s.mesh_array.get(), true);
        break;
    }
    case ColliderShape::None:
        break;
    }
    if (s.shape) s.shape->setUserPointer(&s);
}

void WorldImpl::remove_collider_object(ColliderState& s) {
    if (s.in_world) world_->removeCollisionObject(s.object.get());
    s.in_world = false;
    statics_stale_ = true;
}

void WorldImpl::add_collider_object(ColliderState& s) {
    if (!s.shape) return;
    if (!s.object) s.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *s.object;
    o.setCollisionShape(s.shape.get());
    o.setUserPointer(&s);
    o.setUserIndex(kColliderObject);
    o.setUserIndex2(static_cast<int>(layers::bit(s.layer)));
    o.setUserIndex3(s.trigger ? kTriggerFlag : 0);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (s.body) flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.setWorldTransform(s.body ? body_pose_from_transform(*s.body) * s.local
                               : collider_pose_from_transform(*s.owner));
    // Static solids sleep (pairs with resting bodies cost nothing); triggers stay awake so a
    // body resting or arriving by teleport is still seen.
    o.forceActivationState(s.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    world_->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    s.in_world = true;
    lists_stale_ = true;
    statics_stale_ = true;
    s.synced = Transform::current_stamp();
}

void WorldImpl::rebuild_collider(ColliderState& s) {
    s.rebuild = false;
    remove_collider_object(s);
    build_shape(s);
    if (s.body) {
        // Local pose in the body's frame, from the transforms.
        btTransform bp = body_pose_from_transform(*s.body);
        s.local = bp.inverse() * collider_pose_from_transform(*s.owner);
        s.synced = Transform::current_stamp();
        if (!s.trigger) {
            body_changed(*s.body);
            return;
        }
        if (!s.body->in_world) return;
    }
    add_collider_object(s);
}

void WorldImpl::update_body_groups(BodyState& b) {
    b.groups = 0;
    b.collides = 0;
    for (ColliderState* s : b.solids) {
        b.groups |= layers::bit(s->layer);
        b.collides |= collision_mask_of(s->layer);
    }
    if (b.body) b.body->setUserIndex2(static_cast<int>(b.groups));
}

void WorldImpl::remove_body_object(BodyState& b) {
    if (b.in_world) world_->removeRigidBody(b.body.get());
    b.in_world = false;
    for (ColliderState* t : b.triggers) remove_collider_object(*t);
}

void WorldImpl::add_body_object(BodyState& b) {
    world_->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (!b.owner->use_gravity() && !b.kinematic) b.body->setGravity(btVector3(0, 0, 0));
    b.in_world = true;
    for (ColliderState* t : b.triggers)
        if (t->shape) add_collider_object(*t);
}

void WorldImpl::rebuild_body(BodyState& b) {
    b.rebuild = false;
    lists_stale_ = true;
    Rigidbody& rb = *b.owner;
    remove_body_object(b);
    b.scale = rb.transform().lossy_scale();
    b.com_offset = scale(rb.center_of_mass(), b.scale);
    btTransform pose = body_pose_from_transform(b);

    std::sort(b.solids.begin(), b.solids.end(),
              [](const ColliderState* x, const ColliderState* y) { return x->serial < y->serial; });
    std::unique_ptr<btCompoundShape> old = std::move(b.compound);
    int children = 0;
    ColliderState* only = nullptr;
    for (ColliderState* s : b.solids)
        if (s->shape) {
            ++children;
            only = s;
        }
    // One collider on the body's own object, centred where the body's centre of mass is: the
    // body holds the collider's shape itself (its pose is the body's), which spares Bullet the
    // compound's per-pair child walk. A second collider, a centre or a centre of mass brings
    // the compound back at the rebuild these changes cause.
    const bool direct = children == 1 && only->transform == b.transform &&
                        collider_centre(*only->owner).exactly(Vec3{}) && b.com_offset.exactly(Vec3{});
    if (direct) {
        only->local = btTransform::getIdentity();
        only->synced = Transform::current_stamp();
    } else if (children > 0) {
        b.compound = std::make_unique<btCompoundShape>(true, children);
        for (ColliderState* s : b.solids) {
            if (!s->shape) continue;
            s->local = pose.inverse() * collider_pose_from_transform(*s->owner);
            s->synced = Transform::current_stamp();
            b.compound->addChildShape(s->local, s->shape.get());
        }
    }
    if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
    btCollisionShape* shape = direct       ? only->shape.get()
                              : b.compound ? static_cast<btCollisionShape*>(b.compound.get())
                                           : static_cast<btCollisionShape*>(b.empty.get());
    b.kinematic = rb.is_kinematic();
    float mass = b.kinematic ? 0.0f : rb.mass();
    btVector3 inertia(0, 0, 0);
    if (!b.kinematic) {
        if (direct) {
            // The inertia the one-child compound would give (its bounding box's), so a body
            // turns the same whichever way it is held.
            btCompoundShape one(false, 1);
            one.addChildShape(btTransform::getIdentity(), shape);
            one.calculateLocalInertia(mass, inertia);
        } else if (b.compound) {
            b.compound->calculateLocalInertia(mass, inertia);
        } else {
            inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
        }
    }
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(kBodyObject);
        b.last_step_pose = pose;
    } else {
        b.body->setCollisionShape(shape);
        b.body->setMassProps(mass, inertia);
    }
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                             btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    int bflags = body.getFlags();
    if (rb.use_gravity()) bflags &= ~BT_DISABLE_WORLD_GRAVITY;
    else bflags |= BT_DISABLE_WORLD_GRAVITY;
    body.setFlags(bflags);
    if (!rb.use_gravity()) body.setGravity(btVector3(0, 0, 0));
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    body.updateInertiaTensor();
    RigidbodyConstraints c = rb.constraints();
    body.setLinearFactor(btVector3(has(c, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
                                   has(c, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
                                   has(c, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f));
    body.setAngularFactor(btVector3(has(c, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
                                    has(c, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
                                    has(c, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f));
    body.setDamping(std::clamp(rb.drag(), 0.0f, 1.0f), std::clamp(rb.angular_drag(), 0.0f, 1.0f));
    body.setSleepingThresholds(0.2f, 0.2f);
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    if (b.kinematic) {
        body.forceActivationState(DISABLE_DEACTIVATION);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
        if (rb.internal_take_sleep_request()) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.setActivationState(ISLAND_SLEEPING);
        }
    }
    b.synced = Transform::current_stamp();
    update_body_groups(b);
    for (ColliderState* t : b.triggers) {
        if (!t->shape) build_shape(*t);
        t->local = pose.inverse() * collider_pose_from_transform(*t->owner);
        t->synced = Transform::current_stamp();
    }
    if (!b.quarantined) add_body_object(b);
    joints_dirty_ = true;
}

void WorldImpl::sync_joints() {
    joints_dirty_ = false;
    for (JointState* j : joints_) {
        Joint& joint = *j->owner;
        Rigidbody* ra = joint.get_component<Rigidbody>();
        Rigidbody* rbb = joint.connected_body.get();
        BodyState* a = ra ? ra->physics_state() : nullptr;
        BodyState* b = rbb ? rbb->physics_state() : nullptr;
        bool ready = a && b && a != b && a->in_world && b->in_world && a->body && b->body;
        if (j->constraint && (!ready || a != j->a || b != j->b)) {
            if (j->in_world) world_->removeConstraint(j->constraint.get());
            j->in_world = false;
            j->constraint.reset();
        }
        if (!ready) continue;
        if (!j->constraint) {
            // Pivot frame from the current poses, kept in each body's own frame.
            const Transform& t = joint.transform();
            Vec3 pivot = t.transform_point(joint.anchor);
            Vec3 ax = t.transform_direction(joint.axis).normalized();
            if (ax.sqr_magnitude() == 0.0f) ax = Vec3::right();
            Vec3 helper = std::fabs(ax.y) < 0.9f ? Vec3::up() : Vec3::forward();
            Vec3 y = cross(helper, ax).normalized();
            Vec3 z = cross(ax, y);
            btMatrix3x3 basis;
            if (joint.kind == Joint::Kind::Hinge) {
                // Bullet hinges turn about the frame's z axis.
                basis = btMatrix3x3(y.x, z.x, ax.x, y.y, z.y, ax.y, y.z, z.z, ax.z);
            } else {
                // Cone-twist twists about the frame's x axis.
                basis = btMatrix3x3(ax.x, y.x, z.x, ax.y, y.y, z.y, ax.z, y.z, z.z);
            }
            btTransform frame(basis, to_bt(pivot));
            btTransform fa = a->body->getWorldTransform().inverse() * frame;
            btTransform fb = b->body->getWorldTransform().inverse() * frame;
            const float d2r = kDeg2Rad;
            if (joint.kind == Joint::Kind::Hinge) {
                auto h = std::make_unique<btHingeConstraint>(*a->body, *b->body, fa, fb);
                h->setLimit(joint.low_degrees * d2r, joint.high_degrees * d2r);
                j->constraint = std::move(h);
            } else {
                auto c = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, fa, fb);
                c->setLimit(joint.swing1_degrees * d2r, joint.swing2_degrees * d2r,
                            joint.twist_degrees * d2r);
                j->constraint = std::move(c);
            }
            j->a = a;
            j->b = b;
        }
        if (!j->in_world) {
            world_->addConstraint(j->constraint.get(), true);
            j->in_world = true;
        }
        j->constraint->setEnabled(!(a->kinematic && b->kinematic));
    }
}

void WorldImpl::quarantine(BodyState& b) {
    if (!b.logged_nonfinite) {
        b.logged_nonfinite = true;
        log::warning("physics: the body of '" + b.owner->game_object()->name() +
                     "' went non-finite and is taken out of the simulation");
    }
    remove_joints_of(b);
    remove_body_object(b);
    b.quarantined = true;
    if (b.body) {
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.body->setPushVelocity(btVector3(0, 0, 0));
        b.body->setTurnVelocity(btVector3(0, 0, 0));
        b.body->clearForces();
    }
}

// ---- sync

void WorldImpl::sync(bool fixed_step, float dt) {
    if (layer_matrix_revision() != matrix_revision_) {
        matrix_revision_ = layer_matrix_revision();
        for (BodyState* b : bodies_) {
            update_body_groups(*b);
            if (b->in_world) refilter(b->body.get());
        }
        for (ColliderState* s : colliders_)
            if (s->in_world) refilter(s->object.get());
    }
    if (!fixed_step && !structure_dirty_ && Transform::current_stamp() == last_sync_stamp_) return;
    // No writes since the last sync, or only write_back's own: root bodies were written in
    // place (or not at all) and root static colliders cannot have moved.
    const std::uint64_t now = Transform::current_stamp();
    const bool only_written =
        !structure_dirty_ && !lists_stale_ && dirty_colliders_.empty() && dirty_bodies_.empty() &&
        !joints_dirty_ &&
        (now == last_sync_stamp_ ||
         (writeback_to_ != 0 && last_sync_stamp_ == writeback_from_ && now == writeback_to_));
    writeback_from_ = writeback_to_ = 0;

    // Structure: attachments, shapes, bodies, joints.
    if (!dirty_colliders_.empty()) {
        std::vector<ColliderState*> list;
        list.swap(dirty_colliders_);
        for (ColliderState* s : list)
            if (s->reattach) {
                s->reattach = false;
                resolve_attachment(*s);
            }
        for (ColliderState* s : list)
            if (s->rebuild) rebuild_collider(*s);
    }
    if (!dirty_bodies_.empty()) {
        std::vector<BodyState*> list;
        list.swap(dirty_bodies_);
        for (BodyState* b : list)
            if (b->rebuild) rebuild_body(*b);
    }
    if (joints_dirty_) sync_joints();
    structure_dirty_ = false;

    // Poses.
    const float inv_dt = dt > 0.0f ? 1.0f / dt : 0.0f;
    if (!only_written) lists_stale_ = false;
    for (BodyState* b : bodies_) {
        // Root bodies in the only-written case: nothing of theirs can have moved.
        const bool skip = only_written && b->root;
        if (skip && !fixed_step) continue;
        bool moved = false;
        const Transform* tp = nullptr;
        if (!skip) {
            tp = b->transform;
            if (!only_written) b->root = tp->parent() == nullptr;
            moved = tp->hierarchy_stamp() > b->synced;
        }
        if (b->quarantined) {
            if (skip) continue;
            if (!moved) continue;
            btTransform pose = body_pose_from_transform(*b);
            b->synced = Transform::current_stamp();
            if (!finite(pose.getOrigin())) continue;
            b->quarantined = false;
            b->body->clearForces();
            b->body->setLinearVelocity(btVector3(0, 0, 0));
            b->body->setAngularVelocity(btVector3(0, 0, 0));
            b->body->setWorldTransform(pose);
            rebuild_body(*b);
            sync_joints();
            continue;
        }
        if (!b->in_world) continue;
        btRigidBody& body = *b->body;
        if (moved) {
            const Transform& t = *tp;
            if (!(abs3(t.lossy_scale()) == abs3(b->scale))) {
                for (ColliderState* s : b->solids) build_shape(*s);
                for (ColliderState* s : b->triggers) build_shape(*s);
                rebuild_body(*b);
            }
            btTransform pose = body_pose_from_transform(*b);
            if (!finite(pose.getOrigin())) {
                quarantine(*b);
                b->synced = Transform::current_stamp();
                continue;
            }
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
            if (!b->kinematic) body.activate(true);
            world_->updateSingleAabb(&body);
            b->synced = Transform::current_stamp();
        }
        if (b->kinematic && fixed_step) {
            btTransform target = body.getWorldTransform();
            bool driven = b->has_move_position || b->has_move_rotation;
            if (b->has_move_rotation) target.setRotation(to_bt(b->move_rotation));
            if (b->has_move_position)
                target.setOrigin(to_bt(b->move_position + from_bt(target.getRotation()) * b->com_offset));
            if (driven) {
                btVector3 lin(0, 0, 0), ang(0, 0, 0);
                btTransformUtil::calculateVelocity(b->last_step_pose, target, dt, lin, ang);
                body.setWorldTransform(target);
                body.setInterpolationWorldTransform(target);
                body.setLinearVelocity(lin);
                body.setAngularVelocity(ang);
                world_->updateSingleAabb(&body);
            } else {
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
            }
            (void)inv_dt;
            b->last_step_pose = target;
        }
        // Colliders on child objects that moved relative to the body.
        bool compound_changed = false;
        for (ColliderState* s : b->solids) {
            if (skip) break;
            const Transform& t = *tp;
            const Transform& ct = *s->transform;
            if (&ct == &t || chain_stamp(&ct, &t) <= s->synced) continue;
            s->synced = Transform::current_stamp();
            btTransform local = body_pose_from_transform(*b).inverse() * collider_pose_from_transform(*s->owner);
            if (!(abs3(ct.lossy_scale()) == s->scale)) {
                s->rebuild = true;
                dirty_colliders_.push_back(s);
                structure_dirty_ = true;
                continue;
            }
            s->local = local;
            if (!b->compound) {
                // Held directly only while on the body's own object: build the compound.
                body_changed(*b);
                continue;
            }
            for (int i = 0; i < b->compound->getNumChildShapes(); ++i)
                if (b->compound->getChildShape(i) == s->shape.get()) {
                    b->compound->updateChildTransform(i, local, false);
                    compound_changed = true;
                }
        }
        if (compound_changed) {
            b->compound->recalculateLocalAabb();
            world_->updateSingleAabb(&body);
        }
        for (ColliderState* s : b->triggers) {
            if (!skip) {
                const Transform& t = *tp;
                const Transform& ct = *s->transform;
                if (&ct != &t && chain_stamp(&ct, &t) > s->synced) {
                    s->synced = Transform::current_stamp();
                    s->local = body_pose_from_transform(*b).inverse() * collider_pose_from_transform(*s->owner);
                    moved = true;
                }
            }
            if ((moved || fixed_step) && s->in_world) {
                s->object->setWorldTransform(body.getWorldTransform() * s->local);
                world_->updateSingleAabb(s->object.get());
            }
        }
    }
    // Static colliders (only the nested ones when only write_back wrote).
    if (statics_stale_) {
        statics_stale_ = false;
        statics_.clear();
        for (ColliderState* s : colliders_)
            if (!s->body && s->in_world) statics_.push_back({s->transform, s, s->synced});
    }
    auto sync_static = [this](ColliderState* s, const Transform& t) {
        s->synced = Transform::current_stamp();
        if (!(abs3(t.lossy_scale()) == s->scale)) {
            rebuild_collider(*s);
            return;
        }
        s->object->setWorldTransform(collider_pose_from_transform(*s->owner));
        world_->updateSingleAabb(s->object.get());
    };
    if (only_written) {
        for (std::size_t i = 0; i < nested_statics_.size(); ++i) {
            ColliderState* s = nested_statics_[i];
            if (s->body || !s->in_world) continue;
            if (s->transform->hierarchy_stamp() <= s->synced) continue;
            sync_static(s, *s->transform);
        }
    } else {
        nested_statics_.clear();
        // By index: a rebuild marks the list stale but leaves its entries valid.
        for (std::size_t i = 0; i < statics_.size(); ++i) {
            StaticEntry& e = statics_[i];
            const Transform& t = *e.transform;
            if (t.parent()) nested_statics_.push_back(e.state);
            const std::uint64_t stamp = t.hierarchy_stamp();
            if (stamp <= e.synced) continue;
            ColliderState* s = e.state;
            if (s->body || !s->in_world) continue;
            if (stamp > s->synced) sync_static(s, t);
            e.synced = s->synced;
        }
    }
    // Rebuilds found while walking poses.
    if (!dirty_colliders_.empty() || !dirty_bodies_.empty()) {
        structure_dirty_ = true;
        std::vector<ColliderState*> list;
        list.swap(dirty_colliders_);
        for (ColliderState* s : list)
            if (s->rebuild) rebuild_collider(*s);
        std::vector<BodyState*> blist;
        blist.swap(dirty_bodies_);
        for (BodyState* b : blist)
            if (b->rebuild) rebuild_body(*b);
        if (joints_dirty_) sync_joints();
        structure_dirty_ = false;
    }
    last_sync_stamp_ = Transform::current_stamp();
}

// ---- step

void WorldImpl::step(float dt) {
    if (!(dt > 0.0f)) return;
    last_dt_ = dt;
    sync(true, dt);
    for (BodyState* b : bodies_) {
        if (!b->in_world) continue;
        btRigidBody& body = *b->body;
        if (!b->kinematic &&
            (!finite(body.getWorldTransform().getOrigin()) || !finite(body.getLinearVelocity()) ||
             !finite(body.getAngularVelocity()) || !finite(body.getTotalForce()) ||
             !finite(body.getTotalTorque()))) {
            quarantine(*b);
            continue;
        }
        b->pre_velocity = body.getLinearVelocity();
    }
    world_->stepSimulation(dt, 0);
    ++steps_;
    write_back();
    collect_pairs();
}

void WorldImpl::write_back() {
    if (bodies_order_dirty_) {
        write_order_ = bodies_;
        std::stable_sort(write_order_.begin(), write_order_.end(),
                         [](const BodyState* a, const BodyState* b) { return a->depth < b->depth; });
        bodies_order_dirty_ = false;
    }
    const std::uint64_t before = Transform::current_stamp();
    const bool clean = before == last_sync_stamp_ && !structure_dirty_;
    for (BodyState* b : write_order_) {
        if (!b->in_world) continue;
        btRigidBody& body = *b->body;
        Transform& t = b->owner->transform();
        if (b->kinematic) {
            if (b->has_move_position || b->has_move_rotation) {
                const btTransform& w = body.getWorldTransform();
                Quat q = same_hemisphere(from_bt(w.getRotation()), t.rotation());
                t.set_position_and_rotation(from_bt(w.getOrigin()) - q * b->com_offset, q);
                b->has_move_position = b->has_move_rotation = false;
                b->synced = Transform::current_stamp();
            }
            continue;
        }
        if (!body.isActive()) continue;
        const btTransform& w = body.getWorldTransform();
        if (!finite(w.getOrigin()) || !finite(body.getLinearVelocity())) {
            quarantine(*b);
            continue;
        }
        if (const Transform* parent = t.parent()) {
            // What set_position_and_rotation does, with the parent's rotation found once
            // (ragdoll limbs sit deep below their character).
            const Quat parent_rotation = parent->rotation();
            Quat q = same_hemisphere(from_bt(w.getRotation()), parent_rotation * t.local_rotation());
            t.set_local_position(parent->inverse_transform_point(from_bt(w.getOrigin()) - q * b->com_offset));
            t.set_local_rotation((parent_rotation.inverse() * q).normalized());
        } else {
            Quat q = same_hemisphere(from_bt(w.getRotation()), t.rotation());
            t.set_position_and_rotation(from_bt(w.getOrigin()) - q * b->com_offset, q);
        }
        b->synced = Transform::current_stamp();
        for (ColliderState* s : b->triggers)
            if (s->in_world) {
                s->object->setWorldTransform(w * s->local);
                world_->updateSingleAabb(s->object.get());
            }
    }
    if (clean && Transform::current_stamp() != before) {
        writeback_from_ = before;
        writeback_to_ = Transform::current_stamp();
    }
}

void WorldImpl::collect_pairs() {
    // Light records first: most touching pairs already touched last step and need nothing but
    // their record carried over; handles and contact details are only built for new pairs.
    touches_.clear();
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int pts = m->getNumContacts();
        if (pts == 0) continue;
        int best = 0;
        btScalar best_d = m->getContactPoint(0).getDistance();
        for (int k = 1; k < pts; ++k)
            if (m->getContactPoint(k).getDistance() < best_d) {
                best_d = m->getContactPoint(k).getDistance();
                best = k;
            }
        const btManifoldPoint& p = m->getContactPoint(best);
        ColliderState* ca = collider_of(m->getBody0(), p.m_index0);
        ColliderState* cb = collider_of(m->getBody1(), p.m_index1);
        if (!ca || !cb || ca == cb) continue;
        Touch t;
        t.manifold = m;
        t.best = best;
        t.best_distance = best_d;
        t.swapped = ca->serial > cb->serial;
        if (t.swapped) std::swap(ca, cb);
        t.a = ca;
        t.b = cb;
        touches_.push_back(t);
    }
    std::stable_sort(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) {
        return x.a->serial != y.a->serial ? x.a->serial < y.a->serial : x.b->serial < y.b->serial;
    });
    auto same = [](const Touch& t, const PairRecord& r) {
        return t.a->serial == r.key_a && t.b->serial == r.key_b;
    };
    auto before = [](const PairRecord& r, const Touch& t) {
        return r.key_a != t.a->serial ? r.key_a < t.a->serial : r.key_b < t.b->serial;
    };
    scratch_pairs_.clear();
    exits_.clear();
    enters_.clear();
    std::size_t i = 0, j = 0;
    while (i < pairs_.size() || j < touches_.size()) {
        if (j < touches_.size() && j > 0 && touches_[j].a == touches_[j - 1].a &&
            touches_[j].b == touches_[j - 1].b) {
            ++j;
            continue;
        }
        if (j >= touches_.size() || (i < pairs_.size() && before(pairs_[i], touches_[j]))) {
            // Ended.
            if (pairs_[i].trigger) {
                Event e;
                e.type = Event::TriggerExit;
                e.a = pairs_[i].a;
                e.b = pairs_[i].b;
                exits_.push_back(e);
            }
            ++i;
            continue;
        }
        const Touch& t = touches_[j];
        ColliderState* ca = t.a;
        ColliderState* cb = t.b;
        bool existed = i < pairs_.size() && same(t, pairs_[i]);
        if (existed) {
            scratch_pairs_.push_back(std::move(pairs_[i]));
            scratch_pairs_.back().trigger = ca->trigger || cb->trigger;
            ++i;
            ++j;
            continue;
        }
        ++j;
        if (t.best_distance > kBeginDistance) continue;
        PairRecord pair;
        pair.key_a = ca->serial;
        pair.key_b = cb->serial;
        pair.a = ca->owner;
        pair.b = cb->owner;
        pair.trigger = ca->trigger || cb->trigger;
        scratch_pairs_.push_back(pair);
        const btManifoldPoint& p = t.manifold->getContactPoint(t.best);
        btVector3 normal_on_b = p.m_normalWorldOnB;  // from b toward a
        btVector3 point = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
        if (t.swapped) normal_on_b = -normal_on_b;
        Event e;
        e.type = pair.trigger ? Event::TriggerEnter : Event::CollisionEnter;
        e.a = pair.a;
        e.b = pair.b;
        e.point = from_bt(point);
        e.normal_on_b = from_bt(normal_on_b);
        e.velocity_a = ca->body ? from_bt(ca->body->pre_velocity) : Vec3{};
        e.velocity_b = cb->body ? from_bt(cb->body->pre_velocity) : Vec3{};
        e.contacts = t.manifold->getNumContacts();
        e.a_body = ca->body ? ca->body->owner : nullptr;
        e.b_body = cb->body ? cb->body->owner : nullptr;
        e.point_distance = t.best_distance;
        enters_.push_back(e);
    }
    pairs_.swap(scratch_pairs_);
    events_.insert(events_.end(), exits_.begin(), exits_.end());
    events_.insert(events_.end(), enters_.begin(), enters_.end());
}

void WorldImpl::end_pairs_of(ColliderState& s) {
    auto it = std::remove_if(pairs_.begin(), pairs_.end(), [&](const PairRecord& p) {
        if (p.key_a != s.serial && p.key_b != s.serial) return false;
        if (p.trigger) {
            Event e;
            e.type = Event::TriggerExit;
            e.a = p.a;
            e.b = p.b;
            Collider* ca = p.a.get();
            Collider* cb = p.b.get();
            e.a_body = ca ? ca->attached_rigidbody() : nullptr;
            e.b_body = cb ? cb->attached_rigidbody() : nullptr;
            pending_.push_back(std::move(e));
        }
        return true;
    });
    pairs_.erase(it, pairs_.end());
}

// ---- dispatch

namespace {

template <class F>
void each_live_component(const Ref<GameObject>& go, F&& f) {
    for (std::size_t i = 0;; ++i) {
        GameObject* g = go.get();
        if (!g || !g->active_in_hierarchy() || i >= g->components().size()) return;
        Component* c = g->components()[i].get();
        if (c->is_active_and_enabled()) {
            if (!f(*c)) return;
        }
    }
}

}  // namespace

void WorldImpl::deliver(const Event& e) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (!a || !b) return;
    // Receivers are fixed before any callback runs: callbacks may move things around.
    Rigidbody* ba = e.type == Event::TriggerExit ? e.a_body.get() : a->attached_rigidbody();
    Rigidbody* bb = e.type == Event::TriggerExit ? e.b_body.get() : b->attached_rigidbody();
    if (e.type == Event::TriggerExit) {
        if (!ba) ba = a->attached_rigidbody();
        if (!bb) bb = b->attached_rigidbody();
    }
    struct Side {
        Ref<GameObject> own, body_obj;
        Ref<Collider> other;
        Ref<Rigidbody> other_body;
        Vec3 own_velocity, other_velocity;
        Vec3 normal;
    };
    Side sides[2];
    sides[0].own = a->game_object();
    sides[0].body_obj = ba && ba->game_object() != a->game_object() ? ba->game_object() : nullptr;
    sides[0].other = b;
    sides[0].other_body = bb;
    sides[0].own_velocity = e.velocity_a;
    sides[0].other_velocity = e.velocity_b;
    sides[0].normal = e.normal_on_b;
    sides[1].own = b->game_object();
    sides[1].body_obj = bb && bb->game_object() != b->game_object() ? bb->game_object() : nullptr;
    sides[1].other = a;
    sides[1].other_body = ba;
    sides[1].own_velocity = e.velocity_b;
    sides[1].other_velocity = e.velocity_a;
    sides[1].normal = -e.normal_on_b;

    for (Side& s : sides) {
        Ref<GameObject> receivers[2];
        if (e.type == Event::CollisionEnter) {
            // The body's owner first: contacts are the body's business.
            receivers[0] = s.body_obj ? s.body_obj : s.own;
            receivers[1] = s.body_obj ? s.own : Ref<GameObject>();
        } else {
            receivers[0] = s.own;
            receivers[1] = s.body_obj;
        }
        for (const Ref<GameObject>& r : receivers) {
            if (!r) continue;
            each_live_component(r, [&](Component& c) {
                Collider* other = s.other.get();
                if (!other) return false;
                if (e.type == Event::TriggerEnter) {
                    c.on_trigger_enter(*other);
                } else if (e.type == Event::TriggerExit) {
                    c.on_trigger_exit(*other);
                } else {
                    Collision col;
                    col.collider = other;
                    col.rigidbody = s.other_body.get();
                    col.game_object = col.rigidbody ? col.rigidbody->game_object() : other->game_object();
                    col.other_velocity = col.rigidbody ? col.rigidbody->velocity() : Vec3{};
                    col.relative_velocity = s.other_velocity - s.own_velocity;
                    col.point = e.point;
                    col.normal = s.normal;
                    col.contact_count = e.contacts;
                    c.on_collision_enter(col);
                }
                return true;
            });
        }
    }
}

void WorldImpl::dispatch() {
    if (dispatching_) return;
    dispatching_ = true;
    // Exits of colliders switched off before this step come first, then this step's events,
    // then exits caused by the callbacks themselves (a few rounds at most).
    std::vector<Event> batch;
    batch.swap(pending_);
    batch.insert(batch.end(), events_.begin(), events_.end());
    events_.clear();
    for (int round = 0; round < 8 && !batch.empty(); ++round) {
        for (const Event& e : batch) deliver(e);
        batch.clear();
        batch.swap(pending_);
    }
    dispatching_ = false;
}

// ---- misc

bool WorldImpl::bounds_of(const ColliderState& s, Bounds& out) const {
    const btCollisionShape* shape = s.shape.get();
    if (!shape) return false;
    bool placed = (s.body && s.body->body) || s.in_world;
    if (!placed) return false;
    btVector3 mn, mx;
    shape->getAabb(collider_world(s), mn, mx);
    out = {from_bt(mn), from_bt(mx)};
    return true;
}

Vec3 WorldImpl::gravity() const { return from_bt(world_->getGravity()); }

void WorldImpl::set_gravity(Vec3 g) {
    world_->setGravity(to_bt(g));
    for (BodyState* b : bodies_)
        if (b->in_world && !b->kinematic && b->owner->use_gravity()) {
            b->body->setGravity(to_bt(g));
            b->body->activate(true);
        }
}

PhysicsWorld::Stats WorldImpl::stats() const {
    PhysicsWorld::Stats s;
    s.bodies = static_cast<int>(bodies_.size());
    s.colliders = static_cast<int>(colliders_.size());
    s.joints = static_cast<int>(joints_.size());
    s.touching_pairs = static_cast<int>(pairs_.size());
    s.steps = steps_;
    return s;
}

}  // namespace physics::detail

// ---- PhysicsWorld

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene), impl_(std::make_unique<physics::detail::WorldImpl>(*this)) {}

namespace {
// The last world active_world() found, so queries skip the scene's system lookup. A world
// clears it when it goes; a scene at a recycled address is looked up again.
struct ActiveCache {
    const Scene* scene = nullptr;
    PhysicsWorld* world = nullptr;
};
ActiveCache g_active;
}  // namespace

PhysicsWorld::~PhysicsWorld() {
    if (g_active.world == this) g_active = {};
}

void PhysicsWorld::fixed_step(float dt) { impl_->step(dt); }
void PhysicsWorld::after_fixed_step() { impl_->dispatch(); }
Vec3 PhysicsWorld::gravity() const { return impl_->gravity(); }
void PhysicsWorld::set_gravity(Vec3 g) { impl_->set_gravity(g); }
void PhysicsWorld::sync() { impl_->sync(false, 0.0f); }
PhysicsWorld::Stats PhysicsWorld::stats() const { return impl_->stats(); }
btDiscreteDynamicsWorld& PhysicsWorld::bullet() { return impl_->bullet(); }

namespace physics {

PhysicsWorld& world_of(GameObject& go) {
    Scene* s = go.scene();
    if (!s) s = &Engine::current().target_scene();
    return s->system<PhysicsWorld>();
}

PhysicsWorld* active_world() {
    Engine* e = Engine::current_or_null();
    if (!e) return nullptr;
    Scene& scene = e->active_scene();
    if (g_active.world && g_active.scene == &scene) return g_active.world;
    PhysicsWorld* w = scene.find_system<PhysicsWorld>();
    if (w) g_active = {&scene, w};
    return w;
}

}  // namespace physics

}  // namespace engine

// The physics world: the Bullet world and its filters, lookups from Bullet objects to records,
// and the PhysicsWorld face. Shapes, bodies, joints, the step and the pairs have their own files.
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

bool child_pair_filter(const btCollisionShape* s0, const btCollisionShape* s1) {
    const ColliderState* a = WorldImpl::collider_of_shape(s0);
    const ColliderState* b = WorldImpl::collider_of_shape(s1);
    if (!a || !b) return true;
    return layers_collide(a->layer, b->layer);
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

// Bounds, kinematic velocities: Bullet walks every collision object of the city each step for
// these. Only awake dynamic bodies move inside the step; everything else (kinematic bodies,
// triggers, static colliders) moves only when sync or write_back places it, and both refresh
// the bounds of what they place. Bounds are therefore refreshed for awake dynamic bodies only,
// and kinematic velocities saved from the bodies list, not the list of every object.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void updateAabbs() override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isActive() && !body->isKinematicObject()) updateSingleAabb(body);
        }
    }

protected:
    void saveKinematicState(btScalar dt) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
                body->saveKinematicState(dt);
        }
    }
};

WorldImpl::WorldImpl() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<Dispatcher>(config_.get(), this);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    filter_ = std::make_unique<FilterCallback>(this);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                             config_.get());
    world_->setGravity(btVector3(0, -9.81f, 0));
    // Not every object's bounds each step (DynamicsWorld::updateAabbs says which).
    world_->setForceUpdateAllAabbs(false);
    // Compound children filter by their own collider's layer.
    gCompoundChildShapePairCallback = &child_pair_filter;
    gCompoundCompoundChildShapePairCallback = &child_pair_filter;
    matrix_revision_ = layer_matrix_revision();
    Transform::write_log_readers(1);
}

WorldImpl::~WorldImpl() {
    Transform::write_log_readers(-1);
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

std::uint32_t WorldImpl::collides_of(const btCollisionObject* o) const {
    if (o->getUserIndex() == kBodyObject)
        return static_cast<const BodyState*>(o->getUserPointer())->collides;
    if (o->getUserIndex() == kColliderObject)
        return collision_mask_of(static_cast<const ColliderState*>(o->getUserPointer())->layer);
    return layers::kAll;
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
    : scene_(scene), impl_(std::make_unique<physics::detail::WorldImpl>()) {}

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

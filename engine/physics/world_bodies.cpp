// The physics world's rigid bodies: registration, the Bullet body built from a Rigidbody and
// its colliders, and the quarantine of bodies that went non-finite.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/detail/convert.h"
#include "engine/physics/detail/world_helpers.h"
#include "engine/physics/detail/world_impl.h"

namespace engine::physics::detail {

namespace {

int depth_of(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

}  // namespace

// Only registers the body and queues it in dirty_bodies_; the Bullet body is made later, in
// rebuild_body. The state is owned by the world and deleted in remove_body.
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
    tracked_stale_ = true;
    structure_dirty_ = true;
}

void WorldImpl::remove_body(Rigidbody& rb) {
    BodyState* b = rb.physics_state();
    if (!b) return;
    // Constraints hold references to the Bullet body, so they go before anything else is torn
    // down.
    remove_joints_of(*b);
    std::vector<ColliderState*> members = b->solids;
    members.insert(members.end(), b->triggers.begin(), b->triggers.end());
    for (ColliderState* s : members) {
        detach(*s);
        collider_moved_in_hierarchy(*s);
    }
    remove_body_object(*b);
    erase_value(dirty_bodies_, b);
    // Swap removal: with four bodies and index 1 removed, the body in slot 3 moves to slot 1 and
    // takes that index. This breaks the order, hence the flag below.
    BodyState* last = bodies_.back();
    bodies_[b->index] = last;
    last->index = b->index;
    bodies_.pop_back();
    rb.internal_set_state(nullptr);
    delete b;
    bodies_order_dirty_ = true;
    joints_dirty_ = true;
    tracked_stale_ = true;
    structure_dirty_ = true;
}

// Marks the body instead of rebuilding at once; the search keeps it in the list a single time, so
// several setter calls cost one rebuild.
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
    // A new parent can change the world scale, which the centre-of-mass offset is built from.
    body_changed(b);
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

// Takes the body and its triggers out of the world but keeps the Bullet body for later; in_world
// stops it from being removed twice.
void WorldImpl::remove_body_object(BodyState& b) {
    if (b.in_world) world_->removeRigidBody(b.body.get());
    b.in_world = false;
    for (ColliderState* t : b.triggers) remove_collider_object(*t);
}

void WorldImpl::add_body_object(BodyState& b) {
    world_->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Has to follow addRigidBody, which can hand a dynamic body the world's gravity.
    if (!b.owner->use_gravity() && !b.kinematic) b.body->setGravity(btVector3(0, 0, 0));
    b.in_world = true;
    for (ColliderState* t : b.triggers)
        if (t->shape) add_collider_object(*t);
}

// Rebuilds in place: the btRigidBody is reused after the first build, so a dynamic body keeps its
// velocity and joint constraints keep valid references.
void WorldImpl::rebuild_body(BodyState& b) {
    b.rebuild = false;
    lists_stale_ = true;
    Rigidbody& rb = *b.owner;
    // Out of the world first, as Bullet's cached contacts and broad-phase entry belong to the old
    // shape.
    remove_body_object(b);
    b.scale = rb.transform().lossy_scale();
    // Metres in the body's frame: centre (0, 0.5, 0) at scale 2 becomes (0, 1, 0).
    b.com_offset = scale(rb.center_of_mass(), b.scale);
    btTransform pose = body_pose_from_transform(b);

    std::sort(b.solids.begin(), b.solids.end(),
              [](const ColliderState* x, const ColliderState* y) { return x->serial < y->serial; });
    // Held until the function ends, because the Bullet body still points at the old compound until
    // setCollisionShape. The move also leaves b.compound null, which the shape choice below relies
    // on.
    std::unique_ptr<btCompoundShape> old = std::move(b.compound);
    int children = 0;
    ColliderState* only = nullptr;
    for (ColliderState* s : b.solids)
        if (s->shape) {
            ++children;
            only = s;
        }
    // One collider on the body's own object, centred where the body's centre of mass is (a
    // ragdoll limb's is its collider's middle): the body holds the collider's shape itself
    // (its pose is the body's), which spares Bullet the compound's per-pair child walk. A
    // second collider, or a centre away from the centre of mass, brings the compound back at
    // the rebuild these changes cause.
    const bool direct = children == 1 && only->transform == b.transform &&
                        collider_centre(*only->owner).exactly(rb.center_of_mass());
    if (direct) {
        only->local = btTransform::getIdentity();
        only->synced = Transform::current_stamp();
    } else if (children > 0) {
        b.compound = std::make_unique<btCompoundShape>(true, children);
        for (ColliderState* s : b.solids) {
            if (!s->shape) continue;
            // Child poses are relative to the body: with no rotation, a body at x 3 and a collider
            // at x 5 give 2.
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
    b.shapeless = shape == b.empty.get() &&
                  std::none_of(b.triggers.begin(), b.triggers.end(),
                               [](const ColliderState* t) { return t->shape != nullptr; });
    // Mass zero is Bullet's infinite mass, so contacts cannot push a kinematic body.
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
            // With no shape to measure, a nominal inertia lets the body turn; zero would lock its
            // rotation.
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
    // setMassProps marks a zero-mass body static, so that flag is cleared along with the old
    // kinematic one before the right one is set.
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
    // The world inertia depends on the rotation, so this follows the pose.
    body.updateInertiaTensor();
    RigidbodyConstraints c = rb.constraints();
    body.setLinearFactor(btVector3(has(c, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
                                   has(c, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
                                   has(c, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f));
    body.setAngularFactor(btVector3(has(c, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
                                    has(c, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
                                    has(c, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f));
    // Bullet's damping is the fraction lost per second: 0.05 leaves 95% after one second. The
    // component keeps an out-of-range value; it is clamped here.
    body.setDamping(std::clamp(rb.drag(), 0.0f, 1.0f), std::clamp(rb.angular_drag(), 0.0f, 1.0f));
    body.setSleepingThresholds(0.2f, 0.2f);
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    if (b.kinematic) {
        // Kept from falling asleep so that its moves are simulated; velocity left from a dynamic
        // spell is cleared.
        body.forceActivationState(DISABLE_DEACTIVATION);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        // Forced, because setActivationState cannot leave DISABLE_DEACTIVATION, and a body that
        // was kinematic would never sleep again.
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
        // Taking the request clears it, so a later rebuild does not put the body to sleep again.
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
    // The rebuild may have switched kinematic, and sync_joints enables constraints by it.
    joints_dirty_ = true;
}

void WorldImpl::quarantine(BodyState& b) {
    if (!b.logged_nonfinite) {
        b.logged_nonfinite = true;
        log::warning("physics: the body of '" + b.owner->game_object()->name() +
                     "' went non-finite and is taken out of the simulation");
    }
    // Joints go first, so non-finite values cannot reach the connected bodies through them.
    remove_joints_of(b);
    remove_body_object(b);
    b.quarantined = true;
    if (b.body) {
        // Cleared so the body is at rest if it returns; push and turn velocity are Bullet's
        // separate penetration correction.
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.body->setPushVelocity(btVector3(0, 0, 0));
        b.body->setTurnVelocity(btVector3(0, 0, 0));
        b.body->clearForces();
    }
}

}  // namespace engine::physics::detail

// The physics world's colliders: registration, which body a collider belongs to, and the
// Bullet shapes and objects built from them.
#include <algorithm>
#include <cmath>

#include "engine/physics/detail/convert.h"
#include "engine/physics/detail/world_helpers.h"
#include "engine/physics/detail/world_impl.h"

namespace engine::physics::detail {

// ---- registration

void WorldImpl::add_collider(Collider& c) {
    // The world owns this through a raw pointer until remove_collider deletes it. Attachment and
    // shape are left to rebuild_structure, which works through dirty_colliders_.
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
    tracked_stale_ = true;
    structure_dirty_ = true;
}

// The order matters: pairs end while the collider is still attached, so exits can name its body,
// and the object leaves the Bullet world before the state holding it and its shape is deleted, as
// Bullet keeps plain pointers to both.
void WorldImpl::remove_collider(Collider& c) {
    ColliderState* s = c.physics_state();
    if (!s) return;
    end_pairs_of(*s);
    detach(*s);
    remove_collider_object(*s);
    erase_value(dirty_colliders_, s);
    erase_value(nested_statics_, s);
    statics_stale_ = true;
    // The last entry fills the gap: of five colliders, removing index 1 moves index 4 there. When
    // s is itself the last, it is written over itself and popped.
    ColliderState* last = colliders_.back();
    colliders_[s->index] = last;
    last->index = s->index;
    colliders_.pop_back();
    c.internal_set_state(nullptr);
    delete s;
    tracked_stale_ = true;
    structure_dirty_ = true;
}

void WorldImpl::collider_changed(ColliderState& s) {
    // A change between solid and trigger ends the current pairs, since they began under the old
    // role. reattach then makes resolve_attachment file the collider in the other list of its
    // body.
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
    // Forced, since a plain activate leaves static and kinematic objects as they are, and Bullet
    // skips a pair when both sides are asleep.
    o->activate(true);
}

void WorldImpl::detach(ColliderState& s) {
    if (!s.body) return;
    BodyState* b = s.body;
    // Both lists are searched because collider_changed flips s.trigger before calling here, so the
    // flag may no longer tell which list holds s.
    erase_value(b->solids, &s);
    erase_value(b->triggers, &s);
    s.body = nullptr;
    body_changed(*b);
}

void WorldImpl::resolve_attachment(ColliderState& s) {
    BodyState* found = nullptr;
    // Mesh colliders get no body, whatever is above them. For the others the nearest registered
    // body wins: a box below an arm with a body, below a character with another, goes to the arm.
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

btTransform WorldImpl::collider_world(const ColliderState& s) const {
    if (s.body && s.body->body) return s.body->body->getWorldTransform() * s.local;
    if (s.object) return s.object->getWorldTransform();
    return collider_pose_from_transform(*s.owner);
}

void WorldImpl::build_shape(ColliderState& s) {
    // The mesh shape reads from mesh_array, which in turn points into the vectors in s, so the
    // shape is freed first.
    s.shape.reset();
    s.mesh_array.reset();
    // Absolute, so mirroring keeps sizes positive. sync compares s.scale with the current scale to
    // decide whether the shape must be built again.
    Vec3 sc = abs3(s.owner->transform().lossy_scale());
    s.scale = sc;
    const float kMin = 1e-4f;
    switch (s.owner->shape_kind()) {
    case ColliderShape::Box: {
        auto& c = static_cast<const BoxCollider&>(*s.owner);
        // Half extents: size (2, 1, 0) at scale (1, 3, 1) gives (1, 1.5, 0), and the flat side is
        // then raised to kMin.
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
        // Bullet's capsule height leaves out the round caps. Radius 0.5 and height 2 along y at
        // scale (2, 3, 1) give r = 1, h = 6 and cyl = 4. With h below 2r, cyl is 0 and the shape
        // is a ball of radius r.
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
        // One index out of range leaves the collider without a shape, and add_collider_object then
        // puts nothing in the world.
        for (int i : ix) ok = ok && i >= 0 && static_cast<std::size_t>(i) < v.size();
        if (!ok) break;
        s.mesh_vertices.clear();
        s.mesh_vertices.reserve(v.size() * 3);
        for (Vec3 p : v) {
            // The scale keeps its sign here, unlike the sizes above, so a mirrored mesh is
            // mirrored in physics too.
            Vec3 q = scale(p, c.transform().lossy_scale());
            s.mesh_vertices.push_back(q.x);
            s.mesh_vertices.push_back(q.y);
            s.mesh_vertices.push_back(q.z);
        }
        s.mesh_indices.assign(ix.begin(), ix.begin() + tris * 3);
        // Bullet keeps these pointers without copying the data, so both vectors must stay
        // unchanged while the shape lives.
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
    // rebuild_collider returns early for the solids of a body, so a body here means a trigger:
    // kinematic, because sync and write_back move it along with the body.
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
    // The pose was read just now, so the next walk leaves the collider alone unless its transform
    // or an ancestor is written later.
    s.synced = Transform::current_stamp();
}

void WorldImpl::rebuild_collider(ColliderState& s) {
    s.rebuild = false;
    // Out of the world first, because build_shape frees the shape the object still points to.
    remove_collider_object(s);
    build_shape(s);
    if (s.body) {
        // Local pose in the body's frame, from the transforms.
        btTransform bp = body_pose_from_transform(*s.body);
        // With no rotation, a body at (10, 0, 0) and a collider at (12, 1, 0) give the local
        // offset (2, 1, 0).
        s.local = bp.inverse() * collider_pose_from_transform(*s.owner);
        s.synced = Transform::current_stamp();
        if (!s.trigger) {
            // A solid gets no object of its own; its body has to take up the new shape and local
            // pose.
            body_changed(*s.body);
            return;
        }
        if (!s.body->in_world) return;
    }
    add_collider_object(s);
}

}  // namespace engine::physics::detail

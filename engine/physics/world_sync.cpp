// The physics world's step: the sync that brings Bullet in line with the transforms, the Bullet
// step itself and the write-back of dynamic bodies to their transforms.
#include <algorithm>
#include <cmath>

#include "engine/physics/detail/convert.h"
#include "engine/physics/detail/world_helpers.h"
#include "engine/physics/detail/world_impl.h"

namespace engine::physics::detail {

namespace {

// Stamp of the latest write between `t` (included) and `stop` (excluded).
std::uint64_t chain_stamp(const Transform* t, const Transform* stop) {
    std::uint64_t s = 0;
    for (; t && t != stop; t = t->parent()) s = std::max(s, t->stamp());
    return s;
}

// A kinematic body with no collider on (an animated ragdoll limb) is out of every query and
// contact, and nothing moves it but its transform: its pose is left until it gets a collider
// again, whose rebuild places it. This spares the walk up its bone chain.
bool left_alone(const BodyState& b) {
    return b.shapeless && b.kinematic && b.in_world && !b.quarantined && !b.has_move_position &&
           !b.has_move_rotation;
}

// No scale anywhere from `t` up: its world placement is a plain rotation and offset.
bool unscaled_chain(const Transform* t) {
    for (; t; t = t->parent())
        if (!t->local_scale().exactly(Vec3{1, 1, 1})) return false;
    return true;
}

}  // namespace

// ---- sync
//
// The fast path ("only written"). Transform writes bump one global stamp, and each record keeps
// the stamp it was last synced at. After a sync every transform agrees with Bullet. If the only
// writes since then are write_back's own, made from a clean state (nothing written and no
// structure change since the sync before the step), then every root body already agrees (its
// transform was just written from its Bullet pose) and so does every root static collider
// (write_back writes body transforms only, and a collider below a body belongs to it, so no
// static collider hangs below a root body except mesh colliders, which are nested). What can be
// out of line is only what sits below a body that write_back moved: nested bodies, nested
// static colliders and the triggers of bodies. So the walk skips root bodies (except for their
// kinematic targets and triggers on a fixed step) and visits only the nested statics listed by
// the last full walk. Those lists and the bodies' root flags hold as long as nothing was added,
// removed, rebuilt or moved in the hierarchy: each of these marks the structure dirty or the
// lists stale and forces the next walk to be a full one, as does any write that is not
// write_back's (the stamp then moves past writeback_to_).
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
    if (!fixed_step && sync_written()) return;
    if (tracked_stale_) track_records();
    // No writes since the last sync, or only write_back's own: root bodies were written in
    // place (or not at all) and root static colliders cannot have moved.
    const std::uint64_t now = Transform::current_stamp();
    const bool only_written =
        !structure_dirty_ && !lists_stale_ && dirty_colliders_.empty() && dirty_bodies_.empty() &&
        !joints_dirty_ &&
        (now == last_sync_stamp_ ||
         (writeback_to_ != 0 && last_sync_stamp_ == writeback_from_ && now == writeback_to_));
    writeback_from_ = writeback_to_ = 0;

    rebuild_structure();

    // Poses.
    const bool lists_were_stale = lists_stale_;
    if (!only_written) lists_stale_ = false;
    for (BodyState* b : bodies_) {
        // Root bodies in the only-written case: nothing of theirs can have moved.
        const bool skip = only_written && b->root;
        if (skip && !fixed_step) continue;
        sync_pose(b, skip, only_written, fixed_step, dt);
    }
    // Static colliders (only the nested ones when only write_back wrote). Every one's
    // transform is watched, so while no watched transform was written since the last walk
    // none of them can have moved, and the walk (and the list of nested ones it keeps) is
    // skipped: game code writes transforms and queries between the writes many times a frame.
    bool walk_statics = lists_were_stale || Transform::watched_stamp() > statics_walked_at_;
    if (statics_stale_) {
        statics_stale_ = false;
        statics_.clear();
        for (ColliderState* s : colliders_)
            if (!s->body && s->in_world) {
                statics_.push_back({s->transform, s, s->synced});
                s->transform->watch_writes();
            }
        walk_statics = true;
    }
    if (walk_statics) statics_walked_at_ = Transform::current_stamp();
    if (!walk_statics) {
        // Nothing watched was written: every static collider is where it was.
    } else if (only_written) {
        for (std::size_t i = 0; i < nested_statics_.size(); ++i) {
            ColliderState* s = nested_statics_[i];
            if (s->body || !s->in_world) continue;
            if (s->transform->hierarchy_stamp() <= s->synced) continue;
            sync_static(*s);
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
            if (stamp > s->synced) sync_static(*s);
            e.synced = s->synced;
        }
    }
    // Rebuilds found while walking poses.
    if (!dirty_colliders_.empty() || !dirty_bodies_.empty()) rebuild_structure();
    last_sync_stamp_ = Transform::current_stamp();
    read_write_log();
}

void WorldImpl::sync_static(ColliderState& s) {
    s.synced = Transform::current_stamp();
    if (!(abs3(s.transform->lossy_scale()) == s.scale)) {
        rebuild_collider(s);
        return;
    }
    s.object->setWorldTransform(collider_pose_from_transform(*s.owner));
    world_->updateSingleAabb(s.object.get());
}

// The records by transform, and every transform that holds one tracked, so that from the
// next sync on each write to them (or to an ancestor) lands in the write log.
void WorldImpl::track_records() {
    tracked_.clear();
    for (BodyState* b : bodies_) {
        tracked_[b->transform].bodies.push_back(b);
        b->transform->track_writes();
    }
    for (ColliderState* s : colliders_) {
        tracked_[s->transform].colliders.push_back(s);
        s->transform->track_writes();
    }
    tracked_stale_ = false;
}

void WorldImpl::read_write_log() {
    log_read_ = Transform::write_log_end();
    log_valid_ = !tracked_stale_;
    Transform::write_log_read_to(log_read_);
}

// The query-time sync after a few writes: only the records on or below a transform written
// since the last sync can be out of line, and the write log names those transforms. Each
// record is brought in line as the whole walk would (same checks, same order: by index), so
// the whole walk would then find nothing to do. False, with nothing done, when the log cannot
// tell: a structure change is waiting, the records changed since they were tracked, or the
// log dropped entries this world had not read.
bool WorldImpl::sync_written() {
    if (!log_valid_ || tracked_stale_ || structure_dirty_ || lists_stale_ || statics_stale_ ||
        joints_dirty_ || !dirty_colliders_.empty() || !dirty_bodies_.empty())
        return false;
    Transform* const* it = nullptr;
    Transform* const* end = nullptr;
    if (!Transform::write_log_from(log_read_, it, end)) return false;
    const std::uint64_t mark = ++visit_mark_;
    visit_bodies_.clear();
    visit_statics_.clear();
    for (; it != end; ++it) {
        if (!*it) continue;  // destroyed since
        visit_stack_.push_back(*it);
        while (!visit_stack_.empty()) {
            const Transform* t = visit_stack_.back();
            visit_stack_.pop_back();
            if (auto f = tracked_.find(t); f != tracked_.end()) {
                for (BodyState* b : f->second.bodies)
                    if (b->visited != mark && !left_alone(*b)) {
                        b->visited = mark;
                        visit_bodies_.push_back(b);
                    }
                for (ColliderState* s : f->second.colliders) {
                    if (BodyState* b = s->body) {
                        if (b->visited != mark && !left_alone(*b)) {
                            b->visited = mark;
                            visit_bodies_.push_back(b);
                        }
                    } else if (s->visited != mark) {
                        s->visited = mark;
                        visit_statics_.push_back(s);
                    }
                }
            }
            // A child written too has an entry of its own further on: its part is seen there.
            if (!t->tracks_writes_below()) continue;
            for (Transform* c : t->children())
                if (c->tracks_writes() && c->write_log_entry() <= log_read_) visit_stack_.push_back(c);
        }
    }
    std::sort(visit_bodies_.begin(), visit_bodies_.end(),
              [](const BodyState* a, const BodyState* b) { return a->index < b->index; });
    for (BodyState* b : visit_bodies_) sync_pose(b, false, false, false, 0.0f);
    std::sort(visit_statics_.begin(), visit_statics_.end(),
              [](const ColliderState* a, const ColliderState* b) { return a->index < b->index; });
    for (ColliderState* s : visit_statics_) {
        if (s->body || !s->in_world) continue;
        if (s->transform->hierarchy_stamp() <= s->synced) continue;
        sync_static(*s);
    }
    // Every written static collider is in line: the whole walk over them has nothing to find.
    if (!statics_stale_ && !lists_stale_) statics_walked_at_ = Transform::current_stamp();
    writeback_from_ = writeback_to_ = 0;
    if (!dirty_colliders_.empty() || !dirty_bodies_.empty()) rebuild_structure();
    last_sync_stamp_ = Transform::current_stamp();
    read_write_log();
    return true;
}

// One body brought in line with its transform (and, on a fixed step, with its kinematic
// target); `skip` leaves a root body of the only-written case alone but for its target.
void WorldImpl::sync_pose(BodyState* b, bool skip, bool only_written, bool fixed_step, float dt) {
    bool moved = false;
    const Transform* tp = nullptr;
    if (!skip) {
        tp = b->transform;
        if (!only_written) b->root = tp->parent() == nullptr;
    }
    if (left_alone(*b)) return;
    if (!skip) moved = tp->hierarchy_stamp() > b->synced;
    if (b->quarantined) {
        if (skip) return;
        if (!moved) return;
        btTransform pose = body_pose_from_transform(*b);
        b->synced = Transform::current_stamp();
        if (!finite(pose.getOrigin())) return;
        b->quarantined = false;
        b->body->clearForces();
        b->body->setLinearVelocity(btVector3(0, 0, 0));
        b->body->setAngularVelocity(btVector3(0, 0, 0));
        b->body->setWorldTransform(pose);
        rebuild_body(*b);
        sync_joints();
        return;
    }
    if (!b->in_world) return;
    btRigidBody& body = *b->body;
    if (moved) {
        if (!(abs3(tp->lossy_scale()) == abs3(b->scale))) {
            for (ColliderState* s : b->solids) build_shape(*s);
            for (ColliderState* s : b->triggers) build_shape(*s);
            rebuild_body(*b);
        }
        if (!place_body(*b)) return;
    }
    bool driven = false;
    if (b->kinematic && fixed_step) {
        btTransform target = body.getWorldTransform();
        driven = b->has_move_position || b->has_move_rotation;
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
        // Triggers follow the body where sync placed it; a dynamic body's were placed by
        // write_back after it last moved.
        if ((moved || driven) && s->in_world) {
            s->object->setWorldTransform(body.getWorldTransform() * s->local);
            world_->updateSingleAabb(s->object.get());
        }
    }
}

// The body placed where its transform says; false (and quarantined) when that is not finite.
bool WorldImpl::place_body(BodyState& b) {
    btTransform pose = body_pose_from_transform(b);
    b.synced = Transform::current_stamp();
    if (!finite(pose.getOrigin())) {
        quarantine(b);
        return false;
    }
    btRigidBody& body = *b.body;
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    if (!b.kinematic) body.activate(true);
    world_->updateSingleAabb(&body);
    return true;
}

// What a body's own reads and writes need: its pose in line with its transform. Game code
// reads a body (its velocity, its position) between writes to other transforms many times a
// frame, and a whole sync each time would walk every body and static collider of the city.
// Anything beyond a plain move of this body's chain (a structure change, a new scale, a
// quarantine, a changed layer matrix) takes the whole sync. Only the body's own record moves
// forward, so the next whole sync still brings everything else in line.
void WorldImpl::sync_body(BodyState& b) {
    if (structure_dirty_ || lists_stale_ || !dirty_colliders_.empty() || !dirty_bodies_.empty() ||
        joints_dirty_ || layer_matrix_revision() != matrix_revision_ || b.quarantined) {
        sync(false, 0.0f);
        return;
    }
    if (Transform::current_stamp() == last_sync_stamp_ || !b.in_world) return;
    // As in the whole sync: an animated limb with no collider on is left where it is.
    if (b.shapeless && b.kinematic && !b.has_move_position && !b.has_move_rotation) return;
    const Transform& t = *b.transform;
    if (t.hierarchy_stamp() <= b.synced) return;
    if (!(abs3(t.lossy_scale()) == abs3(b.scale))) {
        sync(false, 0.0f);
        return;
    }
    if (!place_body(b)) return;
    // Its triggers ride along (a later whole sync sees the body in line and leaves them).
    for (ColliderState* s : b.triggers) {
        if (!s->in_world) continue;
        const Transform& ct = *s->transform;
        if (&ct != &t && chain_stamp(&ct, &t) > s->synced) {
            s->synced = Transform::current_stamp();
            s->local = body_pose_from_transform(b).inverse() * collider_pose_from_transform(*s->owner);
        }
        s->object->setWorldTransform(b.body->getWorldTransform() * s->local);
        world_->updateSingleAabb(s->object.get());
    }
}

// Attachments, shapes, bodies, joints: colliders first, since rebuilding one marks its body.
void WorldImpl::rebuild_structure() {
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
}

// ---- step

void WorldImpl::step(float dt) {
    if (!(dt > 0.0f)) return;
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
            // (ragdoll limbs sit deep below their character), and from the parent's world
            // placement, kept by the transform, when no scale lies on the way up.
            const Quat parent_rotation = parent->rotation();
            Quat q = same_hemisphere(from_bt(w.getRotation()), parent_rotation * t.local_rotation());
            const Vec3 world = from_bt(w.getOrigin()) - q * b->com_offset;
            t.set_local_position(unscaled_chain(parent) ? parent_rotation.inverse() * (world - parent->position())
                                                        : parent->inverse_transform_point(world));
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

}  // namespace engine::physics::detail

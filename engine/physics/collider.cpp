/*
 * Connects collider components to the physics world through one pointer, state_, which is null
 * while the collider is in no world. Enabling adds the collider to its world, and disabling or
 * destroying it takes it out. Setters store the new value first and then notify the world, if
 * there is one, so values set earlier are simply kept in the component. Reads that depend on moved
 * transforms or a changed hierarchy sync the world before answering.
 */
#include "engine/physics/collider.h"

#include <atomic>

#include "engine/core/game_object.h"
#include "engine/physics/detail/world_impl.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {
std::uint64_t next_serial() {
    static std::uint64_t counter = 0;
    return ++counter;
}
}  // namespace

Collider::Collider() : serial_(next_serial()) {}

// A copy gets its own serial and no world state, so it has to be enabled to join a world itself.
Collider::Collider(const Collider& o)
    : Behaviour(o), is_trigger_(o.is_trigger_), serial_(next_serial()), state_(nullptr) {}

Collider::~Collider() {
    if (state_) state_->world->remove_collider(*this);
}

void Collider::set_trigger(bool trigger) {
    if (trigger == is_trigger_) return;
    is_trigger_ = trigger;
    if (state_) state_->world->collider_changed(*state_);
}

void Collider::shape_changed() {
    if (state_) state_->world->collider_changed(*state_);
}

// Outside a world the result is a box of zero size at the object's position, or at the origin
// without an object.
physics::Bounds Collider::bounds() const {
    physics::Bounds b;
    if (state_) {
        state_->world->sync(false, 0.0f);
        // The state is tested again in case the sync changed it.
        if (state_ && state_->world->bounds_of(*state_, b)) return b;
    }
    Vec3 p = game_object() ? transform().position() : Vec3{};
    return {p, p};
}

Rigidbody* Collider::attached_rigidbody() const {
    if (!state_) return nullptr;
    // Syncs only when a reattachment is pending, so ordinary calls stay cheap.
    if (state_->reattach) state_->world->sync(false, 0.0f);
    return state_ && state_->body ? state_->body->owner : nullptr;
}

void Collider::on_enable() {
    // The guard keeps a collider that already has state from being added twice.
    if (!state_) physics::world_of(*game_object()).impl().add_collider(*this);
}

void Collider::on_disable() {
    if (state_) state_->world->remove_collider(*this);
}

void Collider::on_layer_changed() {
    if (state_) state_->world->layer_changed(*state_);
}

void Collider::on_parent_changed() {
    if (state_) state_->world->collider_moved_in_hierarchy(*state_);
}

void BoxCollider::set_center(Vec3 c) {
    // An exact comparison lets even the smallest real change through, while rewriting the same
    // value leaves the world alone.
    if (c.exactly(center_)) return;
    center_ = c;
    shape_changed();
}
void BoxCollider::set_size(Vec3 s) {
    if (s.exactly(size_)) return;
    size_ = s;
    shape_changed();
}

void SphereCollider::set_center(Vec3 c) {
    if (c.exactly(center_)) return;
    center_ = c;
    shape_changed();
}
void SphereCollider::set_radius(float r) {
    if (r == radius_) return;
    radius_ = r;
    shape_changed();
}

void CapsuleCollider::set_center(Vec3 c) {
    if (c.exactly(center_)) return;
    center_ = c;
    shape_changed();
}
void CapsuleCollider::set_radius(float r) {
    if (r == radius_) return;
    radius_ = r;
    shape_changed();
}
void CapsuleCollider::set_height(float h) {
    if (h == height_) return;
    height_ = h;
    shape_changed();
}
void CapsuleCollider::set_direction(Axis a) {
    if (a == direction_) return;
    direction_ = a;
    shape_changed();
}

// Unlike the other setters this one compares nothing, so each call notifies the world, even with
// identical data.
void MeshCollider::set_mesh(std::vector<Vec3> vertices, std::vector<int> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    shape_changed();
}

NIMBUS_REGISTER(Collider) { t.field("is_trigger", &Collider::is_trigger_); }
NIMBUS_REGISTER(BoxCollider) {
    t.field("center", &BoxCollider::center_).field("size", &BoxCollider::size_);
}
NIMBUS_REGISTER(SphereCollider) {
    t.field("center", &SphereCollider::center_).field("radius", &SphereCollider::radius_);
}
NIMBUS_REGISTER(CapsuleCollider) {
    t.field("center", &CapsuleCollider::center_)
        .field("radius", &CapsuleCollider::radius_)
        .field("height", &CapsuleCollider::height_)
        .field("direction", &CapsuleCollider::direction_);
}
NIMBUS_REGISTER(MeshCollider) {}

}  // namespace engine

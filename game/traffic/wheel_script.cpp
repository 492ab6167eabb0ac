/*
 * Measures how far the ground lies below a wheel, reports contact to the car and moves the wheel
 * mesh to match. Start-up must come first, because it sets the rest position, radius and travel
 * that the later steps use. In update the first wheel of a group to run casts for its siblings too
 * and stamps their results with the frame number, so they skip the cast. The late update then
 * reads the stored distance to place, steer and spin the mesh.
 */
#include "game/traffic/wheel_script.h"

#include <algorithm>
#include <vector>

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/traffic/main_car_ai_script.h"

NIMBUS_REGISTER(wheel_script) {
    using W = wheel_script;
    t.field("body_and_wheel_meshes", &W::body_and_wheel_meshes)
        .field("turnObj", &W::turnObj)
        .field("wheelObj", &W::wheelObj)
        .field("frontTire", &W::frontTire)
        .field("wheelHangDistance", &W::wheelHangDistance)
        .field("suspensionRange", &W::suspensionRange)
        .field("radius", &W::radius)
        .field("goalPos", &W::goalPos)
        .field("WheelstartPos", &W::WheelstartPos)
        .field("touchGround", &W::touchGround);
    t.method("setTouchGround", &W::setTouchGround);
}

void wheel_script::start() {
    if (engine::GameObject* m = wheelObj.get()) WheelstartPos = m->transform().local_position();
    if (auto* s = get_component<engine::SphereCollider>()) radius = s->radius();
    touchGround = false;
    // Needs the radius read just above: a radius of 0.3 with a factor of 1 gives a travel of 0.1.
    suspensionRange = radius / 3 * wheelHangDistance;
}

main_car_ai_script* wheel_script::car() const {
    engine::GameObject* b = body_and_wheel_meshes.get();
    return b ? b->get_component<main_car_ai_script>() : nullptr;
}

void wheel_script::cast_rays() {
    static thread_local std::vector<wheel_script*> wheels;
    static thread_local std::vector<engine::physics::Ray> rays;
    static thread_local std::vector<engine::physics::RaycastHit> hits;
    wheels.clear();
    if (const engine::Transform* parent = transform().parent()) {
        for (const engine::Transform* c : parent->children())
            if (auto* w = c->game_object()->get_component<wheel_script>(); w && w->is_active_and_enabled())
                wheels.push_back(w);
    }
    // A wheel without a parent is not in the sibling list, so it is added here; otherwise its own
    // result would stay stale.
    if (std::find(wheels.begin(), wheels.end(), this) == wheels.end()) wheels.push_back(this);
    rays.clear();
    for (const wheel_script* w : wheels) {
        const engine::Transform& t = w->transform();
        // A little past the end of the travel, so ground right at its end still counts.
        const float reach = w->radius + std::max(w->suspensionRange, 0.0f);
        // The ray starts at the wheel's centre, so it has to cover the radius as well as the
        // travel: 0.3 plus 0.1 gives 0.414 with the margin.
        rays.push_back({t.position(), -t.up(), reach * 1.01f + 0.01f});
    }
    hits.resize(rays.size());
    // Trigger volumes (path nodes, door areas) are not ground.
    engine::physics::raycast_batch(rays, hits, engine::layers::kAll, engine::physics::Triggers::Ignore);
    const std::uint64_t frame = engine::time::frame_count();
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        wheel_script& w = *wheels[i];
        w.ray_frame_ = frame;
        w.ray_hit_ = hits[i].collider != nullptr;
        // Taking off the radius turns the distance from the centre into the gap under the tyre: a
        // hit at 0.35 with a radius of 0.3 leaves 0.05. Ground closer than the radius gives a
        // negative gap.
        w.hang_ = w.ray_hit_ ? hits[i].distance - w.radius : 10;
    }
}

void wheel_script::update() {
    if (ray_frame_ != engine::time::frame_count()) cast_rays();
    // A hit alone is not contact, since the ray runs past the travel: with a travel of 0.1, a gap
    // of 0.112 is a hit but not a touch.
    const bool touching = ray_hit_ && suspensionRange >= hang_;
    if (touching != touchGround) setTouchGround(touching);
}

void wheel_script::late_update() {
    const float dt = engine::time::delta_time();
    const float h = hang_;
    engine::GameObject* mesh = wheelObj.get();
    main_car_ai_script* car = this->car();
    if (!mesh) return;
    // The drop is held between zero and the travel, so a negative gap leaves the mesh at its start
    // position and the no-hit value of 10 lets it hang by the full travel.
    goalPos = WheelstartPos - engine::Vec3{0, std::min(suspensionRange, std::max(h, 0.0f)), 0};
    engine::Transform& m = mesh->transform();
    const bool rising = m.local_position().y < goalPos.y;
    m.set_local_position(engine::lerp(m.local_position(), goalPos, dt * (rising ? 14.0f : 10.0f)));
    if (engine::GameObject* pivot = turnObj.get()) pivot->transform().set_local_euler_angles({0, 33 * (car ? car->inputX : 0), 0});
    if (car) m.rotate({car->zVel * dt * 100, 0, 0}, engine::Space::Self);
}

void wheel_script::setTouchGround(bool bool_) {
    touchGround = bool_;
    if (main_car_ai_script* car = this->car()) car->touchLB = car->touchLF = car->touchRB = car->touchRF = bool_;
}

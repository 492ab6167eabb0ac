#pragma once
// PhysicsWorld: one Bullet dynamics world per scene (`scene.system<PhysicsWorld>()`). Components
// register with it when enabled; it steps once per engine fixed step with that step's length,
// then hands out trigger and contact callbacks in after_fixed_step.
//
// Per step:
//   1. sync: transforms written since the last sync move their bodies and colliders (dynamic
//      bodies are teleported, kinematic ones move with the velocity that gets them there);
//   2. one Bullet step of `dt`;
//   3. dynamic bodies write their poses back to their transforms (parents before children);
//      bodies that went non-finite are logged once and taken out;
//   4. this step's touching pairs are compared with the last step's: enter / exit for pairs
//      with a trigger, collision enter for the others.
//
// Callbacks (after_fixed_step), on weak handles, so a callback may destroy or deactivate
// anything:
// - on_trigger_enter / on_trigger_exit(other) go to the object of each collider of the pair
//   and to the object of its attached body when that is another object. A pair needs a body
//   (kinematic is enough) on at least one side; two triggers report too.
// - on_collision_enter(collision) goes to the object owning each side's body (and the
//   collider's own object when different); static colliders hear it too. A pair needs a
//   dynamic body on at least one side. Collision: the other collider, its body and that
//   body's object (or the collider's object), relative_velocity = other's velocity minus
//   own before the step, other_velocity = the other body's velocity now, the first contact
//   point and its normal pointing from the other collider toward the receiver.
// - Pairs are per collider pair: a car whose three colliders enter a zone enters it three
//   times.
// - A collider that is disabled, or whose object is deactivated, ends its pairs: exit is
//   reported (for trigger pairs) to the other side and to itself, in the next dispatch. A
//   destroyed collider reports no exit: it is gone before the exit could be handed out, and
//   no callback receives a dead collider.
// - Order: exits before enters; within each, by the creation order of the pair's colliders.
#include <cstdint>
#include <memory>

#include "engine/core/system.h"
#include "engine/math/vector.h"

class btDiscreteDynamicsWorld;

namespace engine {

class Scene;
class GameObject;

namespace physics::detail {
class WorldImpl;
}

class PhysicsWorld : public System {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;

    void fixed_step(float dt) override;
    void after_fixed_step() override;

    Vec3 gravity() const;
    void set_gravity(Vec3 g);

    // Brings Bullet in line with transforms written since the last sync (queries do this).
    void sync();

    struct Stats {
        int bodies = 0, colliders = 0, joints = 0, touching_pairs = 0, steps = 0;
    };
    Stats stats() const;

    // The Bullet world itself (diagnostics, benchmarks). Do not add or remove objects.
    btDiscreteDynamicsWorld& bullet();

    physics::detail::WorldImpl& impl() { return *impl_; }
    Scene& scene() { return scene_; }

private:
    Scene& scene_;
    std::unique_ptr<physics::detail::WorldImpl> impl_;
};

namespace physics {
// The world of `go`'s scene (made on first use), or of the active scene.
PhysicsWorld& world_of(GameObject& go);
PhysicsWorld* active_world();
}  // namespace physics

}  // namespace engine

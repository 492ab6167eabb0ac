#pragma once
// NavMeshAgent: walks its object along the navigation mesh of the object's scene.
//
// Paths are computed synchronously: after set_destination() returns true, has_path(),
// remaining_distance() and desired_velocity() already describe the new path in the same frame.
// Steering (path following, DetourCrowd's avoidance of other agents and obstacles) runs once a
// frame after late_update; desired_velocity() is the velocity the agent wants for the next
// frame, its length is the agent's speed on open ground (less near the end of the path and while
// avoiding others), and a speed changed this frame already scales it.
//
// Moving and turning the object (update_position / update_rotation):
//  - When nothing else moves the object, the agent places it on its simulated position every
//    frame (the feet on the mesh) and turns it toward its velocity at angular_speed.
//  - When something else moved the object during the last 0.2 s of game time (a rigid body
//    driven by root motion, a teleport), that motion wins: the agent takes the object's position
//    as its own, slid along the mesh surface, and only steers. With update_position it also
//    pushes the object back horizontally onto the mesh when the motion would carry it off, so
//    a character walks where its animation carries it and stays on the mesh; the height is left
//    to whatever moves the body. With update_rotation it turns the object toward its desired
//    velocity.
//
// Disabling the agent (or deactivating its object) drops its path; the fields below keep their
// values. Without a baked mesh under it the agent has no path and set_destination() fails.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/navigation/navigation.h"

namespace engine {

class NavMeshWorld;

class NavMeshAgent : public Behaviour {
    NIMBUS_COMPONENT(NavMeshAgent, Behaviour)
public:
    NavMeshAgent() = default;
    NavMeshAgent(const NavMeshAgent& o);
    NavMeshAgent& operator=(const NavMeshAgent&) = delete;
    ~NavMeshAgent() override;

    // Tuning (scene-set; changes take effect at once).
    float speed = 3.5f;              // m/s: top speed along the path
    float angular_speed = 120;       // degrees/s, when update_position/update_rotation turn it
    float acceleration = 8;          // m/s^2: how fast the simulated velocity follows the wish
    float stopping_distance = 0;     // m: brakes to a stop this far (path length) from the end
    float radius = 0.4f;             // m: avoidance radius
    float height = 1.8f;             // m
    bool update_position = true;     // the agent moves its object
    bool update_rotation = true;     // the agent turns its object
    std::uint32_t area_mask = navigation::kAllAreas;  // areas the agent may walk on

    // Plans a path from the current position to the nearest mesh point of `target` (searched
    // within the world's destination_search_extents). False when the agent is disabled, off the
    // mesh, or the target has no mesh near it; a failed call also drops the current path, so the
    // agent stops and remaining_distance() reads 0. An unreachable target gives a partial path to
    // the closest reachable point (true).
    bool set_destination(Vec3 target);
    Vec3 destination() const { return destination_; }
    void reset_path();
    bool has_path() const;
    // Path length in metres from the agent to the end of its path; 0 without a path.
    float remaining_distance() const;
    // The end of the current path differs from the requested destination (unreachable target).
    bool path_partial() const;
    Vec3 desired_velocity() const;
    // The simulated velocity after acceleration limits (what the agent moves its object with).
    Vec3 velocity() const;
    // The agent's position on the mesh (where it will put its object when it moves it).
    Vec3 next_position() const;
    // Teleports the agent (and, with update_position, its object) to the nearest mesh point of
    // `position`; the current destination is re-planned from there. False when off the mesh.
    bool warp(Vec3 position);
    // Remaining straight path from the agent, first point its own position; empty without a path.
    std::vector<Vec3> path_corners() const;
    // On the mesh and registered with its scene's crowd.
    bool is_on_nav_mesh() const;

    float get_stopping_distance() const { return stopping_distance; }
    void set_stopping_distance(float d) { stopping_distance = d; }
    float get_speed() const { return speed; }
    void set_speed(float s) { speed = s; }

    void on_enable() override;
    void on_disable() override;

private:
    friend class NavMeshWorld;
    NavMeshWorld* world() const;

    // Runtime state kept by the world (not copied with templates).
    Vec3 destination_;
    int crowd_index_ = -1;
    bool has_destination_ = false;
    bool steer_dirty_ = true;        // path changed since the last steering step
    Vec3 last_written_;              // object position after the world's last sync
    double external_until_ = -1;     // game time until which someone else drives the object
    Vec3 step_desired_;              // avoidance-adjusted wish of the last steering step
    float step_speed_ = 0;           // speed that wish was made for
    mutable std::uint64_t remaining_frame_ = ~0ull;
    mutable std::uint64_t remaining_version_ = ~0ull;
    mutable float remaining_cache_ = 0;
    std::uint64_t path_version_ = 0;
    // The mesh point the last plan found for its destination, kept while the mesh, the
    // destination, the search box and the area filter stay the same (a wanderer walks to one
    // path node for many frames and re-plans each of them).
    std::uint64_t end_mesh_version_ = 0;  // 0: nothing kept
    Vec3 end_target_, end_extents_;
    int end_filter_ = -1;
    std::uint64_t end_ref_ = 0;
    Vec3 end_pos_;
};

}  // namespace engine

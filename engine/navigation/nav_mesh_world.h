#pragma once
// NavMeshWorld: one per scene (scene.system<NavMeshWorld>()). Owns the baked mesh, the tile
// cache that carves obstacles into it, the query object and the crowd that steers agents.
//
// Baking reads every NavMeshSource on objects active in the hierarchy (walkable sources first,
// then blockers), hashes that geometry together with the settings, and either loads
// "<cache folder>/navmesh-<hash>.bin" or bakes with Recast and writes that file (atomically:
// temporary file, then rename). A cache file that fails any check (size, magic, version, hash,
// checksum, Detour's own tile checks) is thrown away and the mesh is baked again.
// Baking happens on first use (an agent enabled, a query) or when bake() is called, which
// content does at scene load.
//
// Where walkable surfaces overlap at nearly the same height (within the climb height) the
// larger area id wins: Sidewalk over Road over Ground.
//
// The steering step runs after late_update each frame (see NavMeshAgent for how it moves
// objects). All of it is single-threaded except the bake, which splits its tiles over threads.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/system.h"
#include "engine/math/vector.h"
#include "engine/navigation/navigation.h"

namespace engine {

class Scene;
class NavMeshAgent;
class NavMeshObstacle;

class NavMeshWorld : public System {
public:
    enum class Origin { None, Baked, Cache };

    explicit NavMeshWorld(Scene& scene);
    ~NavMeshWorld() override;
    NavMeshWorld(const NavMeshWorld&) = delete;
    NavMeshWorld& operator=(const NavMeshWorld&) = delete;

    // Settings for the next bake.
    const NavMeshSettings& settings() const { return settings_; }
    void set_settings(const NavMeshSettings& s) { settings_ = s; }
    // Half extents (metres) of the box searched around a destination for the nearest mesh
    // point; tall, so a target above the ground (a flying hero) maps to the street below.
    Vec3 destination_search_extents{4, 40, 4};

    // Bakes (or loads from the cache) now from the scene's current sources; agents and
    // obstacles already registered move onto the new mesh. True when a mesh exists afterwards
    // (false when the scene has no walkable source).
    bool bake();
    // Bakes once if nothing was baked yet.
    bool ensure_baked();
    bool is_baked() const;
    // Where the current mesh came from, the hash of its input and how long bake() took.
    Origin origin() const { return origin_; }
    std::uint64_t input_hash() const { return input_hash_; }
    double last_bake_ms() const { return last_bake_ms_; }
    std::string cache_file() const;  // path the current input is cached under ("" when off)
    int tile_count() const;
    int polygon_count() const;

    // See navigation::sample_position.
    bool sample_position(Vec3 point, float max_distance, std::uint32_t area_mask, NavHit* out);
    // Straight path corners from `from` to `to` (each snapped to the mesh); false when either
    // end is off the mesh. A partial path ends at the reachable point closest to `to`.
    bool calculate_path(Vec3 from, Vec3 to, std::uint32_t area_mask, std::vector<Vec3>* corners);
    NavDebugGeometry debug_geometry();

    // Steering step: obstacles, then the crowd, then the objects.
    void after_late_update() override;
    int order() const override { return 50; }

    // --- used by NavMeshAgent and NavMeshObstacle ---
    void add_agent(NavMeshAgent& a);
    void remove_agent(NavMeshAgent& a);
    bool agent_set_destination(NavMeshAgent& a, Vec3 target);
    void agent_reset_path(NavMeshAgent& a);
    bool agent_warp(NavMeshAgent& a, Vec3 position);
    bool agent_has_path(const NavMeshAgent& a) const;
    bool agent_partial(const NavMeshAgent& a) const;
    bool agent_on_mesh(const NavMeshAgent& a) const;
    float agent_remaining_distance(const NavMeshAgent& a) const;
    Vec3 agent_desired_velocity(const NavMeshAgent& a) const;
    Vec3 agent_velocity(const NavMeshAgent& a) const;
    Vec3 agent_position(const NavMeshAgent& a) const;
    std::vector<Vec3> agent_corners(const NavMeshAgent& a) const;
    void add_obstacle(NavMeshObstacle& o);
    void remove_obstacle(NavMeshObstacle& o);

    struct Impl;

private:
    bool ensure_agent_slot(NavMeshAgent& a);
    void sync_from_object(NavMeshAgent& a, float dt, bool stepping);
    void update_obstacle(NavMeshObstacle& o, float dt);
    void update_params(NavMeshAgent& a);
    bool plan(NavMeshAgent& a);
    void rebuild_crowd(int capacity);
    void step(float dt);

    Scene& scene_;
    NavMeshSettings settings_;
    std::unique_ptr<Impl> impl_;
    Origin origin_ = Origin::None;
    bool tried_bake_ = false;
    std::uint64_t input_hash_ = 0;
    double last_bake_ms_ = 0;
    std::vector<Ref<NavMeshAgent>> agents_;
    std::vector<Ref<NavMeshObstacle>> obstacles_;
};

}  // namespace engine

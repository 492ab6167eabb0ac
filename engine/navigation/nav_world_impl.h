#pragma once
// Internal to the navigation module: the Detour objects behind a NavMeshWorld and the small
// helpers its files share (the world, its agents, its obstacles).
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/navigation/nav_bake.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/navigation/nav_mesh_world.h"

namespace engine::navigation::detail {

inline constexpr int kMaxPath = 255;            // below the crowd's corridor capacity (256)
inline constexpr int kQueryNodes = 8192;
inline constexpr float kMaxAgentRadius = 3;     // crowd proximity grid; proxies of cars reach this
inline constexpr double kExternalWindow = 0.2;  // seconds an outside move keeps the object in charge
inline constexpr float kPlaceExtents[3] = {2, 4, 2};

inline void to_dt(Vec3 v, float* o) {
    o[0] = v.x;
    o[1] = v.y;
    o[2] = v.z;
}
inline Vec3 from_dt(const float* p) { return {p[0], p[1], p[2]}; }
inline float dist_xz(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline float yaw_of(Vec3 forward) { return std::atan2(forward.x, forward.z) * kRad2Deg; }
inline float wrap180(float d) {
    d = std::fmod(d + 180.0f, 360.0f);
    if (d < 0) d += 360.0f;
    return d - 180.0f;
}

struct ObstacleShape {
    bool box = true;
    Vec3 center;
    Vec3 half;
    float yaw = 0;  // degrees
    float radius = 0, height = 0;
    // Radius of the circle around the footprint (avoidance proxies).
    float circle() const {
        return box ? std::sqrt(half.x * half.x + half.z * half.z) : radius;
    }
};

inline ObstacleShape shape_of(const NavMeshObstacle& o) {
    ObstacleShape s;
    const Transform& t = o.transform();
    const Vec3 sc = t.lossy_scale();
    s.center = t.transform_point(o.center);
    s.yaw = yaw_of(t.forward());
    if (o.shape == NavMeshObstacle::Shape::Box) {
        s.box = true;
        s.half = {std::fabs(o.size.x * sc.x) * 0.5f, std::fabs(o.size.y * sc.y) * 0.5f,
                  std::fabs(o.size.z * sc.z) * 0.5f};
    } else {
        s.box = false;
        s.radius = o.radius * std::max(std::fabs(sc.x), std::fabs(sc.z));
        s.height = o.height * std::fabs(sc.y);
    }
    return s;
}

}  // namespace engine::navigation::detail

namespace engine {

namespace nd = navigation::detail;

struct NavMeshWorld::Impl {
    dtNavMesh* mesh = nullptr;
    dtTileCache* cache = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    int crowd_capacity = 0;
    int crowd_used = 0;
    dtTileCacheAlloc talloc;
    nd::RunLengthCompressor comp;
    nd::AreaFlagsProcess proc;
    std::uint32_t filter_masks[DT_CROWD_MAX_QUERY_FILTER_TYPE] = {};
    int filter_count = 0;
    dtPolyRef path[nd::kMaxPath];
    // Goes up whenever the mesh may have changed (loaded, rebuilt, carved); never 0.
    std::uint64_t mesh_version = 1;

    ~Impl() { release(); }
    void release() {
        ++mesh_version;
        dtFreeCrowd(crowd);
        crowd = nullptr;
        dtFreeNavMeshQuery(query);
        query = nullptr;
        dtFreeTileCache(cache);
        cache = nullptr;
        dtFreeNavMesh(mesh);
        mesh = nullptr;
        crowd_capacity = crowd_used = 0;
        filter_count = 0;
    }
    static dtQueryFilter filter(std::uint32_t mask) {
        dtQueryFilter f;
        f.setIncludeFlags(static_cast<unsigned short>(mask & 0xffffu));
        f.setExcludeFlags(0);
        return f;
    }
    // Crowd filter slot for an area mask; slot 0 is "every area".
    int filter_index(std::uint32_t mask) {
        for (int i = 0; i < filter_count; ++i)
            if (filter_masks[i] == mask) return i;
        if (filter_count >= DT_CROWD_MAX_QUERY_FILTER_TYPE) {
            log::warning("navigation: too many distinct agent area masks; using all areas");
            return 0;
        }
        filter_masks[filter_count] = mask;
        *crowd->getEditableFilter(filter_count) = filter(mask);
        return filter_count++;
    }
    void setup_crowd_filters() {
        filter_count = 0;
        filter_index(navigation::kAllAreas);
    }
    // Runs the tile cache until every pending carve is in the mesh.
    void flush_cache() {
        if (!cache || !mesh) return;
        ++mesh_version;
        bool up_to_date = false;
        for (int i = 0; i < 1024 && !up_to_date; ++i)
            if (dtStatusFailed(cache->update(0, mesh, &up_to_date))) break;
    }
    // Takes ownership of the baked blobs' copies; false when Detour refuses any of it.
    bool instantiate(const nd::BakedMesh& b);
    // Teleports an agent onto the mesh: a fresh corridor at the nearest point.
    bool place(dtCrowdAgent* ag, Vec3 pos, const dtQueryFilter* f);
    dtCrowdAgent* agent(int idx) const { return idx >= 0 && crowd ? crowd->getEditableAgent(idx) : nullptr; }
};

}  // namespace engine

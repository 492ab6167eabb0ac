// The navigation world's obstacles: carving into the tile cache and the avoidance proxies the
// crowd steers around.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/time.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_world_impl.h"

namespace engine {

using namespace navigation::detail;

// ---- obstacles

void NavMeshWorld::add_obstacle(NavMeshObstacle& o) {
    // Matching on the pointer keeps a second call for the same obstacle from listing it twice.
    bool known = false;
    for (auto& r : obstacles_) known = known || r.get() == &o;
    if (!known) obstacles_.emplace_back(&o);
    // Without a baked mesh the obstacle stays listed but is neither carved nor given a proxy here.
    if (!ensure_baked()) return;
    update_obstacle(o, 0);
    // The carve above is only a queued request. Draining the queue here puts the cut in the mesh
    // before the corridor checks below read it.
    impl_->flush_cache();
    // Re-plan at once so a path asked for right after already goes around.
    for (auto& r : agents_)
        if (NavMeshAgent* a = r.get(); a && a->has_destination_) {
            dtCrowdAgent* ag = impl_->agent(a->crowd_index_);
            // Testing the whole corridor, not just its first polygons, finds cuts far ahead.
            // Agents whose corridor is still valid keep their path, and one that cannot plan
            // around the cut has its path reset.
            if (ag && !ag->corridor.isValid(ag->corridor.getPathCount(), impl_->query,
                                           impl_->crowd->getFilter(ag->params.queryFilterType)) &&
                !plan(*a))
                agent_reset_path(*a);
        }
}

// Undoes whichever form the obstacle has, a carve or a proxy, then plans again for agents with a
// destination. The flush has to come before that planning, or the new paths would still avoid the
// old cut.
void NavMeshWorld::remove_obstacle(NavMeshObstacle& o) {
    Impl& m = *impl_;
    if (o.carve_ref_ && m.cache) {
        m.cache->removeObstacle(o.carve_ref_);
        m.flush_cache();
    }
    o.carve_ref_ = 0;
    if (o.proxy_index_ >= 0 && m.crowd) {
        m.crowd->removeAgent(o.proxy_index_);
        --m.crowd_used;
    }
    o.proxy_index_ = -1;
    // The same pass drops entries whose obstacle no longer exists.
    std::erase_if(obstacles_, [&](const Ref<NavMeshObstacle>& r) { return !r || r.get() == &o; });
    // Paths stay valid where a cut was removed; re-plan so agents may take the freed way.
    if (m.mesh)
        for (auto& r : agents_)
            if (NavMeshAgent* a = r.get(); a && a->has_destination_ && !plan(*a)) agent_reset_path(*a);
}

// Keeps an obstacle in one of two forms: a cut in the mesh, or a crowd agent that others steer
// around. Changing the carve flag removes the old form first. Cuts are normally just queued, so a
// caller needing them at once must flush, as add_obstacle does.
void NavMeshWorld::update_obstacle(NavMeshObstacle& o, float dt) {
    Impl& m = *impl_;
    if (!m.cache) return;
    const ObstacleShape s = shape_of(o);
    if (o.carve) {
        if (o.proxy_index_ >= 0) {
            m.crowd->removeAgent(o.proxy_index_);
            --m.crowd_used;
            o.proxy_index_ = -1;
        }
        // A cylinder packs radius and height into the same vector, so one comparison serves both
        // shapes.
        const Vec3 dims = s.box ? s.half : Vec3{s.radius, s.height, 0};
        // Recarving rebuilds tiles, so small drifts are ignored. Wrapping matters at the seam:
        // from 178 to -179 degrees the raw difference is -357, which wraps to 3 and exceeds the
        // limit of 2. A missing reference counts as moved, so a failed carve is tried again on the
        // next update.
        const bool moved = !o.carve_ref_ || o.carved_box_ != s.box ||
                           !approx_equal(o.carved_dims_, dims) ||
                           (s.center - o.carved_center_).magnitude() > o.carve_move_threshold ||
                           std::fabs(wrap180(s.yaw - o.carved_yaw_)) > 2.0f;
        if (!moved) return;
        if (o.carve_ref_) m.cache->removeObstacle(o.carve_ref_);
        o.carve_ref_ = 0;
        dtObstacleRef ref = 0;
        for (int attempt = 0; attempt < 2 && !ref; ++attempt) {
            dtStatus st;
            if (s.box) {
                float c[3], h[3];
                to_dt(s.center, c);
                to_dt(s.half, h);
                // Detour turns boxes the other way round from our yaw.
                st = m.cache->addBoxObstacle(c, h, -s.yaw * kDeg2Rad, &ref);
            } else {
                float bottom[3];
                // Detour places a cylinder by its base, while the shape holds its middle: centre
                // height 1 with height 2 gives a base at 0.
                to_dt(s.center - Vec3{0, s.height * 0.5f, 0}, bottom);
                st = m.cache->addObstacle(bottom, s.radius, s.height, &ref);
            }
            if (dtStatusFailed(st)) {
                ref = 0;
                m.flush_cache();  // request queue full: drain it and try once more
            }
        }
        if (!ref) log::warning("navigation: obstacle could not be carved");
        o.carve_ref_ = ref;
        o.carved_center_ = s.center;
        o.carved_yaw_ = s.yaw;
        o.carved_box_ = s.box;
        o.carved_dims_ = dims;
        return;
    }
    if (o.carve_ref_) {
        m.cache->removeObstacle(o.carve_ref_);
        o.carve_ref_ = 0;
    }
    if (!m.crowd) return;
    if (o.proxy_index_ < 0) {
        if (m.crowd_used >= m.crowd_capacity) rebuild_crowd(m.crowd_capacity * 2);
        dtCrowdAgentParams p;
        std::memset(&p, 0, sizeof p);
        // The circle encloses the box footprint: half sides 3 and 1 give about 3.16, cut to the
        // crowd's limit of 3.
        p.radius = std::min(kMaxAgentRadius, s.circle());
        p.height = s.box ? s.half.y * 2 : s.height;
        p.collisionQueryRange = p.radius * 4;
        p.pathOptimizationRange = 0;
        p.updateFlags = 0;  // a still member of the crowd: no steering of its own
        p.separationWeight = 0;
        float pos[3];
        to_dt(s.center, pos);
        o.proxy_index_ = m.crowd->addAgent(pos, &p);
        if (o.proxy_index_ >= 0) ++m.crowd_used;
        o.proxy_last_ = s.center;
        return;
    }
    dtCrowdAgent* ag = m.agent(o.proxy_index_);
    if (!ag) return;
    float pos[3];
    to_dt(s.center, pos);
    if ((s.center - o.proxy_last_).sqr_magnitude() > 1e-10f || ag->state == DT_CROWDAGENT_STATE_INVALID) {
        // A jump of over 4 metres, or an agent that lost the mesh, gets a fresh corridor, because
        // movePosition only slides along nearby polygons.
        if (ag->state == DT_CROWDAGENT_STATE_INVALID || dist_xz(s.center, from_dt(ag->npos)) > 4)
            m.place(ag, s.center, m.crowd->getFilter(0));
        else {
            ag->corridor.movePosition(pos, m.query, m.crowd->getFilter(0));
            dtVcopy(ag->npos, ag->corridor.getPos());
        }
    } else {
        // Undo the push the crowd gave it last step.
        ag->corridor.movePosition(pos, m.query, m.crowd->getFilter(0));
        dtVcopy(ag->npos, ag->corridor.getPos());
    }
    // The crowd predicts collisions from velocity, so it is derived from the distance moved: 0.5
    // metres in 0.1 seconds gives 5 metres per second. A zero dt gives zero instead of a division
    // by zero.
    const Vec3 v = dt > 0 ? (s.center - o.proxy_last_) / dt : Vec3{};
    to_dt({v.x, 0, v.z}, ag->vel);
    // Setting desired and new velocity to the same value leaves the crowd no difference to
    // accelerate away.
    dtVcopy(ag->dvel, ag->vel);
    dtVcopy(ag->nvel, ag->vel);
    o.proxy_last_ = s.center;
}

}  // namespace engine

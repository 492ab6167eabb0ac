// The navigation world's agents: their crowd slots and parameters, planning, and what they
// report (path, remaining distance, desired velocity).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/time.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_world_impl.h"

namespace engine {

using namespace navigation::detail;

// ---- agents

void NavMeshWorld::add_agent(NavMeshAgent& a) {
    // The agent is listed before baking, so it stays registered even when no mesh exists, and a
    // bake triggered here already sees it. Adding the same agent twice keeps one entry.
    bool known = false;
    for (auto& r : agents_) known = known || r.get() == &a;
    if (!known) agents_.emplace_back(&a);
    if (!ensure_baked()) return;
    ensure_agent_slot(a);
}

void NavMeshWorld::remove_agent(NavMeshAgent& a) {
    // crowd_used must match the slots taken in ensure_agent_slot, so it only drops when this agent
    // really holds one. Setting the index to -1 afterwards makes a second removal harmless to the
    // count.
    if (a.crowd_index_ >= 0 && impl_->crowd) {
        impl_->crowd->removeAgent(a.crowd_index_);
        --impl_->crowd_used;
    }
    a.crowd_index_ = -1;
    a.has_destination_ = false;
    a.steer_dirty_ = true;
    // References whose object is gone are swept out in the same pass.
    std::erase_if(agents_, [&](const Ref<NavMeshAgent>& r) { return !r || r.get() == &a; });
}

bool NavMeshWorld::ensure_agent_slot(NavMeshAgent& a) {
    Impl& m = *impl_;
    if (!m.crowd) return false;
    if (a.crowd_index_ >= 0) return true;
    // Growing the crowd may already give this agent its slot, so the index is tested again before
    // going on; adding it once more would occupy two slots and leak one.
    if (m.crowd_used >= m.crowd_capacity) {
        rebuild_crowd(m.crowd_capacity * 2);  // re-adds every agent, this one included
        if (a.crowd_index_ >= 0) return true;
        if (!m.crowd) return false;
    }
    dtCrowdAgentParams p;
    // Zeroing covers the fields not set below and the padding, which the memcmp in update_params
    // also looks at.
    std::memset(&p, 0, sizeof p);
    p.radius = a.radius;
    p.height = a.height;
    p.maxAcceleration = a.acceleration;
    p.maxSpeed = a.speed;
    p.collisionQueryRange = a.radius * 12;
    p.pathOptimizationRange = a.radius * 30;
    // No separation force: it pushes back from anything within the query range and makes an
    // agent crawl toward a still obstacle in its way; avoidance alone steers around it.
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 0;
    p.separationWeight = 0;
    // The area mask is turned into an index into the crowd's filters; every later query for this
    // agent gets its filter back through that index.
    p.queryFilterType = static_cast<unsigned char>(m.filter_index(a.area_mask));
    float pos[3];
    const Vec3 wp = a.transform().position();
    to_dt(wp, pos);
    // The crowd returns a slot even when no polygon is near the position; the agent is then in the
    // invalid state and sync_from_object keeps trying to place it. A negative index means no slot
    // was free.
    const int idx = m.crowd->addAgent(pos, &p);
    if (idx < 0) return false;
    ++m.crowd_used;
    a.crowd_index_ = idx;
    // Recording the position now keeps the next sync from taking it for a move made by someone
    // else.
    a.last_written_ = wp;
    a.external_until_ = -1;
    a.steer_dirty_ = true;
    ++a.path_version_;
    return true;
}

void NavMeshWorld::update_params(NavMeshAgent& a) {
    dtCrowdAgent* ag = impl_->agent(a.crowd_index_);
    if (!ag) return;
    // Starting from the live parameters keeps the fields not set here, so the comparison at the
    // end finds a difference only when a setting really changed.
    dtCrowdAgentParams p = ag->params;
    p.radius = a.radius;
    p.height = a.height;
    p.maxAcceleration = a.acceleration;
    p.collisionQueryRange = a.radius * 12;
    p.pathOptimizationRange = a.radius * 30;
    p.queryFilterType = static_cast<unsigned char>(impl_->filter_index(a.area_mask));
    // Negative speeds count as zero. With a stopping distance of 2, a target 1.5 away in a
    // straight line but 9 along the path passes the cheap test and fails the second, so the agent
    // keeps its speed.
    float speed = std::max(0.0f, a.speed);
    // Brake inside the stopping distance. The straight line is a lower bound of the path, so the
    // full path length is only measured when it could matter.
    if (a.has_destination_ && a.stopping_distance > 0 &&
        dist_xz(from_dt(ag->npos), from_dt(ag->corridor.getTarget())) <= a.stopping_distance &&
        agent_remaining_distance(a) <= a.stopping_distance)
        speed = 0;
    p.maxSpeed = speed;
    if (std::memcmp(&p, &ag->params, sizeof p) != 0) impl_->crowd->updateAgentParameters(a.crowd_index_, &p);
}

// Puts a crowd slot at a new spot by hand, as if freshly added: one-polygon corridor, no walls or
// neighbours gathered, no velocity and no target. A caller that still wants its destination has to
// call plan() afterwards, since the old path is gone.
bool NavMeshWorld::Impl::place(dtCrowdAgent* ag, Vec3 pos, const dtQueryFilter* f) {
    float p[3], nearest[3];
    to_dt(pos, p);
    dtPolyRef ref = 0;
    query->findNearestPoly(p, kPlaceExtents, f, &ref, nearest);
    if (!ref) {
        // The invalid state is what makes sync_from_object search again on later calls.
        ag->state = DT_CROWDAGENT_STATE_INVALID;
        return false;
    }
    ag->corridor.reset(ref, nearest);
    ag->boundary.reset();
    ag->partial = false;
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    ag->nneis = 0;
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->vel, 0, 0, 0);
    dtVcopy(ag->npos, nearest);
    ag->desiredSpeed = 0;
    ag->ncorners = 0;
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    ag->targetState = DT_CROWDAGENT_TARGET_NONE;
    return true;
}

// Compares the object's position with the last one recorded here to find moves made from outside,
// then brings the crowd agent along. Each write this class makes to the transform must therefore
// update last_written_, or it would come back as an outside move.
void NavMeshWorld::sync_from_object(NavMeshAgent& a, float dt, bool stepping) {
    Impl& m = *impl_;
    dtCrowdAgent* ag = m.agent(a.crowd_index_);
    if (!ag) return;
    const Vec3 p = a.transform().position();
    const dtQueryFilter* f = m.crowd->getFilter(ag->params.queryFilterType);
    // This comes before the movement test, so an agent that stands still is also retried, for
    // instance after the mesh around it has changed.
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
        // Spawned off the mesh: try again wherever the object is now.
        if (m.place(ag, p, f)) {
            a.last_written_ = p;
            ++a.path_version_;
            if (a.has_destination_ && !plan(a)) a.has_destination_ = false;
        }
        return;
    }
    // The limit is a squared length, so shifts up to 0.00001 m count as standing still.
    if ((p - a.last_written_).sqr_magnitude() <= 1e-10f) return;
    a.external_until_ = time::game_time() + kExternalWindow;
    const Vec3 before = a.last_written_;
    a.last_written_ = p;
    ++a.path_version_;
    a.steer_dirty_ = true;
    // With a radius of 0.5 the limit is 2 + 2 = 4 m, measured in the ground plane, so a change of
    // height alone is not a teleport.
    if (dist_xz(p, from_dt(ag->npos)) > 2.0f + a.radius * 4) {
        // Too far for sliding along the surface: a teleport (place() zeroes the velocity).
        if (!m.place(ag, p, f)) return;
        if (a.has_destination_ && !plan(a)) a.has_destination_ = false;
    } else {
        float target[3];
        to_dt(p, target);
        // The corridor slides along the surface and stops at mesh edges, so npos can end up short
        // of the object's position; the correction at the end relies on that difference.
        ag->corridor.movePosition(target, m.query, f);
        dtVcopy(ag->npos, ag->corridor.getPos());
        // Only a real steering step has a usable time span; agent_set_destination passes 0 and
        // leaves the velocity alone. Moving 0.1 m in 0.02 s gives 5 m/s, while 2 m in the same
        // time would give 100 and is scaled down to 20, keeping its direction.
        if (stepping && dt > 0) {
            // Neighbours avoid what the body really does.
            Vec3 v{(p.x - before.x) / dt, 0, (p.z - before.z) / dt};
            const float len = v.magnitude();
            if (len > 20) v = v * (20 / len);
            to_dt(v, ag->vel);
        }
    }
    if (a.update_position) {
        const Vec3 on = from_dt(ag->npos);
        // The 5 cm tolerance avoids rewriting the transform for tiny differences.
        if (dist_xz(on, p) > 0.05f) {
            // Keep the body on the mesh; its height belongs to whoever moves it.
            const Vec3 back{on.x, p.y, on.z};
            a.transform().set_position(back);
            // The position is read back rather than copied from back, so any rounding in the
            // transform does not look like an outside move next time.
            a.last_written_ = a.transform().position();
        }
    }
}

bool NavMeshWorld::plan(NavMeshAgent& a) {
    Impl& m = *impl_;
    dtCrowdAgent* ag = m.agent(a.crowd_index_);
    // Only an agent standing on the mesh can plan. Callers treat false as having no path and clear
    // has_destination_ themselves.
    if (!ag || ag->state != DT_CROWDAGENT_STATE_WALKING || !finite(a.destination_)) return false;
    const dtQueryFilter* f = m.crowd->getFilter(ag->params.queryFilterType);
    // Carving an obstacle rebuilds tiles, which can make the agent's polygon reference stale; the
    // agent is then placed again at its current position, since findPath needs a valid start.
    if (!m.query->isValidPolyRef(ag->corridor.getFirstPoly(), f) &&
        !m.place(ag, from_dt(ag->npos), f))
        return false;
    float target[3], ext[3], end_pos[3];
    to_dt(a.destination_, target);
    to_dt(destination_search_extents, ext);
    dtPolyRef end_ref = 0;
    const auto same = [](Vec3 p, Vec3 q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    const int filter = ag->params.queryFilterType;
    // Finding the end polygon in the tall search box is costly, so the result is kept while mesh,
    // filter, target and extents stay exactly the same. A reference of 0 is kept too, so an
    // off-mesh target is not searched again each time.
    if (a.end_mesh_version_ == m.mesh_version && a.end_filter_ == filter &&
        same(a.end_target_, a.destination_) && same(a.end_extents_, destination_search_extents)) {
        end_ref = static_cast<dtPolyRef>(a.end_ref_);
        to_dt(a.end_pos_, end_pos);
    } else {
        m.query->findNearestPoly(target, ext, f, &end_ref, end_pos);
        a.end_mesh_version_ = m.mesh_version;
        a.end_filter_ = filter;
        a.end_target_ = a.destination_;
        a.end_extents_ = destination_search_extents;
        a.end_ref_ = end_ref;
        a.end_pos_ = from_dt(end_pos);
    }
    if (!end_ref) return false;
    int n = 0;
    const dtStatus st = m.query->findPath(ag->corridor.getFirstPoly(), end_ref, ag->npos, end_pos,
                                          f, m.path, &n, kMaxPath);
    if (dtStatusFailed(st) || n == 0) return false;
    float reach[3];
    dtVcopy(reach, end_pos);
    // A path that stops short of the end polygon is partial: the agent then heads for the point of
    // the last reached polygon closest to the goal.
    if (m.path[n - 1] != end_ref) m.query->closestPointOnPoly(m.path[n - 1], end_pos, reach, nullptr);
    ag->corridor.setCorridor(reach, m.path, n);
    // The local boundary (the walls around the agent) does not depend on the path: it is kept
    // and refreshed by the crowd once the agent moves away from where it was gathered or a
    // polygon of it goes, so an agent re-planning every frame does not gather it every frame.
    ag->partial = m.path[n - 1] != end_ref;
    // Marking the target valid makes the crowd follow this corridor as it is, instead of queueing
    // a path search of its own.
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->targetRef = end_ref;
    dtVcopy(ag->targetPos, end_pos);
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0;
    ag->topologyOptTime = 0;
    a.steer_dirty_ = true;
    ++a.path_version_;
    return true;
}

bool NavMeshWorld::agent_set_destination(NavMeshAgent& a, Vec3 target) {
    a.destination_ = target;
    // The target is stored even when the call fails, but has_destination_ is cleared, so nothing
    // steers toward it.
    if (!a.is_active_and_enabled() || !finite(target) || !ensure_baked()) {
        agent_reset_path(a);
        return false;
    }
    if (a.crowd_index_ < 0) ensure_agent_slot(a);
    // The order matters: syncing makes the path start where the object is now, and update_params
    // applies the current area mask, whose filter plan() reads from the slot.
    sync_from_object(a, 0, false);
    update_params(a);
    a.has_destination_ = plan(a);
    if (!a.has_destination_) agent_reset_path(a);
    return a.has_destination_;
}

void NavMeshWorld::agent_reset_path(NavMeshAgent& a) {
    a.has_destination_ = false;
    a.steer_dirty_ = true;
    ++a.path_version_;
    if (dtCrowdAgent* ag = impl_->agent(a.crowd_index_)) {
        impl_->crowd->resetMoveTarget(a.crowd_index_);
        // Keep the agent where it is, with a one-polygon corridor.
        ag->corridor.reset(ag->corridor.getFirstPoly(), ag->npos);
        // The actual velocity vel is not cleared here, so the crowd can slow the body down within
        // its acceleration limit.
        dtVset(ag->dvel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
    }
}

bool NavMeshWorld::agent_warp(NavMeshAgent& a, Vec3 position) {
    Impl& m = *impl_;
    if (!finite(position) || !ensure_baked()) return false;
    // A disabled agent without a slot cannot be warped, as only enabled ones may take a slot here.
    if (a.crowd_index_ < 0 && (!a.is_active_and_enabled() || !ensure_agent_slot(a))) return false;
    dtCrowdAgent* ag = m.agent(a.crowd_index_);
    if (!m.place(ag, position, m.crowd->getFilter(ag->params.queryFilterType))) return false;
    const Vec3 on = from_dt(ag->npos);
    if (a.update_position) a.transform().set_position(on);
    // With update_position off the object stays where it is; recording its own position, not the
    // mesh point, keeps the next sync from undoing the warp.
    a.last_written_ = a.transform().position();
    a.external_until_ = -1;
    ++a.path_version_;
    a.steer_dirty_ = true;
    // place() dropped the path, so it is planned again from the new spot. If that fails the
    // destination is lost, yet the warp itself still succeeded.
    if (a.has_destination_ && !plan(a)) agent_reset_path(a);
    return true;
}

bool NavMeshWorld::agent_has_path(const NavMeshAgent& a) const {
    return a.has_destination_ && impl_->agent(a.crowd_index_) != nullptr;
}

bool NavMeshWorld::agent_partial(const NavMeshAgent& a) const {
    const dtCrowdAgent* ag = impl_->agent(a.crowd_index_);
    return a.has_destination_ && ag && ag->partial;
}

bool NavMeshWorld::agent_on_mesh(const NavMeshAgent& a) const {
    const dtCrowdAgent* ag = impl_->agent(a.crowd_index_);
    return ag && ag->state == DT_CROWDAGENT_STATE_WALKING;
}

float NavMeshWorld::agent_remaining_distance(const NavMeshAgent& a) const {
    Impl& m = *impl_;
    dtCrowdAgent* ag = m.agent(a.crowd_index_);
    if (!ag || !a.has_destination_) return 0;
    // The length is reused until path_version_ changes, so code that moves the agent or alters its
    // corridor must raise that counter or this returns an old distance.
    if (a.remaining_version_ == a.path_version_) return a.remaining_cache_;
    const dtQueryFilter* f = m.crowd->getFilter(ag->params.queryFilterType);
    (void)f;
    // The buffer is static per thread to keep it off the stack; one point more than kMaxPath
    // leaves room for the end.
    static thread_local float verts[(kMaxPath + 1) * 3];
    int n = 0;
    float d = 0;
    if (dtStatusSucceed(m.query->findStraightPath(ag->npos, ag->corridor.getTarget(),
                                                  ag->corridor.getPath(), ag->corridor.getPathCount(),
                                                  verts, nullptr, nullptr, &n, kMaxPath + 1)) &&
        n > 0) {
        // Sums the legs between corners: (0,0,0), (3,0,0), (3,0,4) give 3 + 4 = 7. For a partial
        // path this is the distance to the reachable point, not to the destination asked for.
        for (int i = 1; i < n; ++i) d += dtVdist(&verts[(i - 1) * 3], &verts[i * 3]);
    } else {
        d = dtVdist(ag->npos, ag->corridor.getTarget());
    }
    a.remaining_cache_ = d;
    a.remaining_version_ = a.path_version_;
    return d;
}

std::vector<Vec3> NavMeshWorld::agent_corners(const NavMeshAgent& a) const {
    Impl& m = *impl_;
    std::vector<Vec3> out;
    dtCrowdAgent* ag = m.agent(a.crowd_index_);
    if (!ag || !a.has_destination_) return out;
    static thread_local float verts[(kMaxPath + 1) * 3];
    int n = 0;
    // The straight path begins with the agent's own position, so the first entry is not yet a
    // turn. When the query fails the list stays empty.
    if (dtStatusSucceed(m.query->findStraightPath(ag->npos, ag->corridor.getTarget(),
                                                  ag->corridor.getPath(), ag->corridor.getPathCount(),
                                                  verts, nullptr, nullptr, &n, kMaxPath + 1)))
        for (int i = 0; i < n; ++i) out.push_back(from_dt(&verts[i * 3]));
    return out;
}

Vec3 NavMeshWorld::agent_desired_velocity(const NavMeshAgent& a) const {
    Impl& m = *impl_;
    dtCrowdAgent* ag = m.agent(a.crowd_index_);
    if (!ag || !a.has_destination_ || ag->state != DT_CROWDAGENT_STATE_WALKING) return {};
    const float speed = std::max(0.0f, a.speed);
    if (speed == 0) return {};
    if (!a.steer_dirty_) {
        // Rescaling the stored velocity lets a speed change show before the next step: (3,0,0)
        // stored at speed 6 is reported as (1.5,0,0) at speed 3.
        if (a.step_speed_ > 0) return a.step_desired_ * (speed / a.step_speed_);
        if (a.stopping_distance > 0 && agent_remaining_distance(a) <= a.stopping_distance) return {};
    }
    // The path changed since the last steering step (or the agent was standing): steer toward
    // the first corner now, as the crowd will, slowing down inside the last two radii.
    float corners[3 * 4];
    unsigned char flags[4];
    dtPolyRef polys[4];
    const int n = ag->corridor.findCorners(corners, flags, polys, 4, m.query,
                                           m.crowd->getFilter(ag->params.queryFilterType));
    if (n == 0) return {};
    Vec3 dir = from_dt(corners) - from_dt(ag->npos);
    dir.y = 0;
    const float len = dir.magnitude();
    // With the first corner practically underfoot there is no direction, and the division by len
    // below would blow up.
    if (len < 1e-4f) return {};
    const float remaining = agent_remaining_distance(a);
    if (a.stopping_distance > 0 && remaining <= a.stopping_distance) return {};
    const float slow = a.radius * 2;
    float scale = 1;
    // Slowing applies only when the last corner found is the end of the path, not when more than
    // four corners lie ahead. With radius 0.5 it starts 1 m out, so at 0.25 m the scale is 0.25
    // and a speed of 4 drops to 1.
    if ((flags[n - 1] & DT_STRAIGHTPATH_END) && slow > 0) {
        const float to_end = dist_xz(from_dt(ag->npos), from_dt(&corners[(n - 1) * 3]));
        scale = std::min(1.0f, to_end / slow);
    }
    return dir * (speed * scale / len);
}

Vec3 NavMeshWorld::agent_velocity(const NavMeshAgent& a) const {
    const dtCrowdAgent* ag = impl_->agent(a.crowd_index_);
    return ag ? from_dt(ag->vel) : Vec3{};
}

Vec3 NavMeshWorld::agent_position(const NavMeshAgent& a) const {
    const dtCrowdAgent* ag = impl_->agent(a.crowd_index_);
    // Without a crowd slot the object's own position is the best answer, so callers need not check
    // first.
    return ag ? from_dt(ag->npos) : a.transform().position();
}

}  // namespace engine

#include "engine/navigation/nav_mesh_world.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathQueue.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/navigation/nav_bake.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/navigation/nav_mesh_source.h"

namespace engine {

namespace nd = navigation::detail;

namespace {

constexpr int kMaxPath = 255;            // below the crowd's corridor capacity (256)
constexpr int kQueryNodes = 8192;
constexpr float kMaxAgentRadius = 3;     // crowd proximity grid; proxies of cars reach this
constexpr double kExternalWindow = 0.2;  // seconds an outside move keeps the object in charge
const float kPlaceExtents[3] = {2, 4, 2};

std::string g_cache_folder;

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
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool active_chain(const GameObject& go) {
    if (go.is_template()) return false;
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (!t->game_object()->active_self()) return false;
    return true;
}

float yaw_of(Vec3 forward) { return std::atan2(forward.x, forward.z) * kRad2Deg; }
float wrap180(float d) {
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

ObstacleShape shape_of(const NavMeshObstacle& o) {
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

}  // namespace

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
    dtPolyRef path[kMaxPath];

    ~Impl() { release(); }
    void release() {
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
        bool up_to_date = false;
        for (int i = 0; i < 1024 && !up_to_date; ++i)
            if (dtStatusFailed(cache->update(0, mesh, &up_to_date))) break;
    }
    // Takes ownership of the baked blobs' copies; false when Detour refuses any of it.
    bool instantiate(const nd::BakedMesh& b) {
        const dtTileCacheParams& tp = b.cache_params;
        const dtNavMeshParams& mp = b.mesh_params;
        if (!(tp.cs > 0) || !(tp.ch > 0) || tp.width < 8 || tp.width > 255 || tp.height < 8 ||
            tp.height > 255 || tp.maxTiles <= 0 || tp.maxTiles > (1 << 22) ||
            tp.maxObstacles <= 0 || tp.maxObstacles > 65536 || mp.maxTiles <= 0 ||
            mp.maxTiles > (1 << 14) || mp.maxPolys <= 0 || mp.maxPolys > (1 << 22) ||
            !(mp.tileWidth > 0) || static_cast<int>(b.layers.size()) > tp.maxTiles ||
            static_cast<int>(b.tiles.size()) > mp.maxTiles)
            return false;
        release();
        mesh = dtAllocNavMesh();
        cache = dtAllocTileCache();
        query = dtAllocNavMeshQuery();
        if (!mesh || !cache || !query || dtStatusFailed(mesh->init(&mp)) ||
            dtStatusFailed(cache->init(&tp, &talloc, &comp, &proc))) {
            release();
            return false;
        }
        for (const auto& l : b.layers) {
            auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(l.size()), DT_ALLOC_PERM));
            std::memcpy(data, l.data(), l.size());
            if (dtStatusFailed(cache->addTile(data, static_cast<int>(l.size()),
                                              DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
                dtFree(data);
                release();
                return false;
            }
        }
        for (const auto& t : b.tiles) {
            auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(t.size()), DT_ALLOC_PERM));
            std::memcpy(data, t.data(), t.size());
            if (dtStatusFailed(mesh->addTile(data, static_cast<int>(t.size()), DT_TILE_FREE_DATA, 0,
                                             nullptr))) {
                dtFree(data);
                release();
                return false;
            }
        }
        if (dtStatusFailed(query->init(mesh, kQueryNodes))) {
            release();
            return false;
        }
        return true;
    }
    dtCrowdAgent* agent(int idx) const { return idx >= 0 && crowd ? crowd->getEditableAgent(idx) : nullptr; }
};

namespace navigation {

const char* area_name(NavArea a) {
    switch (a) {
        case NavArea::NotWalkable: return "NotWalkable";
        case NavArea::Ground: return "Ground";
        case NavArea::Road: return "Road";
        case NavArea::Sidewalk: return "Sidewalk";
        case NavArea::Grass: return "Grass";
    }
    return "?";
}

void set_cache_folder(const std::string& path) { g_cache_folder = path; }
const std::string& cache_folder() { return g_cache_folder; }

bool sample_position(Vec3 point, float max_distance, std::uint32_t area_mask, NavHit* out) {
    return Engine::current().active_scene().system<NavMeshWorld>().sample_position(
        point, max_distance, area_mask, out);
}

NavDebugGeometry debug_geometry() {
    return Engine::current().active_scene().system<NavMeshWorld>().debug_geometry();
}

}  // namespace navigation

NavMeshWorld::NavMeshWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()) {}
NavMeshWorld::~NavMeshWorld() = default;

bool NavMeshWorld::is_baked() const { return impl_->mesh != nullptr; }

std::string NavMeshWorld::cache_file() const {
    if (g_cache_folder.empty() || input_hash_ == 0) return "";
    char name[64];
    std::snprintf(name, sizeof name, "navmesh-%016llx.bin", static_cast<unsigned long long>(input_hash_));
    return g_cache_folder + "/" + name;
}

int NavMeshWorld::tile_count() const {
    if (!impl_->mesh) return 0;
    const dtNavMesh* m = impl_->mesh;
    int n = 0;
    for (int i = 0; i < m->getMaxTiles(); ++i)
        if (m->getTile(i)->header) ++n;
    return n;
}

int NavMeshWorld::polygon_count() const {
    if (!impl_->mesh) return 0;
    const dtNavMesh* m = impl_->mesh;
    int n = 0;
    for (int i = 0; i < m->getMaxTiles(); ++i)
        if (const dtMeshTile* t = m->getTile(i); t->header) n += t->header->polyCount;
    return n;
}

bool NavMeshWorld::ensure_baked() {
    if (!tried_bake_) bake();
    return is_baked();
}

bool NavMeshWorld::bake() {
    const auto t0 = std::chrono::steady_clock::now();
    tried_bake_ = true;
    nd::BakeGeometry g;
    for (int pass = 0; pass < 2; ++pass)
        scene_.for_each_object([&](GameObject& go) {
            if (!active_chain(go)) return;
            for (const auto& c : go.components()) {
                const auto* src = dynamic_cast<const NavMeshSource*>(c.get());
                if (!src || src->walkable != (pass == 0)) continue;
                if (!src->walkable && src->shape == NavMeshSource::Shape::Box) {
                    Vec3 corners[8];
                    src->world_box_corners(corners);
                    g.add_solid(corners, 8);
                    continue;
                }
                const std::size_t before = g.tris.size() / 3;
                src->append_world_triangles(g.verts, g.tris);
                const std::size_t added = g.tris.size() / 3 - before;
                g.areas.insert(g.areas.end(), added, static_cast<std::uint8_t>(src->area));
                g.blocker.insert(g.blocker.end(), added, pass == 1 ? 1 : 0);
            }
        });

    // Agents and obstacles lose their slots in the old crowd and cuts in the old cache.
    for (auto& r : agents_)
        if (NavMeshAgent* a = r.get()) a->crowd_index_ = -1;
    for (auto& r : obstacles_)
        if (NavMeshObstacle* o = r.get()) {
            o->carve_ref_ = 0;
            o->proxy_index_ = -1;
        }
    impl_->release();
    origin_ = Origin::None;
    input_hash_ = 0;

    if (g.has_walkable()) {
        input_hash_ = nd::hash_input(g, settings_);
        const std::string path = cache_file();
        nd::BakedMesh baked;
        std::vector<unsigned char> bytes;
        std::error_code ec;
        const std::size_t cap = nd::max_cache_bytes(g, settings_);
        if (!path.empty() && std::filesystem::exists(path, ec)) {
            if (nd::read_file(path, cap, &bytes) && nd::deserialize(bytes, input_hash_, &baked) &&
                impl_->instantiate(baked))
                origin_ = Origin::Cache;
            else
                log::warning("navigation: cache " + path + " is unreadable; baking again");
        }
        if (origin_ == Origin::None) {
            baked = nd::BakedMesh{};
            if (nd::bake_mesh(g, settings_, &baked) && impl_->instantiate(baked)) {
                origin_ = Origin::Baked;
                // A file over the cap would be refused at the next start: not written at all.
                const std::vector<unsigned char> file = nd::serialize(baked, input_hash_);
                if (!path.empty() && (file.size() > cap || !nd::write_file_atomic(path, file)))
                    log::warning("navigation: could not write cache " + path);
            } else {
                log::warning("navigation: bake produced no mesh");
            }
        }
    }
    if (is_baked()) {
        rebuild_crowd(std::max(64, impl_->crowd_capacity));
        for (auto& r : obstacles_)
            if (NavMeshObstacle* o = r.get()) update_obstacle(*o, 0);
        impl_->flush_cache();
    }
    last_bake_ms_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return is_baked();
}

void NavMeshWorld::rebuild_crowd(int capacity) {
    Impl& m = *impl_;
    dtFreeCrowd(m.crowd);
    m.crowd = nullptr;
    m.crowd_used = 0;
    m.crowd_capacity = 0;
    if (!m.mesh) return;
    m.crowd = dtAllocCrowd();
    if (!m.crowd || !m.crowd->init(capacity, kMaxAgentRadius, m.mesh)) {
        dtFreeCrowd(m.crowd);
        m.crowd = nullptr;
        return;
    }
    m.crowd_capacity = capacity;
    // Avoidance quality: the medium setting of the library's sample, enough for pedestrians.
    dtObstacleAvoidanceParams p;
    std::memcpy(&p, m.crowd->getObstacleAvoidanceParams(0), sizeof p);
    p.velBias = 0.5f;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 2;
    m.crowd->setObstacleAvoidanceParams(0, &p);
    m.setup_crowd_filters();
    for (auto& r : agents_) {
        NavMeshAgent* a = r.get();
        if (!a) continue;
        a->crowd_index_ = -1;
        if (ensure_agent_slot(*a) && a->has_destination_ && !plan(*a)) a->has_destination_ = false;
    }
    for (auto& r : obstacles_)
        if (NavMeshObstacle* o = r.get()) o->proxy_index_ = -1;
}

// ---- agents

void NavMeshWorld::add_agent(NavMeshAgent& a) {
    bool known = false;
    for (auto& r : agents_) known = known || r.get() == &a;
    if (!known) agents_.emplace_back(&a);
    if (!ensure_baked()) return;
    ensure_agent_slot(a);
}

void NavMeshWorld::remove_agent(NavMeshAgent& a) {
    if (a.crowd_index_ >= 0 && impl_->crowd) {
        impl_->crowd->removeAgent(a.crowd_index_);
        --impl_->crowd_used;
    }
    a.crowd_index_ = -1;
    a.has_destination_ = false;
    a.steer_dirty_ = true;
    std::erase_if(agents_, [&](const Ref<NavMeshAgent>& r) { return !r || r.get() == &a; });
}

bool NavMeshWorld::ensure_agent_slot(NavMeshAgent& a) {
    Impl& m = *impl_;
    if (!m.crowd) return false;
    if (a.crowd_index_ >= 0) return true;
    if (m.crowd_used >= m.crowd_capacity) {
        rebuild_crowd(m.crowd_capacity * 2);  // re-adds every agent, this one included
        if (a.crowd_index_ >= 0) return true;
        if (!m.crowd) return false;
    }
    dtCrowdAgentParams p;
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
    p.queryFilterType = static_cast<unsigned char>(m.filter_index(a.area_mask));
    float pos[3];
    const Vec3 wp = a.transform().position();
    to_dt(wp, pos);
    const int idx = m.crowd->addAgent(pos, &p);
    if (idx < 0) return false;
    ++m.crowd_used;
    a.crowd_index_ = idx;
    a.last_written_ = wp;
    a.external_until_ = -1;
    a.steer_dirty_ = true;
    ++a.path_version_;
    return true;
}

void NavMeshWorld::update_params(NavMeshAgent& a) {
    dtCrowdAgent* ag = impl_->agent(a.crowd_index_);
    if (!ag) return;
    dtCrowdAgentParams p = ag->params;
    p.radius = a.radius;
    p.height = a.height;
    p.maxAcceleration = a.acceleration;
    p.collisionQueryRange = a.radius * 12;
    p.pathOptimizationRange = a.radius * 30;
    p.queryFilterType = static_cast<unsigned char>(impl_->filter_index(a.area_mask));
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

// Teleport onto the mesh: a fresh corridor at the nearest point.
static bool place(NavMeshWorld::Impl& m, dtCrowdAgent* ag, Vec3 pos, const dtQueryFilter* f) {
    float p[3], nearest[3];
    to_dt(pos, p);
    dtPolyRef ref = 0;
    m.query->findNearestPoly(p, kPlaceExtents, f, &ref, nearest);
    if (!ref) {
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

void NavMeshWorld::sync_from_object(NavMeshAgent& a, float dt, bool stepping) {
    Impl& m = *impl_;
    dtCrowdAgent* ag = m.agent(a.crowd_index_);
    if (!ag) return;
    const Vec3 p = a.transform().position();
    const dtQueryFilter* f = m.crowd->getFilter(ag->params.queryFilterType);
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
        // Spawned off the mesh: try again wherever the object is now.
        if (place(m, ag, p, f)) {
            a.last_written_ = p;
            ++a.path_version_;
            if (a.has_destination_ && !plan(a)) a.has_destination_ = false;
        }
        return;
    }
    if ((p - a.last_written_).sqr_magnitude() <= 1e-10f) return;
    a.external_until_ = time::game_time() + kExternalWindow;
    const Vec3 before = a.last_written_;
    a.last_written_ = p;
    ++a.path_version_;
    a.steer_dirty_ = true;
    if (dist_xz(p, from_dt(ag->npos)) > 2.0f + a.radius * 4) {
        // Too far for sliding along the surface: a teleport (place() zeroes the velocity).
        if (!place(m, ag, p, f)) return;
        if (a.has_destination_ && !plan(a)) a.has_destination_ = false;
    } else {
        float target[3];
        to_dt(p, target);
        ag->corridor.movePosition(target, m.query, f);
        dtVcopy(ag->npos, ag->corridor.getPos());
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
        if (dist_xz(on, p) > 0.05f) {
            // Keep the body on the mesh; its height belongs to whoever moves it.
            const Vec3 back{on.x, p.y, on.z};
            a.transform().set_position(back);
            a.last_written_ = a.transform().position();
        }
    }
}

bool NavMeshWorld::plan(NavMeshAgent& a) {
    Impl& m = *impl_;
    dtCrowdAgent* ag = m.agent(a.crowd_index_);
    if (!ag || ag->state != DT_CROWDAGENT_STATE_WALKING || !finite(a.destination_)) return false;
    const dtQueryFilter* f = m.crowd->getFilter(ag->params.queryFilterType);
    if (!m.query->isValidPolyRef(ag->corridor.getFirstPoly(), f) &&
        !place(m, ag, from_dt(ag->npos), f))
        return false;
    float target[3], ext[3], end_pos[3];
    to_dt(a.destination_, target);
    to_dt(destination_search_extents, ext);
    dtPolyRef end_ref = 0;
    m.query->findNearestPoly(target, ext, f, &end_ref, end_pos);
    if (!end_ref) return false;
    int n = 0;
    const dtStatus st = m.query->findPath(ag->corridor.getFirstPoly(), end_ref, ag->npos, end_pos,
                                          f, m.path, &n, kMaxPath);
    if (dtStatusFailed(st) || n == 0) return false;
    float reach[3];
    dtVcopy(reach, end_pos);
    if (m.path[n - 1] != end_ref) m.query->closestPointOnPoly(m.path[n - 1], end_pos, reach, nullptr);
    ag->corridor.setCorridor(reach, m.path, n);
    ag->boundary.reset();
    ag->partial = m.path[n - 1] != end_ref;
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
    if (!a.is_active_and_enabled() || !finite(target) || !ensure_baked()) {
        agent_reset_path(a);
        return false;
    }
    if (a.crowd_index_ < 0) ensure_agent_slot(a);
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
        dtVset(ag->dvel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
    }
}

bool NavMeshWorld::agent_warp(NavMeshAgent& a, Vec3 position) {
    Impl& m = *impl_;
    if (!finite(position) || !ensure_baked()) return false;
    if (a.crowd_index_ < 0 && (!a.is_active_and_enabled() || !ensure_agent_slot(a))) return false;
    dtCrowdAgent* ag = m.agent(a.crowd_index_);
    if (!place(m, ag, position, m.crowd->getFilter(ag->params.queryFilterType))) return false;
    const Vec3 on = from_dt(ag->npos);
    if (a.update_position) a.transform().set_position(on);
    a.last_written_ = a.transform().position();
    a.external_until_ = -1;
    ++a.path_version_;
    a.steer_dirty_ = true;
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
    if (a.remaining_version_ == a.path_version_) return a.remaining_cache_;
    const dtQueryFilter* f = m.crowd->getFilter(ag->params.queryFilterType);
    (void)f;
    static thread_local float verts[(kMaxPath + 1) * 3];
    int n = 0;
    float d = 0;
    if (dtStatusSucceed(m.query->findStraightPath(ag->npos, ag->corridor.getTarget(),
                                                  ag->corridor.getPath(), ag->corridor.getPathCount(),
                                                  verts, nullptr, nullptr, &n, kMaxPath + 1)) &&
        n > 0) {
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
    if (len < 1e-4f) return {};
    const float remaining = agent_remaining_distance(a);
    if (a.stopping_distance > 0 && remaining <= a.stopping_distance) return {};
    const float slow = a.radius * 2;
    float scale = 1;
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
    return ag ? from_dt(ag->npos) : a.transform().position();
}

// ---- obstacles

void NavMeshWorld::add_obstacle(NavMeshObstacle& o) {
    bool known = false;
    for (auto& r : obstacles_) known = known || r.get() == &o;
    if (!known) obstacles_.emplace_back(&o);
    if (!ensure_baked()) return;
    update_obstacle(o, 0);
    impl_->flush_cache();
    // Re-plan at once so a path asked for right after already goes around.
    for (auto& r : agents_)
        if (NavMeshAgent* a = r.get(); a && a->has_destination_) {
            dtCrowdAgent* ag = impl_->agent(a->crowd_index_);
            if (ag && !ag->corridor.isValid(ag->corridor.getPathCount(), impl_->query,
                                           impl_->crowd->getFilter(ag->params.queryFilterType)) &&
                !plan(*a))
                agent_reset_path(*a);
        }
}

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
    std::erase_if(obstacles_, [&](const Ref<NavMeshObstacle>& r) { return !r || r.get() == &o; });
    // Paths stay valid where a cut was removed; re-plan so agents may take the freed way.
    if (m.mesh)
        for (auto& r : agents_)
            if (NavMeshAgent* a = r.get(); a && a->has_destination_ && !plan(*a)) agent_reset_path(*a);
}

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
        const Vec3 dims = s.box ? s.half : Vec3{s.radius, s.height, 0};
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
        if (ag->state == DT_CROWDAGENT_STATE_INVALID || dist_xz(s.center, from_dt(ag->npos)) > 4)
            place(m, ag, s.center, m.crowd->getFilter(0));
        else {
            ag->corridor.movePosition(pos, m.query, m.crowd->getFilter(0));
            dtVcopy(ag->npos, ag->corridor.getPos());
        }
    } else {
        // Undo the push the crowd gave it last step.
        ag->corridor.movePosition(pos, m.query, m.crowd->getFilter(0));
        dtVcopy(ag->npos, ag->corridor.getPos());
    }
    const Vec3 v = dt > 0 ? (s.center - o.proxy_last_) / dt : Vec3{};
    to_dt({v.x, 0, v.z}, ag->vel);
    dtVcopy(ag->dvel, ag->vel);
    dtVcopy(ag->nvel, ag->vel);
    o.proxy_last_ = s.center;
}

// ---- the frame

void NavMeshWorld::after_late_update() { step(time::delta_time()); }

void NavMeshWorld::step(float dt) {
    Impl& m = *impl_;
    if (!m.crowd) return;
    std::erase_if(agents_, [](const Ref<NavMeshAgent>& r) { return !r; });
    std::erase_if(obstacles_, [](const Ref<NavMeshObstacle>& r) { return !r; });

    // Obstacles first, so the crowd steers around this frame's cuts.
    bool carved = false;
    for (auto& r : obstacles_) {
        const std::uint32_t before = r->carve_ref_;
        update_obstacle(*r, dt);
        carved = carved || r->carve_ref_ != before;
    }
    if (carved) m.flush_cache();

    for (auto& r : agents_) {
        NavMeshAgent& a = *r;
        if (a.crowd_index_ < 0) continue;
        sync_from_object(a, dt, true);
        if (carved && a.has_destination_) {
            dtCrowdAgent* ag = m.agent(a.crowd_index_);
            if (!ag->corridor.isValid(ag->corridor.getPathCount(), m.query,
                                      m.crowd->getFilter(ag->params.queryFilterType)) &&
                !plan(a))
                agent_reset_path(a);
        }
        update_params(a);
    }
    if (dt > 0) m.crowd->update(dt, nullptr);

    const double now = time::game_time();
    for (auto& r : agents_) {
        NavMeshAgent& a = *r;
        dtCrowdAgent* ag = m.agent(a.crowd_index_);
        if (!ag) continue;
        a.step_desired_ = from_dt(ag->nvel);
        a.step_speed_ = ag->params.maxSpeed;
        a.steer_dirty_ = false;
        ++a.path_version_;
        if (ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
        const bool external = now < a.external_until_;
        Transform& tr = a.transform();
        if (a.update_position && !external && dt > 0) {
            tr.set_position(from_dt(ag->npos));
            a.last_written_ = tr.position();
        }
        if (a.update_rotation && dt > 0) {
            const Vec3 v = external ? from_dt(ag->nvel) : from_dt(ag->vel);
            if (v.x * v.x + v.z * v.z > 1e-4f) {
                const float delta = wrap180(yaw_of(v) - yaw_of(tr.forward()));
                const float turn = std::clamp(delta, -a.angular_speed * dt, a.angular_speed * dt);
                if (turn != 0) tr.set_rotation(Quat::angle_axis(turn, Vec3::up()) * tr.rotation());
            }
        }
    }
}

// ---- queries

bool NavMeshWorld::sample_position(Vec3 point, float max_distance, std::uint32_t area_mask,
                                   NavHit* out) {
    NavHit h;
    h.position = point;
    h.distance = std::numeric_limits<float>::infinity();
    auto done = [&](bool ok) {
        if (out) *out = h;
        return ok;
    };
    if (!finite(point) || !(max_distance >= 0) || !ensure_baked()) return done(false);
    const dtQueryFilter f = Impl::filter(area_mask);
    const float r = std::min(std::max(max_distance, 1e-3f), 1e6f);
    const float ext[3] = {r, r, r};
    float p[3], nearest[3];
    to_dt(point, p);
    dtPolyRef ref = 0;
    impl_->query->findNearestPoly(p, ext, &f, &ref, nearest);
    if (!ref) return done(false);
    const Vec3 at = from_dt(nearest);
    const float d = distance(at, point);
    if (d > max_distance) return done(false);
    unsigned char area = 0;
    impl_->mesh->getPolyArea(ref, &area);
    h.hit = true;
    h.position = at;
    h.distance = d;
    h.area = static_cast<NavArea>(area);
    h.mask = 1u << area;
    return done(true);
}

bool NavMeshWorld::calculate_path(Vec3 from, Vec3 to, std::uint32_t area_mask,
                                  std::vector<Vec3>* corners) {
    if (corners) corners->clear();
    if (!finite(from) || !finite(to) || !ensure_baked()) return false;
    Impl& m = *impl_;
    const dtQueryFilter f = Impl::filter(area_mask);
    float a[3], b[3], sa[3], sb[3], ext[3];
    to_dt(from, a);
    to_dt(to, b);
    to_dt(destination_search_extents, ext);
    dtPolyRef ra = 0, rb = 0;
    m.query->findNearestPoly(a, kPlaceExtents, &f, &ra, sa);
    m.query->findNearestPoly(b, ext, &f, &rb, sb);
    if (!ra || !rb) return false;
    int n = 0;
    if (dtStatusFailed(m.query->findPath(ra, rb, sa, sb, &f, m.path, &n, kMaxPath)) || n == 0)
        return false;
    float end[3];
    dtVcopy(end, sb);
    if (m.path[n - 1] != rb) m.query->closestPointOnPoly(m.path[n - 1], sb, end, nullptr);
    static thread_local float verts[(kMaxPath + 1) * 3];
    int nv = 0;
    if (dtStatusFailed(m.query->findStraightPath(sa, end, m.path, n, verts, nullptr, nullptr, &nv,
                                                 kMaxPath + 1)))
        return false;
    if (corners)
        for (int i = 0; i < nv; ++i) corners->push_back(from_dt(&verts[i * 3]));
    return true;
}

NavDebugGeometry NavMeshWorld::debug_geometry() {
    NavDebugGeometry g;
    const dtNavMesh* mesh = impl_->mesh;
    if (!mesh) return g;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (!tile->header) continue;
        for (int pi = 0; pi < tile->header->polyCount; ++pi) {
            const dtPoly& p = tile->polys[pi];
            if (p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            const dtPolyDetail& pd = tile->detailMeshes[pi];
            for (int j = 0; j < pd.triCount; ++j) {
                const unsigned char* t = &tile->detailTris[(pd.triBase + j) * 4];
                for (int k = 0; k < 3; ++k) {
                    const float* v = t[k] < p.vertCount
                                         ? &tile->verts[p.verts[t[k]] * 3]
                                         : &tile->detailVerts[(pd.vertBase + t[k] - p.vertCount) * 3];
                    g.triangles.push_back(from_dt(v));
                }
                g.triangle_areas.push_back(static_cast<NavArea>(p.getArea()));
            }
        }
    }
    for (auto& r : agents_) {
        const NavMeshAgent* a = r.get();
        if (!a) continue;
        const std::vector<Vec3> c = agent_corners(*a);
        for (std::size_t i = 1; i < c.size(); ++i) {
            g.path_lines.push_back(c[i - 1]);
            g.path_lines.push_back(c[i]);
        }
    }
    for (auto& r : obstacles_) {
        const NavMeshObstacle* o = r.get();
        if (!o) continue;
        const ObstacleShape s = shape_of(*o);
        std::vector<Vec3> ring;
        if (s.box) {
            const Quat q = Quat::angle_axis(s.yaw, Vec3::up());
            for (Vec3 c : {Vec3{-1, 0, -1}, Vec3{1, 0, -1}, Vec3{1, 0, 1}, Vec3{-1, 0, 1}})
                ring.push_back(s.center + q * Vec3{c.x * s.half.x, 0, c.z * s.half.z});
        } else {
            for (int k = 0; k < 12; ++k) {
                const float ang = k * (2 * kPi / 12);
                ring.push_back(s.center + Vec3{std::sin(ang) * s.radius, 0, std::cos(ang) * s.radius});
            }
        }
        for (std::size_t k = 0; k < ring.size(); ++k) {
            g.obstacle_lines.push_back(ring[k]);
            g.obstacle_lines.push_back(ring[(k + 1) % ring.size()]);
        }
    }
    return g;
}

}  // namespace engine

/*
 * Collects the scene's NavMeshSource geometry, turns it into a Detour mesh with a tile cache, and
 * moves the agents over it with a DetourCrowd. bake() loads the mesh from the cache file or builds
 * it, then rebuilds the crowd and applies the obstacles; the point and path queries trigger it on
 * first use. step() then runs once a frame: obstacles, agent input, crowd update, and results
 * written back to the objects. Agents and obstacles store slot numbers and cut handles that belong
 * to the current crowd and cache, so replacing either must reset them first.
 */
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
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/navigation/nav_mesh_source.h"
#include "engine/navigation/nav_world_impl.h"

namespace engine {

using namespace navigation::detail;

namespace {

std::string g_cache_folder;

// One inactive ancestor is enough to exclude the object, and templates are excluded outright.
bool active_chain(const GameObject& go) {
    if (go.is_template()) return false;
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (!t->game_object()->active_self()) return false;
    return true;
}

}  // namespace

// Builds the Detour objects from baked data, which may come from a file. Parameters out of range
// return false before anything is touched; a later failure releases everything, so is_baked() does
// not see a half-loaded mesh.
bool NavMeshWorld::Impl::instantiate(const nd::BakedMesh& b) {
    const dtTileCacheParams& tp = b.cache_params;
    const dtNavMeshParams& mp = b.mesh_params;
    // The float tests are written as !(x > 0) so that NaN is refused as well. The counts are
    // checked against maxTiles here, before any tile is added.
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
    // The copy comes from dtAlloc because the FREE_DATA flag makes Detour free it with its own
    // allocator. Ownership passes only when addTile succeeds, so the failure branch must free the
    // block itself.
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
    // The finished tiles are added as stored, so loading does not have to rebuild them from the
    // layers.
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

namespace navigation {

const char* area_name(NavArea a) {
    switch (a) {
        case NavArea::NotWalkable: return "NotWalkable";
        case NavArea::Ground: return "Ground";
        case NavArea::Road: return "Road";
        case NavArea::Sidewalk: return "Sidewalk";
        case NavArea::Grass: return "Grass";
    }
    // Reached by values outside the enum, which a cast from a raw mesh area byte can produce.
    return "?";
}

void set_cache_folder(const std::string& path) { g_cache_folder = path; }
const std::string& cache_folder() { return g_cache_folder; }

// Works on the active scene and may run a whole bake if that scene has not tried one yet.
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

// The input hash is part of the name, so changed geometry or settings look for another file: hash
// 0x1a2b gives navmesh-0000000000001a2b.bin. The name is empty without a folder or a hash, and
// bake() then neither reads nor writes a cache.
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
    // getMaxTiles() counts slots, not tiles; a slot without a header is empty.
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

// Keyed on the attempt and not on success: a scene with nothing walkable would otherwise bake
// again on every query. An explicit bake() still tries again.
bool NavMeshWorld::ensure_baked() {
    if (!tried_bake_) bake();
    return is_baked();
}

// Replaces the mesh, cache and crowd with new ones from the present sources. The old mesh is gone
// even if the new bake fails.
bool NavMeshWorld::bake() {
    const auto t0 = std::chrono::steady_clock::now();
    tried_bake_ = true;
    nd::BakeGeometry g;
    // Pass 0 takes walkable sources and pass 1 blockers, so blocker triangles come after the
    // walkable ones in g whatever the order of objects in the scene.
    for (int pass = 0; pass < 2; ++pass)
        scene_.for_each_object([&](GameObject& go) {
            if (!active_chain(go)) return;
            for (const auto& c : go.components()) {
                const auto* src = dynamic_cast<const NavMeshSource*>(c.get());
                if (!src || src->walkable != (pass == 0)) continue;
                // Handed over as a solid volume from its corners; as triangles it would cut only
                // at its faces.
                if (!src->walkable && src->shape == NavMeshSource::Shape::Box) {
                    Vec3 corners[8];
                    src->world_box_corners(corners);
                    g.add_solid(corners, 8);
                    continue;
                }
                // areas and blocker hold one entry per triangle. Counting what was really appended
                // keeps them in step when a source skips bad triangles: 10 listed with one out of
                // range adds 9 entries.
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

    // With no walkable geometry the hash stays 0 and the world stays unbaked.
    if (g.has_walkable()) {
        input_hash_ = nd::hash_input(g, settings_);
        const std::string path = cache_file();
        nd::BakedMesh baked;
        std::vector<unsigned char> bytes;
        std::error_code ec;
        // Derived from this input, it bounds both the file accepted for reading and the one
        // written below.
        const std::size_t cap = nd::max_cache_bytes(g, settings_);
        if (!path.empty() && std::filesystem::exists(path, ec)) {
            // Each step runs only if the one before succeeded. A missing file is silent, while one
            // that exists but is refused logs a warning and falls through to a fresh bake.
            if (nd::read_file(path, cap, &bytes) && nd::deserialize(bytes, input_hash_, &baked) &&
                impl_->instantiate(baked))
                origin_ = Origin::Cache;
            else
                log::warning("navigation: cache " + path + " is unreadable; baking again");
        }
        if (origin_ == Origin::None) {
            // A failed deserialize may have left layers or tiles behind, so the bake starts from
            // an empty value.
            baked = nd::BakedMesh{};
            if (nd::bake_mesh(g, settings_, &baked) && impl_->instantiate(baked)) {
                origin_ = Origin::Baked;
                // A file over the cap would be refused at the next start: not written at all.
                const std::vector<unsigned char> file = nd::serialize(baked, input_hash_);
                // A failed write costs only the next start's time; the mesh in memory is already
                // in use.
                if (!path.empty() && (file.size() > cap || !nd::write_file_atomic(path, file)))
                    log::warning("navigation: could not write cache " + path);
            } else {
                log::warning("navigation: bake produced no mesh");
            }
        }
    }
    if (is_baked()) {
        // The crowd must exist before the obstacles are updated, because uncarved ones take a
        // crowd slot and rebuild_crowd clears their proxy indices.
        rebuild_crowd(std::max(64, impl_->crowd_capacity));
        for (auto& r : obstacles_)
            if (NavMeshObstacle* o = r.get()) update_obstacle(*o, 0);
        // Applies the cuts now, without waiting for the first step().
        impl_->flush_cache();
    }
    last_bake_ms_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return is_baked();
}

// A DetourCrowd gets its capacity at init, so a new size means a new crowd. Existing slot numbers
// become meaningless: agents are placed and planned again here, while obstacle proxies are only
// cleared and come back through update_obstacle().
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
    // The getter returns a const set, so it is copied, changed in four fields and stored again;
    // the rest keep the library's values.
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
        // If the slot is refused, the && stops and has_destination_ stays as it was. The flag is
        // dropped only when a slot was found but planning failed.
        if (ensure_agent_slot(*a) && a->has_destination_ && !plan(*a)) a->has_destination_ = false;
    }
    for (auto& r : obstacles_)
        if (NavMeshObstacle* o = r.get()) o->proxy_index_ = -1;
}

// ---- the frame

void NavMeshWorld::after_late_update() { step(time::delta_time()); }

// One simulation frame. The order matters: cuts come before path checks, object positions and
// tuning before the crowd update, and results are written back last.
void NavMeshWorld::step(float dt) {
    Impl& m = *impl_;
    if (!m.crowd) return;
    // Drops references whose component is gone; the loops below dereference without testing.
    std::erase_if(agents_, [](const Ref<NavMeshAgent>& r) { return !r; });
    std::erase_if(obstacles_, [](const Ref<NavMeshObstacle>& r) { return !r; });

    // Obstacles first, so the crowd steers around this frame's cuts.
    bool carved = false;
    for (auto& r : obstacles_) {
        const std::uint32_t before = r->carve_ref_;
        update_obstacle(*r, dt);
        // A changed handle means a cut was added, replaced or removed. Collecting this in one flag
        // lets the cache be flushed once for all obstacles.
        carved = carved || r->carve_ref_ != before;
    }
    if (carved) m.flush_cache();

    for (auto& r : agents_) {
        NavMeshAgent& a = *r;
        if (a.crowd_index_ < 0) continue;
        sync_from_object(a, dt, true);
        // A cut rebuilds mesh tiles, and polygon references into a rebuilt tile go stale. Such a
        // corridor is planned again from the current position; if that fails, the path is dropped
        // so the agent does not follow dead references.
        if (carved && a.has_destination_) {
            dtCrowdAgent* ag = m.agent(a.crowd_index_);
            if (!ag->corridor.isValid(ag->corridor.getPathCount(), m.query,
                                      m.crowd->getFilter(ag->params.queryFilterType)) &&
                !plan(a))
                agent_reset_path(a);
        }
        update_params(a);
    }
    // With dt at 0, as in a pause, the crowd stands still and the transforms below are left alone.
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
        // An agent that is off the mesh has no valid simulated position to write to its object.
        if (ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
        const bool external = now < a.external_until_;
        Transform& tr = a.transform();
        if (a.update_position && !external && dt > 0) {
            tr.set_position(from_dt(ag->npos));
            // Read back instead of copied from npos, so that it holds what the transform itself
            // reports, rounding through parents included.
            a.last_written_ = tr.position();
        }
        if (a.update_rotation && dt > 0) {
            // An externally driven object turns toward the wished velocity, as the simulated one
            // is not what moves it.
            const Vec3 v = external ? from_dt(ag->nvel) : from_dt(ag->vel);
            // Below 0.01 m/s on the ground plane the direction is mostly noise, so the object
            // keeps its facing.
            if (v.x * v.x + v.z * v.z > 1e-4f) {
                // Wrapping picks the short way round: from yaw 170 to -170 the difference of -340
                // becomes 20. At 120 degrees/s and a dt of 1/60 s the clamp then allows 2 degrees
                // this frame.
                const float delta = wrap180(yaw_of(v) - yaw_of(tr.forward()));
                const float turn = std::clamp(delta, -a.angular_speed * dt, a.angular_speed * dt);
                // Multiplied from the left, the turn is about the world's vertical axis and leaves
                // the object's tilt in place.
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
    // Every exit goes through here, so a miss also fills `out`, with the query point and an
    // infinite distance.
    auto done = [&](bool ok) {
        if (out) *out = h;
        return ok;
    };
    // !(max_distance >= 0) also refuses NaN. ensure_baked() comes last, so invalid input does not
    // start a bake.
    if (!finite(point) || !(max_distance >= 0) || !ensure_baked()) return done(false);
    const dtQueryFilter f = Impl::filter(area_mask);
    // A zero distance still searches a millimetre-sized box, and the upper limit keeps an infinite
    // one finite for Detour.
    const float r = std::min(std::max(max_distance, 1e-3f), 1e6f);
    const float ext[3] = {r, r, r};
    float p[3], nearest[3];
    to_dt(point, p);
    dtPolyRef ref = 0;
    impl_->query->findNearestPoly(p, ext, &f, &ref, nearest);
    if (!ref) return done(false);
    const Vec3 at = from_dt(nearest);
    const float d = distance(at, point);
    // The search volume is a box, so it reaches past the radius at its corners: with distance 1, a
    // hit offset by (0.9, 0, 0.9) lies in the box but is 1.27 away.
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

// Plans without an agent. It returns true for a partial path too, so a caller who needs the exact
// target must compare the last corner with it. `corners` is emptied first and stays empty on
// failure.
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
    // The start must lie within kPlaceExtents of the mesh, while the end may be as far off as
    // destination_search_extents allows.
    m.query->findNearestPoly(a, kPlaceExtents, &f, &ra, sa);
    m.query->findNearestPoly(b, ext, &f, &rb, sb);
    if (!ra || !rb) return false;
    int n = 0;
    if (dtStatusFailed(m.query->findPath(ra, rb, sa, sb, &f, m.path, &n, kMaxPath)) || n == 0)
        return false;
    float end[3];
    dtVcopy(end, sb);
    // The corridor stopped short of the target polygon, so the end moves to the nearest point of
    // the last polygon reached; otherwise the straight path would aim outside its corridor.
    if (m.path[n - 1] != rb) m.query->closestPointOnPoly(m.path[n - 1], sb, end, nullptr);
    // Static to keep a large array off the stack, and thread_local so that threads do not share
    // it.
    static thread_local float verts[(kMaxPath + 1) * 3];
    int nv = 0;
    if (dtStatusFailed(m.query->findStraightPath(sa, end, m.path, n, verts, nullptr, nullptr, &nv,
                                                 kMaxPath + 1)))
        return false;
    if (corners)
        for (int i = 0; i < nv; ++i) corners->push_back(from_dt(&verts[i * 3]));
    return true;
}

// Shows what exists now and does not bake. `triangles` gets three points for each entry in
// triangle_areas, and the line lists hold pairs of end points.
NavDebugGeometry NavMeshWorld::debug_geometry() {
    NavDebugGeometry g;
    const dtNavMesh* mesh = impl_->mesh;
    if (!mesh) return g;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (!tile->header) continue;
        for (int pi = 0; pi < tile->header->polyCount; ++pi) {
            const dtPoly& p = tile->polys[pi];
            // Off-mesh connections are links of two points and have no detail mesh to read.
            if (p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            const dtPolyDetail& pd = tile->detailMeshes[pi];
            for (int j = 0; j < pd.triCount; ++j) {
                // Detail triangles take four bytes: three vertex indices and a flag byte.
                const unsigned char* t = &tile->detailTris[(pd.triBase + j) * 4];
                for (int k = 0; k < 3; ++k) {
                    // Indices below vertCount are the polygon's own corners, the rest its extra
                    // detail vertices: with 5 corners, index 6 is detail vertex vertBase + 1.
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
        // Starting at 1 joins neighbours and skips agents with no path; n corners give n - 1
        // segments.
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
            // Twelve points, 30 degrees apart, stand in for the circle.
            for (int k = 0; k < 12; ++k) {
                const float ang = k * (2 * kPi / 12);
                ring.push_back(s.center + Vec3{std::sin(ang) * s.radius, 0, std::cos(ang) * s.radius});
            }
        }
        for (std::size_t k = 0; k < ring.size(); ++k) {
            g.obstacle_lines.push_back(ring[k]);
            // The modulo closes the outline: the last point of a box, k = 3, joins back to point
            // 0.
            g.obstacle_lines.push_back(ring[(k + 1) % ring.size()]);
        }
    }
    return g;
}

}  // namespace engine

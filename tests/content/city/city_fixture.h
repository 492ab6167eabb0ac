#pragma once
// Shared pieces of the city tests: point-in-area queries over the layout and the few
// parameter sets every property is checked against.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "content/city/city.h"
#include "engine/math/mathf.h"

namespace city_test {

using namespace content::city;

inline bool on_any(const CityLayout& L, float x, float z, std::initializer_list<AreaType> types) {
    for (const WalkArea& a : L.areas)
        if (a.box.contains_xz(x, z))
            for (AreaType t : types)
                if (a.type == t) return true;
    return false;
}

inline bool in_blocker(const CityLayout& L, float x, float z, float clearance) {
    for (const Blocker& b : L.blockers)
        if (b.box.contains_xz(x, z, -clearance)) return true;
    return false;
}

// Points along a closed loop, every `step` metres, segment by segment (last -> first too).
template <typename F>
void walk_loop(const PathLoop& loop, float step, F&& visit) {
    size_t n = loop.nodes.size();
    for (size_t i = 0; i < n; ++i) {
        Vec3 a = loop.nodes[i], b = loop.nodes[(i + 1) % n];
        float len = distance(a, b);
        int k = std::max(1, int(std::ceil(len / step)));
        for (int m = 0; m < k; ++m) visit(a + (b - a) * (float(m) / float(k)), i);
    }
}

struct Case {
    const char* name;
    CityParams params;
};

inline std::vector<Case> cases() {
    CityParams two_lanes;
    two_lanes.seed = 11;
    two_lanes.lanes_per_direction = 2;
    CityParams small;
    small.seed = 99;
    small.blocks_x = 3;
    small.blocks_z = 5;
    small.block_size = 48;
    return {{"default", CityParams{}}, {"two_lanes_each_way", two_lanes}, {"small_3x5", small}};
}

// Every number of a layout, as bytes, for bit-exact comparisons.
struct Fingerprint {
    std::string bytes;
    template <typename T>
    void add(const T& v) {
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void add_box(const Box& b) { add(b.min), add(b.max); }
};

inline std::string buildings_fingerprint(const CityLayout& L) {
    Fingerprint f;
    for (const Building& b : L.buildings) {
        f.add_box(b.box);
        f.add(b.wall), f.add(b.roof), f.add(b.window_style), f.add(b.floors);
    }
    return f.bytes;
}

inline std::string fingerprint(const CityLayout& L) {
    Fingerprint f;
    for (const WalkArea& a : L.areas) f.add(a.type), f.add_box(a.box);
    f.bytes += buildings_fingerprint(L);
    for (const WindowPattern& w : L.window_styles)
        f.add(w.floor_height), f.add(w.column_spacing), f.add(w.window_width), f.add(w.lit_fraction),
            f.add(w.glass), f.add(w.seed);
    for (const Blocker& b : L.blockers) f.add(b.kind), f.add_box(b.box);
    for (const Furniture& o : L.furniture)
        f.add(o.kind), f.add(o.position), f.add(o.yaw_degrees), f.add(o.half_extents), f.add(o.colour);
    for (const PathLoop& p : L.loops) {
        f.bytes += p.name;
        for (Vec3 v : p.nodes) f.add(v);
    }
    for (const Junction& j : L.junctions)
        for (const LanePass& p : j.passes)
            f.add(p.loop), f.add(p.enter_node), f.add(p.exit_node), f.add(p.in), f.add(p.out);
    for (const Crossing& c : L.crossings) f.add(c.a_node), f.add(c.b_node);
    return f.bytes;
}

// The four corners of a furniture piece's collider footprint.
inline std::array<Vec3, 4> footprint(const Furniture& f) {
    float r = f.yaw_degrees * engine::kDeg2Rad;
    float c = std::cos(r), s = std::sin(r);
    std::array<Vec3, 4> out;
    int k = 0;
    for (float lx : {-f.half_extents.x, f.half_extents.x})
        for (float lz : {-f.half_extents.z, f.half_extents.z}) {
            // A positive yaw turns +Z toward +X.
            out[k++] = f.position + Vec3{lx * c + lz * s, 0, -lx * s + lz * c};
        }
    return out;
}

// Distance in XZ from p to a furniture piece's collider footprint (0 inside).
inline float distance_to_footprint(const Furniture& f, Vec3 p) {
    float r = f.yaw_degrees * engine::kDeg2Rad;
    float c = std::cos(r), s = std::sin(r);
    float dx = p.x - f.position.x, dz = p.z - f.position.z;
    // Inverse of the yaw used in footprint().
    float lx = dx * c - dz * s, lz = dx * s + dz * c;
    float ox = std::max(0.0f, std::fabs(lx) - f.half_extents.x);
    float oz = std::max(0.0f, std::fabs(lz) - f.half_extents.z);
    return std::sqrt(ox * ox + oz * oz);
}

}  // namespace city_test

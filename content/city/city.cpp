/*
 * Turns a set of city parameters into a finished layout: the parameters are first forced into
 * workable ranges, then one generator fills the layout in a fixed sequence of passes. Around that
 * sit small lookups for readers of the layout: printable names, unit vectors for headings, loops
 * by kind, the surface under a point, and whether a window cell is lit.
 */
#include "content/city/city.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/city/generator.h"
#include "engine/math/mathf.h"

namespace content::city {

const char* area_name(AreaType t) {
    switch (t) {
        case AreaType::Road: return "road";
        case AreaType::Crossing: return "crossing";
        case AreaType::Sidewalk: return "sidewalk";
        case AreaType::Ground: return "ground";
        case AreaType::Park: return "park";
        case AreaType::Plaza: return "plaza";
    }
    return "?";
}

const char* furniture_name(FurnitureKind k) {
    switch (k) {
        case FurnitureKind::Lamp: return "lamp";
        case FurnitureKind::Bench: return "bench";
        case FurnitureKind::Bin: return "bin";
        case FurnitureKind::Barrier: return "barrier";
        case FurnitureKind::Crate: return "crate";
        case FurnitureKind::Tree: return "tree";
    }
    return "?";
}

Vec3 heading_vector(Heading h) {
    switch (h) {
        case Heading::PosX: return {1, 0, 0};
        case Heading::NegX: return {-1, 0, 0};
        case Heading::PosZ: return {0, 0, 1};
        case Heading::NegZ: return {0, 0, -1};
    }
    return {};
}

// Hashes the style's seed with the cell, so a cell gives the same answer on each call without
// storing anything. The low 24 bits become a number in [0, 1): a lit_fraction of 0 lights no cell
// and 1 lights all.
bool window_lit(const WindowPattern& w, int cx, int cy) {
    uint64_t h = mix64((uint64_t(w.seed) << 32) ^ (uint64_t(uint32_t(cx)) * 0x9e3779b1u) ^
                       (uint64_t(uint32_t(cy)) << 16));
    return float(h & 0xffffff) * (1.0f / 16777216.0f) < w.lit_fraction;
}

std::vector<int> CityLayout::loops_of(PathKind k) const {
    std::vector<int> out;
    for (int i = 0; i < int(loops.size()); ++i)
        if (loops[i].kind == k) out.push_back(i);
    return out;
}

// Box edges are inclusive, so a point on an edge shared by two areas goes to the one earlier in
// the list.
const WalkArea* CityLayout::area_at(float x, float z) const {
    for (const WalkArea& a : areas)
        if (a.box.contains_xz(x, z)) return &a;
    return nullptr;
}

using detail::Generator;

// The order matters: buildings() reads the blocks, their kinds and the bounds, and takes an index
// modulo the number of window styles, so that list must be filled before it runs.
void Generator::run() {
    grid();
    choose_special_blocks();
    blocks_and_roads();
    window_styles();
    buildings();
    sidewalks();
    lanes();
    furniture();
    atmosphere_and_start();
}

namespace {

CityParams sanitised(CityParams p) {
    p.blocks_x = std::max(2, p.blocks_x);
    p.blocks_z = std::max(2, p.blocks_z);
    p.lanes_per_direction = std::clamp(p.lanes_per_direction, 1, 2);
    p.lane_width = std::max(2.5f, p.lane_width);
    p.sidewalk_width = std::max(2.5f, p.sidewalk_width);
    // Room for the corners, a lamp band and the buildings' lots.
    p.block_size = std::max(p.block_size, 4.0f * p.sidewalk_width + 24.0f);
    p.lane_node_spacing = std::max(4.0f, p.lane_node_spacing);
    p.sidewalk_node_spacing = std::max(3.0f, p.sidewalk_node_spacing);
    p.max_building_height = std::max(p.max_building_height, p.min_building_height);
    p.prop_density = std::clamp(p.prop_density, 0.0f, 4.0f);
    return p;
}

}  // namespace

CityLayout generate_city(const CityParams& params) {
    CityLayout layout;
    // The layout keeps the adjusted parameters, so its index helpers agree with the grid the
    // generator worked from.
    layout.params = sanitised(params);
    Generator g(layout.params, layout);
    g.run();
    return layout;
}

}  // namespace content::city

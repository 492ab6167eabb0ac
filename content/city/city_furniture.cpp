// The generated city's street furniture, parks and plazas, and the hero's start.
#include "content/city/generator.h"

#include "engine/math/mathf.h"

namespace content::city::detail {

void Generator::place(FurnitureKind kind, Vec3 pos, float yaw, Vec3 half, float mass, Color colour, int block) {
    L.furniture.push_back({kind, pos, yaw, half, mass > 0, mass, colour, block});
}

void Generator::sidewalk_furniture(int bi, Rng& rng) {
    const Block& b = L.blocks[bi];
    float dens = p.prop_density;
    for (int side = 0; side < 4; ++side) {
        // Side frame: origin at a kerb corner, t along the kerb, n into the block.
        Vec3 origin, t, n;
        float yaw;
        switch (side) {
            case 0: origin = {b.kerb.min.x, kh, b.kerb.min.z}; t = {1, 0, 0}; n = {0, 0, 1}; yaw = 180; break;
            case 1: origin = {b.kerb.min.x, kh, b.kerb.max.z}; t = {1, 0, 0}; n = {0, 0, -1}; yaw = 0; break;
            case 2: origin = {b.kerb.min.x, kh, b.kerb.min.z}; t = {0, 0, 1}; n = {1, 0, 0}; yaw = 270; break;
            default: origin = {b.kerb.max.x, kh, b.kerb.min.z}; t = {0, 0, 1}; n = {-1, 0, 0}; yaw = 90; break;
        }
        float lo = sw + 1.0f, hi = bs - sw - 1.0f;  // clear of the corners and crossings
        Band kerb, inner;
        auto at = [&](float a, float off) { return origin + t * a + n * off; };
        auto try_place = [&](Band& band, float len, float a_hint, auto&& put) {
            for (int tries = 0; tries < 10; ++tries) {
                float a = a_hint >= 0 && tries == 0 ? a_hint : rng.uniform(lo + len * 0.5f, hi - len * 0.5f);
                if (a - len * 0.5f < lo || a + len * 0.5f > hi) continue;
                if (!band.free(a - len * 0.5f, a + len * 0.5f)) continue;
                band.used.push_back({a - len * 0.5f, a + len * 0.5f});
                put(a);
                return true;
            }
            return false;
        };
        for (float f : {0.25f, 0.75f})
            try_place(kerb, 0.6f, bs * f, [&](float a) {
                place(FurnitureKind::Lamp, at(a, kFurnitureKerbOffset), yaw, {0.12f, 2.9f, 0.12f}, 0,
                      {0.25f, 0.26f, 0.28f, 1}, bi);
            });
        if (rng.chance(0.4f))
            try_place(inner, 1.9f, -1, [&](float a) {
                place(FurnitureKind::Bench, at(a, sw - kFurnitureInnerOffset), yaw, {0.9f, 0.45f, 0.3f}, 0,
                      jitter(rng, {0.45f, 0.30f, 0.18f, 1}, 0.05f), bi);
            });
        if (rng.chance(0.55f * dens))
            try_place(kerb, 0.6f, -1, [&](float a) {
                place(FurnitureKind::Bin, at(a, kFurnitureKerbOffset), yaw, {0.3f, 0.5f, 0.3f}, 15,
                      jitter(rng, {0.20f, 0.35f, 0.22f, 1}, 0.05f), bi);
            });
        if (rng.chance(0.10f * dens)) {
            int count = rng.range(2, 4);
            float len = 2.0f * float(count) + 0.2f * float(count - 1);
            try_place(kerb, len, -1, [&](float a) {
                for (int k = 0; k < count; ++k) {
                    float ak = a - len * 0.5f + 1.0f + 2.2f * float(k);
                    place(FurnitureKind::Barrier, at(ak, kFurnitureKerbOffset), yaw, {1.0f, 0.5f, 0.25f}, 20,
                          {0.85f, 0.35f, 0.1f, 1}, bi);
                }
            });
        }
        if (rng.chance(0.18f * dens)) {
            int count = rng.range(1, 4);
            float len = 0.9f * float(count);
            try_place(inner, len, -1, [&](float a) {
                for (int k = 0; k < count; ++k) {
                    float s = rng.uniform(0.3f, 0.4f);
                    float ak = a - len * 0.5f + 0.45f + 0.9f * float(k);
                    place(FurnitureKind::Crate, at(ak, sw - kFurnitureInnerOffset), yaw + rng.uniform(-10, 10),
                          {s, s, s}, 10, jitter(rng, {0.58f, 0.45f, 0.28f, 1}, 0.06f), bi);
                }
            });
        }
    }
}

float Generator::promenade(int bi, float inset, const char* prefix) {
    const Block& b = L.blocks[bi];
    Vec3 c = b.lot.centre();
    float half = (b.lot.max.x - b.lot.min.x) * 0.5f - inset;
    PathLoop loop;
    loop.kind = PathKind::Promenade;
    char name[48];
    std::snprintf(name, sizeof name, "%s_loop_%02d_%02d", prefix, b.ix, b.iz);
    loop.name = name;
    loop.i0 = loop.i1 = b.ix;
    loop.j0 = loop.j1 = b.iz;
    loop.block = bi;
    Vec3 corners[4] = {{c.x - half, kh, c.z - half}, {c.x + half, kh, c.z - half},
                       {c.x + half, kh, c.z + half}, {c.x - half, kh, c.z + half}};
    for (int k = 0; k < 4; ++k) {
        sample(loop.nodes, corners[k], corners[(k + 1) % 4], p.sidewalk_node_spacing);
        loop.nodes.pop_back();
    }
    L.loops.push_back(std::move(loop));
    return half;
}

void Generator::promenade_furniture(int bi, Rng& rng, float half, float out) {
    Vec3 c = L.blocks[bi].lot.centre();
    c.y = kh;
    for (int side = 0; side < 4; ++side) {
        Vec3 n = side == 0 ? Vec3{0, 0, -1} : side == 1 ? Vec3{1, 0, 0} : side == 2 ? Vec3{0, 0, 1} : Vec3{-1, 0, 0};
        Vec3 t{n.z, 0, -n.x};
        float yaw = side == 0 ? 0.0f : side == 1 ? 270.0f : side == 2 ? 180.0f : 90.0f;  // face the path
        for (float f : {-0.4f, 0.4f}) {
            Vec3 pos = c + n * (half + out) + t * (half * f);
            place(FurnitureKind::Bench, pos, yaw, {0.9f, 0.45f, 0.3f}, 0, jitter(rng, {0.45f, 0.30f, 0.18f, 1}, 0.05f), bi);
        }
        // A little off the middle of the side: the hero starts on the middle of side 0, and a
        // bin there would stand between the follow camera and the hero.
        place(FurnitureKind::Bin, c + n * (half + out) + t * (half * 0.2f), yaw, {0.3f, 0.5f, 0.3f}, 15,
              jitter(rng, {0.20f, 0.35f, 0.22f, 1}, 0.05f), bi);
        Vec3 corner = c + n * (half + out) + t * (half + out);
        place(FurnitureKind::Lamp, corner, yaw, {0.12f, 2.9f, 0.12f}, 0, {0.25f, 0.26f, 0.28f, 1}, bi);
    }
}

void Generator::tree(int bi, Rng& rng, Vec3 pos) {
    float h = rng.uniform(5.0f, 8.0f);
    place(FurnitureKind::Tree, pos, rng.uniform(0, 90), {0.25f, h * 0.5f, 0.25f}, 0,
          jitter(rng, {0.22f, 0.45f, 0.20f, 1}, 0.06f), bi);
}

void Generator::furniture() {
    for (int bi = 0; bi < int(L.blocks.size()); ++bi) {
        Rng rng = Rng::stream(p.seed, kFurniture, uint64_t(bi));
        sidewalk_furniture(bi, rng);
        const Block& b = L.blocks[bi];
        if (b.kind == BlockKind::Park) {
            float half = promenade(bi, 10.0f, "park");
            promenade_furniture(bi, rng, half, 1.5f);
            // Trees on a jittered grid, clear of the promenade, its benches and the lot edge.
            Vec3 c = b.lot.centre();
            for (float x = b.lot.min.x + 4.0f; x <= b.lot.max.x - 4.0f; x += 7.0f)
                for (float z = b.lot.min.z + 4.0f; z <= b.lot.max.z - 4.0f; z += 7.0f) {
                    if (rng.chance(0.25f)) continue;
                    float px = x + rng.uniform(-1.2f, 1.2f), pz = z + rng.uniform(-1.2f, 1.2f);
                    float ring = std::max(std::fabs(px - c.x), std::fabs(pz - c.z));
                    if (std::fabs(ring - half) < 4.5f) continue;
                    tree(bi, rng, {px, kh, pz});
                }
        } else if (b.kind == BlockKind::Plaza) {
            Vec3 c = b.lot.centre();
            L.blockers.push_back({BlockerKind::Fountain, Box{{c.x - 5, kh, c.z - 5}, {c.x + 5, kh + 0.8f, c.z + 5}}, -1});
            L.blockers.push_back({BlockerKind::Fountain, Box{{c.x - 0.6f, kh, c.z - 0.6f}, {c.x + 0.6f, kh + 4.0f, c.z + 0.6f}}, -1});
            float half = promenade(bi, (b.lot.max.x - b.lot.min.x) * 0.5f - 12.0f, "plaza");
            promenade_furniture(bi, rng, half, 2.0f);
            float q = (b.lot.max.x - b.lot.min.x) * 0.5f - 5.0f;
            for (int k = 0; k < 4; ++k)
                tree(bi, rng, {c.x + (k & 1 ? q : -q), kh, c.z + (k & 2 ? q : -q)});
        }
    }
}

void Generator::atmosphere_and_start() {
    Atmosphere& a = L.atmosphere;
    a.sky_zenith = {0.32f, 0.52f, 0.82f, 1};
    a.sky_horizon = {0.72f, 0.80f, 0.88f, 1};
    // The sky is the camera's clear colour: fog of the same colour lets the far city
    // melt into it, and lets the renderer skip what lies wholly beyond the fog's end.
    a.fog = a.sky_horizon;
    a.fog_start = 120.0f;
    a.fog_end = 420.0f;
    a.sun_direction = Vec3{-0.35f, -0.8f, 0.48f}.normalized();
    // A warm key light from the sun and a cool fill from the sky, so sunlit and shaded faces
    // differ in hue as well as brightness.
    a.sun = {1.0f, 0.92f, 0.78f, 1};
    a.ambient = {0.36f, 0.42f, 0.52f, 1};
    // The south side of the plaza's promenade, the fountain behind, looking south across the
    // plaza's edge into the street, so that the first steps forward have open ground;
    // failing a plaza, the middle of the first block's south sidewalk.
    for (const PathLoop& loop : L.loops)
        if (loop.kind == PathKind::Promenade && L.blocks[loop.block].kind == BlockKind::Plaza) {
            Vec3 c = L.blocks[loop.block].lot.centre();
            L.hero_start = {c.x, kh, loop.nodes[0].z};
            L.hero_start_yaw_degrees = 180;
            return;
        }
    const Block& b = L.blocks[0];
    L.hero_start = {b.kerb.centre().x, kh, b.kerb.min.z + sw * 0.5f};
    L.hero_start_yaw_degrees = 90;
}

}  // namespace content::city::detail

// The generated city's buildings and their window styles.
#include "content/city/generator.h"

#include "engine/math/mathf.h"

namespace content::city::detail {

// Draws six styles one after another from a single stream, so adding or moving a draw changes the
// values after it. The four glass tints repeat: styles 4 and 5 start from tints 0 and 1 and differ
// by jitter.
void Generator::window_styles() {
    Rng rng = Rng::stream(p.seed, kStyles);
    const Color glass[] = {{0.18f, 0.25f, 0.33f, 1}, {0.22f, 0.28f, 0.30f, 1},
                           {0.12f, 0.16f, 0.24f, 1}, {0.30f, 0.36f, 0.42f, 1}};
    for (int i = 0; i < 6; ++i) {
        WindowPattern w;
        w.floor_height = rng.uniform(3.0f, 3.8f);
        w.column_spacing = rng.uniform(2.2f, 3.6f);
        w.window_width = rng.uniform(0.45f, 0.8f);
        w.window_height = rng.uniform(0.45f, 0.65f);
        // With the window height above, sill and glass reach at most 0.3 + 0.65 = 0.95 of the
        // cell, so the glass stays inside its floor.
        w.sill = rng.uniform(0.2f, 0.3f);
        w.cells_x = 8;
        w.cells_y = 8;
        w.glass = jitter(rng, glass[i % 4], 0.03f);
        w.lit = jitter(rng, {0.95f, 0.85f, 0.55f, 1}, 0.05f);
        w.frame = jitter(rng, {0.2f, 0.2f, 0.22f, 1}, 0.05f);
        w.lit_fraction = rng.uniform(0.1f, 0.35f);
        w.seed = uint32_t(rng.next());
        L.window_styles.push_back(w);
    }
}

void Generator::buildings() {
    const Color palette[] = {
        {0.72f, 0.70f, 0.66f, 1}, {0.62f, 0.33f, 0.27f, 1}, {0.80f, 0.72f, 0.56f, 1},
        {0.88f, 0.85f, 0.76f, 1}, {0.45f, 0.52f, 0.60f, 1}, {0.55f, 0.55f, 0.57f, 1},
        {0.74f, 0.46f, 0.33f, 1}, {0.60f, 0.68f, 0.58f, 1}, {0.92f, 0.92f, 0.90f, 1},
        {0.36f, 0.38f, 0.42f, 1}};
    // Distance from the origin to the grid's corner, the scale for how central a block is.
    float half_diag = std::sqrt(L.bounds.max.x * L.bounds.max.x + L.bounds.max.z * L.bounds.max.z);
    for (int bi = 0; bi < int(L.blocks.size()); ++bi) {
        Block& b = L.blocks[bi];
        // Set before the kind test, so parks and plazas also get a valid, empty range.
        b.first_building = int(L.buildings.size());
        if (b.kind != BlockKind::Buildings) continue;
        // One stream per block: extra draws in one block leave the buildings of the others
        // unchanged.
        Rng rng = Rng::stream(p.seed, kBuildings, uint64_t(bi));
        Vec3 c = b.lot.centre();
        float central = 1.0f - std::min(1.0f, std::sqrt(c.x * c.x + c.z * c.z) / half_diag);
        // Cuts a span into one to three strips, returning both ends as well. Inner cuts move by at
        // most 12% of an even strip, so they stay in rising order: 60 m in three gives cuts near
        // 20 and 40, each within 2.4 m, and no strip under 15.2 m.
        auto splits = [&](float lo, float hi) {
            int n = rng.chance(0.12f) ? 1 : rng.range(2, 4);
            std::vector<float> cuts{lo};
            for (int k = 1; k < n; ++k) {
                float even = lo + (hi - lo) * float(k) / float(n);
                cuts.push_back(even + rng.uniform(-0.12f, 0.12f) * (hi - lo) / float(n));
            }
            cuts.push_back(hi);
            return cuts;
        };
        std::vector<float> xs = splits(b.lot.min.x, b.lot.max.x);
        std::vector<float> zs = splits(b.lot.min.z, b.lot.max.z);
        int style_base = rng.range(0, int(L.window_styles.size()));
        for (size_t a = 0; a + 1 < xs.size(); ++a)
            for (size_t e = 0; e + 1 < zs.size(); ++e) {
                // Only grids of six or more lots, 2 x 3 and up, can leave one empty; a 2 x 2 block
                // fills all four.
                if ((xs.size() - 1) * (zs.size() - 1) >= 6 && rng.chance(0.08f)) continue;  // a yard
                // Set back a little from the sidewalk, wider gaps between neighbours.
                auto inset = [&](bool outer) {
                    return outer ? rng.uniform(0.5f, 2.0f) : rng.uniform(1.0f, 3.0f);
                };
                // The first and last strips border the sidewalk and use the smaller inset there.
                // Between neighbours both insets add up, giving a gap of 2 to 6 m.
                float x0 = xs[a] + inset(a == 0), x1 = xs[a + 1] - inset(a + 2 == xs.size());
                float z0 = zs[e] + inset(e == 0), z1 = zs[e + 1] - inset(e + 2 == zs.size());
                Building bd;
                bd.block = bi;
                // Each building takes one of three consecutive styles from the block's base,
                // wrapping at the end: base 5 plus 2 gives style 1 of 6.
                bd.window_style = (style_base + rng.range(0, 3)) % int(L.window_styles.size());
                const WindowPattern& w = L.window_styles[bd.window_style];
                // Height share between the minimum and maximum: 0.35 to 1 at the city's centre,
                // falling to 0.035 to 0.1 at its corner.
                float t = (0.1f + 0.9f * std::pow(central, 1.5f)) * rng.uniform(0.35f, 1.0f);
                if (rng.chance(0.15f)) t *= 0.2f;  // low-rise: shops, garages
                float h = p.min_building_height + (p.max_building_height - p.min_building_height) * t;
                // Rounds to whole floors so the window rows fit the wall: 40 m at 3.5 m a floor
                // gives 11 floors, 38.5 m. The final height can therefore land slightly outside
                // the configured range.
                bd.floors = std::max(2, int(std::lround(h / w.floor_height)));
                float height = float(bd.floors) * w.floor_height;
                bd.box = Box{{x0, kh, z0}, {x1, kh + height, z1}};
                bd.wall = jitter(rng, palette[rng.range(0, 10)], 0.04f);
                bd.roof = jitter(rng, {0.30f, 0.30f, 0.32f, 1}, 0.04f);
                bd.has_roof_box = height > 20.0f && rng.chance(0.45f);
                if (bd.has_roof_box) {
                    float sx = (x1 - x0) * rng.uniform(0.25f, 0.45f);
                    float sz = (z1 - z0) * rng.uniform(0.25f, 0.45f);
                    // Keeps a metre of roof clear around the box: on a 20 m side with an 8 m box,
                    // the centre lies 5 to 15 m from the wall.
                    float cx = rng.uniform(x0 + sx * 0.5f + 1, x1 - sx * 0.5f - 1);
                    float cz = rng.uniform(z0 + sz * 0.5f + 1, z1 - sz * 0.5f - 1);
                    float top = bd.box.max.y;
                    bd.roof_box = Box{{cx - sx * 0.5f, top, cz - sz * 0.5f},
                                      {cx + sx * 0.5f, top + rng.uniform(2.0f, 4.0f), cz + sz * 0.5f}};
                }
                // Must come before the building is appended, because the current list size is the
                // index it is about to get.
                L.blockers.push_back({BlockerKind::Building, bd.box, int(L.buildings.size())});
                L.buildings.push_back(bd);
            }
        b.building_count = int(L.buildings.size()) - b.first_building;
    }
}

}  // namespace content::city::detail

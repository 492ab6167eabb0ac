// The wardrobe's outfits and their textures: trousers, a belt with a buckle and a shirt with a
// diamond emblem on chest and back, painted from four colours.
#include "content/outfits.h"

#include <cstdlib>

#include "engine/math/mathf.h"
#include "engine/render/mesh.h"
#include "game/player/player_tps_controller.h"

using engine::Color;

namespace content {

const std::vector<Outfit>& hero_outfits() {
    static const std::vector<Outfit> outfits{
        {.texture = "outfit_classic",
         .title = "Classic",
         .price = 0,
         .trousers = {0.2f, 0.25f, 0.65f, 1},
         .shirt = {0.85f, 0.15f, 0.15f, 1},
         .emblem = {1, 0.85f, 0.2f, 1},
         .belt = {0.95f, 0.8f, 0.2f, 1}},
        {.texture = "outfit_shadow",
         .title = "Shadow",
         .price = 20000,
         .trousers = {0.12f, 0.12f, 0.14f, 1},
         .shirt = {0.2f, 0.2f, 0.24f, 1},
         .emblem = {0.6f, 0.6f, 0.65f, 1},
         .belt = {0.35f, 0.35f, 0.4f, 1}},
        {.texture = "outfit_emerald",
         .title = "Emerald",
         .price = 35000,
         .trousers = {0.1f, 0.3f, 0.15f, 1},
         .shirt = {0.15f, 0.6f, 0.3f, 1},
         .emblem = {0.9f, 0.9f, 0.9f, 1},
         .belt = {0.1f, 0.1f, 0.1f, 1}},
        {.texture = "outfit_arctic",
         .title = "Arctic",
         .price = 50000,
         .trousers = {0.75f, 0.8f, 0.88f, 1},
         .shirt = {0.92f, 0.95f, 1.0f, 1},
         .emblem = {0.2f, 0.6f, 0.95f, 1},
         .belt = {0.3f, 0.45f, 0.7f, 1}},
        {.texture = "outfit_solar",
         .title = "Solar",
         .price = 80000,
         .trousers = {0.3f, 0.08f, 0.05f, 1},
         .shirt = {1.0f, 0.55f, 0.1f, 1},
         .emblem = {1.0f, 0.95f, 0.6f, 1},
         .belt = {0.55f, 0.12f, 0.08f, 1}},
    };
    return outfits;
}

namespace {

std::vector<std::uint8_t> outfit_pixels(const Outfit& o) {
    // Rows from the bottom: trousers, belt with a buckle, the shirt with a diamond emblem on
    // the chest and the back, side seams and a collar; a faint weave over all of it.
    constexpr int kSize = 64;
    std::vector<std::uint8_t> px(kSize * kSize * 4);
    auto scale = [](Color c, float k) { return Color{c.r * k, c.g * k, c.b * k, 1}; };
    auto put = [&](int x, int y, Color c) {
        std::size_t i = (static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4;
        px[i] = static_cast<std::uint8_t>(engine::clamp01(c.r) * 255);
        px[i + 1] = static_cast<std::uint8_t>(engine::clamp01(c.g) * 255);
        px[i + 2] = static_cast<std::uint8_t>(engine::clamp01(c.b) * 255);
        px[i + 3] = 255;
    };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // u = 0 faces forward: the emblems sit at u = 0 and 0.5, the seams at the sides.
            const int dx = std::abs((x + 16) % 32 - 16), dy = std::abs(y - 41);
            Color c = o.shirt;
            if (y < 14) c = o.trousers;
            else if (y < 18) c = dx < 3 ? scale(o.belt, 1.25f) : o.belt;  // the buckle
            else if (dx + dy < 8) c = dx + dy < 6 ? o.emblem : scale(o.emblem, 0.7f);
            else if (y >= 58) c = o.belt;
            if (y >= 18 && y < 58 && (x % 32 == 16 || x % 32 == 15)) c = scale(c, 0.8f);  // seams
            if (y == 18 || y == 57) c = scale(c, 0.85f);
            const float weave = ((x + y) % 2 == 0 ? 1.03f : 0.97f) * (y % 4 == 0 ? 0.97f : 1.0f);
            put(x, y, scale(c, weave));
        }
    return px;
}

}  // namespace

void add_outfit_textures() {
    for (const Outfit& o : hero_outfits())
        if (!engine::textures::find(o.texture)) engine::textures::add(o.texture, 64, 64, outfit_pixels(o));
}

void wire_wardrobe(Player_Tps_Controller& c) {
    c.store.clothes_texture.clear();
    c.store.clothes_system.clear();
    for (const Outfit& o : hero_outfits()) {
        c.store.clothes_texture.push_back(o.texture);
        c.store.clothes_system.push_back({o.texture, o.price, {}, {}});
    }
}

}  // namespace content

#pragma once
// The hero's wardrobe: every outfit the market sells, with its price and the colours its
// texture is painted from. The texture's name is the outfit's identity and settings key.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/vector.h"

class Player_Tps_Controller;

namespace content {

struct Outfit {
    std::string texture;  // also the settings key that marks it owned
    std::string title;    // what the market's card says
    std::int32_t price = 0;
    engine::Color trousers, shirt, emblem, belt;
};

// In market order; the first is what the hero wears on a fresh installation.
const std::vector<Outfit>& hero_outfits();
// Paints and registers every outfit's texture (once).
void add_outfit_textures();
// The controller's wardrobe entries and wearable textures from the list. The entries' buy and
// equipped buttons are the market page's to fill in.
void wire_wardrobe(Player_Tps_Controller& controller);

}  // namespace content

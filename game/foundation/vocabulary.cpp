/*
 * Maps combo values to animator names, tests tags by substring and names the game's layer slots.
 */
#include "game/foundation/vocabulary.h"

#include "engine/core/layers.h"

const char* melee_combo_parameter(AI_Melee_Combos combo) {
    switch (combo) {
        case AI_Melee_Combos::Melee_Combo1: return anim::Melee_Combo1;
        case AI_Melee_Combos::Melee_Combo2: return anim::Melee_Combo2;
        case AI_Melee_Combos::Melee_Combo3: return anim::Melee_Combo3;
        case AI_Melee_Combos::Melee_Combo4: return anim::Melee_Combo4;
    }
    // Reached only by a value outside the enumeration, such as 4 cast from an integer; the caller
    // still gets a non-null pointer.
    return "";
}

bool is_character_tag(std::string_view tag, std::string_view must_have) {
    // Matches anywhere in the tag: "Enemy_Police" contains "Enemy" and passes, "Player" does not.
    return tag.find(must_have) != std::string_view::npos;
}

void define_game_layers() {
    engine::layers::define(layer_slots::Enemy, layer_names::Enemy);
    engine::layers::define(layer_slots::Player, layer_names::Player);
    engine::layers::define(layer_slots::RagdollLayer, layer_names::RagdollLayer);
    engine::layers::define(layer_slots::five_star_cop, layer_names::five_star_cop);
}

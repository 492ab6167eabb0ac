/*
 * Pins the numbers, texts and layer slots of the game's vocabulary, so that reordering an
 * enumerator or moving a layer fails a test. Enumerators are compared through a helper that also
 * checks their storage type at compile time. The character test and the layer test walk tables of
 * cases, and the layer test has to look at the slots before it defines the layers.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "game/foundation/vocabulary.h"

namespace {

// Turns an enumerator into its number. An enumeration whose underlying type is not a signed
// four-byte integer stops the build here, before any value is compared.
template <class E>
constexpr std::int32_t v(E e) {
    static_assert(sizeof(E) == 4 && std::is_signed_v<std::underlying_type_t<E>>);
    return static_cast<std::int32_t>(e);
}

TEST(Vocabulary, EnumerationsHaveTheirStoredValues) {
    // Unless the values are written out, an enumerator added or removed ahead of a checked one
    // shifts it: one inserted after zero_star would turn secnd_star into 3.
    EXPECT_EQ(v(five_star_police::zero_star), 0);
    EXPECT_EQ(v(five_star_police::secnd_star), 2);
    EXPECT_EQ(v(five_star_police::fifth_star), 5);
    EXPECT_EQ(v(AI_Types::Civilian_AI), 0);
    EXPECT_EQ(v(AI_Types::Police_AI), 1);
    EXPECT_EQ(v(AI_Types::Army_AI), 2);
    EXPECT_EQ(v(AI_Types::Gangster_AI), 3);
    EXPECT_EQ(v(AI_Types::Thugs_AI), 4);
    EXPECT_EQ(v(AI_Types::Sit_in_car), 5);
    EXPECT_EQ(v(AI_Behaviour_Actions::Sit_Car), 0);
    EXPECT_EQ(v(AI_Behaviour_Actions::Melee_Fight_and_shooting), 2);
    EXPECT_EQ(v(AI_Behaviour_Actions::Death), 4);
    EXPECT_EQ(v(AI_Behaviour_Wander::Wandering_backward), 1);
    EXPECT_EQ(v(AI_Melee_Combos::Melee_Combo4), 3);
    EXPECT_EQ(v(Melee_Combos_Selection::melee_combo1), 0);
    EXPECT_EQ(v(Melee_Combos_Selection::melee_combo4), 3);
    EXPECT_EQ(v(RagdollState::animated), 0);
    EXPECT_EQ(v(RagdollState::ragdolled), 1);
    EXPECT_EQ(v(RagdollState::blendToAnim), 2);
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(melee_combo_parameter(AI_Melee_Combos::Melee_Combo2), "Melee_Combo2");
}

TEST(Vocabulary, TheCharacterTestIsASubstringTest) {
    struct Case {
        const char* tag;
        const char* must;
        bool character;
    };
    const Case cases[] = {
        {"Enemy", kMustHaveEnemyDefault, true},
        {"Enemy_Police", kMustHaveEnemyDefault, true},
        {"Enemy_Army", kMustHaveEnemyDefault, true},
        {"Enemy_Civilian", kMustHaveEnemyDefault, true},
        {"New_Enemy_Kind", kMustHaveEnemyDefault, true},
        {"props", kMustHaveEnemyDefault, false},
        {"Player", kMustHaveEnemyDefault, false},
        {"enemy_police", kMustHaveEnemyDefault, false},  // case-sensitive
        {"Enem", kMustHaveEnemyDefault, false},
        {"", kMustHaveEnemyDefault, false},
        {"Five_Star", "Star", true},  // the field may hold another text
    };
    // The required text is looked for inside the tag, not the other way round: "New_Enemy_Kind"
    // contains "Enemy" and passes, while "Enem" is merely contained in it and fails.
    for (const Case& c : cases) EXPECT_EQ(is_character_tag(c.tag, c.must), c.character) << c.tag;
}

TEST(Vocabulary, TagsCompareCaseSensitively) {
    engine::Engine eng;
    engine::GameObject* go = engine::GameObject::create("hero");
    go->set_tag("player");
    EXPECT_FALSE(go->tag() == tags::Player);
    go->set_tag(tags::Player);
    EXPECT_TRUE(go->tag() == tags::Player);
}

TEST(Vocabulary, GameLayersTakeFreeSlots) {
    const std::pair<const char*, int> layers[] = {
        {layer_names::Enemy, layer_slots::Enemy},
        {layer_names::Player, layer_slots::Player},
        {layer_names::RagdollLayer, layer_slots::RagdollLayer},
        {layer_names::five_star_cop, layer_slots::five_star_cop}};
    // Has to come before the definitions below: a free slot has an empty name, and an unknown name
    // has index -1. It also fails if anything defined these layers earlier.
    for (auto [name, slot] : layers) {
        EXPECT_EQ(engine::layers::name_of(slot), "") << "slot " << slot << " is taken";
        EXPECT_EQ(engine::layers::index_of(name), -1);
    }
    // Called twice to show that repeating it is harmless: the names must stay in the same slots.
    define_game_layers();
    define_game_layers();
    for (auto [name, slot] : layers) EXPECT_EQ(engine::layers::index_of(name), slot) << name;
    // The mask has one bit per named layer: slots 8 and 11 give 256 + 2048 = 2304.
    EXPECT_EQ(engine::layers::mask({"Enemy", "five_star_cop"}), (1u << 8) | (1u << 11));
    EXPECT_EQ(engine::layers::index_of("Default"), 0);  // built-ins untouched
    EXPECT_EQ(engine::layers::index_of("UI"), 5);
}

}  // namespace

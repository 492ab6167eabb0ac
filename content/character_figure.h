#pragma once
// The pieces of a person's template that its figure builder makes: shaped parts on the
// skeleton, the limb points the fists' hit tests use, and the guns in the right hand.
#include <string>

#include "content/characters.h"
#include "engine/animation/humanoid.h"
#include "engine/core/game_object.h"

namespace content {

struct FigureBones {
    engine::GameObject* left_hand = nullptr;
    engine::GameObject* right_hand = nullptr;
    engine::GameObject* left_foot = nullptr;
    engine::GameObject* right_foot = nullptr;
};

// Adds the look's parts to the skeleton's bones.
FigureBones build_figure(engine::HumanoidSkeleton& skeleton, const CharacterLook& look);
// A gun under `hand`, pointing forward, hidden until drawn; its muzzle point is its child
// "muzzle_effect_place". The object's name is the gun's animator bool.
engine::GameObject* build_gun(engine::GameObject* hand, const std::string& name, bool rifle);

}  // namespace content

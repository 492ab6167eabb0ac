#pragma once
// The hero's figure (hero.cpp), shared by the hero and the market's preview figure.
#include "engine/animation/humanoid.h"
#include "engine/render/mesh_renderer.h"

namespace content {

// Adds the hero's shaped parts to the skeleton's bones (on the hero's layer) and registers the
// outfit textures; returns the torso, the renderer that wears the outfit.
engine::MeshRenderer* build_hero_figure(engine::HumanoidSkeleton& skeleton);

}  // namespace content

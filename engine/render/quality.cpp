#include "engine/render/quality.h"

#include <algorithm>

#include "engine/core/time.h"

namespace engine::render {

namespace {

// Each level draws less than the one above it, so each is faster.
// The two best levels filter the grazing ground textures anisotropically where the driver
// offers it: a phone's texture unit does that for little, while a software rasteriser pays
// about a third of the best level's frame for it (as much at 2 as at 8).
// The best level's shadow map has about the texel size of the next one's over its longer
// range (7 cm), with the softer four-lookup edge: a 2048 map held up every frame's pixels
// while it was drawn, for an edge that looked the same.
constexpr RenderQuality kLevels[4] = {
    {.shadow_map_size = 1536, .shadow_distance = 50, .shadow_taps = 4, .draw_distance = 1.0f,
     .lod_distance = 1.0f, .particle_density = 1.0f, .anisotropy = 8, .trilinear = true,
     .point_lights = 4, .render_scale = 1.0f},
    {.shadow_map_size = 1024, .shadow_distance = 35, .shadow_taps = 1, .draw_distance = 0.8f,
     .lod_distance = 1.4f, .particle_density = 1.0f, .anisotropy = 4, .trilinear = true,
     .point_lights = 2, .render_scale = 1.0f},
    {.shadow_map_size = 0, .shadow_distance = 35, .shadow_taps = 0, .draw_distance = 0.65f,
     .lod_distance = 2.0f, .particle_density = 0.7f, .anisotropy = 1, .trilinear = true,
     .point_lights = 1, .render_scale = 1.0f},
    {.shadow_map_size = 0, .shadow_distance = 25, .shadow_taps = 0, .draw_distance = 0.5f,
     .lod_distance = 3.0f, .particle_density = 0.5f, .anisotropy = 1, .trilinear = false,
     .point_lights = 0, .render_scale = 0.75f},
};

}  // namespace

const RenderQuality& render_quality(int level) { return kLevels[std::clamp(level, 0, 3)]; }
const RenderQuality& current_quality() { return render_quality(time::quality_level()); }

}  // namespace engine::render

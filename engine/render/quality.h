#pragma once
// What each of the engine's quality levels (time::quality_level(), 0 best to 3 lowest) draws.
// The renderer reads the current level every frame, so a change takes effect on the next one.
namespace engine::render {

struct RenderQuality {
    // Sun shadows: a depth map of `shadow_map_size` texels square over the nearest
    // `shadow_distance` metres of the view; 0 draws a soft contact shadow under each moving
    // body instead.
    int shadow_map_size;
    float shadow_distance;
    // Filter taps of a shadow-map lookup, each a 2 x 2 compare the sampler does at once.
    int shadow_taps;
    // Fraction of the scene's fog distances kept; everything wholly beyond the fog's end is
    // skipped, so this is also the draw distance.
    float draw_distance;
    // Level-of-detail choice as if objects were this much farther away (1: as they are).
    float lod_distance;
    // Fraction of live particles drawn (each drawn one a little larger to keep the look).
    float particle_density;
    int anisotropy;   // most anisotropic samples per texture lookup; 1: none
    bool trilinear;   // blend between mipmap levels (else the nearest level)
    int point_lights; // nearest point lights lit per pixel
    float render_scale;  // of the 3D view's pixels; the UI always draws at full size
};

const RenderQuality& render_quality(int level);
// The table entry of the engine's current quality level.
const RenderQuality& current_quality();

}  // namespace engine::render

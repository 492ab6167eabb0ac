#pragma once
// Mesh renderers, materials, lights and the scene-wide look (ambient light, fog).
#include <string>

#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace engine {

// Each renderer owns its material, so changing one never changes another.
struct Material {
    Color color = Color::white();
    // Main texture by registry name; unknown or empty names draw untextured (white).
    void set_main_texture(const std::string& name);
    void set_main_texture(const Texture* texture) { set_main_texture(texture ? texture->name() : std::string()); }
    const std::string& main_texture_name() const { return main_texture_; }
    Texture* main_texture() const;
    bool unlit = false;

private:
    std::string main_texture_;
    mutable Texture* cached_ = nullptr;
    mutable bool resolved_ = false;
};

class MeshRenderer : public Behaviour {
    NIMBUS_COMPONENT(MeshRenderer, Behaviour)
public:
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& o);

    MeshPtr mesh;
    Material material;
    // Static geometry may be merged by render::static_batch; it must not move afterwards.
    bool is_static = false;

    // World-space box of the mesh under this object's transform.
    Bounds world_bounds() const;
    // True once merged into a static batch (the batch draws it from then on).
    bool batched() const { return batched_; }

    void on_enable() override;
    void on_disable() override;

    // Engine-internal.
    void internal_set_batched(bool b) { batched_ = b; }

private:
    bool batched_ = false;
};

enum class LightType { Directional, Point };

class Light : public Behaviour {
    NIMBUS_COMPONENT(Light, Behaviour)
public:
    LightType light_type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;  // metres, point lights only

    void on_enable() override;
    void on_disable() override;
};

namespace render {
// Scene-wide look; the renderer reads it every frame.
struct Environment {
    Color ambient{0.35f, 0.37f, 0.42f, 1};
    bool fog = false;
    Color fog_color{0.7f, 0.75f, 0.8f, 1};
    float fog_start = 50.0f;  // metres, linear fog
    float fog_end = 300.0f;
    // A sky drawn behind everything by cameras that clear to a colour: from the fog's colour at
    // the horizon to `sky_zenith` overhead, with a glow around the sun. Off: the clear colour.
    bool sky = false;
    Color sky_zenith{0.32f, 0.52f, 0.82f, 1};
};
Environment& environment();
}  // namespace render

}  // namespace engine

#pragma once
// Cameras. The view looks along the object's +Z with +Y up. Screen coordinates are pixels
// from the bottom-left corner of the screen; the math needs no window (headless runs use the
// screen size set with engine::render::set_screen_size, 1280 x 720 by default).
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/render/matrix.h"

namespace engine {

namespace render {
// Size of the drawing surface in pixels; the window keeps it current.
Vec2 screen_size();
void set_screen_size(int width_px, int height_px);
}  // namespace render

// Axis-aligned box in world units.
struct Bounds {
    Vec3 min, max;
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    static Bounds from_center_size(Vec3 c, Vec3 size) { return {c - size * 0.5f, c + size * 0.5f}; }
    void encapsulate(Vec3 p);
};

enum class CameraClear { Color, DepthOnly, Nothing };

class Camera : public Behaviour {
    NIMBUS_COMPONENT(Camera, Behaviour)
public:
    float field_of_view = 60.0f;  // vertical, degrees; kept exactly as written
    float near_clip_plane = 0.3f;  // metres
    float far_clip_plane = 1000.0f;
    float depth = 0.0f;            // cameras draw in rising depth order
    CameraClear clear_flags = CameraClear::Color;
    Color background{0.55f, 0.7f, 0.9f, 1.0f};
    std::uint32_t culling_mask = 0xffffffffu;  // layer bits drawn

    // The first enabled camera on an active object tagged "MainCamera"; nullptr when none.
    static Camera* main();
    // Every enabled camera on an active object, in depth order.
    static std::vector<Camera*> all_enabled();

    int pixel_width() const;
    int pixel_height() const;
    float aspect() const;

    // Pixels from the bottom left; z is the depth along the view axis in metres (negative
    // for points behind the camera).
    Vec3 world_to_screen_point(Vec3 world) const;
    // The world point at depth `screen.z` metres in front of the camera under pixel (x, y).
    Vec3 screen_to_world_point(Vec3 screen) const;
    // Unit ray direction through a pixel.
    Vec3 screen_point_to_ray_direction(Vec2 px) const;

    // True when the box lies at least partly inside the view frustum (conservative: a box
    // near a frustum corner may pass although it is just outside).
    bool in_view(const Bounds& world_box) const;

    render::Matrix4 view_matrix() const;
    render::Matrix4 projection_matrix() const;
    render::Matrix4 view_projection() const { return projection_matrix() * view_matrix(); }

    void on_enable() override;
    void on_disable() override;
};

// Frustum test of a box against a view-projection matrix (clip space of GL).
bool box_in_frustum(const render::Matrix4& view_projection, const Bounds& box);

}  // namespace engine

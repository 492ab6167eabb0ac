/*
 * Keeps the shared screen size and does the camera mathematics: projecting points to pixels and
 * back, building the view and projection matrices, and testing boxes against the view frustum.
 * Enabled cameras add themselves to a live list, which all_enabled copies and sorts by depth. The
 * point conversions work straight from the transform and field of view, while in_view goes through
 * the matrices, so a change to the projection has to be made in both places. Nothing here needs a
 * window; the pixel size comes from set_screen_size.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/registry.h"

namespace engine {

namespace {
int g_screen_w = 1280;
int g_screen_h = 720;
}  // namespace

namespace render {
Vec2 screen_size() { return {static_cast<float>(g_screen_w), static_cast<float>(g_screen_h)}; }
void set_screen_size(int width_px, int height_px) {
    // A size of zero becomes 1, so aspect() and the pixel conversions never divide by zero.
    g_screen_w = std::max(1, width_px);
    g_screen_h = std::max(1, height_px);
}
}  // namespace render

void Bounds::encapsulate(Vec3 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

NIMBUS_REGISTER(Camera) {
    t.field("field_of_view", &Camera::field_of_view)
        .field("near_clip_plane", &Camera::near_clip_plane)
        .field("far_clip_plane", &Camera::far_clip_plane)
        .field("depth", &Camera::depth)
        .field("background", &Camera::background);
}

void Camera::on_enable() { render::detail::live_cameras().add(this); }
void Camera::on_disable() { render::detail::live_cameras().remove(this); }

Camera* Camera::main() {
    for (GameObject* go : GameObject::find_objects_with_tag("MainCamera"))
        for (Camera* c : go->get_components<Camera>())
            if (c->is_active_and_enabled()) return c;
    return nullptr;
}

std::vector<Camera*> Camera::all_enabled() {
    // This is a copy, so sorting leaves the live list in its own order. Cameras of equal depth
    // keep their order from that list, because the sort is stable.
    std::vector<Camera*> out = render::detail::live_cameras().items();
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

int Camera::pixel_width() const { return g_screen_w; }
int Camera::pixel_height() const { return g_screen_h; }
float Camera::aspect() const { return static_cast<float>(g_screen_w) / static_cast<float>(g_screen_h); }

Vec3 Camera::world_to_screen_point(Vec3 world) const {
    const Transform& tr = transform();
    // Undoing the translation and then the rotation gives camera space, with z along the view
    // axis. Scale is ignored, as in view_matrix().
    Vec3 local = tr.rotation().inverse() * (world - tr.position());
    float t = std::tan(field_of_view * 0.5f * kDeg2Rad);
    float z = local.z;
    // Points on the camera plane have no projection; keep them finite.
    float zz = std::fabs(z) < 1e-6f ? 1e-6f : z;
    float ndc_x = local.x / (zz * t * aspect());
    float ndc_y = local.y / (zz * t);
    // With a 1280 x 720 screen, a point 10 m straight ahead has ndc (0, 0) and gives (640, 360,
    // 10). The unadjusted z is returned, so callers can tell points behind the camera by its sign.
    return {(ndc_x + 1.0f) * 0.5f * static_cast<float>(g_screen_w),
            (ndc_y + 1.0f) * 0.5f * static_cast<float>(g_screen_h), z};
}

Vec3 Camera::screen_to_world_point(Vec3 screen) const {
    const Transform& tr = transform();
    float t = std::tan(field_of_view * 0.5f * kDeg2Rad);
    float ndc_x = screen.x / static_cast<float>(g_screen_w) * 2.0f - 1.0f;
    float ndc_y = screen.y / static_cast<float>(g_screen_h) * 2.0f - 1.0f;
    Vec3 local{ndc_x * screen.z * t * aspect(), ndc_y * screen.z * t, screen.z};
    return tr.position() + tr.rotation() * local;
}

Vec3 Camera::screen_point_to_ray_direction(Vec2 px) const {
    // Depth 1 keeps the point away from the camera position, where every pixel would give the same
    // point and no direction.
    Vec3 p = screen_to_world_point({px.x, px.y, 1.0f});
    return (p - transform().position()).normalized();
}

render::Matrix4 Camera::view_matrix() const {
    const Transform& tr = transform();
    Quat inv = tr.rotation().inverse();
    // The inverse of "rotate, then move by position" is "rotate back, then move by the rotated
    // negative position".
    Vec3 p = inv * (-tr.position());
    return render::Matrix4::trs(p, inv, Vec3::one());
}

render::Matrix4 Camera::projection_matrix() const {
    // View space is left-handed (+Z forward); clip w = z, so no mirroring is needed.
    render::Matrix4 m;
    float t = std::tan(field_of_view * 0.5f * kDeg2Rad);
    float n = near_clip_plane, f = far_clip_plane;
    for (float& v : m.m) v = 0;
    m.at(0, 0) = 1.0f / (t * aspect());
    m.at(1, 1) = 1.0f / t;
    // These two terms map depth to -1..1 after the divide by w: z = n gives -n / n = -1 and z = f
    // gives f / f = 1. The near and far distances must differ.
    m.at(2, 2) = (f + n) / (f - n);
    m.at(2, 3) = -2.0f * f * n / (f - n);
    m.at(3, 2) = 1.0f;
    return m;
}

bool box_in_frustum(const render::Matrix4& vp, const Bounds& b) {
    // Outside only when every corner is beyond the same clip plane.
    int out[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick min or max per axis; i = 5 is max x, min y, max z.
        Vec4 p{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
               (i & 4) ? b.max.z : b.min.z, 1.0f};
        Vec4 c = vp * p;
        // Comparing with w instead of dividing by it keeps the test usable for corners at or
        // behind the camera, where w is zero or negative.
        if (c.x < -c.w) ++out[0];
        if (c.x > c.w) ++out[1];
        if (c.y < -c.w) ++out[2];
        if (c.y > c.w) ++out[3];
        if (c.z < -c.w) ++out[4];
        if (c.z > c.w) ++out[5];
    }
    for (int k : out)
        if (k == 8) return false;
    return true;
}

bool Camera::in_view(const Bounds& world_box) const { return box_in_frustum(view_projection(), world_box); }

}  // namespace engine

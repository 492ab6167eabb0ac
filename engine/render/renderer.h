#pragma once
// The engine-wide renderer. install() registers it as a System: with a window it draws with
// GL (3D view of every enabled camera in depth order, effects, debug lines, then the UI, then
// presents); without one it is a null renderer that draws nothing. Game code never asks
// which one runs.
#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/effects.h"

namespace engine {
class Window;
}

namespace engine::render {

struct RenderStats {
    int draw_calls = 0;         // GL draw calls of the last frame (UI included)
    int ui_draw_calls = 0;
    int triangles = 0;
    int renderers_visible = 0;  // mesh renderers that passed the frustum test
    int renderers_culled = 0;
    int static_batches_drawn = 0;
    int renderers_fogged = 0;   // passed the frustum but lie wholly beyond the fog end
    int shadow_draw_calls = 0;  // of the sun's shadow map (counted in draw_calls too)
};

void install(Engine& engine, Window* window);
// Where the ground lies under a point: true and its height when something solid is at most
// `max_drop` metres below `from`. Contact shadows sit on it and fade as a body rises; without a
// probe they sit at the body's lowest point.
using GroundProbe = std::function<bool(Vec3 from, float max_drop, float& ground_y)>;
void set_ground_probe(GroundProbe probe);
// True when a GL renderer is installed in the current engine.
bool has_gpu();
const RenderStats& last_stats();

// Lines drawn for this frame only, as pairs of world points (a, b, a, b...).
void add_debug_lines(std::vector<Vec3> pairs, Color color);
// Merges every enabled static MeshRenderer under `root` (itself included) into a few
// meshes by texture and by 64 m cell; the originals stop drawing on their own. Each cell also
// keeps coarser merges built from its meshes' level-of-detail versions and draws the one its
// distance allows. The batch draws while `root` is active and disappears with it. Returns the
// number of batches (cells) made.
int static_batch(GameObject& root);
void clear_static_batches();

namespace detail {
struct DebugLines {
    std::vector<Vec3> points;
    std::vector<Color> colors;
};
DebugLines& debug_lines();
struct StaticBatchLevel {
    // Used from this distance-to-the-cell times tan(vertical fov / 2) on (metres of half view
    // height there); every object in the merge has the detail it would get on its own there.
    float min_half_view;
    MeshPtr mesh;
};
struct StaticBatch {
    Ref<GameObject> root;
    std::vector<StaticBatchLevel> levels;  // rising min_half_view, levels[0] at 0 (full detail)
    std::string texture;
    Bounds bounds;
};
std::vector<StaticBatch>& static_batches();

// What each GL draw call of a frame drew, for tools that explain the draw count (the
// benchmarks); nothing is recorded unless a log is set.
enum class DrawKind { StaticCell, Meshes, Effects, Lines, Ui };
struct DrawRecord {
    DrawKind kind;
    int instances = 1;
    // Meshes: the renderers drawn (in draw order); empty for the other kinds.
    std::vector<const MeshRenderer*> renderers;
    const StaticBatch* batch = nullptr;  // StaticCell: the cell drawn
};
void set_draw_log(std::vector<DrawRecord>* log);
std::vector<DrawRecord>* draw_log();
}  // namespace detail

}  // namespace engine::render

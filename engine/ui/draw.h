#pragma once
// Turns the live widgets into Dear ImGui draw lists (the GL renderer draws those; headless
// runs can build them too). Widget pixels are ours (origin bottom left); the draw lists use
// ImGui's top-left origin.
struct ImDrawData;
struct ImDrawList;
struct ImFont;

namespace engine::ui {

struct DrawStats {
    int widgets_drawn = 0;
    int vertices = 0;
};

// One UI frame: the widgets of every live canvas, then the inspector when it is open.
ImDrawData* build_draw_data(int width_px, int height_px, float dt_seconds = 1.0f / 60.0f);
// Only the widgets, appended to `list` (the benchmark measures this part).
void draw_widgets(ImDrawList& list, int width_px, int height_px);
const DrawStats& last_draw_stats();

// Drawers called after the widgets, on top of them (full-screen ads, system dialogs). Each gets
// the foreground list and the screen size in pixels; widget pixels (origin bottom left) map to
// the list's top-left origin as y' = height - y.
using OverlayDrawer = void (*)(ImDrawList& list, int width_px, int height_px);
void add_overlay_drawer(OverlayDrawer drawer);

namespace detail {
// Makes the ImGui context and fonts on first use and hands the renderer the UI builder.
void ensure_overlay();
ImFont* font(bool bold);
}  // namespace detail

}  // namespace engine::ui

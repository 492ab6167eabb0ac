#pragma once
// The developer inspector (desktop builds): hierarchy, each object's components and their
// registered fields, time scale, frame timings and the debug overlays other modules offer.
// F1 toggles it in windowed runs; phone builds never open it.
#include <string>

namespace engine::ui::inspector {

void set_open(bool open);
bool is_open();
void toggle();
// Engine-internal: called while the UI frame is built.
void draw_if_open();
// Connects F1 and the mouse to the inspector for windowed runs (the renderer calls it).
void attach_to_window_events();

}  // namespace engine::ui::inspector

namespace engine::render {
// Named debug overlays ("physics shapes", "navigation mesh"): a module asks each frame
// whether to add its debug lines; the inspector shows a tick box per name.
bool debug_overlay_enabled(const std::string& name);
void set_debug_overlay(const std::string& name, bool on);
}  // namespace engine::render

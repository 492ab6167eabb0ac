#pragma once
// The developer inspector (desktop builds): hierarchy, each object's components and their
// registered fields, time scale, frame timings and the debug overlays other modules offer.
// F1 toggles it in windowed runs; phone builds never open it.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Component;
}

namespace engine::ui::inspector {

// Extra read-out lines for components of one type (by registered type name), shown under
// their fields: modules whose state is not plain fields (an animator's current state,
// parameters and layer weights) offer them. Setting an empty function removes it.
using Describer = std::function<std::vector<std::string>(const Component&)>;
void set_describer(const std::string& type_name, Describer describe);
std::vector<std::string> describe(const Component& c);

// The console line: "AI_Manager.police_five_stars" and the like. What a line does is offered
// by the runtime (calls and sets by registered name, engine/runtime/script_actions.h), which
// the inspector does not know; `run` returns the reply to show. Empty removes the console.
using Console = std::function<std::string(const std::string&)>;
void set_console(Console run);
bool has_console();
// Runs a line as if typed and entered; the console keeps the last lines and replies.
void submit_console_line(const std::string& line);
const std::vector<std::string>& console_lines();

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

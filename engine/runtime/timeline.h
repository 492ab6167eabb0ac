#pragma once
// Scripted input files: {"timeline": [entry, ...], "watch": ["Component.field", ...]}. Each
// entry has "at" (seconds of run time, not before the previous entry) and any of "axes" (axis
// name to value), "held" and "pressed" (button names; pressed ones for the entry's first frame
// only), "sticks" ({"move": bool, "action": bool}), "keys" (key codes held) and "click" (the
// name of an active UI button, or a list of names, pressed once). An entry with any of these
// sets the whole scripted input state until the next such entry.
//
// "call" and "set" (an object, or a list of them) call a registered method and write a
// registered field at the entry's time (script_actions.h); an entry made only of calls and
// sets leaves the input state as it is. An entry's sets land before its calls.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/input.h"
#include "engine/runtime/script_actions.h"

namespace engine {
class Scene;
}

namespace engine::runtime {

// Bounds of what a timeline file may hold: anything beyond is a fault of the file.
inline constexpr std::size_t kMaxTimelineBytes = 4u << 20;
inline constexpr double kMaxAxisValue = 1000;  // sticks give 1; a mouse flick a few tens

// Returns false and a message naming the entry (counted from 1) and the field on any fault.
bool parse_script(const nlohmann::json& doc, Script& out, std::string& error);
// Reads at most kMaxTimelineBytes from a file (or a pipe) and parses it.
bool load_script(const std::string& path, Script& out, std::string& error);
// Input entries only: a document with calls, sets or watches is refused (use parse_script).
bool parse_timeline(const nlohmann::json& doc, std::vector<input::ScriptEntry>& out,
                    std::string& error);
// Every click names an object of the scene (active or not, since a panel may open later).
bool check_clicks(const std::vector<input::ScriptEntry>& timeline, const Scene& scene,
                  std::string& error);
// The clicks, then every call and set against the scene (check_action), before the first frame.
bool check_script(Script& script, const Scene& scene, std::string& error);

}  // namespace engine::runtime

#pragma once
// Scripted input files: {"timeline": [entry, ...]}. Each entry has "at" (seconds of run time,
// not before the previous entry) and any of "axes" (axis name to value), "held" and "pressed"
// (button names; pressed ones for the entry's first frame only), "sticks" ({"move": bool,
// "action": bool}), "keys" (key codes held) and "click" (the name of an active UI button, or
// a list of names, pressed once). An entry sets the whole scripted state until the next one.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/input.h"

namespace engine {
class Scene;
}

namespace engine::runtime {

// Returns false and a message naming the entry (counted from 1) and the field on any fault.
bool parse_timeline(const nlohmann::json& doc, std::vector<input::ScriptEntry>& out,
                    std::string& error);
bool load_timeline(const std::string& path, std::vector<input::ScriptEntry>& out,
                   std::string& error);
// Every click names an object of the scene (active or not, since a panel may open later).
bool check_clicks(const std::vector<input::ScriptEntry>& timeline, const Scene& scene,
                  std::string& error);

}  // namespace engine::runtime

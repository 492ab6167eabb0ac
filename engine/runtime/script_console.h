#pragma once
// The inspector's console over the scripted calls and sets (script_actions.h).
#include <string>

namespace engine::runtime {

// Runs one typed line on the current engine's scene: "Type.method", "Type.method ARG",
// "Type.field" (shows it) and "Type.field = VALUE", with ARG and VALUE as a timeline writes
// them (JSON; anything else is a string). Returns the reply to show.
std::string console_command(const std::string& line);

}  // namespace engine::runtime

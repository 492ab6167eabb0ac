#pragma once
// The menu scene "Menu": a slow flight over the city behind a splash, the main menu with its
// consent and settings panels, and the loading panel that brings in "first". Laid out on the
// 1280 x 720 reference for a phone held sideways; touch targets are at least 64 reference
// pixels high.
#include "engine/core/game_object.h"

namespace engine {
class Scene;
}

namespace content {

inline constexpr const char* kMenuScene = "Menu";

void build_menu_scene(engine::Scene& scene);

struct MenuObjects {
    engine::GameObject* canvas = nullptr;
    engine::GameObject* splash = nullptr;          // splash_screen_script
    engine::GameObject* main_menu = nullptr;       // menu_manager; inactive at load
    engine::GameObject* money_text = nullptr;
    engine::GameObject* offer_text = nullptr;
    engine::GameObject* settings_panel = nullptr;
    engine::GameObject* gdpr_panel = nullptr;
    engine::GameObject* loading_panel = nullptr;   // Change_Scene_Loading_bar; inactive at load
    engine::GameObject* loading_bar = nullptr;     // the filled image
};
// The menu's widgets, wired to its components (menu_scene_ui.cpp).
MenuObjects build_menu_ui();

}  // namespace content

/*
 * Hands the screen from the splash to the main menu through one delayed call, made by name, so the
 * string in `start` must match the registered method.
 */
#include "game/frontend/splash_screen_script.h"

#include "engine/services/platform.h"

NIMBUS_REGISTER(splash_screen_script) {
    t.field("main_menu_things", &splash_screen_script::main_menu_things);
    t.method("menu_on", &splash_screen_script::menu_on);
}

void splash_screen_script::start() {
    engine::services::set_keep_screen_awake(true);
    invoke("menu_on", kShowSeconds);
}

void splash_screen_script::menu_on() {
    if (engine::GameObject* menu = main_menu_things.get()) menu->set_active(true);
    game_object()->set_active(false);
}

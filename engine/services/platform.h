#pragma once
// Outside pages, quitting, and keeping the screen awake.
#include <string>
#include <string_view>
#include <vector>

namespace engine::services {

// The game's outside addresses: build settings (NIMBUS_URL_* at configure time).
namespace links {
const char* maker_page();
const char* store_page();
const char* privacy_policy();
const char* video_channel();
}  // namespace links

// Windowed runs hand the address to the system browser (SDL_OpenURL); headless runs only
// log it. Every request is logged and kept in opened_urls().
void open_url(std::string_view url);
const std::vector<std::string>& opened_urls();

// Ends the app after the current frame (Engine::request_quit on the current engine).
void quit_app();

// Keeps the display from dimming or locking while on (the screen saver is held off).
void set_keep_screen_awake(bool on);
bool keep_screen_awake();

}  // namespace engine::services

/*
 * Opens outside addresses, asks the engine to quit and holds off the screen saver. The windowed
 * flag, set from outside, decides whether open_url reaches the system browser, but the request is
 * recorded in the shared list first in both cases. Quitting and the screen saver do not depend on
 * that flag.
 */
#include "engine/services/platform.h"

#include <SDL.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/services.h"

namespace engine::services {
namespace {
bool g_windowed = false;
bool g_awake = false;
std::vector<std::string>& urls() {
    static std::vector<std::string> u;
    return u;
}
}  // namespace

void set_windowed(bool w) { g_windowed = w; }
bool windowed() { return g_windowed; }

namespace links {
const char* maker_page() { return NIMBUS_URL_MAKER_PAGE; }
const char* store_page() { return NIMBUS_URL_STORE_PAGE; }
const char* privacy_policy() { return NIMBUS_URL_PRIVACY_POLICY; }
const char* video_channel() { return NIMBUS_URL_VIDEO_CHANNEL; }
}  // namespace links

void open_url(std::string_view url) {
    std::string u(url);
    urls().push_back(u);
    if (!g_windowed) {
        log::info("[Platform] open " + u + " (no window: not opened)");
        return;
    }
    if (SDL_OpenURL(u.c_str()) != 0) log::warning("[Platform] cannot open " + u + ": " + SDL_GetError());
    else log::info("[Platform] open " + u);
}

const std::vector<std::string>& opened_urls() { return urls(); }

void quit_app() {
    log::info("[Platform] quit requested");
    // With no current engine there is nothing to stop, so the call only leaves its log line.
    if (Engine* e = Engine::current_or_null()) e->request_quit();
}

void set_keep_screen_awake(bool on) {
    // Stored before the SDL check, so keep_screen_awake() reports the last request even when video
    // is not running.
    g_awake = on;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (on) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
    }
    log::info(std::string("[Platform] keep screen awake ") + (on ? "on" : "off"));
}

bool keep_screen_awake() { return g_awake; }

}  // namespace engine::services

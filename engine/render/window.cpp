/*
 * Opens an SDL window with its GL context, drains SDL's events and writes screenshots. Setup runs
 * in a fixed order: video subsystem, GL attributes, window, context, then the drawable size, which
 * is kept here and passed on to the renderer. Event pumping repeats that last step on a resize, so
 * both sides agree on the size. A screenshot takes its pixels from the installed frame reader and
 * goes through the same PNG writer that other callers can use directly.
 */
#include "engine/render/window.h"

#include <stb_image_write.h>

#include "engine/core/log.h"
#include "engine/render/backend.h"
#include "engine/render/camera.h"

namespace engine {

std::unique_ptr<Window> Window::open(const WindowConfig& cfg, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        if (error) *error = why;
        return nullptr;
    };
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("video init failed: ") + SDL_GetError());
    // GL attributes are process-wide and outlast a window, so settings left by an earlier one are
    // cleared first. They must all be set before SDL_CreateWindow, which picks the pixel format
    // from them.
    SDL_GL_ResetAttributes();
    if (cfg.gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (cfg.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (cfg.hidden) flags |= SDL_WINDOW_HIDDEN;
    std::unique_ptr<Window> w(new Window());
    w->window_ = SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  cfg.width, cfg.height, flags);
    // Returning early destroys `w`, and its destructor releases only the handles that were made.
    if (!w->window_) return fail(std::string("window creation failed: ") + SDL_GetError());
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) return fail(std::string("GL context creation failed: ") + SDL_GetError());
    SDL_GL_MakeCurrent(w->window_, w->context_);
    SDL_GL_SetSwapInterval(0);  // the frame loop paces itself
    w->gles_ = cfg.gles;
    // With high DPI allowed, the drawable can have more pixels than the window size asked for, so
    // the real pixel size is queried.
    SDL_GL_GetDrawableSize(w->window_, &w->width_, &w->height_);
    render::set_screen_size(w->width_, w->height_);
    return w;
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    // The video subsystem stays up: quitting it unloads the GL driver, and a later window in
    // the same process (tests, a scene switch to windowed) would load it all again.
}

void Window::pump_events(const std::function<void(const SDL_Event&)>& on_event) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A close request only sets a flag; the window stays usable until its owner destroys it.
        if (e.type == SDL_QUIT) close_requested_ = true;
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) close_requested_ = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                SDL_GL_GetDrawableSize(window_, &width_, &height_);
                render::set_screen_size(width_, height_);
            }
        }
        // By now a resize has been applied, so the tap and `on_event` both see the new width() and
        // height().
        if (render::detail::event_tap()) render::detail::event_tap()(e);
        if (on_event) on_event(e);
    }
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
    ++presented_;
}

bool Window::save_screenshot(const std::string& png_path) {
    if (!frame_reader_) return false;
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    if (!frame_reader_(w, h, px)) return false;
    return write_png(png_path, w, h, px);
}

bool write_png(const std::string& path, int w, int h, const std::vector<std::uint8_t>& rgba) {
    // Four bytes a pixel: a 2 by 2 image needs at least 16 bytes. The cast widens the product to
    // size_t before it can overflow an int.
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<std::size_t>(w) * h * 4) return false;
    // Rows come bottom-up from GL; PNG wants them top-down.
    stbi_flip_vertically_on_write(1);
    // The last argument is the row stride in bytes, so rows are tightly packed. The flip flag is
    // global to the library and is put back afterwards for other users.
    int ok = stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4);
    stbi_flip_vertically_on_write(0);
    if (!ok) log::warning("screenshot: cannot write " + path);
    return ok != 0;
}

}  // namespace engine

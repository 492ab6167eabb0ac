#pragma once
// The desktop/phone window with its GL context (SDL2). OpenGL 3.3 core by default; with
// `gles` an OpenGL ES 3.0 context, the phone path.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct WindowConfig {
    int width = 1280, height = 720;  // pixels
    bool fullscreen = false, gles = false, hidden = false;
    std::string title = "Nimbus City";
};

class Window {
public:
    // nullptr (with the reason in *error) when no display or no such context is available.
    static std::unique_ptr<Window> open(const WindowConfig& config, std::string* error);
    ~Window();
    Window(const Window&) = delete;

    // Drains SDL's queue. Resize and close are handled here; every event is also handed to
    // `on_event` (the input layer) after any internal taps (the inspector).
    void pump_events(const std::function<void(const SDL_Event&)>& on_event);
    bool close_requested() const { return close_requested_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool gles() const { return gles_; }
    SDL_Window* sdl_window() { return window_; }
    SDL_GLContext gl_context() { return context_; }

    // Writes the last frame drawn as PNG (the renderer shows it in the window at the start of
    // the next frame); false when nothing was drawn or the file cannot be written.
    bool save_screenshot(const std::string& png_path);

    // The renderer supplies its last frame (bottom-up RGBA rows) for screenshots; false when
    // it has drawn none.
    using FrameReader = std::function<bool(int& w, int& h, std::vector<std::uint8_t>& rgba)>;
    void set_frame_reader(FrameReader reader) { frame_reader_ = std::move(reader); }
    void swap();
    std::uint64_t presented_frames() const { return presented_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    int width_ = 0, height_ = 0;
    bool gles_ = false;
    bool close_requested_ = false;
    std::uint64_t presented_ = 0;
    FrameReader frame_reader_;
};

// PNG writer shared by screenshots and tests (bottom-up RGBA rows).
bool write_png(const std::string& path, int w, int h, const std::vector<std::uint8_t>& rgba);

}  // namespace engine

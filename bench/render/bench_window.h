#pragma once
// The hidden 1280 x 720 window the render benchmarks draw into; without a display the
// benchmark is reported as skipped with the reason.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/window.h"

namespace benchwindow {

inline std::unique_ptr<engine::Window> open(bool gles, benchmark::State& state) {
    engine::WindowConfig cfg;
    cfg.gles = gles;
    cfg.hidden = true;
    std::string err = "DISPLAY is not set";
    std::unique_ptr<engine::Window> window = std::getenv("DISPLAY") ? engine::Window::open(cfg, &err) : nullptr;
    if (!window) state.SkipWithError(("no display: " + err).c_str());
    return window;
}

}  // namespace benchwindow

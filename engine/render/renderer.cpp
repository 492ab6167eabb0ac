/*
 * Picks the engine's drawing system by whether a window is given, and answers queries about it
 * from shared globals.
 */
#include "engine/render/renderer.h"

#include "engine/render/gl_renderer.h"

namespace engine::render {

namespace detail {
RenderStats g_stats;
bool g_has_gpu = false;
}  // namespace detail

using detail::GlRenderer;

namespace {

class NullRenderer : public System {
public:
    void render() override {
        detail::g_stats = {};
        // Nothing draws the queued lines here, so without this they would pile up frame after
        // frame.
        detail::debug_lines() = {};
    }
    int order() const override { return 1000; }
};

}  // namespace

void install(Engine& engine, Window* window) {
    if (window)
        engine.system<GlRenderer>(window);
    else
        engine.system<NullRenderer>();
}

bool has_gpu() {
    Engine* e = Engine::current_or_null();
    // False without a current engine.
    return e && e->find_system<GlRenderer>() != nullptr && detail::g_has_gpu;
}

const RenderStats& last_stats() { return detail::g_stats; }

}  // namespace engine::render

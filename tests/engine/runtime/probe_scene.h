#pragma once
// A scene of the runtime tests' own, "probe": one object whose behaviour integrates what the
// input layer hands it, draws from the shared generator, and a button that counts its clicks.
// Its state goes into run reports under "probe"; "probe_input" is a benchmark scenario over it.
#include <functional>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/random.h"

namespace probe {

class RunProbe : public engine::Behaviour {
    NIMBUS_COMPONENT(RunProbe, engine::Behaviour)
public:
    // Called at the end of every update, for tests that act at a given frame.
    static inline std::function<void(RunProbe&)> on_frame;

    float distance = 0;  // the Vertical axis over time, doubled while "Run" is held
    int jumps = 0, clicks = 0, frames = 0;
    double noise = 0;    // a draw from the shared generator each frame

    void update() override {
        const float run = engine::input::get_button("Run") ? 2.0f : 1.0f;
        distance += engine::input::get_axis("Vertical") * run * engine::time::delta_time();
        if (engine::input::get_button_down("Jump")) ++jumps;
        noise += engine::random::value();
        ++frames;
        if (on_frame) on_frame(*this);
    }
    void clicked() {
        ++clicks;
        engine::log::info("probe: clicked (" + std::to_string(clicks) + ")");
    }
};

inline constexpr const char* kScene = "probe";

RunProbe* find();
// Registers the scene, its report section and its benchmark scenario. Idempotent.
void register_scene();

}  // namespace probe

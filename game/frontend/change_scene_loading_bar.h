#pragma once
// The loading panel's loader: brings in the play scene "first" in the background and fills
// the progress bar. The scene loader holds at 0.9 until activation; the bar follows
// clamp(timer x 0.5, 0, 1) x progress, so the play scene appears no sooner than two seconds
// of game time after the first step (slower under a time scale below 1). While the loader
// still reports 0 the bar creeps on by 0.02 a frame.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/ui/widgets.h"

class Change_Scene_Loading_bar : public engine::Behaviour {
    NIMBUS_COMPONENT(Change_Scene_Loading_bar, engine::Behaviour)
public:
    static inline constexpr const char* kPlayScene = "first";
    static inline constexpr float LOAD_READY_PERCENTAGE = 0.9f;

    std::shared_ptr<engine::AsyncOperation> sceneAO;  // the running load; set at start-up
    engine::Ref<engine::Image> loadingProgbar;          // its fill amount is the progress shown
    float timer = 0;  // seconds of game time since the routine's first frame

    void start() override;

private:
    engine::Routine load_progress();
    void apply_bar();
};

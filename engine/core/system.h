#pragma once
// Engine modules (physics, navigation, animation, rendering, audio, input) plug into the frame
// as systems. The core knows only this interface; modules never reach into game code.
namespace engine {

class System {
public:
    virtual ~System() = default;
    // 1. Input for this frame.
    virtual void frame_begin() {}
    // 2. Per physics step, after every fixed_update: step the simulation, then deliver
    //    trigger and contact callbacks.
    virtual void fixed_step(float /*dt*/) {}
    virtual void after_fixed_step() {}
    // 4. Animation: state machines, events, hooks, root motion.
    virtual void animate(float /*dt*/) {}
    // After late_update (audio mixing, navigation bookkeeping...).
    virtual void after_late_update() {}
    // 7. Render the 3D view, then the UI; present.
    virtual void render() {}
    // Lower runs first within each phase.
    virtual int order() const { return 0; }
};

}  // namespace engine

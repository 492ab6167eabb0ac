#pragma once
// The services' frame step: an engine System whose frame_begin advances every registered
// service by the frame's real time, on the game thread. Services deliver their
// notifications and completions from there.
#include <vector>

#include "engine/core/system.h"

namespace engine::services {

class Pumped {
public:
    virtual ~Pumped();
    // Real seconds since the last step; game thread.
    virtual void advance(float real_seconds) = 0;
};

class ServicePump : public System {
public:
    void frame_begin() override;
    int order() const override { return -100; }  // before input, so handlers see the frame
    void add(Pumped* p);
    void remove(Pumped* p);

private:
    std::vector<Pumped*> services_;
};

// Registers `p` with the current engine's pump (no engine: nothing happens). Idempotent.
void attach_to_current_engine(Pumped* p);

}  // namespace engine::services

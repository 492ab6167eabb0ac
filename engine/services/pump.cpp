/*
 * Steps the registered services once per engine frame by unscaled time. The pump holds plain
 * pointers and owns nothing, so a service leaves the list in its base destructor.
 */
#include "engine/services/pump.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace engine::services {

Pumped::~Pumped() {
    if (Engine* e = Engine::current_or_null())
        if (ServicePump* p = e->find_system<ServicePump>()) p->remove(this);
}

void ServicePump::frame_begin() {
    const float dt = time::unscaled_delta_time();
    // A service may be removed by a handler it calls; walk a copy.
    std::vector<Pumped*> now = services_;
    // The pointer is looked up before it is used, so a service destroyed during an earlier
    // advance() is skipped untouched. One added meanwhile waits for the next frame.
    for (Pumped* p : now)
        if (std::find(services_.begin(), services_.end(), p) != services_.end()) p->advance(dt);
}

void ServicePump::add(Pumped* p) {
    if (std::find(services_.begin(), services_.end(), p) == services_.end()) services_.push_back(p);
}

void ServicePump::remove(Pumped* p) { std::erase(services_, p); }

void attach_to_current_engine(Pumped* p) {
    if (Engine* e = Engine::current_or_null()) e->system<ServicePump>().add(p);
}

}  // namespace engine::services

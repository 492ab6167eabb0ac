/*
 * Gives the shared Probe component its two routines and registers its members by name.
 */
#include "core_fixture.h"

namespace coretest {

engine::Routine Probe::ticker() {
    for (;;) {
        // Noted before the wait, so a start logs one tick at once, ahead of the next frame.
        note(label + ".tick");
        co_await engine::next_frame();
    }
}

engine::Routine Probe::waiter(float seconds) {
    co_await engine::wait_seconds(seconds);
    note(label + ".waited");
}

NIMBUS_REGISTER(Probe) {
    t.field("label", &Probe::label)
        .field("link", &Probe::link)
        .field("links", &Probe::links)
        .field("peer", &Probe::peer);
    t.method("ping", &Probe::ping).method("say", &Probe::say);
    t.routine("ticker", &Probe::ticker).routine("waiter", &Probe::waiter);
}

}  // namespace coretest

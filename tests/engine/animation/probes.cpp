/*
 * Holds EventProbe's disable_animator(), which logs its call before it switches off the Animator
 * on its own object, and registers both probe types, with EventProbe's methods under their names.
 */
#include "anim_fixture.h"

namespace animtest {
void EventProbe::disable_animator() {
    note(label + ".disable_animator");
    get_component<engine::Animator>()->set_enabled(false);
}

NIMBUS_REGISTER(EventProbe) {
    t.method("step", &EventProbe::step)
        .method("take_int", &EventProbe::take_int)
        .method("take_string", &EventProbe::take_string)
        .method("take_float", &EventProbe::take_float)
        .method("take_object", &EventProbe::take_object)
        .method("disable_animator", &EventProbe::disable_animator);
}
NIMBUS_REGISTER(MoveProbe) {}
}  // namespace animtest

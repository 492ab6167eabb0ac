#include "anim_fixture.h"

namespace animtest {
NIMBUS_REGISTER(EventProbe) {
    t.method("step", &EventProbe::step)
        .method("take_int", &EventProbe::take_int)
        .method("take_string", &EventProbe::take_string)
        .method("take_object", &EventProbe::take_object);
}
NIMBUS_REGISTER(MoveProbe) {}
}  // namespace animtest

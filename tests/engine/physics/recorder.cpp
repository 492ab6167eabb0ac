#include "physics_fixture.h"

namespace physics_test {
NIMBUS_REGISTER(Recorder) {}
}  // namespace physics_test

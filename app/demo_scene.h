#pragma once
// The demo scene "demo": a ground, a few boxes, a walking capsule, a camera tagged
// "MainCamera", a sun and a button. Its state goes into run reports under "demo"; the
// benchmark scenarios "demo_idle" and "demo_input" run over it. Idempotent.
namespace demo {
inline constexpr const char* kDemoScene = "demo";
void register_demo();
}  // namespace demo

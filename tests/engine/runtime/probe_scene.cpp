/*
 * Builds a small scene in code and hooks it into the engine for the runtime tests: a probe object,
 * a camera, and a canvas with a button whose click calls back into the probe by method name.
 * Registration adds the scene, a report section that looks the probe up afresh whenever it is
 * asked, and a scripted benchmark of twenty entries one second apart. register_scene() has to run
 * before a test names the scene or the benchmark.
 */
#include "probe_scene.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/widgets.h"

namespace probe {

RunProbe* find() {
    engine::GameObject* go = engine::GameObject::find("Probe");
    return go ? go->get_component<RunProbe>() : nullptr;
}

namespace {

void build(engine::Scene&) {
    using namespace engine;
    GameObject* probe = GameObject::create("Probe");
    probe->add_component<RunProbe>();
    GameObject* cam = GameObject::create("Main Camera");
    cam->set_tag("MainCamera");
    cam->add_component<Camera>();
    GameObject* canvas = GameObject::create("Canvas");
    canvas->add_component<Canvas>();
    canvas->add_component<RectTransform>();
    GameObject* button = GameObject::create("ProbeButton");
    button->transform().set_parent(&canvas->transform());
    button->add_component<RectTransform>()->size_delta = {100, 40};
    button->add_component<Image>();
    button->add_component<Button>()->add_handler(probe, "clicked");
}

}  // namespace

void register_scene() {
    // Returning here on a repeated call keeps the state section and the benchmark from being
    // registered twice.
    if (engine::scenes::has_scene(kScene)) return;
    engine::scenes::register_scene(kScene, build);
    engine::runtime::set_state_section("probe", []() -> nlohmann::json {
        RunProbe* p = find();
        if (!p) return nullptr;
        return {{"distance", p->distance}, {"jumps", p->jumps}, {"clicks", p->clicks},
                {"frames", p->frames}, {"noise", p->noise}};
    });
    std::vector<engine::input::ScriptEntry> t;
    for (int i = 0; i < 20; ++i) {
        engine::input::ScriptEntry e;
        e.at = i;
        e.state.axes = {0.0f, i % 2 ? 1.0f : 0.5f, 0.0f, 0.0f};
        e.state.clicks = {"ProbeButton"};
        t.push_back(std::move(e));
    }
    engine::runtime::register_bench("probe_input", {"the probe under a click a second", kScene, 20, t});
}

NIMBUS_REGISTER(RunProbe) {
    t.field("distance", &RunProbe::distance).field("jumps", &RunProbe::jumps);
    // The button's handler finds the method by this string, so it must match the one given to
    // add_handler.
    t.method("clicked", &RunProbe::clicked);
}

}  // namespace probe

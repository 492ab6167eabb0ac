// The demo scene: enough to see the runner, the input layer, the UI and the renderer work
// without the city. A capsule "hero" walks with the move stick (WASD), turns the camera with
// the rotate stick (mouse), hops on "Jump", and a button counts its clicks.
#include "app/demo_scene.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/touch_controls.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/widgets.h"

namespace demo {

using namespace engine;

// Drives the demo hero; reported in run reports under "demo".
class DemoHero : public Behaviour {
    NIMBUS_COMPONENT(DemoHero, Behaviour)
public:
    float speed = 4.0f;  // metres per second
    // DemoHero moves this rig rather than the camera. The camera is a child of the rig and keeps
    // its own offset. A null reference only skips the follow step in update().
    Ref<GameObject> camera_rig;
    Ref<GameObject> label;
    // Hidden while the keyboard or a gamepad is in use, back on the next touch.
    std::vector<Ref<GameObject>> touch_controls;
    // Running totals that demo_state() copies into the report. clicks also feeds the label text.
    int jumps = 0, clicks = 0;
    // Sums the length of the horizontal steps made in update(), so height gained in a jump does
    // not count. Unlike the two counters above, it is not registered as a field.
    float distance = 0;

    // Moves the hero vertically by hand, with the floor as a fixed height of 0.5 instead of a
    // collision test. update() changes x and z only, so the two methods share the position without
    // undoing each other.
    void fixed_update() override {
        // The press is read in the physics step, as the game's own locomotion does.
        if (input::get_button_down("Jump") && transform().position().y <= 0.5001f) {
            // A jump starts only at floor height, with 0.0001 of slack for rounding, so a press in
            // mid-air does nothing. At 5 m/s against 9.81 m/s², the hop rises about 25 / 19.62 =
            // 1.27 m.
            vertical_speed_ = 5.0f;
            ++jumps;
        }
        Vec3 p = transform().position();
        vertical_speed_ -= 9.81f * time::delta_time();
        p.y = std::max(0.5f, p.y + vertical_speed_ * time::delta_time());
        // Gravity is subtracted in each step, even at rest. Clearing the speed on the floor keeps
        // a downward speed from building up while the hero stands.
        if (p.y <= 0.5f) vertical_speed_ = 0;
        transform().set_position(p);
    }
    // The order matters: the yaw is updated first, the stick is turned by that new yaw, the hero
    // moves, and the rig then copies the final position. Moving the rig earlier would leave the
    // camera one step behind.
    void update() override {
        const bool show = input::touch_controls_visible();
        // Entries whose object is gone are skipped, and set_active is called only when the state
        // really changes.
        for (auto& c : touch_controls)
            if (c && c->active_self() != show) c->set_active(show);
        // The yaw is in degrees and adds up without wrapping. Two units of axis movement turn the
        // view by 4 degrees.
        yaw_ += input::get_axis("Mouse X") * 2.0f;
        Quat turn = Quat::euler({0, yaw_, 0});
        Vec3 move = turn * Vec3{input::get_axis("Horizontal"), 0, input::get_axis("Vertical")};
        // Full stick on both axes gives (1, 1), of length 1.41, which would make diagonals faster.
        // Only lengths above 1 are cut, so a half-pushed stick still walks at half speed.
        if (move.sqr_magnitude() > 1) move = move.normalized();
        const float run = input::get_button("Run") ? 2.0f : 1.0f;
        Vec3 step = move * (speed * run * time::delta_time());
        distance += step.magnitude();
        transform().set_position(transform().position() + step);
        // Only the rig takes the turn. The hero's own rotation is left alone, so the view swings
        // around the hero.
        if (auto* rig = camera_rig.get()) {
            rig->transform().set_position(transform().position());
            rig->transform().set_rotation(turn);
        }
    }
    // Reached by name from the DemoButton handler that build_demo() sets up, so the name
    // registered below must match that string. The count goes up even if the label has gone.
    void clicked() {
        ++clicks;
        log::info("demo: button clicked (" + std::to_string(clicks) + ")");
        if (auto* l = label.get())
            if (auto* t = l->get_component<Text>()) t->set_text("Clicked " + std::to_string(clicks));
    }

private:
    float yaw_ = 0;
    float vertical_speed_ = 0;
};

NIMBUS_REGISTER(DemoHero) {
    t.field("speed", &DemoHero::speed)
        .field("camera_rig", &DemoHero::camera_rig)
        .field("label", &DemoHero::label)
        .field("touch_controls", &DemoHero::touch_controls)
        .field("jumps", &DemoHero::jumps)
        .field("clicks", &DemoHero::clicks);
    t.method("clicked", &DemoHero::clicked);
}

namespace {

// Makes a visible object with a mesh and a colour but adds no collider, which is why DemoHero
// keeps itself above the ground with a height limit.
GameObject* solid(const std::string& name, MeshPtr mesh, Color c, Vec3 pos) {
    GameObject* go = GameObject::create(name);
    auto* mr = go->add_component<MeshRenderer>();
    mr->mesh = std::move(mesh);
    mr->material.color = c;
    go->transform().set_position(pos);
    return go;
}

// Both anchors go to the same point of the parent, so the widget does not stretch and size is its
// full size. pos is the offset from that point.
GameObject* widget(const std::string& name, Transform* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject* go = GameObject::create(name);
    go->transform().set_parent(parent);
    auto* rt = go->add_component<RectTransform>();
    rt->anchor_min = rt->anchor_max = anchor;
    rt->anchored_position = pos;
    rt->size_delta = size;
    return go;
}

// Builds the hero first because the button needs it as its target, and adds the DemoHero component
// last, when the rig, the label and the touch controls it refers to exist.
void build_demo(Scene&) {
    solid("Ground", meshes::box({40, 0.2f, 40}), {0.35f, 0.55f, 0.3f, 1}, {0, -0.1f, 0});
    const Color colours[] = {{0.8f, 0.3f, 0.2f, 1}, {0.9f, 0.8f, 0.3f, 1}, {0.3f, 0.5f, 0.9f, 1}};
    // The boxes stand at x = -4, 0 and 4 with heights 1.5, 2.5 and 3.5. Their centres at 0.75,
    // 1.25 and 1.75 are half of those heights, so each one rests on y = 0, the top of the ground
    // slab.
    for (int i = 0; i < 3; ++i)
        solid("Box" + std::to_string(i + 1), meshes::box({1.5f, 1.5f + i, 1.5f}), colours[i],
              {-4.0f + 4.0f * static_cast<float>(i), 0.75f + 0.5f * i, 8});
    // The starting height of 0.5 is the floor height used in fixed_update(), so the hero neither
    // drops nor snaps on the first step.
    GameObject* hero = solid("Hero", meshes::capsule(0.4f, 1.0f), {0.95f, 0.95f, 1, 1}, {0, 0.5f, 0});
    hero->set_tag("Player");

    // The rig is a separate root object, not a child of the hero. The camera sits 3 up and 7 back
    // from it and looks 15 degrees down.
    GameObject* rig = GameObject::create("CameraRig");
    GameObject* cam = GameObject::create("Main Camera");
    cam->set_tag("MainCamera");
    cam->transform().set_parent(&rig->transform());
    cam->transform().set_local_position({0, 3, -7});
    cam->transform().set_local_euler_angles({15, 0, 0});
    cam->add_component<Camera>();

    GameObject* sun = GameObject::create("Sun");
    sun->transform().set_euler_angles({50, -30, 0});
    sun->add_component<Light>()->intensity = 1.1f;

    GameObject* canvas = GameObject::create("Canvas");
    canvas->add_component<Canvas>();
    auto* crt = canvas->add_component<RectTransform>();
    // Anchors at opposite corners with no extra size make the canvas rectangle fill its whole
    // parent area.
    crt->anchor_min = {0, 0};
    crt->anchor_max = {1, 1};
    crt->size_delta = {0, 0};

    GameObject* button = widget("DemoButton", &canvas->transform(), {0.5f, 1}, {0, -60}, {240, 70});
    button->add_component<Image>()->color = {0.15f, 0.2f, 0.3f, 0.85f};
    // The handler stores the hero and a method name. The component with that method is added to
    // the hero only at the end of this function.
    button->add_component<Button>()->add_handler(hero, "clicked");
    GameObject* label = widget("Label", &button->transform(), {0.5f, 0.5f}, {0, 0}, {240, 70});
    auto* text = label->add_component<Text>();
    text->set_text("Click me");
    text->font_size = 28;

    // The two on-screen sticks and a jump button, where thumbs rest on a phone.
    GameObject* move = widget("Move", &canvas->transform(), {0, 0}, {180, 180}, {300, 300});
    GameObject* ms = widget("MoveStick", &move->transform(), {0.5f, 0.5f}, {0, 0}, {220, 220});
    ms->add_component<Image>()->color = {1, 1, 1, 0.25f};
    ms->add_component<input::TouchStick>();
    GameObject* rotate = widget("RotateArea", &canvas->transform(), {1, 0}, {-180, 180}, {300, 300});
    GameObject* rs = widget("RotateStick", &rotate->transform(), {0.5f, 0.5f}, {0, 0}, {220, 220});
    rs->add_component<Image>()->color = {1, 1, 1, 0.25f};
    rs->add_component<input::TouchStick>();
    GameObject* jump = widget("JumpButton", &canvas->transform(), {1, 0}, {-380, 90}, {110, 110});
    jump->add_component<Image>()->color = {0.9f, 0.9f, 0.3f, 0.5f};
    jump->add_component<input::TouchButton>()->button = "Jump";

    auto* h = hero->add_component<DemoHero>();
    h->camera_rig = rig;
    h->label = label;
    h->touch_controls = {move, rotate, jump};
}

// Gives null, not an error, when there is no engine, another scene is active, or the hero or its
// component is missing. The engine test comes first because the scene name is read through that
// pointer.
nlohmann::json demo_state() {
    if (Engine* e = Engine::current_or_null(); !e || e->active_scene().name() != kDemoScene) return nullptr;
    GameObject* hero = GameObject::find("Hero");
    auto* h = hero ? hero->get_component<DemoHero>() : nullptr;
    if (!h) return nullptr;
    Vec3 p = hero->transform().position();
    return {{"hero_position", {p.x, p.y, p.z}},
            {"distance_walked", h->distance},
            {"jumps", h->jumps},
            {"button_clicks", h->clicks}};
}

// Sticks, buttons and a click each second: the input layer and UI routing under load.
std::vector<input::ScriptEntry> input_timeline() {
    std::vector<input::ScriptEntry> t;
    for (int i = 0; i < 20; ++i) {
        input::ScriptEntry e;
        e.at = i;
        // The first axis is -1 on even entries and 1 on odd ones, so the direction flips each
        // second while the other axes stay constant.
        e.state.axes = {i % 2 ? 1.0f : -1.0f, 0.5f, 0.2f, 0.0f};
        e.state.held = input::button_bit(input::button_index("Run"));
        e.state.pressed = input::button_bit(input::button_index("Jump"));
        e.state.move_stick = true;
        e.state.clicks = {"DemoButton"};
        t.push_back(std::move(e));
    }
    return t;
}

}  // namespace

void register_demo() {
    // This check makes repeated calls harmless: the scene name serves as the marker that
    // everything below has been registered.
    if (scenes::has_scene(kDemoScene)) return;
    scenes::register_scene(kDemoScene, build_demo);
    runtime::set_state_section("demo", demo_state);
    // The empty timeline leaves the hero without scripted input. demo_input differs only in its
    // script, so comparing the two shows the cost of input handling and movement.
    runtime::register_bench("demo_idle", {"the demo scene standing still", kDemoScene, 20, {}});
    runtime::register_bench("demo_input", {"the demo scene under scripted input", kDemoScene, 20, input_timeline()});
}

}  // namespace demo

// The play HUD for a phone held sideways (laid out on the 1280 x 720 reference): bars and money
// along the top, the movement stick under the left thumb, the camera / action stick under the
// right thumb with Jump, Run and Flash in an arc above it, the flight buttons above Jump. A wide
// phone (20:9) is only about 644 reference pixels high, so the right column from the stick up to
// the money under the top edge is packed to fit that height.
// Touch targets are at least 110 reference pixels (about 9 mm on a 6-inch phone); nothing sits
// inside a stick's area. Every widget is a plain button under a mouse too.
#include <cmath>
#include <string>
#include <vector>

#include "content/car_ui.h"
#include "content/first_scene.h"
#include "content/ui_builders.h"
#include "engine/input/input.h"
#include "engine/input/keyed_button.h"
#include "engine/input/touch_controls.h"
#include "engine/render/mesh.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace content {

namespace {

// Hides the on-screen sticks and held buttons while the keyboard or a gamepad is in use and
// shows them again at the next touch, as the input layer says. The click buttons with a key
// (flight, car) hide themselves the same way; the kick button has none and stays for the mouse.
class Hud_touch_controls : public engine::Behaviour {
    NIMBUS_COMPONENT(Hud_touch_controls, engine::Behaviour)
public:
    std::vector<engine::Ref<GameObject>> controls;
    bool shown = true;

    void update() override {
        const bool want = engine::input::touch_controls_visible();
        if (want == shown) return;
        shown = want;
        for (const engine::Ref<GameObject>& c : controls)
            if (GameObject* go = c.get()) go->set_active(want);
    }
};

using ui::widget;

engine::Image* image(GameObject* go, Color c, const std::string& texture = "") {
    auto* im = go->add_component<engine::Image>();
    im->color = c;
    im->texture = texture;
    im->preserve_aspect = !texture.empty();  // round textures stay round
    return im;
}

engine::Text* label(GameObject* parent, const std::string& name, const std::string& text, float size,
                    Vec2 box, engine::TextAlign align = engine::TextAlign::MiddleCenter) {
    GameObject* go = widget(name, parent, {0.5f, 0.5f}, {0, 0}, box);
    auto* t = go->add_component<engine::Text>();
    t->text = text;
    t->font_size = size;
    t->alignment = align;
    t->shadow = true;
    t->wrap = false;
    return t;
}

// A round-ish on-screen button held for one of the named input buttons.
GameObject* hold_button(GameObject* parent, const std::string& name, const std::string& input_button,
                        Vec2 pos, float size, Color c) {
    GameObject* go = widget(name, parent, {1, 0}, pos, {size, size});
    image(go, c, "hud_disc");
    go->add_component<engine::input::TouchButton>()->button = input_button;
    label(go, "Label", name, 24, {size, size});
    return go;
}

// A clickable button calling `method` on `target` by name: round, or a plain card for a caption
// wider than a disc of the button's height.
GameObject* click_button(GameObject* parent, const std::string& name, const std::string& caption,
                         Vec2 anchor, Vec2 pos, Vec2 size, Color c, GameObject* target, const std::string& method,
                         const std::string& texture = "hud_disc") {
    GameObject* go = widget(name, parent, anchor, pos, size);
    image(go, c, texture);
    auto* b = go->add_component<engine::Button>();
    if (target && !method.empty()) b->add_handler(target, method);
    label(go, "Label", caption, 22, size);
    return go;
}

// A bar: a dark frame with a filled image inside it. Its text is the bar's maximum, so it sits
// beside the bar's full end like a scale mark; over the bar it would read as the current value.
// Bar and text end left of the banner ad at the top centre also on a 4:3 tablet (from 394 up).
void bar(GameObject* parent, const std::string& name, const std::string& text_name, Vec2 pos, Color fill, GameObject*& bar_out,
         GameObject*& text_out, const std::string& caption) {
    GameObject* frame = widget(name + "_frame", parent, {0, 1}, pos, {280, 34}, {0, 1});
    image(frame, {0, 0, 0, 0.55f});
    bar_out = widget(name, frame, {0.5f, 0.5f}, {0, 0}, {272, 26});
    auto* im = image(bar_out, fill);
    im->image_type = engine::ImageType::Filled;
    im->fill_method = engine::FillMethod::Horizontal;
    text_out = widget(text_name, frame, {1, 0.5f}, {10, 0}, {80, 34}, {0, 0.5f});
    auto* t = text_out->add_component<engine::Text>();
    t->text = caption;
    t->font_size = 20;
    t->alignment = engine::TextAlign::MiddleLeft;
    t->color = {fill.r * 0.5f + 0.5f, fill.g * 0.5f + 0.5f, fill.b * 0.5f + 0.5f, 1};
    t->shadow = true;
    t->wrap = false;
}

// A white 64 x 64 texture whose alpha is a function of the distance from its centre (0 at the
// centre, 1 at the edge of the inscribed circle); made once.
template <class Alpha>
void make_round_texture(const char* name, Alpha alpha) {
    if (engine::textures::find(name)) return;
    constexpr int kSize = 64;
    std::vector<std::uint8_t> px(kSize * kSize * 4, 255);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
            const float a = alpha(std::sqrt(dx * dx + dy * dy));
            px[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4 + 3] =
                static_cast<std::uint8_t>(a * 255);
        }
    engine::textures::add(name, kSize, kSize, std::move(px));
}

// A soft disc for the round controls, so buttons read as buttons over the street.
void make_disc_texture() {
    make_round_texture("hud_disc", [](float r) { return r > 1 ? 0.0f : (r > 0.9f ? (1 - r) * 10 : 1.0f); });
}

}  // namespace

NIMBUS_REGISTER(Hud_touch_controls) {
    t.field("controls", &Hud_touch_controls::controls).field("shown", &Hud_touch_controls::shown);
}

HudObjects build_hud(GameObject* controller) {
    make_disc_texture();
    HudObjects h;
    h.canvas = GameObject::create("Canvas");
    h.canvas->add_component<engine::Canvas>();
    auto* crt = h.canvas->add_component<engine::RectTransform>();
    crt->anchor_min = {0, 0};
    crt->anchor_max = {1, 1};
    crt->size_delta = {0, 0};

    auto full = [](GameObject* go) {
        auto* rt = go->get_component<engine::RectTransform>();
        rt->anchor_min = {0, 0};
        rt->anchor_max = {1, 1};
        rt->size_delta = {0, 0};
    };
    h.player_control_ui = widget("player_control_ui", h.canvas, {0.5f, 0.5f}, {0, 0}, {0, 0});
    full(h.player_control_ui);
    h.drive_car_ui = widget("drive_car_ui", h.canvas, {0.5f, 0.5f}, {0, 0}, {0, 0});
    full(h.drive_car_ui);
    h.drive_car_ui->set_active(false);
    GameObject* ui = h.player_control_ui;

    // Top left: health and stamina.
    bar(ui, "player_health_bar", "total_health_text_show", {24, -20}, {0.85f, 0.15f, 0.2f, 0.95f}, h.health_bar,
        h.health_text, "100%");
    bar(ui, "player_stamina_bar", "total_stamina_text_show", {24, -62}, {0.2f, 0.65f, 1.0f, 0.95f}, h.stamina_bar,
        h.stamina_text, "100%");

    // Top right: money.
    h.money_text = widget("total_score_gameplay", ui, {1, 1}, {-24, -20}, {220, 44}, {1, 1});
    {
        auto* t = h.money_text->add_component<engine::Text>();
        t->text = "$0";
        t->font_size = 32;
        t->alignment = engine::TextAlign::MiddleRight;
        t->color = {1, 0.9f, 0.35f, 1};
        t->shadow = true;
        t->wrap = false;
    }
    // The ammunition counter (shown while armed), right of the quick-selection button that shows
    // the weapon's icon: the top right corner belongs to the money and the Fly button.
    h.bullets_counter = widget("bullets_counter_object", ui, {0, 1}, {380, -182}, {220, 40}, {0, 0.5f});
    h.bullets_in_clip = label(h.bullets_counter, "bullets_in_clip_remain", "0", 28, {100, 40},
                              engine::TextAlign::MiddleRight)->game_object();
    h.bullets_in_clip->get_component<engine::RectTransform>()->anchored_position = {-40, 0};
    h.total_bullets = label(h.bullets_counter, "total_bullets", " / 0", 24, {100, 40},
                            engine::TextAlign::MiddleLeft)->game_object();
    h.total_bullets->get_component<engine::RectTransform>()->anchored_position = {60, 0};
    h.bullets_counter->set_active(false);

    // The cross-hair over the screen centre, with its own kick animation.
    h.crosshair_widget = widget("crosshair_ui_anim", ui, {0.5f, 0.5f}, {0, 0}, {44, 44});
    {
        image(h.crosshair_widget, {1, 1, 1, 0.7f}, "hud_ring");
        auto* wa = h.crosshair_widget->add_component<engine::WidgetAnimator>();
        wa->add_state(engine::WidgetAnimation::pulse("crosshair_animation", 0.15f, 1.4f));
    }
    // The aim ring: a thin ring with a dot in the middle.
    make_round_texture("hud_ring", [](float r) { return (r > 0.7f && r < 0.9f) || r < 0.12f ? 1.0f : 0.0f; });

    // The two sticks. Their areas are left free of every other control.
    h.move = widget("Move", ui, {0, 0}, {190, 190}, {320, 320});
    GameObject* move_stick = widget("MoveStick", h.move, {0.5f, 0.5f}, {0, 0}, {240, 240});
    image(move_stick, {1, 1, 1, 0.22f}, "hud_disc");
    GameObject* move_knob = widget("MoveKnob", move_stick, {0.5f, 0.5f}, {0, 0}, {100, 100});
    image(move_knob, {1, 1, 1, 0.5f}, "hud_disc");
    move_stick->add_component<engine::input::TouchStick>()->knob = move_knob;

    h.camera_rotate = widget("Camera_Rotate_Action", ui, {1, 0}, {-170, 165}, {280, 280});
    GameObject* rotate_stick = widget("RotateStick", h.camera_rotate, {0.5f, 0.5f}, {0, 0}, {220, 220});
    image(rotate_stick, {1, 1, 1, 0.22f}, "hud_disc");
    GameObject* rotate_knob = widget("RotateKnob", rotate_stick, {0.5f, 0.5f}, {0, 0}, {100, 100});
    image(rotate_knob, {1, 0.55f, 0.45f, 0.55f}, "hud_disc");
    rotate_stick->add_component<engine::input::TouchStick>()->knob = rotate_knob;

    // Held buttons in an arc above the right stick (its area ends 305 px up).
    h.jump_btn = hold_button(ui, "Jump", "Jump", {-90, 380}, 120, {0.95f, 0.85f, 0.3f, 0.6f});
    h.run_btn = hold_button(ui, "Run", "Run", {-235, 405}, 120, {0.35f, 0.85f, 0.45f, 0.6f});
    h.flash_btn = hold_button(ui, "Flash", "Flash", {-380, 380}, 120, {0.35f, 0.7f, 1.0f, 0.6f});

    // Flight: the start button, and the stop button that replaces it while flying; above Jump
    // and under the money (445 to 555 px up, the money's foot is 580 up on a 20:9 phone), low
    // enough that a caption beside it stays under the pause button's foot (554 up there).
    h.flyon_btn = click_button(ui, "flyon_btn", "Fly", {1, 0}, {-90, 500}, {110, 110},
                               {0.85f, 0.45f, 1.0f, 0.6f}, controller, "fly_click");
    h.flyoff_btn = click_button(ui, "flyoff_btn", "Land", {1, 0}, {-90, 500}, {110, 110},
                                {0.6f, 0.6f, 0.7f, 0.6f}, controller, "fly_off");
    h.flyoff_btn->set_active(false);
    for (GameObject* go : {h.flyon_btn, h.flyoff_btn})
        go->add_component<engine::input::KeyedButton>()->key = engine::input::kFlyKey;

    auto* touch = h.canvas->add_component<Hud_touch_controls>();
    for (GameObject* go : {h.move, h.camera_rotate, h.jump_btn, h.run_btn, h.flash_btn})
        touch->controls.emplace_back(go);

    // Driving and kicking arrive with the cars; the buttons exist, hidden.
    h.car_drive_btn = click_button(ui, "car_drive_btn", "Drive", {0, 0}, {420, 110}, {120, 120},
                                   {0.9f, 0.9f, 0.9f, 0.6f}, controller, "drive_car");
    h.car_drive_btn->set_active(false);
    h.kick_btn = click_button(ui, "kick_btn", "Kick", {1, 0}, {-520, 380}, {120, 120},
                              {1, 0.5f, 0.3f, 0.6f}, controller, "super_kick");
    h.kick_btn->set_active(false);
    h.car_exit_btn = click_button(h.drive_car_ui, "car_exit_btn", "Exit", {1, 1}, {-90, -150}, {120, 120},
                                  {0.9f, 0.9f, 0.9f, 0.6f}, controller, "Exit_car");
    // One key takes the car and leaves it: only one of the two is ever on screen.
    for (GameObject* go : {h.car_drive_btn, h.car_exit_btn})
        go->add_component<engine::input::KeyedButton>()->key = engine::input::kDriveKey;
    build_car_ui(h.drive_car_ui);

    // The out-of-stamina notice, shown by the controller when a run empties the bar.
    h.no_stamina_panel = widget("no_stamina_panel", h.canvas, {0.5f, 1}, {0, -150}, {520, 70});
    image(h.no_stamina_panel, {0.1f, 0.1f, 0.15f, 0.8f});
    label(h.no_stamina_panel, "Label", "Out of stamina! Rest to recover.", 26, {500, 60});
    h.no_stamina_panel->set_active(false);

    // The refill offer shown when a run empties the bar (the game waits for an answer).
    h.watch_video_get_full_stamina = widget("watch_video_get_full_stamina", h.canvas, {0.5f, 0.5f}, {0, 0},
                                            {560, 300});
    image(h.watch_video_get_full_stamina, {0.08f, 0.1f, 0.16f, 0.92f});
    // Under the card's buttons, an invisible catcher wider than any screen takes the presses
    // meant for the controls around the card while the game waits for the answer.
    widget("press_catcher", h.watch_video_get_full_stamina, {0.5f, 0.5f}, {0, 0}, {6000, 6000})
        ->add_component<engine::Button>();
    label(h.watch_video_get_full_stamina, "Label", "Refill stamina with a video?", 30, {520, 80})
        ->game_object()->get_component<engine::RectTransform>()->anchored_position = {0, 70};
    click_button(h.watch_video_get_full_stamina, "continue_watch_reward_fillup_stamina", "Watch", {0.5f, 0.5f},
                 {-100, -55}, {130, 130}, {0.3f, 0.8f, 0.4f, 0.9f}, controller,
                 "continue_watch_reward_fillup_stamina");
    click_button(h.watch_video_get_full_stamina, "cross_reward_panel", "No thanks", {0.5f, 0.5f}, {100, -55},
                 {130, 130}, {0.7f, 0.7f, 0.75f, 0.9f}, controller, "cross_reward_panel");
    h.watch_video_get_full_stamina->set_active(false);

    // Defeat panel: revive by ad or for the price, or leave for the menu.
    h.lose_panel = widget("lose_panel", h.canvas, {0.5f, 0.5f}, {0, 0}, {0, 0});
    full(h.lose_panel);
    image(h.lose_panel, {0.05f, 0, 0, 0.7f});
    h.lose_panel->add_component<engine::Button>();  // takes the presses meant for the controls under it
    // The defeat shows the native ad view at the left edge (360 wide): the panel's middle sits
    // right of the screen's centre so the ad covers none of its buttons.
    constexpr float kClearOfNativeAd = 180;
    label(h.lose_panel, "Label", "Defeated", 56, {600, 100})
        ->game_object()->get_component<engine::RectTransform>()->anchored_position = {kClearOfNativeAd, 0};
    click_button(h.lose_panel, "Retrieve_With_Rewarded_video", "Watch to revive", {0.5f, 0.5f},
                 {kClearOfNativeAd - 230, -120}, {200, 110}, {0.3f, 0.8f, 0.4f, 0.9f}, controller,
                 "Retrieve_With_Rewarded_video", "");
    h.retrieve_money_btn = click_button(h.lose_panel, "retrieve_money_btn", "Revive $1000", {0.5f, 0.5f},
                                        {kClearOfNativeAd, -120}, {200, 110}, {0.95f, 0.8f, 0.3f, 0.9f},
                                        controller, "Retrieve_with_money", "");
    click_button(h.lose_panel, "menu", "Menu", {0.5f, 0.5f}, {kClearOfNativeAd + 230, -120}, {200, 110},
                 {0.7f, 0.7f, 0.75f, 0.9f}, controller, "menu", "");
    h.lose_panel->set_active(false);

    // Floating money notices under the ammunition counter, hidden until a pickup pays. The right
    // side has no room for them on a wide phone: the Fly button and the Run, Jump and Flash arc
    // fill it from the money down to the stick.
    for (int i = 0; i < 3; ++i) {
        engine::Text* t = label(ui, "money_informer_" + std::to_string(i), "+0$", 30, {180, 40},
                                engine::TextAlign::MiddleLeft);
        t->color = {1, 0.9f, 0.35f, 1};
        GameObject* go = t->game_object();
        auto* rt = go->get_component<engine::RectTransform>();
        rt->anchor_min = rt->anchor_max = {0, 1};
        rt->pivot = {0, 1};
        rt->anchored_position = {380.0f, -215.0f - 40.0f * static_cast<float>(i)};
        go->set_active(false);
        h.money_informer.push_back(go);
    }
    return h;
}

}  // namespace content

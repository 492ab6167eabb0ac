// The pause button, the pause panel (money, the video money offer, resume, settings, menu) and
// the settings panel with the four graphics presets, for a phone held sideways (1280 x 720
// reference). The pause button sits at the top, left of the money and right of the banner,
// clear of the bars and both sticks; the panels cover the play view and take every press while open.
#include <string>

#include "content/first_scene.h"
#include "content/ui_builders.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "game/frontend/handheldgun_bulletsshowcanvas.h"
#include "game/hud/ui_manager.h"
#include "game/player/player_tps_controller.h"

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace content {

namespace {

using ui::widget;

constexpr Color kCard{0.07f, 0.09f, 0.15f, 0.94f};
constexpr Color kGold{1, 0.85f, 0.3f, 1};
constexpr Color kGreen{0.3f, 0.8f, 0.4f, 0.95f};
constexpr Color kBlue{0.3f, 0.6f, 1.0f, 0.95f};
constexpr Color kGrey{0.6f, 0.62f, 0.7f, 0.95f};
// The pause shows the native ad view at the left edge (360 wide, vertically centred): the cards
// sit right of centre so it covers none of their buttons.
constexpr float kClearOfNativeAd = 180;

void fill(GameObject* go, Color c) { go->add_component<engine::Image>()->color = c; }

engine::Text* text(GameObject* parent, const std::string& name, const std::string& s, float size, Vec2 pos,
                   Vec2 box, Color c = {1, 1, 1, 1}) {
    GameObject* go = widget(name, parent, {0.5f, 0.5f}, pos, box);
    auto* t = go->add_component<engine::Text>();
    t->text = s;
    t->font_size = size;
    t->alignment = engine::TextAlign::MiddleCenter;
    t->color = c;
    t->shadow = true;
    t->wrap = false;
    return t;
}

// A button named after what it does, calling `method` on `target` by name.
GameObject* button(GameObject* parent, const std::string& name, const std::string& caption, Vec2 anchor,
                   Vec2 pos, Vec2 size, Color c, GameObject* target, const std::string& method,
                   float font = 28) {
    GameObject* go = widget(name, parent, anchor, pos, size);
    fill(go, c);
    go->add_component<engine::Button>()->add_handler(target, method);
    text(go, "Label", caption, font, {0, 0}, size);
    return go;
}

// A full-screen dimmed backdrop that takes the presses meant for the play controls under it.
GameObject* backdrop(GameObject* canvas, const std::string& name) {
    GameObject* go = widget(name, canvas, {0.5f, 0.5f}, {0, 0}, {0, 0});
    ui::stretch(go);
    fill(go, {0, 0, 0, 0.55f});
    go->add_component<engine::Button>();
    return go;
}

}  // namespace

void build_pause_ui(const HudObjects& hud, GameObject* hero, GameObject* camera) {
    GameObject* manager_go = GameObject::create("UI_Manager");
    auto* m = manager_go->add_component<UI_Manager>();
    m->player_cam = camera ? camera->get_component<engine::Camera>() : nullptr;

    // The ammunition counter's texts, reachable for whoever writes them by name.
    auto* counter = hud.bullets_counter->add_component<handheldgun_bulletsshowcanvas>();
    counter->bullets_in_clip = hud.bullets_in_clip->get_component<engine::Text>();
    counter->bulletstext = hud.total_bullets->get_component<engine::Text>();

    // The pause button, and under it the offer drawn when the scene starts.
    GameObject* pause_btn = button(hud.player_control_ui, "pause_btn", "II", {1, 1}, {0, 0}, {90, 90},
                                   {0.1f, 0.12f, 0.2f, 0.7f}, manager_go, "pause_panel", 36);
    {
        auto* rt = pause_btn->get_component<engine::RectTransform>();
        rt->pivot = {1, 1};
        rt->anchored_position = {-256, -16};
    }
    m->text_mesh_reward_money_decide_text_pause_gameplay =
        text(hud.player_control_ui, "text_mesh_reward_money_decide_text_pause_gameplay", "", 22, {0, 0},
             {160, 30}, kGold);
    {
        auto* rt = m->text_mesh_reward_money_decide_text_pause_gameplay->game_object()
                       ->get_component<engine::RectTransform>();
        rt->anchor_min = rt->anchor_max = {1, 1};
        rt->anchored_position = {-304, -128};
    }

    // The panels that hold the play view (the defeat, the stamina offer, the quick selection) are
    // drawn over all of it, the mission marker and the star strip included, and under the pause
    // panel, the settings and the market made after them.
    for (GameObject* p : {hud.lose_panel, hud.watch_video_get_full_stamina})
        if (p) p->transform().set_as_last_sibling();
    if (auto* c = hero ? hero->get_component<Player_Tps_Controller>() : nullptr)
        if (GameObject* quick = c->store.instant_action_gun_combo_panel.get()) quick->transform().set_as_last_sibling();

    // The pause panel: a card with the money, the offer and the three ways out.
    GameObject* pause = backdrop(hud.canvas, "pausepanel");
    m->pausepanel = pause;
    GameObject* card = widget("pause_card", pause, {0.5f, 0.5f}, {kClearOfNativeAd, 0}, {700, 470});
    fill(card, kCard);
    text(card, "Title", "Paused", 52, {0, 180}, {600, 70});
    m->total_score_pausepanel = text(card, "total_score_pausepanel", "$0", 40, {0, 110}, {400, 56}, kGold);
    GameObject* offer = widget("pause_offer", card, {0.5f, 0.5f}, {0, 15}, {620, 110});
    fill(offer, {1, 1, 1, 0.06f});
    text(offer, "Caption", "Watch a video for", 24, {-170, 22}, {260, 34});
    m->text_mesh_reward_money_decide_text_pause =
        text(offer, "text_mesh_reward_money_decide_text_pause", "+0$", 36, {-170, -20}, {260, 48}, kGold);
    button(offer, "show_rewarded_to_collect_money", "Watch video", {0.5f, 0.5f}, {150, 0}, {260, 90}, kGreen,
           manager_go, "show_rewarded_to_collect_money");
    button(card, "resume_pause", "Resume", {0.5f, 0.5f}, {-215, -150}, {200, 110}, kGreen, manager_go,
           "resume_pause", 30);
    button(card, "settings_btn", "Settings", {0.5f, 0.5f}, {0, -150}, {200, 110}, kBlue, manager_go, "settings",
           30);
    // The hero's own menu operation: an interstitial, then the Menu scene a second later.
    button(card, "pause_menu_btn", "Menu", {0.5f, 0.5f}, {215, -150}, {200, 110}, kGrey, hero, "menu", 30);
    pause->set_active(false);

    // The settings panel, over the pause panel, which stays open under it: an opaque card larger
    // than the pause card hides it whole, so no text or button of it shows through or beside.
    GameObject* settings = backdrop(hud.canvas, "settings_panel");
    m->settings_panel = settings;
    GameObject* scard = widget("settings_card", settings, {0.5f, 0.5f}, {kClearOfNativeAd, 0}, {760, 500});
    fill(scard, {kCard.r, kCard.g, kCard.b, 1});
    text(scard, "Title", "Graphics", 46, {0, 170}, {600, 64});
    text(scard, "Hint", "Lower settings draw less and keep fewer cars and people about.", 22, {0, 105},
         {720, 34}, {0.8f, 0.85f, 0.95f, 1});
    struct Preset {
        const char* name;
        const char* caption;
    };
    constexpr Preset kPresets[] = {
        {"Great_Quality", "Great"}, {"Normal_Quality", "Normal"}, {"Low_Quality", "Low"}, {"VeryLow_Quality", "Very low"}};
    float x = -262.5f;
    for (const Preset& p : kPresets) {
        button(scard, p.name, p.caption, {0.5f, 0.5f}, {x, -50}, {160, 130}, kBlue, manager_go, p.name, 28);
        x += 175;
    }
    button(scard, "settingsoff", "X", {1, 1}, {-50, -50}, {80, 80}, kGrey, manager_go, "settingsoff", 34);
    settings->set_active(false);
}

}  // namespace content

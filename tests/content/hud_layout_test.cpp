// What the player sees at one time does not overlap, on a phone's and a tablet's screens: the
// pieces of the play HUD's top corners, and the panels that open with the native ad view at
// the screen's left edge (the ad takes the presses that land on it).
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/runtime/service_overlays.h"
#include "engine/services/local_ad_sdk.h"
#include "engine/render/renderer.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "first_scene_fixture.h"
#include "game/ads/ads_controller.h"
#include "game/hud/ui_manager.h"

using namespace content::testing;
using engine::GameObject;
using engine::Rect;

namespace {

constexpr std::pair<int, int> kScreens[] = {{1280, 720}, {2400, 1080}, {1024, 768}};

// A piece of the HUD by name, shown or not.
GameObject* piece(const std::string& name) {
    GameObject* canvas = GameObject::find("Canvas");
    if (!canvas) return nullptr;
    for (auto* rt : canvas->get_components_in_children<engine::RectTransform>(true))
        if (rt->game_object()->name() == name) return rt->game_object();
    return nullptr;
}

Rect rect_of(GameObject* go) { return go->get_component<engine::RectTransform>()->screen_rect(); }

Rect rect_of(const std::string& name) {
    GameObject* go = piece(name);
    EXPECT_NE(go, nullptr) << name;
    return go ? rect_of(go) : Rect{};
}

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string str(const Rect& r) {
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " + std::to_string(int(r.w)) +
           " x " + std::to_string(int(r.h)) + ")";
}

}  // namespace

TEST(HudLayout, CornerPiecesShownTogetherKeepApart) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(2);
    // The ammunition counter's two texts and the money notices, against everything shown with them.
    const std::vector<std::string> movable = {"bullets_in_clip_remain", "total_bullets", "money_informer_0",
                                              "money_informer_1", "money_informer_2"};
    const std::vector<std::string> fixed = {"flyon_btn", "flyoff_btn", "pause_btn", "total_score_gameplay",
                                            "text_mesh_reward_money_decide_text_pause_gameplay", "Instant_action",
                                            "police_star_strip", "player_health_bar_frame",
                                            "player_stamina_bar_frame", "Jump", "Run", "Flash", "Move",
                                            "Camera_Rotate_Action", "car_drive_btn", "kick_btn", "market_btn"};
    for (auto [w, h] : kScreens) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::render::set_screen_size(w, h);
        for (const std::string& a : movable) {
            const Rect ra = rect_of(a);
            EXPECT_GE(ra.x, 0) << a;
            EXPECT_LE(ra.x + ra.w, static_cast<float>(w)) << a;
            for (const std::string& b : fixed)
                EXPECT_FALSE(overlap(ra, rect_of(b))) << a << " " << str(ra) << " over " << b << " " << str(rect_of(b));
        }
    }
    engine::render::set_screen_size(1280, 720);
}

// Every control and display on screen at one time, on foot and in a car, keeps clear of the
// others on every screen shape: a wide phone is shorter in reference pixels than the reference.
TEST(HudLayout, PiecesShownTogetherDoNotOverlapEachOther) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(2);
    const std::vector<std::vector<std::string>> together = {
        {"flyon_btn", "pause_btn", "total_score_gameplay", "text_mesh_reward_money_decide_text_pause_gameplay",
         "Instant_action", "police_star_strip", "player_health_bar_frame", "player_stamina_bar_frame", "Jump",
         "Run", "Flash", "Move", "Camera_Rotate_Action", "car_drive_btn", "kick_btn", "market_btn", "minimap"},
        {"flyoff_btn", "Jump", "Run", "Flash", "total_score_gameplay", "pause_btn"},
        {"car_exit_btn", "Left", "Right", "Race", "Brake", "police_star_strip"},
    };
    for (auto [w, h] : kScreens) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::render::set_screen_size(w, h);
        for (const auto& set : together)
            for (std::size_t i = 0; i < set.size(); ++i) {
                const Rect a = rect_of(set[i]);
                EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= float(w) && a.y + a.h <= float(h))
                    << set[i] << " " << str(a) << " leaves the screen";
                for (std::size_t j = i + 1; j < set.size(); ++j)
                    EXPECT_FALSE(overlap(a, rect_of(set[j])))
                        << set[i] << " " << str(a) << " over " << set[j] << " " << str(rect_of(set[j]));
            }
    }
    engine::render::set_screen_size(1280, 720);
}

// The banner ad across the top centre covers nothing of the top row: the bars with their
// maximum beside them, the stars, the pause button and the money.
TEST(HudLayout, TheTopRowKeepsClearOfTheBanner) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(2);
    const auto banners = engine::services::local_ads().banners();
    ASSERT_FALSE(banners.empty()) << "the play scene's banner";
    for (auto [w, h] : kScreens) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::render::set_screen_size(w, h);
        const float k = engine::ui::scale_factor();  // the banner is laid out in the UI's units
        for (const auto& b : banners) {
            const Rect banner{(float(w) - b.width * k) * 0.5f, float(h) - b.height * k, b.width * k, b.height * k};
            for (const char* name : {"player_health_bar_frame", "total_health_text_show", "player_stamina_bar_frame",
                                     "total_stamina_text_show", "police_star_strip", "pause_btn",
                                     "total_score_gameplay"})
                EXPECT_FALSE(overlap(rect_of(name), banner)) << name << " " << str(rect_of(name)) << " under the banner "
                                                             << str(banner);
        }
    }
    engine::render::set_screen_size(1280, 720);
}

// Every button of the market screen, on each of its pages and in each gun's panel, lies on the
// screen and clear of the banner ad, on a phone's and a tablet's screens: none is cut off at the
// bottom of a 20:9 phone or at the right of a 4:3 tablet, the exit included.
TEST(HudLayout, TheMarketsButtonsAreAllOnScreenAndClearOfTheBanner) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(2);
    const auto banners = engine::services::local_ads().banners();
    ASSERT_FALSE(banners.empty());
    GameObject* market = piece("market_ui");
    ASSERT_NE(market, nullptr);
    const auto buttons = market->get_components_in_children<engine::Button>(true);
    ASSERT_GE(buttons.size(), 30u) << "tabs, offer, exit, the gun, combo and outfit buttons";
    for (auto [w, h] : kScreens) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::render::set_screen_size(w, h);
        const float k = engine::ui::scale_factor();
        const auto& b0 = banners.front();
        const Rect banner{(float(w) - b0.width * k) * 0.5f, float(h) - b0.height * k, b0.width * k, b0.height * k};
        for (engine::Button* b : buttons) {
            const Rect r = rect_of(b->game_object());
            const std::string& name = b->game_object()->name();
            EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= float(w) + 0.5f && r.y + r.h <= float(h) + 0.5f)
                << name << " " << str(r) << " leaves the screen";
            EXPECT_FALSE(overlap(r, banner)) << name << " " << str(r) << " under the banner";
        }
        EXPECT_FALSE(overlap(rect_of("total_score_market"), banner));
    }
    engine::render::set_screen_size(1280, 720);
}

TEST(HudLayout, PanelsThatShowTheNativeAdKeepTheirButtonsClearOfIt) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(2);
    AdsController::Instance().ShowNativeAd();
    std::vector<engine::services::NativeViewState> shown;
    for (const auto& v : engine::services::local_ads().native_views())
        if (v.visible) shown.push_back(v);
    ASSERT_FALSE(shown.empty()) << "the native ad view the panels show";

    std::vector<GameObject*> roots;
    for (const char* p : {"instant_action_gun_combo_panel", "pause_card", "settings_card", "lose_panel"})
        roots.push_back(piece(p));
    for (auto [w, h] : kScreens) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::render::set_screen_size(w, h);
        for (const auto& v : shown) {
            const auto ad = engine::runtime::native_ad_layout(v, w, h).panel;
            const Rect ad_rect{ad.x, ad.y, ad.w, ad.h};
            for (GameObject* root : roots) {
                ASSERT_NE(root, nullptr);
                int buttons = 0;
                for (engine::Button* b : root->get_components_in_children<engine::Button>(true)) {
                    if (b->on_click.empty()) continue;  // a backdrop taking the presses under it
                    ++buttons;
                    const Rect r = rect_of(b->game_object());
                    EXPECT_FALSE(overlap(r, ad_rect))
                        << b->game_object()->name() << " " << str(r) << " under the ad " << str(ad_rect);
                }
                EXPECT_GE(buttons, 3) << root->name();
            }
        }
        // The settings card, over the pause card left open beneath it, hides it whole.
        const Rect pause = rect_of("pause_card"), settings = rect_of("settings_card");
        EXPECT_LE(settings.x, pause.x);
        EXPECT_LE(settings.y, pause.y);
        EXPECT_GE(settings.x + settings.w, pause.x + pause.w);
        EXPECT_GE(settings.y + settings.h, pause.y + pause.h);
        EXPECT_FLOAT_EQ(piece("settings_card")->get_component<engine::Image>()->color.a, 1.0f)
            << "nothing of the pause card shows through";
    }
    engine::render::set_screen_size(1280, 720);
    AdsController::Instance().HideNativeAd();
}

// The defeat panel, the quick-selection panel and the stamina offer hold the play view: a press
// reaches none of the play controls under or around them, only their own buttons, and they are
// drawn over everything the play view shows, the star strip and the mission marker included.
TEST(HudLayout, PanelsOverThePlayViewTakeThePressesAndCoverItsPieces) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(2);
    GameObject* canvas = GameObject::find("Canvas");
    ASSERT_NE(canvas, nullptr);
    auto drawn_at = [&](GameObject* go) {  // its place among the canvas's children: later is on top
        for (engine::Transform* t = &go->transform(); t; t = t->parent())
            if (t->parent() == &canvas->transform()) return t->sibling_index();
        return -1;
    };
    const std::vector<std::string> under = {"pause_btn", "market_btn", "Instant_action", "flyon_btn",
                                            "Camera_Rotate_Action", "Move", "Jump"};
    for (const char* name : {"lose_panel", "instant_action_gun_combo_panel", "watch_video_get_full_stamina"}) {
        SCOPED_TRACE(name);
        GameObject* panel = piece(name);
        ASSERT_NE(panel, nullptr);
        panel->set_active(true);
        for (const std::string& c : under) {
            GameObject* control = piece(c);
            ASSERT_NE(control, nullptr) << c;
            engine::ui::PointerReceiver* r = engine::ui::receiver_at(rect_of(control).center());
            EXPECT_TRUE(r && !r->game_object()->transform().is_child_of(control->transform()))
                << "a press on " << c << " under the panel reaches it";
        }
        int own = 0;
        for (engine::Button* b : panel->get_components_in_children<engine::Button>(true)) {
            if (b->on_click.empty() || !b->interactable) continue;
            ++own;
            EXPECT_EQ(engine::ui::receiver_at(rect_of(b->game_object()).center()), b) << b->game_object()->name();
        }
        EXPECT_GE(own, 2);  // at least the laser and the close button, or revive and menu
        for (const char* piece_name : {"police_star_strip", "Destination_marker"})
            EXPECT_LT(drawn_at(piece(piece_name)), drawn_at(panel)) << piece_name << " drawn over the panel";
        panel->set_active(false);
    }
}

// The menu scene's widgets: the splash, the main menu (logo, money, the video offer, Play, the
// settings and outside-page buttons), the consent and settings panels, and the loading panel.
// The native ad view sits at the left edge's middle (360 x 300) and the banner at the top's
// middle, so the menu keeps both places free.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "content/first_scene.h"
#include "content/menu_scene.h"
#include "content/ui_builders.h"
#include "engine/audio/audio.h"
#include "engine/render/mesh.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "game/frontend/change_scene_loading_bar.h"
#include "game/frontend/menu_manager.h"
#include "game/frontend/splash_screen_script.h"

using engine::Color;
using engine::GameObject;
using engine::TextAlign;
using engine::Vec2;

namespace content {

namespace {

// The menu's colours.
constexpr Color kInk{0.06f, 0.08f, 0.16f, 0.88f};       // panel backgrounds
// Unlike kInk, this is fully opaque: the splash and loading panel cover the flying city
// completely, while panels in kInk let a little of it through.
constexpr Color kNight{0.05f, 0.07f, 0.15f, 1.0f};      // the splash and loading screens
constexpr Color kGold{1.0f, 0.78f, 0.18f, 1.0f};        // Play, money
constexpr Color kSky{0.22f, 0.62f, 1.0f, 1.0f};         // the hero's colour
constexpr Color kGreen{0.25f, 0.78f, 0.4f, 1.0f};
constexpr Color kGrey{0.32f, 0.36f, 0.46f, 0.95f};
constexpr Color kRed{0.85f, 0.28f, 0.3f, 0.95f};
constexpr Color kWhite{1, 1, 1, 1};

using ui::widget;

using ui::stretch;

engine::Image* image(GameObject* go, Color c, const std::string& texture = "") {
    auto* im = go->add_component<engine::Image>();
    im->color = c;
    im->texture = texture;
    return im;
}

// `pos` is an offset from `anchor`, a fraction of the parent: {0.5f, 1} with {0, -56} puts a title
// 56 pixels under its parent's top edge. The component is returned so a caller can change what the
// parameters don't cover, such as wrap, or reach the object through game_object().
engine::Text* text(GameObject* parent, const std::string& name, const std::string& s, float size, Vec2 anchor,
                   Vec2 pos, Vec2 box, Color c = kWhite, TextAlign align = TextAlign::MiddleCenter,
                   engine::FontStyle style = engine::FontStyle::Normal) {
    GameObject* go = widget(name, parent, anchor, pos, box);
    auto* t = go->add_component<engine::Text>();
    t->text = s;
    t->font_size = size;
    t->color = c;
    t->alignment = align;
    t->font_style = style;
    t->shadow = true;
    t->wrap = false;  // labels stay on one line; paragraphs say otherwise
    return t;
}

// A rounded button: calls `method` on the menu by name, after the click sound.
GameObject* button(GameObject* parent, const std::string& name, const std::string& caption, Vec2 anchor, Vec2 pos,
                   Vec2 size, Color c, GameObject* menu, const std::string& method, float font = 26) {
    GameObject* go = widget(name, parent, anchor, pos, size);
    // The shape follows the proportions: a 230 x 76 button is wider than 76 * 1.8 = 136.8 and gets
    // the pill, while the 64 x 64 close button is below 115.2 and gets the tile.
    image(go, c, size.x > size.y * 1.8f ? "menu_pill" : "menu_tile");
    auto* b = go->add_component<engine::Button>();
    // Handlers take the menu object and a method name, not a component, so buttons can be built
    // before build_main_menu adds menu_manager. The compiler does not check these strings:
    // renaming a method there means changing its string here too.
    b->add_handler(menu, "play_btn_sound");
    // An empty name gives a button that only clicks.
    if (!method.empty()) b->add_handler(menu, method);
    text(go, "Label", caption, font, {0.5f, 0.5f}, {0, 0}, size, kWhite, TextAlign::MiddleCenter,
         engine::FontStyle::Bold);
    return go;
}

// White textures with rounded corners (alpha only), tinted by each image's colour: a wide pill
// for long buttons and a squarer tile for panels and small buttons.
void make_rounded_texture(const char* name, int w, int h, float radius) {
    // Textures are shared by name, so building the menu again reuses the first one. A second call
    // with the same name but another size or radius therefore changes nothing.
    if (engine::textures::find(name)) return;
    // Four bytes per pixel, all 255, make opaque white; the loop below rewrites only the alpha
    // byte. Widening to size_t first keeps the product out of int arithmetic.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // (cx, cy) is the point nearest to the pixel's centre in the rectangle inset by the
            // radius, so d measures roundness only near corners and edges. The radius must not
            // exceed half of either side, or std::clamp gets a low bound above its high one; the
            // 72-high pill with radius 30 clamps y to 30..42.
            const float cx = std::clamp(x + 0.5f, radius, w - radius);
            const float cy = std::clamp(y + 0.5f, radius, h - radius);
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Alpha falls from 1 to 0 over one pixel around the radius, which smooths the edge. In
            // the pill, the corner pixel (0, 0) has d of about 41.7 and gets 0, while (0, 36) on
            // the straight left edge has d = 29.5 and keeps full alpha.
            const float a = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            px[(static_cast<std::size_t>(y) * w + x) * 4 + 3] = static_cast<std::uint8_t>(a * 255);
        }
    engine::textures::add(name, w, h, std::move(px));
}

void make_textures() {
    make_rounded_texture("menu_pill", 256, 72, 30);
    make_rounded_texture("menu_tile", 128, 96, 18);
}

// Fills in m.splash and its script, but not the script's link to the main menu; build_menu_ui sets
// that once both exist.
void build_splash(MenuObjects& m) {
    m.splash = widget("splash_screen", m.canvas, {0.5f, 0.5f}, {0, 0}, {0, 0});
    stretch(m.splash);
    image(m.splash, kNight);
    GameObject* glow = widget("glow", m.splash, {0.5f, 0.5f}, {0, 40}, {900, 260});
    image(glow, {0.22f, 0.62f, 1.0f, 0.16f}, "menu_pill");
    text(m.splash, "title", "NIMBUS CITY", 104, {0.5f, 0.5f}, {0, 60}, {1100, 140}, kWhite, TextAlign::MiddleCenter,
         engine::FontStyle::Bold);
    GameObject* stripe = widget("stripe", m.splash, {0.5f, 0.5f}, {0, -20}, {520, 8});
    image(stripe, kGold, "menu_pill");
    text(m.splash, "tagline", "One hero. One city. No limits.", 32, {0.5f, 0.5f}, {0, -70}, {900, 50},
         {0.75f, 0.85f, 1.0f, 1.0f});
    text(m.splash, "maker", "Nimbus Games", 22, {0.5f, 0}, {0, 40}, {400, 40}, {0.6f, 0.65f, 0.8f, 1.0f});
    m.splash->add_component<splash_screen_script>();
}

// The panel is a child of the main menu, so it stays hidden as long as the menu is inactive. Its
// own active flag is left on, unlike the settings panel's, so it appears with the menu unless
// something switches it off.
void build_consent(MenuObjects& m, GameObject* menu) {
    m.gdpr_panel = widget("gdpr_panel", m.main_menu, {0.5f, 0.5f}, {0, 0}, {0, 0});
    stretch(m.gdpr_panel);
    image(m.gdpr_panel, {0, 0, 0.02f, 0.6f});
    // Swallows presses meant for the menu under it.
    m.gdpr_panel->add_component<engine::Button>()->pressed_color = kWhite;
    // Narrow enough to stay clear of the native ad view at the left edge.
    GameObject* card = widget("gdpr_card", m.gdpr_panel, {0.5f, 0.5f}, {40, 0}, {540, 500});
    image(card, {0.07f, 0.1f, 0.2f, 0.97f}, "menu_tile");
    text(card, "gdpr_title", "Your privacy", 40, {0.5f, 1}, {0, -56}, {500, 60}, kWhite, TextAlign::MiddleCenter,
         engine::FontStyle::Bold);
    // The one label that has to break into lines, so it turns wrap back on after text() has
    // switched it off.
    text(card, "gdpr_text",
         "Nimbus City is free because it shows ads. To choose ads that suit you and to see how the game "
         "is played so we can make it better, we and our ad partners use data from this device. Tap "
         "\"I agree\" if that is all right with you.",
         24, {0.5f, 0.5f}, {0, 30}, {480, 240}, {0.88f, 0.92f, 1, 1})
        ->wrap = true;
    // Centres 125 either side of the middle and widths of 230 leave a gap of 20 between the two
    // buttons.
    button(card, "gdpr_privacy_policy", "Privacy policy", {0.5f, 0}, {-125, 64}, {230, 76}, kGrey, menu,
           "privacy_policy_btn", 24);
    button(card, "gdpr_yes", "I agree", {0.5f, 0}, {125, 64}, {230, 76}, kGreen, menu, "gdpr_yes", 28);
}

void build_settings(MenuObjects& m, GameObject* menu) {
    m.settings_panel = widget("settings_panel", m.main_menu, {0.5f, 0.5f}, {0, 0}, {0, 0});
    stretch(m.settings_panel);
    image(m.settings_panel, {0, 0, 0.02f, 0.55f});
    // Catches presses as the consent panel's backdrop does; it has no handler, so tapping beside
    // the card does not close the panel.
    m.settings_panel->add_component<engine::Button>()->pressed_color = kWhite;
    // On the 1280-wide reference the card's left edge is at 640 + 40 - 280 = 400, clear of the
    // 360-wide ad view.
    GameObject* card = widget("settings_card", m.settings_panel, {0.5f, 0.5f}, {40, 0}, {560, 400});
    image(card, {0.07f, 0.1f, 0.2f, 0.97f}, "menu_tile");
    text(card, "settings_title", "Graphics", 40, {0.5f, 1}, {0, -52}, {480, 60}, kWhite, TextAlign::MiddleCenter,
         engine::FontStyle::Bold);
    text(card, "settings_hint", "Lower quality runs smoother on older phones.", 22, {0.5f, 1}, {0, -100},
         {520, 40}, {0.75f, 0.82f, 1, 1});
    struct Level {
        const char* name;
        const char* caption;
        const char* method;
        Color colour;
    };
    // The method strings must keep the spelling "seeting", since the buttons look the methods up
    // by name.
    const Level levels[] = {
        {.name = "great_quality", .caption = "Great", .method = "great_quality_seeting", .colour = kSky},
        {.name = "normal_quality", .caption = "Normal", .method = "normal_quality_seeting", .colour = kGreen},
        {.name = "low_quality", .caption = "Low", .method = "low_quality_seeting", .colour = kGold},
        {.name = "verylow_quality", .caption = "Very low", .method = "verylow_quality_seeting", .colour = kRed},
    };
    // Fills a 2 x 2 grid row by row: i = 2, "Low", lands at (-125, -110), the left of the lower
    // row. The count is written out here and in the position formulas, so a fifth level needs both
    // changed.
    for (int i = 0; i < 4; ++i) {
        const float x = (i % 2 == 0) ? -125.0f : 125.0f;
        const float y = (i < 2) ? 0.0f : -110.0f;
        button(card, levels[i].name, levels[i].caption, {0.5f, 0.5f}, {x, y}, {230, 90}, levels[i].colour, menu,
               levels[i].method, 30);
    }
    button(card, "Exit_Settings_btn", "X", {1, 1}, {-44, -44}, {64, 64}, kGrey, menu, "Exit_Settings_btn", 30);
    // Closed by its own flag, so activating the main menu does not open it.
    m.settings_panel->set_active(false);
}

// Builds the menu from back to front, since later siblings draw over earlier ones: the shades
// first, then the widgets, then the consent and settings panels, which must cover the buttons.
// menu_manager comes after them because its fields point at those texts and panels.
void build_main_menu(MenuObjects& m) {
    m.main_menu = widget("main_menu", m.canvas, {0.5f, 0.5f}, {0, 0}, {0, 0});
    stretch(m.main_menu);
    GameObject* menu = m.main_menu;
    // A dark band fading upward keeps the bottom buttons readable over the city.
    for (int i = 0; i < 6; ++i) {
        // Six overlapping strips, 120 to 320 high in steps of 40, make the fade. The lowest 120
        // pixels lie under all six, about 47% dark (1 - 0.9^6), and the top 40 under just one,
        // 10%.
        GameObject* shade = widget("bottom_shade", menu, {0.5f, 0}, {0, 0}, {0, 120.0f + i * 40.0f}, {0.5f, 0});
        // Anchoring to both bottom corners makes the strip's zero width mean the full width of the
        // menu.
        auto* rt = shade->get_component<engine::RectTransform>();
        rt->anchor_min = {0, 0};
        rt->anchor_max = {1, 0};
        image(shade, {0.02f, 0.03f, 0.08f, 0.1f});
    }

    // Top left: the logo.
    text(menu, "logo", "NIMBUS CITY", 64, {0, 1}, {290, -60}, {540, 90}, kWhite, TextAlign::MiddleLeft,
         engine::FontStyle::Bold);
    // Its left edge, 200 - 180 = 20, lines up with the logo's, 290 - 270 = 20.
    GameObject* stripe = widget("logo_stripe", menu, {0, 1}, {200, -108}, {360, 6});
    image(stripe, kGold, "menu_pill");

    // Top right: the balance and the settings button.
    GameObject* money = widget("money_box", menu, {1, 1}, {-200, -52}, {280, 68});
    image(money, kInk, "menu_pill");
    m.money_text = text(money, "text_mesh_money_score", "$0", 34, {0.5f, 0.5f}, {0, 0}, {260, 60}, kGold,
                        TextAlign::MiddleCenter, engine::FontStyle::Bold)
                       ->game_object();
    button(menu, "Settings_btn", "Settings", {1, 1}, {-200, -136}, {220, 72}, kGrey, menu, "Settings_btn", 24);

    // Right: the free-cash offer for a video.
    GameObject* offer = widget("offer_card", menu, {1, 0.5f}, {-200, -20}, {300, 190});
    image(offer, kInk, "menu_tile");
    text(offer, "offer_title", "Free cash", 26, {0.5f, 1}, {0, -30}, {280, 40}, {0.8f, 0.88f, 1, 1});
    m.offer_text = text(offer, "text_mesh_reward_money_decide_text", "+0$", 46, {0.5f, 0.5f}, {0, 8}, {280, 60},
                        kGold, TextAlign::MiddleCenter, engine::FontStyle::Bold)
                       ->game_object();
    button(offer, "show_rewarded_to_collect_money", "Watch video", {0.5f, 0}, {0, 40}, {240, 64}, kGreen, menu,
           "show_rewarded_to_collect_money", 24);

    // Bottom: Play in the middle, the outside pages in a block to the left, Exit to the right.
    button(menu, "Play_btn", "PLAY", {0.5f, 0}, {0, 150}, {380, 130}, kGold, menu, "Play_btn", 56);
    struct Link {
        const char* name;
        const char* caption;
        const char* method;
    };
    const Link links[] = {
        {.name = "MoreApps", .caption = "More games", .method = "MoreApps"},
        {.name = "RateUs", .caption = "Rate us", .method = "RateUs"},
        {.name = "privacy_policy_btn", .caption = "Privacy", .method = "privacy_policy_btn"},
        {.name = "youtube_sharing_btn", .caption = "Videos", .method = "youtube_sharing_btn"},
    };
    // Two columns at x = 100 and 272, two rows at y = 132 and 52. The upper row ends at 132 + 33 =
    // 165, below the ad view, whose lower edge is at 360 - 150 = 210 on the 720-high reference.
    for (int i = 0; i < 4; ++i)
        button(menu, links[i].name, links[i].caption, {0, 0}, {100.0f + (i % 2) * 172.0f, i < 2 ? 132.0f : 52.0f},
               {160, 66}, kGrey, menu, links[i].method, 21);
    button(menu, "Exit_Game", "Exit", {1, 0}, {-100, 50}, {156, 66}, kRed, menu, "Exit_Game", 22);

    build_consent(m, menu);
    build_settings(m, menu);

    // One field stays unset here: loading_panel does not exist yet, and build_menu_ui fills it in
    // after build_loading.
    auto* mm = menu->add_component<menu_manager>();
    mm->text_mesh_money_score = m.money_text->get_component<engine::Text>();
    mm->text_mesh_reward_money_decide_text = m.offer_text->get_component<engine::Text>();
    mm->settings_panel = m.settings_panel;
    mm->gdpr_panel = m.gdpr_panel;
    auto* audio = menu->add_component<engine::AudioSource>();
    mm->audio_source = audio;
    mm->btn_sound_clip = hero_sounds().button1;
    // Switched off only after everything under it is built and wired; the splash script receives
    // the menu as main_menu_things.
    menu->set_active(false);
}

void build_loading(MenuObjects& m) {
    m.loading_panel = widget("loading_panel", m.canvas, {0.5f, 0.5f}, {0, 0}, {0, 0});
    stretch(m.loading_panel);
    image(m.loading_panel, kNight);
    text(m.loading_panel, "loading_title", "NIMBUS CITY", 72, {0.5f, 0.5f}, {0, 130}, {1000, 100}, kWhite,
         TextAlign::MiddleCenter, engine::FontStyle::Bold);
    text(m.loading_panel, "loading_text", "Loading the city...", 30, {0.5f, 0.5f}, {0, 20}, {800, 50},
         {0.75f, 0.85f, 1, 1});
    GameObject* frame = widget("loading_frame", m.loading_panel, {0.5f, 0.5f}, {0, -50}, {760, 40});
    image(frame, {1, 1, 1, 0.12f}, "menu_pill");
    // 744 x 26 inside the 760 x 40 frame leaves a rim of 8 pixels at the ends and 7 above and
    // below.
    m.loading_bar = widget("loadingProgbar", frame, {0.5f, 0.5f}, {0, 0}, {744, 26});
    auto* bar = image(m.loading_bar, kGold);
    // Filled mode shows progress by revealing a share of the image from 0 to 1, so the rectangle
    // keeps its size. It starts empty.
    bar->image_type = engine::ImageType::Filled;
    bar->fill_method = engine::FillMethod::Horizontal;
    bar->set_fill_amount(0);
    text(m.loading_panel, "loading_tip",
         "Tip: hold Run to sprint, and use Flash to slow the whole city down around you.", 24, {0.5f, 0},
         {0, 90}, {1100, 40}, {0.9f, 0.9f, 0.95f, 1});
    // The loader is given the Image itself rather than its object, because the fill amount is set
    // on the component.
    auto* loader = m.loading_panel->add_component<Change_Scene_Loading_bar>();
    loader->loadingProgbar = bar;
    m.loading_panel->set_active(false);
}

}  // namespace

// Builds the canvas and its three screens, then makes the links that cross between them. Textures
// come first, as the images refer to them by name. The main menu, loading panel and splash follow
// in drawing order, so the loading panel covers the menu when shown. Only the splash is left
// active.
MenuObjects build_menu_ui() {
    make_textures();
    MenuObjects m;
    m.canvas = GameObject::create("Canvas");
    m.canvas->add_component<engine::Canvas>();
    auto* crt = m.canvas->add_component<engine::RectTransform>();
    // Anchors at opposite corners with a zero size_delta make the root fill the whole screen,
    // which the stretched panels depend on.
    crt->anchor_min = {0, 0};
    crt->anchor_max = {1, 1};
    crt->size_delta = {0, 0};

    build_main_menu(m);
    build_loading(m);
    build_splash(m);  // last: drawn over everything until it hides itself
    // These two links wait until here because each joins objects made by different builders.
    m.splash->get_component<splash_screen_script>()->main_menu_things = m.main_menu;
    auto* mm = m.main_menu->get_component<menu_manager>();
    mm->loading_panel = m.loading_panel;
    return m;
}

}  // namespace content

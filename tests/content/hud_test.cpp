// The play HUD over the real scene: the on-screen controls give way to the keyboard and the
// gamepad and come back at a touch; the bars' texts read as their maximum.
#include <SDL2/SDL_events.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "first_scene_fixture.h"

using namespace content::testing;
using engine::GameObject;

namespace {

// False both for a name that finds nothing and for an object switched off itself or through a
// parent, so a check that something is hidden means most after the same name was seen shown.
bool shown(const char* name) {
    GameObject* go = GameObject::find(name);
    return go && go->active_in_hierarchy();
}

SDL_Event key_down(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    return e;
}

// SDL gives finger positions as fractions of the window, from 0 to 1 with y growing downwards. The
// fixed finger id makes a down and a later up belong to the same touch.
SDL_Event finger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 1;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event pad_button() {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    return e;
}

}  // namespace

TEST(PlayHud, OnScreenControlsHideForKeysAndPadsAndReturnAtATouch) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(2);
    const char* touch_only[] = {"Move", "Camera_Rotate_Action", "Jump", "Run", "Flash"};
    for (const char* n : touch_only) EXPECT_TRUE(shown(n)) << n;

    const SDL_Event uses[] = {key_down(SDLK_w), pad_button()};
    // The second pass relies on the first: the touch that ends the key's turn brings the controls
    // back, so the pad again starts from a HUD with them shown.
    for (const SDL_Event& use : uses) {
        s.in->handle_event(use);
        s.frames(1);
        for (const char* n : touch_only) EXPECT_FALSE(shown(n)) << n << " hidden while in use";
        // The flight buttons have no key: the mouse still reaches them.
        EXPECT_TRUE(shown("flyon_btn"));
        EXPECT_TRUE(shown("player_health_bar"));

        // The finger goes down and up before the frame runs, so the controls have to return
        // because a touch happened, not because one is still held.
        s.in->handle_event(finger(SDL_FINGERDOWN, 0.5f, 0.3f));
        s.in->handle_event(finger(SDL_FINGERUP, 0.5f, 0.3f));
        s.frames(1);
        for (const char* n : touch_only) EXPECT_TRUE(shown(n)) << n << " back at the touch";
    }
}

TEST(PlayHud, BarTextsSitBesideTheBarsFullEnd) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(2);
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{1024, 768}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::render::set_screen_size(w, h);
        for (auto [bar, text] : {std::pair{"player_health_bar", "total_health_text_show"},
                                 std::pair{"player_stamina_bar", "total_stamina_text_show"}}) {
            const engine::Rect b = GameObject::find(bar)->get_component<engine::RectTransform>()->screen_rect();
            auto* t = GameObject::find(text)->get_component<engine::Text>();
            const engine::Rect r = t->screen_rect();
            EXPECT_EQ(t->text.back(), '%');
            EXPECT_GE(r.x, b.x + b.w) << text << " starts past the bar's end";
            // The allowed gap is in UI units and grows with the screen: at a scale factor of 1.5
            // the text must start less than 30 pixels past the bar's end.
            EXPECT_LT(r.x, b.x + b.w + 20 * engine::ui::scale_factor()) << text << " right beside it";
            EXPECT_NEAR(r.center().y, b.center().y, 1.0f) << text << " level with the bar";
            EXPECT_TRUE(t->alignment == engine::TextAlign::MiddleLeft) << "reads from the bar's end";
            EXPECT_LE(r.x + r.w, static_cast<float>(w));
        }
    }
    // The screen size is not part of the scene, so it is put back by hand for whatever runs next.
    engine::render::set_screen_size(1280, 720);
}

TEST(PlayHud, RoundControlsAndDialogButtonsStayRoundAtEveryAspect) {
    FirstScene s;
    ASSERT_TRUE(s.loaded);
    s.frames(2);
    std::vector<engine::Image*> discs;
    // Inactive objects are included, which brings in the buttons of closed dialogs. The list is
    // gathered once; only the rectangles are worked out anew at each size.
    for (engine::Image* im : GameObject::find("Canvas")->get_components_in_children<engine::Image>(true))
        if (im->texture == "hud_disc") discs.push_back(im);
    // Without a minimum count, a renamed texture would leave the loop below empty and the test
    // passing.
    EXPECT_GT(discs.size(), 10u);
    bool dialog_seen = false;
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{1024, 768}, std::pair{720, 1280}}) {
        engine::render::set_screen_size(w, h);
        for (engine::Image* im : discs) {
            const engine::Rect d = im->drawn_rect();
            // Width is compared with height in pixels, so a disc stretched with the screen's shape
            // fails here; the portrait size turns the aspect the other way round.
            EXPECT_NEAR(d.w, d.h, 1e-3f) << im->game_object()->name() << " at " << w << "x" << h;
            dialog_seen |= im->game_object()->name() == "cross_reward_panel";
        }
    }
    EXPECT_TRUE(dialog_seen) << "the stamina offer's buttons are among them";
    engine::render::set_screen_size(1280, 720);
}

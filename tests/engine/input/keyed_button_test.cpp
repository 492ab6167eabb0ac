// Keys for on-screen click buttons: a key press clicks the button through its own handlers and
// only while a tap could; one key serves a pair of buttons that take turns on screen; the
// keyed buttons hide while the keyboard is in use, without the game losing its say over them.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/keyed_button.h"
#include "engine/ui/pointer.h"
#include "engine/ui/widgets.h"

using namespace engine;

namespace {

// Two buttons in one place that swap on a click, as flight's start and stop buttons do.
class Swapper : public Behaviour {
    NIMBUS_COMPONENT(Swapper, Behaviour)
public:
    Ref<GameObject> on, off;
    std::vector<std::string> clicks;
    void start_it() {
        clicks.push_back("on");
        on->set_active(false);
        off->set_active(true);
    }
    void stop_it() {
        clicks.push_back("off");
        off->set_active(false);
        on->set_active(true);
    }
};
NIMBUS_REGISTER(Swapper) { t.method("start_it", &Swapper::start_it).method("stop_it", &Swapper::stop_it); }

struct KeyedButtonTest : ::testing::Test {
    Engine eng;
    Input& in = eng.system<Input>();
    GameObject* canvas = nullptr;
    Swapper* swap = nullptr;
    GameObject *on = nullptr, *off = nullptr;
    static constexpr Vec2 kAt{1000, 500};

    KeyedButtonTest() {
        log::set_echo(false);
        log::clear();
        ui::set_screen_size(1280, 720);
        canvas = GameObject::create("Canvas");
        canvas->add_component<Canvas>();
        auto* rt = canvas->add_component<RectTransform>();
        rt->anchor_min = {0, 0};
        rt->anchor_max = {1, 1};
        GameObject* host = GameObject::create("swapper");
        swap = host->add_component<Swapper>();
        on = button("on_btn", "start_it", host);
        off = button("off_btn", "stop_it", host);
        off->set_active(false);
        swap->on = on;
        swap->off = off;
    }
    GameObject* button(const char* name, const char* method, GameObject* host) {
        GameObject* go = GameObject::create(name);
        go->transform().set_parent(&canvas->transform());
        auto* rt = go->add_component<RectTransform>();
        rt->anchor_min = rt->anchor_max = {0, 0};
        rt->anchored_position = kAt;
        rt->size_delta = {120, 120};
        go->add_component<Image>();
        GameObject* label = GameObject::create("Label");
        label->transform().set_parent(&go->transform());
        label->add_component<RectTransform>();
        label->add_component<Text>()->text = name;
        go->add_component<Button>()->add_handler(host, method);
        go->add_component<input::KeyedButton>()->key = input::kFlyKey;
        return go;
    }
    void key(Uint32 type, SDL_Keycode code = input::kFlyKey) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = code;
        in.handle_event(e);
    }
    void tap_key(SDL_Keycode code = input::kFlyKey) {
        key(SDL_KEYDOWN, code);
        key(SDL_KEYUP, code);
    }
    void touch() {
        SDL_Event e{};
        e.type = SDL_FINGERDOWN;
        e.tfinger.fingerId = 5;
        e.tfinger.x = e.tfinger.y = 0.02f;  // a corner with no widget
        in.handle_event(e);
        e.type = SDL_FINGERUP;
        in.handle_event(e);
    }
    void frames(int n) { eng.run_frames(n, 1.0f / 60); }
    using Clicks = std::vector<std::string>;
};

}  // namespace

TEST_F(KeyedButtonTest, OnePressClicksTheButtonShowingAndNeverRunsOnIntoTheOneItShows) {
    frames(1);
    tap_key();
    frames(1);
    EXPECT_EQ(swap->clicks, Clicks{"on"});
    EXPECT_TRUE(off->active_self());
    frames(1);  // the tap's release

    // Held over many frames it is still one press.
    key(SDL_KEYDOWN);
    frames(20);
    key(SDL_KEYUP);
    frames(1);
    EXPECT_EQ(swap->clicks, (Clicks{"on", "off"}));

    // Another key, or a button that cannot take a tap, clicks nothing.
    tap_key(input::kDriveKey);
    frames(1);
    on->get_component<Button>()->interactable = false;
    tap_key();
    frames(1);
    on->get_component<Button>()->interactable = true;
    on->set_active(false);
    tap_key();
    frames(1);
    EXPECT_EQ(swap->clicks, (Clicks{"on", "off"}));

    // A scripted key is a press too.
    on->set_active(true);
    frames(1);
    input::ScriptEntry e;
    e.state.keys = {input::kFlyKey};
    in.play({e});
    frames(5);
    EXPECT_EQ(swap->clicks, (Clicks{"on", "off", "on"}));
}

TEST_F(KeyedButtonTest, HiddenWhileTheKeyboardIsInUseStillKeyedAndBackAtTheNextTouch) {
    auto* image = on->get_component<Image>();
    auto* label = on->transform().child(0)->game_object()->get_component<Text>();
    label->set_enabled(false);  // the game's own choice, kept through hiding and showing
    frames(1);
    ASSERT_EQ(ui::receiver_at(kAt), on->get_component<Button>());

    key(SDL_KEYDOWN, SDLK_w);
    frames(2);
    EXPECT_TRUE(on->active_self()) << "hiding leaves the game's showing and hiding alone";
    EXPECT_FALSE(image->is_active_and_enabled());
    EXPECT_EQ(ui::receiver_at(kAt), nullptr) << "a hidden button takes no mouse press";
    EXPECT_FALSE(ui::click_by_name("on_btn"));
    tap_key();
    frames(1);
    EXPECT_EQ(swap->clicks, Clicks{"on"});
    // Shown by the game while hidden, it comes up hidden.
    EXPECT_TRUE(off->active_self());
    EXPECT_FALSE(off->get_component<Image>()->is_active_and_enabled());

    touch();
    frames(1);
    EXPECT_TRUE(off->get_component<Image>()->is_active_and_enabled());
    EXPECT_EQ(ui::receiver_at(kAt), off->get_component<Button>());
    EXPECT_TRUE(ui::click_by_name("off_btn"));
    EXPECT_EQ(swap->clicks, (Clicks{"on", "off"}));
    frames(1);
    EXPECT_TRUE(image->is_active_and_enabled());
    EXPECT_FALSE(label->enabled());
}

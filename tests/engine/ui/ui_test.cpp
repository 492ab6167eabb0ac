// Widgets without a window: layout, presses through the pointer path, fills, draw lists.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/ui/draw.h"
#include "engine/ui/widgets.h"

using namespace engine;

namespace {

// Records what the buttons call.
class Counter : public Behaviour {
    NIMBUS_COMPONENT(Counter, Behaviour)
public:
    // One record for each kind of argument a button can pass here: none, int or string. The
    // vectors keep order and count, so a press delivered twice would show.
    int plain = 0;
    std::vector<int> ints;
    std::vector<std::string> strings;
    void hit() { ++plain; }
    void add(int v) { ints.push_back(v); }
    void say(std::string s) { strings.push_back(std::move(s)); }
};
// Buttons name their method by string, so these names must match what the tests pass to button().
NIMBUS_REGISTER(Counter) { t.method("hit", &Counter::hit).method("add", &Counter::add).method("say", &Counter::say); }

// The screen starts at the 1280x720 reference size, so layout units equal pixels and the tests can
// press at plain coordinates. The receiver is not under the canvas, so hiding the canvas leaves it
// active.
class Ui : public ::testing::Test {
protected:
    void SetUp() override {
        // Set for every test, because some of them change the screen size.
        render::set_screen_size(1280, 720);
        log::set_echo(false);
        canvas = GameObject::create("Canvas");
        canvas->add_component<Canvas>();
        canvas->add_component<RectTransform>();
        receiver = GameObject::create("Receiver");
        counter = receiver->add_component<Counter>();
    }
    // With anchors and pivot at (0, 0), `pos` is the corner where the screen rectangle starts and
    // `size` its full extent. For example, pos (100, 100) with size (100, 50) covers x 100 to 200
    // and y 100 to 150, with its centre at (150, 125). A null parent means the canvas.
    GameObject* widget(const char* name, Vec2 pos, Vec2 size, Transform* parent = nullptr) {
        GameObject* go = GameObject::create(name);
        go->transform().set_parent(parent ? parent : &canvas->transform(), false);
        auto* rt = go->add_component<RectTransform>();
        rt->anchor_min = rt->anchor_max = {0, 0};
        rt->pivot = {0, 0};
        rt->anchored_position = pos;
        rt->size_delta = size;
        return go;
    }
    // Every button calls the shared receiver, so `counter` shows which one was pressed through the
    // argument it got.
    Button* button(const char* name, Vec2 pos, const char* method, CallArg arg = {}) {
        GameObject* go = widget(name, pos, {100, 50});
        go->add_component<Image>();
        auto* b = go->add_component<Button>();
        b->add_handler(receiver, method, arg);
        return b;
    }
    Engine eng;
    GameObject* canvas = nullptr;
    GameObject* receiver = nullptr;
    Counter* counter = nullptr;
};

TEST_F(Ui, PressesReachOnlyActiveInteractableButtonsWithTheirArgument) {
    Button* add = button("Add", {100, 100}, "add", 7);
    Button* say = button("Say", {300, 100}, "say", "hello");
    EXPECT_TRUE(ui::click_by_name("Add"));
    EXPECT_TRUE(ui::click_by_name("Say"));
    EXPECT_EQ(counter->ints, std::vector<int>{7});
    EXPECT_EQ(counter->strings, std::vector<std::string>{"hello"});

    add->interactable = false;
    EXPECT_FALSE(ui::click_by_name("Add"));
    EXPECT_FALSE(ui::pointer_down(0, {150, 125})) << "a non-interactable button takes no press";
    // Ends pointer 0 even though its press was refused, so the next press starts from a released
    // pointer.
    ui::pointer_up(0, {150, 125});
    say->game_object()->set_active(false);
    EXPECT_FALSE(ui::click_by_name("Say"));
    EXPECT_FALSE(ui::pointer_down(0, {350, 125}));
    ui::pointer_up(0, {350, 125});
    canvas->set_active(false);
    // Made interactable again so that the inactive canvas is the one reason left for refusing the
    // press.
    add->interactable = true;
    EXPECT_FALSE(ui::pointer_down(0, {150, 125})) << "an inactive canvas hides its buttons";
    // Still one call each: none of the refused presses reached a handler.
    EXPECT_EQ(counter->ints.size(), 1u);
    EXPECT_EQ(counter->strings.size(), 1u);
}

TEST_F(Ui, FingerPressGoesToTopmostAndCompletesOnlyWhenReleasedOver) {
    // This button covers x 100 to 200 and y 100 to 150, the next one x 120 to 220 and y 110 to
    // 160, so (150, 130) lies in both.
    button("Below", {100, 100}, "add", 1);
    Button* above = button("Above", {120, 110}, "add", 2);  // later sibling: drawn on top
    EXPECT_TRUE(ui::pointer_down(3, {150, 130}));
    EXPECT_TRUE(above->is_pressed());
    EXPECT_EQ(above->current_tint(), above->pressed_color);
    ui::pointer_up(3, {150, 130});
    // Just the 2: the press is not passed on to the button underneath as well.
    EXPECT_EQ(counter->ints, std::vector<int>{2});
    // Dragged off before release: no click.
    EXPECT_TRUE(ui::pointer_down(3, {150, 130}));
    // (600, 600) is outside both buttons, so the release no longer lands on the one that was
    // pressed.
    ui::pointer_drag(3, {600, 600});
    ui::pointer_up(3, {600, 600});
    EXPECT_EQ(counter->ints.size(), 1u);
    // Outside every button: not taken, so the camera may use it.
    EXPECT_FALSE(ui::pointer_down(4, {900, 600}));
    // A non-interactable top button lets the one below take the press.
    above->interactable = false;
    EXPECT_TRUE(ui::pointer_down(5, {150, 130}));
    ui::pointer_up(5, {150, 130});
    // The 1 comes from the lower button, and the drag in between added nothing.
    EXPECT_EQ(counter->ints, (std::vector<int>{2, 1}));
}

TEST_F(Ui, UnknownHandlerWarnsOnceAndDoesNothing) {
    button("Bad", {100, 100}, "no_such_method");
    log::clear();
    // True although no method runs: the result tells that the button took the press, not that its
    // handler was found.
    EXPECT_TRUE(ui::click_by_name("Bad"));
    EXPECT_TRUE(ui::click_by_name("Bad"));
    int warnings = 0;
    // Counts warnings that name the method, so unrelated log lines cannot change the result.
    for (const auto& l : log::lines()) warnings += l.warning && l.text.find("no_such_method") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(counter->plain, 0);
}

TEST_F(Ui, FillAmountIsClampedWhenWritten) {
    auto* img = widget("Bar", {0, 0}, {10, 10})->add_component<Image>();
    // Below range, both ends, inside, above range, and NaN, which must become 0. A stored NaN
    // would fail the comparison below, as it is not equal even to itself.
    const std::pair<float, float> cases[] = {{-0.5f, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {1.7f, 1}, {NAN, 0}};
    for (auto [in, out] : cases) {
        img->set_fill_amount(in);
        EXPECT_EQ(img->fill_amount(), out) << in;
    }
}

TEST_F(Ui, LayoutScalesFromTheReferenceResolution) {
    GameObject* go = widget("Box", {100, 50}, {200, 100});
    auto* rt = go->get_component<RectTransform>();
    Rect r = rt->screen_rect();
    EXPECT_FLOAT_EQ(r.x, 100);
    EXPECT_FLOAT_EQ(r.w, 200);
    // Twice the reference size: everything doubles.
    render::set_screen_size(2560, 1440);
    // The scale is 2560 / 1280 = 2, so x goes from 100 to 200, y from 50 to 100 and the height
    // from 100 to 200.
    r = rt->screen_rect();
    EXPECT_FLOAT_EQ(r.x, 200);
    EXPECT_FLOAT_EQ(r.y, 100);
    EXPECT_FLOAT_EQ(r.h, 200);
    // Stretching anchors follow the parent; a child of a centred pivot sits around its anchor.
    render::set_screen_size(1280, 720);
    rt->anchor_min = {0, 0};
    rt->anchor_max = {1, 1};
    // With stretched anchors, size_delta is added to the parent's size: 1280 - 40 = 1240 wide and
    // 720 - 20 = 700 high.
    rt->size_delta = {-40, -20};
    rt->anchored_position = {};
    r = rt->screen_rect();
    EXPECT_FLOAT_EQ(r.w, 1240);
    EXPECT_FLOAT_EQ(r.h, 700);
    GameObject* child = widget("Child", {}, {10, 10}, &go->transform());
    auto* crt = child->get_component<RectTransform>();
    // Anchor and pivot are both at the middle with no offset, so the two centres must coincide
    // whatever the child's size.
    crt->anchor_min = crt->anchor_max = crt->pivot = {0.5f, 0.5f};
    Rect c = crt->screen_rect();
    EXPECT_FLOAT_EQ(c.center().x, r.center().x);
    EXPECT_FLOAT_EQ(c.center().y, r.center().y);
}

TEST_F(Ui, DrawListsSkipInactiveWidgetsAndFillShrinksGeometry) {
    GameObject* a = widget("A", {0, 0}, {100, 100});
    a->add_component<Image>();
    GameObject* t = widget("T", {0, 200}, {300, 50});
    t->add_component<Text>()->text = "Mission passed";
    ui::build_draw_data(1280, 720);
    EXPECT_EQ(ui::last_draw_stats().widgets_drawn, 2);
    // Saved now, because the next build replaces the statistics.
    int with_text = ui::last_draw_stats().vertices;
    t->set_active(false);
    ui::build_draw_data(1280, 720);
    EXPECT_EQ(ui::last_draw_stats().widgets_drawn, 1);
    EXPECT_EQ(ui::last_draw_stats().vertices, 4) << "one quad for the image";
    // "Mission passed" has 13 visible letters; at four vertices each, plus four for the image,
    // that is 56. The bound of 44 leaves some room.
    EXPECT_GT(with_text, 4 + 4 * 10) << "the text adds its glyph quads";

    // A half horizontal fill draws a quad half as wide.
    auto* img = a->get_component<Image>();
    img->image_type = ImageType::Filled;
    img->set_fill_amount(0.5f);
    ImDrawData* dd = ui::build_draw_data(1280, 720);
    ASSERT_GT(dd->CmdListsCount, 0);
    const ImDrawList* dl = dd->CmdLists[0];
    // The bounds start inverted, so the first vertex sets both of them.
    float minx = 1e9f, maxx = -1e9f;
    for (const ImDrawVert& v : dl->VtxBuffer) {
        minx = std::min(minx, v.pos.x);
        maxx = std::max(maxx, v.pos.x);
    }
    EXPECT_FLOAT_EQ(minx, 0);
    // 0.5 of the 100 wide image, measured from its left edge.
    EXPECT_FLOAT_EQ(maxx, 50);
    img->set_fill_amount(0);
    ui::build_draw_data(1280, 720);
    // An empty fill adds no geometry at all, not a quad of zero width.
    EXPECT_EQ(ui::last_draw_stats().vertices, 0);
    img->fill_method = FillMethod::Radial;
    img->set_fill_amount(0.25f);
    ui::build_draw_data(1280, 720);
    // The vertex count of a radial fill depends on how it is cut, so the check is just that
    // something is drawn.
    EXPECT_GT(ui::last_draw_stats().vertices, 0);
}

TEST_F(Ui, CrosshairAnimationPulsesAndSettles) {
    GameObject* ch = widget("Crosshair", {600, 320}, {80, 80});
    auto* anim = ch->add_component<WidgetAnimator>();
    anim->add_state(WidgetAnimation::pulse("crosshair_animation", 0.2f, 1.5f));
    auto* rt = ch->get_component<RectTransform>();
    anim->play("crosshair_animation");
    EXPECT_TRUE(anim->is_playing());
    // Three frames in 0.05 s means 60 frames per second, so this is a quarter of the way through
    // the 0.2 s pulse.
    eng.run_frames(3);  // 0.05 s: growing
    EXPECT_GT(rt->local_scale.x, 1.0f);
    // The animated scale has to reach the laid-out rectangle, not just the stored field.
    EXPECT_GT(rt->screen_rect().w, 80.0f);
    // 23 frames in all are about 0.38 s, well past the end of the pulse.
    eng.run_frames(20);
    EXPECT_FALSE(anim->is_playing());
    EXPECT_FLOAT_EQ(rt->local_scale.x, 1.0f);
    log::clear();
    // An unknown state is reported in the log by its name.
    anim->play("nope");
    EXPECT_TRUE(log::contains("nope"));
}

}  // namespace

// A round texture keeps its proportions in any rectangle and at any window aspect: drawn as
// the largest centred square, while presses still take the whole rectangle.
TEST_F(Ui, PreservedAspectImagesStayRoundAtEveryWindowAspect) {
    // A square texture of opaque white, four bytes per pixel, so keeping its proportions means
    // drawing a square.
    textures::add("test_disc", 64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 255));
    GameObject* dialog_button = widget("Round", {100, 100}, {180, 110});
    // Stretched across the bottom half of the screen: its rectangle follows the window.
    GameObject* stretched = widget("Stretched", {0, 0}, {0, 0});
    auto* srt = stretched->get_component<RectTransform>();
    // The size comes from the anchors alone: at 1280x720, 0.8 of the width by 0.4 of the height is
    // 1024x288, which leaves a square of 288.
    srt->anchor_min = {0.1f, 0.1f};
    srt->anchor_max = {0.9f, 0.5f};
    for (GameObject* go : {dialog_button, stretched}) {
        auto* im = go->add_component<Image>();
        im->texture = "test_disc";
        im->preserve_aspect = true;
    }
    // The reference size, then a wider, an upright and a square window.
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{720, 1280}, std::pair{1024, 1024}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        render::set_screen_size(w, h);
        for (GameObject* go : {dialog_button, stretched}) {
            const Image* im = go->get_component<Image>();
            const Rect box = im->screen_rect(), d = im->drawn_rect();
            EXPECT_FLOAT_EQ(d.w, d.h);
            // The shorter side decides: the 180x110 button at the reference size draws a square of
            // 110.
            EXPECT_FLOAT_EQ(d.w, std::min(box.w, box.h));
            // Centring the square involves rounding, so the centres are compared with a small
            // tolerance.
            EXPECT_NEAR(d.center().x, box.center().x, 1e-3f);
            EXPECT_NEAR(d.center().y, box.center().y, 1e-3f);
        }
        // What is drawn is that square.
        stretched->set_active(false);
        // The other image is hidden for this build, so the vertices measured belong to the button
        // alone.
        ImDrawData* dd = ui::build_draw_data(w, h);
        ASSERT_GT(dd->CmdListsCount, 0);
        float minx = 1e9f, maxx = -1e9f, miny = 1e9f, maxy = -1e9f;
        for (const ImDrawVert& v : dd->CmdLists[0]->VtxBuffer) {
            minx = std::min(minx, v.pos.x), maxx = std::max(maxx, v.pos.x);
            miny = std::min(miny, v.pos.y), maxy = std::max(maxy, v.pos.y);
        }
        EXPECT_NEAR(maxx - minx, maxy - miny, 1e-3f);
        // Shown again, so the next window size starts with both images active.
        stretched->set_active(true);
    }
    // Back to the reference size, where 180x110 layout units are 180x110 pixels.
    render::set_screen_size(1280, 720);
    // Without the flag the texture fills the rectangle, as before.
    dialog_button->get_component<Image>()->preserve_aspect = false;
    const Rect d = dialog_button->get_component<Image>()->drawn_rect();
    EXPECT_FLOAT_EQ(d.w, 180);
    EXPECT_FLOAT_EQ(d.h, 110);
}

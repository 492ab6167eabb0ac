#pragma once
// Retained widgets: ordinary components on objects under a Canvas. An object that is not
// active in the hierarchy neither draws nor takes presses. Draw order is hierarchy order
// (later siblings on top), canvases by sort order.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Canvas : public Behaviour {
    NIMBUS_COMPONENT(Canvas, Behaviour)
public:
    int sort_order = 0;  // higher draws on top and is hit first

    // Live canvases, back to front.
    static std::vector<Canvas*> all_back_to_front();
    void on_enable() override;
    void on_disable() override;

private:
    std::uint64_t enable_serial_ = 0;
};

// Something visible in a widget rectangle.
class Graphic : public Behaviour {
    NIMBUS_COMPONENT(Graphic, Behaviour)
public:
    Color color = Color::white();
    Rect screen_rect() const;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial };

class Image : public Graphic {
    NIMBUS_COMPONENT(Image, Graphic)
public:
    ImageType image_type = ImageType::Simple;
    FillMethod fill_method = FillMethod::Horizontal;
    // Horizontal fills from the left, vertical from the bottom, radial clockwise from the top.
    bool fill_from_end = false;  // right / top / counter-clockwise instead

    // Registry texture name; empty draws the plain colour.
    std::string texture;
    void set_texture(const std::string& name) { texture = name; }
    // Draws the texture at its own proportions, as large as fits and centred in the rectangle,
    // so a round control stays round whatever rectangle it is given. Presses still use the
    // whole rectangle.
    bool preserve_aspect = false;

    // Where the image is drawn: the rectangle, or its centred fit when preserving the aspect.
    Rect drawn_rect() const;

    float fill_amount() const { return fill_amount_; }
    // Kept within [0, 1] whatever is written.
    void set_fill_amount(float v);

private:
    float fill_amount_ = 1.0f;
};

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold, Italic, BoldItalic };

class Text : public Graphic {
    NIMBUS_COMPONENT(Text, Graphic)
public:
    std::string text;
    float font_size = 24.0f;  // reference pixels
    TextAlign alignment = TextAlign::MiddleCenter;
    FontStyle font_style = FontStyle::Normal;
    bool wrap = true;          // breaks lines at the rectangle's width
    bool shadow = false;       // a dark drop shadow for text over the 3D view

    void set_text(const std::string& s) { text = s; }
    const std::string& get_text() const { return text; }
};

// A press handler: the component on `target` that registered `method` is called with `argument`.
struct ButtonHandler {
    Ref<GameObject> target;
    std::string method;
    CallArg argument;
};

class Button : public ui::PointerReceiver {
    NIMBUS_COMPONENT(Button, ui::PointerReceiver)
public:
    bool interactable = true;
    // Tints multiplied into the graphic's colour in each state.
    Color normal_color = Color::white();
    Color pressed_color{0.75f, 0.75f, 0.75f, 1};
    Color disabled_color{0.55f, 0.55f, 0.55f, 0.5f};

    std::vector<ButtonHandler> on_click;
    void add_handler(GameObject* target, const std::string& method, const CallArg& argument = {});

    bool is_pressed() const { return pressed_finger_ >= 0; }
    void set_interactable(bool v) { interactable = v; }
    // The tint to draw with now.
    Color current_tint() const;
    // Runs the handlers now (what a completed press does).
    void click();

    bool accepts_pointer() const override { return interactable; }
    void on_pointer_down(int finger, Vec2 px) override;
    void on_pointer_up(int finger, Vec2 px) override;
    void on_disable() override { pressed_finger_ = -1; }

private:
    int pressed_finger_ = -1;
};

// Small widget animations: named states that scale the widget about its pivot over time.
struct WidgetKey {
    float time = 0;  // seconds from the state's start
    Vec2 scale{1, 1};
};
struct WidgetAnimation {
    std::string name;
    std::vector<WidgetKey> keys;  // sorted by time
    bool loop = false;
    // A pulse: 1 -> peak -> 1 over `seconds` (the cross-hair's kick).
    static WidgetAnimation pulse(const std::string& name, float seconds, float peak_scale);
};

class WidgetAnimator : public Behaviour {
    NIMBUS_COMPONENT(WidgetAnimator, Behaviour)
public:
    std::vector<WidgetAnimation> states;
    bool use_unscaled_time = false;

    void add_state(WidgetAnimation a) { states.push_back(std::move(a)); }
    // Starts (or restarts) a state by name; unknown names log one warning.
    void play(const std::string& state);
    void stop();
    bool is_playing() const { return current_ >= 0; }
    std::string current_state() const;
    void update() override;
    void on_disable() override;

private:
    void apply(float t);
    int current_ = -1;
    float time_ = 0;
};

}  // namespace engine

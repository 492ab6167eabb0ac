/*
 * Turns anchors and offsets into screen rectangles, and runs canvases, images, buttons and widget
 * animations. Rectangles are not cached: each query walks up the parents to a canvas or the bare
 * screen, so a moved parent shows at the next query. The animator feeds the same path by writing
 * local_scale, and a button's release test reads the rectangle that results. Canvases sit in one
 * shared list while enabled, and the back-to-front order is built from it.
 */
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/ui/draw.h"

namespace engine {

namespace ui {
NIMBUS_REGISTER(PointerReceiver) {}

// At 1920 x 1080 both ratios are 1.5, giving 1.5; at 2560 x 720 they are 2 and 1, giving about
// 1.41 for both axes.
float scale_factor() {
    Vec2 s = render::screen_size();
    return std::sqrt((s.x / kReferenceWidth) * (s.y / kReferenceHeight));
}
}  // namespace ui

NIMBUS_REGISTER(RectTransform) {}

// Recurses with screen_rect() up the hierarchy. The climb ends with the whole screen at an object
// without a parent, at a Canvas, or where the parent has no RectTransform.
Rect RectTransform::parent_screen_rect() const {
    Vec2 s = render::screen_size();
    Rect screen{0, 0, s.x, s.y};
    const Transform* p = transform().parent();
    if (!p || get_component<Canvas>()) return screen;
    GameObject* pg = p->game_object();
    auto* prt = pg->get_component<RectTransform>();
    if (!prt) return screen;
    return prt->screen_rect();
}

Rect RectTransform::screen_rect() const {
    Rect pr = parent_screen_rect();
    if (get_component<Canvas>()) return pr;
    float k = ui::scale_factor();
    Vec2 amin{pr.x + pr.w * anchor_min.x, pr.y + pr.h * anchor_min.y};
    Vec2 amax{pr.x + pr.w * anchor_max.x, pr.y + pr.h * anchor_max.y};
    // With equal anchors the size is size_delta alone; with spread anchors size_delta is added to
    // the span, so a negative value insets. With the defaults on a 1280 x 720 screen, both anchors
    // land on (640, 360) and the result is a 100 x 100 rectangle at (590, 310).
    Vec2 size{(amax.x - amin.x) + size_delta.x * k, (amax.y - amin.y) + size_delta.y * k};
    Vec2 pivot_pos{amin.x + (amax.x - amin.x) * pivot.x + anchored_position.x * k,
                   amin.y + (amax.y - amin.y) * pivot.y + anchored_position.y * k};
    // Scaled only after pivot_pos is known, so the pivot stays put and the edges move around it.
    size = {size.x * local_scale.x, size.y * local_scale.y};
    return {pivot_pos.x - size.x * pivot.x, pivot_pos.y - size.y * pivot.y, size.x, size.y};
}

namespace {
// Non-owning pointers: on_disable() must take a canvas out before it goes away.
std::vector<Canvas*>& live_canvases() {
    static std::vector<Canvas*> c;
    return c;
}
std::uint64_t g_canvas_serial = 0;
}  // namespace

NIMBUS_REGISTER(Canvas) { t.field("sort_order", &Canvas::sort_order); }

void Canvas::on_enable() {
    // A fresh serial on each enable puts a re-enabled canvas above the others of equal sort_order.
    enable_serial_ = ++g_canvas_serial;
    live_canvases().push_back(this);
    ui::detail::ensure_overlay();
}

void Canvas::on_disable() {
    auto& v = live_canvases();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::vector<Canvas*> Canvas::all_back_to_front() {
    std::vector<Canvas*> out = live_canvases();
    // A canvas nested inside another is drawn as part of its parent's walk.
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](Canvas* c) {
                                 // The search starts at the parent so that the canvas does not
                                 // find itself.
                                 const Transform* p = c->transform().parent();
                                 return p && p->game_object()->get_component_in_parent<Canvas>();
                             }),
              out.end());
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sort_order != b->sort_order) return a->sort_order < b->sort_order;
        return a->enable_serial_ < b->enable_serial_;
    });
    return out;
}

NIMBUS_REGISTER(Graphic) { t.field("color", &Graphic::color); }

Rect Graphic::screen_rect() const {
    if (auto* rt = get_component<RectTransform>()) return rt->screen_rect();
    return {};
}

NIMBUS_REGISTER(Image) {
    t.field("image_type", &Image::image_type)
        .field("fill_method", &Image::fill_method)
        .field("fill_amount", &Image::fill_amount_)
        .field("texture", &Image::texture)
        .field("preserve_aspect", &Image::preserve_aspect);
}

Rect Image::drawn_rect() const {
    Rect r = screen_rect();
    if (!preserve_aspect || texture.empty() || r.w <= 0 || r.h <= 0) return r;
    const Texture* tex = textures::find(texture);
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return r;
    const float aspect = static_cast<float>(tex->width()) / static_cast<float>(tex->height());
    // The width is limited by the height times the aspect. A square texture in a 200 x 100
    // rectangle gives 100 x 100, moved right by 50.
    const float w = std::min(r.w, r.h * aspect), h = w / aspect;
    return {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
}

void Image::set_fill_amount(float v) {
    // std::clamp would let NaN through, since its comparisons with NaN are all false.
    if (std::isnan(v)) v = 0;
    fill_amount_ = std::clamp(v, 0.0f, 1.0f);
}

NIMBUS_REGISTER(Text) {
    t.field("text", &Text::text).field("font_size", &Text::font_size).field("alignment", &Text::alignment);
    t.method("set_text", &Text::set_text);
}

NIMBUS_REGISTER(Button) {
    t.field("interactable", &Button::interactable);
    t.method("click", &Button::click);
}

void Button::add_handler(GameObject* target, const std::string& method, const CallArg& argument) {
    on_click.push_back({Ref<GameObject>(target), method, argument});
}

Color Button::current_tint() const {
    // Disabled wins over pressed, so a button disabled under a finger shows the disabled tint.
    if (!interactable) return disabled_color;
    if (is_pressed()) return pressed_color;
    return normal_color;
}

// The latest finger owns the press; the release of an earlier one is then ignored by
// on_pointer_up().
void Button::on_pointer_down(int finger, Vec2) { pressed_finger_ = finger; }

void Button::on_pointer_up(int finger, Vec2 px) {
    if (pressed_finger_ != finger) return;
    // Cleared before the checks below, so a release that does not click still ends the pressed
    // state.
    pressed_finger_ = -1;
    // A press completes only when released over the button while it can still take it.
    if (!is_active_and_enabled() || !interactable) return;
    auto* rt = get_component<RectTransform>();
    if (rt && !rt->screen_rect().contains(px)) return;
    click();
}

// Runs whatever interactable says; that check belongs to on_pointer_up(). Targets that no longer
// resolve are skipped.
void Button::click() {
    // Handlers may deactivate or destroy this button: copy the list first.
    std::vector<ButtonHandler> handlers = on_click;
    for (const ButtonHandler& h : handlers) {
        GameObject* target = h.target.get();
        if (!target) continue;
        bool found = false;
        for (const auto& c : target->components()) {
            if (const MethodInfo* m = c->type().find_method(h.method)) {
                m->call(*c, h.argument);
                found = true;
                // The first component with the method takes the call. Leaving at once also avoids
                // walking on through a component list the handler may have changed.
                break;
            }
        }
        if (!found) {
            // Shared by all buttons, so each object name and method pair is reported once per run.
            static std::unordered_set<std::string> warned;
            std::string key = target->name() + "." + h.method;
            if (warned.insert(key).second)
                log::warning("button handler: no method " + h.method + " on " + target->name());
        }
    }
}

WidgetAnimation WidgetAnimation::pulse(const std::string& name, float seconds, float peak) {
    WidgetAnimation a;
    a.name = name;
    // With seconds = 1 and peak = 1.2 the scale reaches 1.2 at 0.3 s and is back to 1 at 1 s.
    a.keys = {{0, {1, 1}}, {seconds * 0.3f, {peak, peak}}, {seconds, {1, 1}}};
    return a;
}

NIMBUS_REGISTER(WidgetAnimator) {
    t.field("use_unscaled_time", &WidgetAnimator::use_unscaled_time);
    t.method("play", &WidgetAnimator::play).method("stop", &WidgetAnimator::stop);
}

void WidgetAnimator::play(const std::string& state) {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) {
            current_ = static_cast<int>(i);
            time_ = 0;
            // Sets the first pose now instead of at the next update().
            apply(0);
            return;
        }
    static std::unordered_set<std::string> warned;
    if (warned.insert(state).second) log::warning("widget animator: no state " + state);
}

void WidgetAnimator::stop() {
    current_ = -1;
    if (auto* rt = get_component<RectTransform>()) rt->local_scale = {1, 1};
}

std::string WidgetAnimator::current_state() const {
    return current_ >= 0 ? states[static_cast<std::size_t>(current_)].name : std::string();
}

void WidgetAnimator::on_disable() { stop(); }

void WidgetAnimator::update() {
    if (current_ < 0) return;
    time_ += use_unscaled_time ? time::unscaled_delta_time() : time::delta_time();
    const WidgetAnimation& a = states[static_cast<std::size_t>(current_)];
    float end = a.keys.empty() ? 0 : a.keys.back().time;
    if (time_ >= end) {
        // A looping state keeps its overshoot: with end = 1, a time of 1.25 goes on from 0.25. The
        // end > 0 test keeps fmod from dividing by zero, so a state of no length finishes instead.
        if (a.loop && end > 0) {
            time_ = std::fmod(time_, end);
        } else {
            // Must come before current_ is cleared, because apply() does nothing without a current
            // state. The last key's scale then stays on the widget.
            apply(end);
            current_ = -1;
            return;
        }
    }
    apply(time_);
}

void WidgetAnimator::apply(float t) {
    auto* rt = get_component<RectTransform>();
    if (!rt || current_ < 0) return;
    const auto& keys = states[static_cast<std::size_t>(current_)].keys;
    if (keys.empty()) return;
    // The default for times at or past the last key, where the loop finds no segment.
    Vec2 s = keys.back().scale;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        if (t < keys[i + 1].time) {
            float span = keys[i + 1].time - keys[i].time;
            float u = span > 0 ? std::clamp((t - keys[i].time) / span, 0.0f, 1.0f) : 1.0f;
            // Linear between the two keys: in the pulse above, t = 0.15 gives u = 0.5 and a scale
            // of 1.1.
            s = keys[i].scale + (keys[i + 1].scale - keys[i].scale) * u;
            break;
        }
    }
    // Holds the first key's scale until its time, for states whose first key is later than 0.
    if (t <= keys.front().time) s = keys.front().scale;
    rt->local_scale = s;
}

}  // namespace engine

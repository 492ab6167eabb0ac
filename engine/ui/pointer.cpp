/*
 * Routes a finger's press to the topmost receiver under it, then sends that finger's drags and
 * release to the same receiver, even once it leaves the rect. The captured map holds this link
 * from press to release. A modal handler is asked first about presses and releases, and taking one
 * ends the link.
 */
#include "engine/ui/pointer.h"

#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/widgets.h"

namespace engine::ui {

namespace {
std::unordered_map<int, Ref<PointerReceiver>>& captured() {
    static std::unordered_map<int, Ref<PointerReceiver>> c;
    return c;
}

// Depth-first in draw order; the last hit is the topmost.
void hit_walk(GameObject& go, Vec2 px, PointerReceiver*& top) {
    if (!go.active_in_hierarchy()) return;
    for (const auto& c : go.components()) {
        auto* r = dynamic_cast<PointerReceiver*>(c.get());
        // A receiver that refuses the press is passed over, so one beneath it can take it.
        if (!r || !r->is_active_and_enabled() || !r->accepts_pointer()) continue;
        auto* rt = go.get_component<RectTransform>();
        if (rt && rt->screen_rect().contains(px)) top = r;
    }
    for (Transform* ch : go.transform().children()) hit_walk(*ch->game_object(), px, top);
}
}  // namespace

PointerReceiver* receiver_at(Vec2 px) {
    PointerReceiver* top = nullptr;
    for (Canvas* c : Canvas::all_back_to_front()) hit_walk(*c->game_object(), px, top);
    return top;
}

namespace {
ModalPointerHandler g_modal = nullptr;
}
void set_modal_pointer_handler(ModalPointerHandler handler) { g_modal = handler; }

bool pointer_down(int finger, Vec2 px) {
    if (g_modal && g_modal(finger, px, true)) {
        // Forgets an earlier capture, so later drags of this finger reach no widget.
        captured().erase(finger);
        return true;
    }
    PointerReceiver* r = receiver_at(px);
    if (!r) {
        captured().erase(finger);
        return false;
    }
    // Stored before the callback, so the finger is already captured while the receiver handles the
    // press.
    captured()[finger] = Ref<PointerReceiver>(r);
    r->on_pointer_down(finger, px);
    return true;
}

void pointer_drag(int finger, Vec2 px) {
    auto it = captured().find(finger);
    if (it == captured().end()) return;
    if (PointerReceiver* r = it->second.get()) r->on_pointer_drag(finger, px);
}

void pointer_up(int finger, Vec2 px) {
    if (g_modal && g_modal(finger, px, false)) {
        captured().erase(finger);
        return;
    }
    auto it = captured().find(finger);
    if (it == captured().end()) return;
    // Copied and erased before the callback, which may itself change the map and invalidate the
    // iterator.
    Ref<PointerReceiver> ref = it->second;
    captured().erase(it);
    if (PointerReceiver* r = ref.get()) r->on_pointer_up(finger, px);
}

bool click_by_name(const std::string& object_name) {
    GameObject* go = GameObject::find(object_name);
    if (!go) return false;
    Button* b = go->get_component<Button>();
    auto* rt = go->get_component<RectTransform>();
    if (!b || !rt || !b->is_active_and_enabled() || !b->interactable) return false;
    // A finger number no touch screen reports, so a scripted click never steals a real one.
    constexpr int kScriptFinger = 1000;
    Vec2 c = rt->screen_rect().center();
    // Fails when another receiver covers the button's centre, just as a real finger would miss it.
    if (receiver_at(c) != b) return false;
    pointer_down(kScriptFinger, c);
    pointer_up(kScriptFinger, c);
    return true;
}

void set_screen_size(int width_px, int height_px) { render::set_screen_size(width_px, height_px); }
Vec2 screen_size() { return render::screen_size(); }

}  // namespace engine::ui

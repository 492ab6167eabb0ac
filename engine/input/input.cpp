/*
 * Gathers keyboard, mouse, touch, gamepad and scripted input into one set of axes, buttons and
 * keys per frame, and answers game code's queries about it. handle_event mostly collects: what is
 * down, what was tapped, how far pointers moved. frame_begin then merges that with the polled
 * gamepad and the on-screen controls, compares the result with the previous frame to find edges,
 * and clears the collected taps and travel. An event handled after frame_begin therefore counts in
 * the next frame. The free functions find the Input system on each call and fall back to a neutral
 * answer when there is none.
 */
#include "engine/input/input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/input/keyed_button.h"
#include "engine/input/touch_controls.h"
#include "engine/ui/cursor.h"
#include "engine/ui/pointer.h"

namespace engine {

namespace input {

int axis_index(std::string_view name) {
    for (int i = 0; i < kAxisCount; ++i)
        if (name == kAxisNames[i]) return i;
    return -1;
}
int button_index(std::string_view name) {
    for (int i = 0; i < kButtonCount; ++i)
        if (name == kButtonNames[i]) return i;
    return -1;
}

namespace {
// A misspelt name in game code would otherwise read as "never pressed" without a trace.
int checked(int index, std::string_view name, const char* what) {
    if (index < 0) {
        // One list serves axes and buttons and lasts for the whole run, so a wrong name queried
        // every frame is logged once instead of flooding the log.
        static std::vector<std::string> warned;
        std::string n(name);
        if (std::find(warned.begin(), warned.end(), n) == warned.end()) {
            warned.push_back(n);
            log::warning(std::string("input: unknown ") + what + " '" + n + "'");
        }
    }
    return index;
}
}  // namespace

float get_axis(std::string_view name) {
    Input* in = Input::get();
    // The name is checked before the system is tested, so a misspelling is reported even when no
    // Input exists.
    int i = checked(axis_index(name), name, "axis");
    return in && i >= 0 ? in->axis(i, false) : 0.0f;
}
float get_axis_raw(std::string_view name) {
    Input* in = Input::get();
    int i = checked(axis_index(name), name, "axis");
    return in && i >= 0 ? in->axis(i, true) : 0.0f;
}
bool get_button(std::string_view name) {
    Input* in = Input::get();
    int i = checked(button_index(name), name, "button");
    return in && i >= 0 && in->button(i);
}
bool get_button_down(std::string_view name) {
    Input* in = Input::get();
    int i = checked(button_index(name), name, "button");
    return in && i >= 0 && in->button_down(i);
}
bool get_button_up(std::string_view name) {
    Input* in = Input::get();
    int i = checked(button_index(name), name, "button");
    return in && i >= 0 && in->button_up(i);
}
bool get_key(int code) {
    Input* in = Input::get();
    return in && in->key(code);
}
bool get_key_down(int code) {
    Input* in = Input::get();
    return in && in->key_down(code);
}
bool get_key_up(int code) {
    Input* in = Input::get();
    return in && in->key_up(code);
}
bool get_mouse_button(int b) {
    Input* in = Input::get();
    return in && in->mouse_button(b);
}
bool get_mouse_button_down(int b) {
    Input* in = Input::get();
    return in && in->mouse_button_down(b);
}
bool get_mouse_button_up(int b) {
    Input* in = Input::get();
    return in && in->mouse_button_up(b);
}
Vec2 pointer_position() {
    Input* in = Input::get();
    return in ? in->pointer() : Vec2{};
}
bool move_stick_held() {
    Input* in = Input::get();
    return in && in->move_stick();
}
bool action_stick_held() {
    Input* in = Input::get();
    return in && in->action_stick();
}
bool touch_controls_visible() {
    Input* in = Input::get();
    // Without an Input system the answer is true, unlike the neighbouring queries: touch controls
    // count as visible until a key or gamepad hides them.
    return !in || in->controls_visible();
}
bool gamepad_connected() {
    Input* in = Input::get();
    return in && in->has_gamepad();
}

namespace detail {
// frame_begin walks both lists once per frame to read the on-screen controls.
const std::vector<TouchStick*>& live_sticks();
const std::vector<TouchButton*>& live_buttons();
}  // namespace detail

}  // namespace input

namespace {
// These numbers index the same arrays as axis_index and button_index, so their order must match
// kAxisNames and kButtonNames. kH and kV must also stay 0 and 1, because the key ramp in
// frame_begin covers just the first two axes.
constexpr int kH = 0, kV = 1, kMX = 2, kMY = 3;
enum : int { kRun = 0, kFlash, kJump, kRace, kBrake, kLeft, kRight };

bool contains(const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}
// Keeps the key lists free of duplicates, which the edge pass in frame_begin relies on to report a
// new key once.
void add_unique(std::vector<int>& v, int x) {
    if (!contains(v, x)) v.push_back(x);
}
void erase_value(std::vector<int>& v, int x) { v.erase(std::remove(v.begin(), v.end(), x), v.end()); }
// SDL numbers the middle button 2 and the right one 3; here right is 1 and middle is 2. Other
// buttons give -1 and are ignored by handle_event.
int mouse_index(Uint8 sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}
// Real window size in points, for turning SDL coordinates into UI pixels.
bool window_size(Uint32 window_id, int& w, int& h) {
    SDL_Window* win = SDL_GetWindowFromID(window_id);
    if (!win) return false;
    SDL_GetWindowSize(win, &w, &h);
    return w > 0 && h > 0;
}
}  // namespace

Input::Input() = default;

Input::~Input() { close_gamepad(); }

// Null before the engine exists or when no Input system has been made, so callers must test the
// result.
Input* Input::get() {
    Engine* e = Engine::current_or_null();
    return e ? e->find_system<Input>() : nullptr;
}

// Makes drags count the same on screens of different height, with 720 as the reference: at a
// height of 1440 the factor is 0.5, so a 100 pixel drag counts as 50.
float Input::pixel_scale() const {
    float h = ui::screen_size().y;
    return h > 0 ? 720.0f / h : 1.0f;
}

void Input::touch_seen() { controls_visible_ = true; }
void Input::device_used() { controls_visible_ = false; }

// SDL window coordinates (top-left origin, points) to UI pixels (bottom-left origin).
static Vec2 to_ui(Uint32 window_id, float x, float y, bool normalised) {
    Vec2 screen = ui::screen_size();
    int ww = 0, wh = 0;
    // If the window is gone or has no size, the UI size stands in for it, which makes both scale
    // factors 1.
    if (!window_size(window_id, ww, wh)) {
        ww = static_cast<int>(screen.x);
        wh = static_cast<int>(screen.y);
    }
    if (ww <= 0 || wh <= 0) return {x, y};
    // Finger events carry positions from 0 to 1, so they are first brought to window points.
    if (normalised) {
        x *= static_cast<float>(ww);
        y *= static_cast<float>(wh);
    }
    float sx = screen.x > 0 ? screen.x / static_cast<float>(ww) : 1.0f;
    float sy = screen.y > 0 ? screen.y / static_cast<float>(wh) : 1.0f;
    // Window points and UI pixels differ on high-density displays. With an 800x600 window and a
    // 1600x1200 UI, the point (100, 50) becomes (200, 1100): both scales are 2 and y is measured
    // from the bottom.
    return {x * sx, (static_cast<float>(wh) - y) * sy};
}

void Input::handle_event(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            // Auto-repeat would otherwise record a tap again and again while the key is held.
            if (e.key.repeat) break;
            add_unique(keys_down_, e.key.keysym.sym);
            // The tap list keeps the key until frame_begin, so a key pressed and released between
            // two frames is still seen for one frame.
            add_unique(keys_tapped_, e.key.keysym.sym);
            device_used();
            break;
        case SDL_KEYUP: erase_value(keys_down_, e.key.keysym.sym); break;
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // fingers come as finger events
            int b = mouse_index(e.button.button);
            if (b < 0) break;
            mouse_down_ |= 1u << b;
            mouse_tapped_ |= 1u << b;
            Vec2 px = to_ui(e.button.windowID, static_cast<float>(e.button.x),
                            static_cast<float>(e.button.y), false);
            pointer_ = px;
            // Only the left button drives widgets, as pointer 0. Whether the press landed on a
            // widget is remembered until release, and decides if later motion goes to the UI or to
            // the camera.
            if (b == 0) mouse_on_widget_ = ui::pointer_down(0, px);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            int b = mouse_index(e.button.button);
            if (b < 0) break;
            // mouse_tapped_ keeps its bit, so a click that ends before the next frame still
            // registers there.
            mouse_down_ &= ~(1u << b);
            Vec2 px = to_ui(e.button.windowID, static_cast<float>(e.button.x),
                            static_cast<float>(e.button.y), false);
            pointer_ = px;
            // The UI hears of a release only if it took the press; the flag must be cleared after
            // this test, not before.
            if (b == 0 && mouse_on_widget_) ui::pointer_up(0, px);
            if (b == 0) mouse_on_widget_ = false;
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Vec2 px = to_ui(e.motion.windowID, static_cast<float>(e.motion.x),
                            static_cast<float>(e.motion.y), false);
            pointer_ = px;
            if ((mouse_down_ & 1u) && mouse_on_widget_) ui::pointer_drag(0, px);
            // Summed, since several motion events can arrive in one frame. SDL's y grows downward,
            // hence the minus sign.
            mouse_travel_ += Vec2{static_cast<float>(e.motion.xrel),
                                  -static_cast<float>(e.motion.yrel)};
            break;
        }
        case SDL_FINGERDOWN: {
            touch_seen();
            // Picks the lowest free pointer number, starting at 1 because 0 is the mouse. With
            // fingers 1 and 3 down, a new finger gets 2. The break leaves the loop before the
            // increment, so index keeps the free number.
            int index = 1;
            for (bool taken = true; taken; ++index) {
                taken = false;
                for (auto& [id, f] : fingers_)
                    if (f.index == index) taken = true;
                if (!taken) break;
            }
            Finger f;
            f.index = index;
            f.px = to_ui(e.tfinger.windowID, e.tfinger.x, e.tfinger.y, true);
            f.on_widget = ui::pointer_down(index, f.px);
            fingers_[e.tfinger.fingerId] = f;
            pointer_ = f.px;
            break;
        }
        case SDL_FINGERMOTION: {
            auto it = fingers_.find(e.tfinger.fingerId);
            // A finger whose press was not recorded here has no pointer number, so its events are
            // dropped.
            if (it == fingers_.end()) break;
            Vec2 px = to_ui(e.tfinger.windowID, e.tfinger.x, e.tfinger.y, true);
            if (it->second.on_widget) ui::pointer_drag(it->second.index, px);
            else it->second.travel += px - it->second.px;
            it->second.px = px;
            pointer_ = px;
            break;
        }
        case SDL_FINGERUP: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it == fingers_.end()) break;
            Vec2 px = to_ui(e.tfinger.windowID, e.tfinger.x, e.tfinger.y, true);
            if (it->second.on_widget) ui::pointer_up(it->second.index, px);
            fingers_.erase(it);
            pointer_ = px;
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // One gamepad is used at a time; a pad plugged in while another is open is ignored
            // until that one is removed.
            if (!gamepad_) {
                gamepad_ = SDL_GameControllerOpen(e.cdevice.which);
                if (gamepad_) {
                    gamepad_id_ = SDL_JoystickInstanceID(
                        SDL_GameControllerGetJoystick(static_cast<SDL_GameController*>(gamepad_)));
                    log::info(std::string("input: gamepad connected: ") +
                              SDL_GameControllerName(static_cast<SDL_GameController*>(gamepad_)));
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // SDL gives an instance id on removal but a device index on arrival, which is why the
            // id was stored when the pad was opened.
            if (gamepad_ && e.cdevice.which == gamepad_id_) {
                close_gamepad();
                log::info("input: gamepad disconnected");
                open_gamepads();  // another pad still plugged in takes over
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            // Remembered until the next frame, so a press released before it still counts.
            if (gamepad_ && e.cbutton.which == gamepad_id_ && e.cbutton.button < 32)
                pad_tapped_ |= 1u << e.cbutton.button;
            device_used();
            break;
        case SDL_CONTROLLERAXISMOTION:
            // A resting stick reports small values; without the threshold its drift would hide the
            // touch controls. A dead zone of 0.2 ignores values up to 6553.
            if (std::abs(e.caxis.value) > static_cast<int>(gamepad_dead_zone * 32767)) device_used();
            break;
        default: break;
    }
}

// Finds pads that are already plugged in by feeding handle_event a made-up arrival event for each,
// so opening is coded in one place. It stops at the first that opens, and a pad that fails to open
// just moves the search on.
void Input::open_gamepads() {
    if (gamepad_) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_Event e{};
        e.type = SDL_CONTROLLERDEVICEADDED;
        e.cdevice.which = i;
        handle_event(e);
        if (gamepad_) return;
    }
}

void Input::close_gamepad() {
    if (gamepad_) SDL_GameControllerClose(static_cast<SDL_GameController*>(gamepad_));
    gamepad_ = nullptr;
    gamepad_id_ = -1;
    // Taps left over from this pad must not be credited to the one that replaces it.
    pad_tapped_ = 0;
}

// Replaces a timeline that is already running and restarts its clock. Entries must be sorted by
// time, because apply_script stops at the first one not yet due.
void Input::play(std::vector<input::ScriptEntry> timeline) {
    script_ = std::move(timeline);
    next_entry_ = 0;
    script_active_ = true;
    script_state_ = {};
    script_start_ = time::real_time();
}

void Input::apply_script(std::uint32_t& held, std::array<float, input::kAxisCount>& analog,
                         std::vector<int>& keys, bool& move, bool& action) {
    // Run time at the start of this frame: the frame's own real time has already been added.
    const double t = time::real_time() - time::unscaled_delta_time() - script_start_;
    std::uint32_t pressed = 0;
    std::vector<std::string> clicks;
    // A slow frame may pass several entries. The last one's state stays in force, but presses and
    // clicks are gathered from all of them so that none is lost. The small tolerance lets an entry
    // at 0.5 fire when rounding puts t at 0.4999999.
    while (next_entry_ < script_.size() && script_[next_entry_].at <= t + 1e-6) {
        script_state_ = script_[next_entry_].state;
        pressed |= script_state_.pressed;
        clicks.insert(clicks.end(), script_state_.clicks.begin(), script_state_.clicks.end());
        ++next_entry_;
    }
    // Clicks first, so a scripted press of an on-screen button counts in this very frame.
    for (const std::string& c : clicks)
        if (!ui::click_by_name(c))
            log::warning("input: scripted click: no active button named '" + c + "'");
    // Presses are added for this frame only; in the next one the button reads as released unless
    // the entry also holds it.
    held |= script_state_.held | pressed;
    // Assigns instead of merging, so this must run before any device offers a value.
    for (int i = 0; i < input::kAxisCount; ++i) analog[i] = script_state_.axes[i];
    for (int k : script_state_.keys) add_unique(keys, k);
    move = move || script_state_.move_stick;
    action = action || script_state_.action_stick;
}

// The down and up flags are rewritten each frame, while the step numbers change only on a new
// edge. That lets a physics step in a later frame still find an edge from a frame that ran no
// steps.
void Input::track(bool was, bool now, Edge& e) {
    e.down = !was && now;
    e.up = was && !now;
    const std::uint64_t steps = engine::detail::fixed_step_counter();
    if (e.down) e.down_step = steps;
    if (e.up) e.up_step = steps;
}

// In a physics step an edge belongs to the first step run after it; elsewhere to its frame.
bool Input::edge_seen(bool this_frame, std::uint64_t step) {
    if (time::in_fixed_step())
        return step != kNoStep && engine::detail::fixed_step_counter() == step + 1;
    return this_frame;
}

// The index is used unchecked; the functions that take a name reject -1 before calling.
bool Input::button_down(int i) const { return edge_seen(edges_[i].down, edges_[i].down_step); }
bool Input::button_up(int i) const { return edge_seen(edges_[i].up, edges_[i].up_step); }
bool Input::key(int code) const {
    auto it = keys_.find(code);
    // A code without an entry has not been pressed yet, so it reads as up and without edges.
    return it != keys_.end() && it->second.held;
}
bool Input::key_down(int code) const {
    auto it = keys_.find(code);
    return it != keys_.end() && edge_seen(it->second.edge.down, it->second.edge.down_step);
}
bool Input::key_up(int code) const {
    auto it = keys_.find(code);
    return it != keys_.end() && edge_seen(it->second.edge.up, it->second.edge.up_step);
}
bool Input::mouse_button(int b) const { return b >= 0 && b < 3 && ((mouse_held_ >> b) & 1u); }
bool Input::mouse_button_down(int b) const {
    return b >= 0 && b < 3 && edge_seen(mouse_edges_[b].down, mouse_edges_[b].down_step);
}
bool Input::mouse_button_up(int b) const {
    return b >= 0 && b < 3 && edge_seen(mouse_edges_[b].up, mouse_edges_[b].up_step);
}
float Input::axis(int i, bool raw) const {
    if (i < 0 || i >= input::kAxisCount) return 0.0f;
    return raw ? raw_[i] : smooth_[i];
}

void Input::frame_begin() {
    std::array<float, input::kAxisCount> analog{};
    // Sources compete instead of adding up: the value with the largest magnitude wins, and on a
    // tie the earlier one stays. A stick at 0.3 and another at -0.8 give -0.8.
    auto offer = [&](int i, float v) {
        if (std::fabs(v) > std::fabs(analog[i])) analog[i] = v;
    };
    std::uint32_t held = 0;
    bool move = false, action = false;

    // Keys held now plus keys that went down and up since the last frame.
    std::vector<int> keys = keys_down_;
    for (int k : keys_tapped_) add_unique(keys, k);
    keys_tapped_.clear();

    // Runs before the devices are read, so scripted keys pass through the same mapping as real
    // ones and real input can still outweigh scripted axes.
    if (script_active_) apply_script(held, analog, keys, move, action);

    // Keyboard: WASD and arrows move (and steer a car), Shift runs, F flash-runs, Space jumps.
    auto has = [&](int k) { return contains(keys, k); };
    const bool k_left = has(SDLK_a) || has(SDLK_LEFT), k_right = has(SDLK_d) || has(SDLK_RIGHT);
    const bool k_up = has(SDLK_w) || has(SDLK_UP), k_down = has(SDLK_s) || has(SDLK_DOWN);
    if (has(SDLK_LSHIFT) || has(SDLK_RSHIFT)) held |= input::button_bit(kRun);
    if (has(SDLK_f)) held |= input::button_bit(kFlash);
    if (has(SDLK_SPACE)) held |= input::button_bit(kJump);
    if (k_up) held |= input::button_bit(kRace);
    if (k_down) held |= input::button_bit(kBrake);
    if (k_left) held |= input::button_bit(kLeft);
    if (k_right) held |= input::button_bit(kRight);
    // Opposite keys cancel to 0 on the axis, though both button bits stay set.
    const float key_h = static_cast<float>(k_right) - static_cast<float>(k_left);
    const float key_v = static_cast<float>(k_up) - static_cast<float>(k_down);

    // Mouse: the left button away from any widget is the action stick; motion turns the
    // camera while the pointer is locked or a button is held away from the widgets.
    std::uint32_t mouse = mouse_down_ | mouse_tapped_;
    mouse_tapped_ = 0;
    // A press that began on a widget belongs to the UI for as long as it lasts.
    if ((mouse_down_ & 1u) && !mouse_on_widget_) action = true;
    const float s = mouse_sensitivity * pixel_scale();
    if (cursor::lock_state() == cursor::LockMode::Locked || (mouse_down_ != 0 && !mouse_on_widget_)) {
        offer(kMX, mouse_travel_.x * s);
        offer(kMY, mouse_travel_.y * s);
    }
    // Dropped even when unused; otherwise motion made with no button held would swing the camera
    // at the next press.
    mouse_travel_ = {};

    // Fingers that missed every widget drag the camera; the first finger is also button 0.
    Vec2 drag;
    // Larger than any finger number in practice, so the first finger in the loop replaces it. The
    // lowest numbered finger then sets pointer_, whichever finger moved last.
    int first_finger = 1 << 30;
    for (auto& [id, f] : fingers_) {
        if (!f.on_widget) drag += f.travel;
        f.travel = {};
        if (f.index < first_finger) {
            first_finger = f.index;
            pointer_ = f.px;
        }
    }
    // The mouse events SDL derives from touches are skipped in handle_event, so touching has to be
    // turned into button 0 here.
    if (!fingers_.empty()) mouse |= 1u;
    offer(kMX, drag.x * s);
    offer(kMY, drag.y * s);

    // Gamepad: left stick moves, right stick looks, right trigger is the action stick,
    // bumpers run and flash-run, the south button jumps, the d-pad drives; the north and west
    // face buttons press the drive and fly keys.
    if (auto* pad = static_cast<SDL_GameController*>(gamepad_)) {
        auto ax = [&](SDL_GameControllerAxis a) {
            float v = static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
            // SDL axes run from -32768 to 32767, so a full push to the negative side would come
            // out slightly beyond -1.
            v = std::clamp(v, -1.0f, 1.0f);
            // Values past the dead zone are not rescaled: with a zone of 0.2, a reading of 0.19
            // gives 0 and 0.25 stays 0.25.
            return std::fabs(v) < gamepad_dead_zone ? 0.0f : v;
        };
        auto bt = [&](SDL_GameControllerButton b) {
            // A button counts if it is down now or was tapped since the last frame.
            return SDL_GameControllerGetButton(pad, b) != 0 || ((pad_tapped_ >> b) & 1u);
        };
        // SDL reports a stick pushed up as negative; the sign is turned so that up is positive,
        // like the W key.
        const float lx = ax(SDL_CONTROLLER_AXIS_LEFTX), ly = -ax(SDL_CONTROLLER_AXIS_LEFTY);
        offer(kH, lx);
        offer(kV, ly);
        offer(kMX, ax(SDL_CONTROLLER_AXIS_RIGHTX) * gamepad_look_scale);
        offer(kMY, -ax(SDL_CONTROLLER_AXIS_RIGHTY) * gamepad_look_scale);
        if (ax(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 0.5f) action = true;
        if (bt(SDL_CONTROLLER_BUTTON_LEFTSHOULDER)) held |= input::button_bit(kRun);
        if (bt(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)) held |= input::button_bit(kFlash);
        if (bt(SDL_CONTROLLER_BUTTON_A)) held |= input::button_bit(kJump);
        // The stick doubles as the d-pad once pushed more than halfway, so it can steer through
        // the button queries as well as the axes.
        if (bt(SDL_CONTROLLER_BUTTON_DPAD_UP) || ly > 0.5f) held |= input::button_bit(kRace);
        if (bt(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || ly < -0.5f) held |= input::button_bit(kBrake);
        if (bt(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || lx < -0.5f) held |= input::button_bit(kLeft);
        if (bt(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || lx > 0.5f) held |= input::button_bit(kRight);
        // Added as key codes, not button bits, so these get their edges from the key tracking
        // below and also reach the keyed buttons.
        if (bt(SDL_CONTROLLER_BUTTON_LEFTSTICK)) add_unique(keys, input::kCrouchKey);
        if (bt(SDL_CONTROLLER_BUTTON_Y)) add_unique(keys, input::kDriveKey);
        if (bt(SDL_CONTROLLER_BUTTON_X)) add_unique(keys, input::kFlyKey);
    }
    // Cleared after the last read; a tap kept longer would count again next frame.
    pad_tapped_ = 0;

    // On-screen sticks and buttons.
    for (input::TouchStick* st : input::detail::live_sticks()) {
        if (!st->pressed()) continue;
        switch (st->role()) {
            case input::TouchStick::Role::Move:
                offer(kH, st->value().x);
                offer(kV, st->value().y);
                move = true;
                break;
            case input::TouchStick::Role::Rotate:
                offer(kMX, st->value().x);
                offer(kMY, st->value().y);
                action = true;
                break;
            case input::TouchStick::Role::None: break;
        }
    }
    for (input::TouchButton* b : input::detail::live_buttons()) {
        // Called before the test, not inside it, so that a held or unknown button cannot skip
        // taking its tap and leave it for a later frame.
        const bool tap = b->take_tap();
        const int i = input::button_index(b->button);
        if (i >= 0 && (tap || b->held())) held |= input::button_bit(i);
    }

    // Key axes ramp (and snap back to 0 on a reversal); sticks and scripts pass straight.
    const float step = key_axis_speed * time::unscaled_delta_time();
    const float key_raw[2] = {key_h, key_v};
    for (int i = 0; i < 2; ++i) {
        float& sm = key_axis_smooth_[i];
        const float target = key_raw[i];
        // With a speed of 3 and a frame of 0.02 s the step is 0.06. Reversing from 0.6 toward -1
        // first drops to 0, then reaches -0.06 in the same frame, instead of spending ten frames
        // on the way back.
        if (target != 0.0f && sm * target < 0.0f) sm = 0.0f;
        // min and max stop the ramp exactly at the target, so it does not overshoot and oscillate.
        if (sm < target) sm = std::min(target, sm + step);
        else if (sm > target) sm = std::max(target, sm - step);
    }
    for (int i = 0; i < input::kAxisCount; ++i) {
        const float kr = i < 2 ? key_raw[i] : 0.0f, ks = i < 2 ? key_axis_smooth_[i] : 0.0f;
        // Keys and analog sources compete by magnitude once more. With a stick at 0.4 and a key
        // ramp at 0.2, raw is 1 from the key but smooth is 0.4 from the stick.
        raw_[i] = std::fabs(kr) > std::fabs(analog[i]) ? kr : analog[i];
        smooth_[i] = std::fabs(ks) > std::fabs(analog[i]) ? ks : analog[i];
    }

    // Edges.
    for (int i = 0; i < input::kButtonCount; ++i)
        track((held_ >> i) & 1u, (held >> i) & 1u, edges_[i]);
    // Must follow the loop above, which compares against last frame's bits.
    held_ = held;
    std::vector<int> keys_pressed;
    // Known keys first, including those no longer down, since that is where releases are found.
    // Entries stay after release so the up edge can still be queried.
    for (auto& [code, k] : keys_) {
        const bool now = contains(keys, code);
        track(k.held, now, k.edge);
        k.held = now;
        if (k.edge.down) keys_pressed.push_back(code);
    }
    for (int code : keys) {
        // Already handled by the loop above; tracking it again would overwrite its edge. What
        // remains are codes seen for the first time, which by definition were up before.
        if (keys_.count(code)) continue;
        KeyTrack& k = keys_[code];
        track(false, true, k.edge);
        k.held = true;
        keys_pressed.push_back(code);
    }
    // Uses the merged mask, so taps and fingers produce button edges just like a held mouse
    // button.
    for (int b = 0; b < 3; ++b) track((mouse_held_ >> b) & 1u, (mouse >> b) & 1u, mouse_edges_[b]);
    mouse_held_ = mouse;
    move_stick_ = move;
    action_stick_ = action;

    // Last, so the buttons' handlers read this frame's state, as a tapped button's do.
    input::detail::press_keyed_buttons(keys_pressed);
}

}  // namespace engine

#pragma once
// The touch-input layer: the only input the game reads. Named axes and buttons, key codes,
// the pointer and the two on-screen stick flags. Every source (touch fingers, the mouse as one
// finger, keyboard, gamepad, on-screen controls, scripted timelines) feeds one input state that
// engine::Input takes once per frame, in the input phase before any physics step.
//
// "Pressed this frame" and "released this frame" have two readers. Frame-phase code (update,
// late_update, button handlers) sees an edge in the one frame it happened. Physics-step code
// (fixed_update, physics callbacks, routines waiting for the physics step) sees it in exactly
// one step: the first physics step run after the edge, even when the edge's own frame ran no
// step (it carries over) or several (only the first sees it).
//
// Screen positions are pixels, origin bottom left. Axis values are unitless: sticks and
// gamepad sticks in [-1, 1]; "Mouse X"/"Mouse Y" per frame, a full stick deflection or about
// 10 pixels of mouse or finger travel giving 1.
#include <SDL2/SDL_events.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/system.h"
#include "engine/math/vector.h"

namespace engine {

namespace input {

inline constexpr int kAxisCount = 4;
inline constexpr std::array<const char*, kAxisCount> kAxisNames = {"Horizontal", "Vertical",
                                                                   "Mouse X", "Mouse Y"};
inline constexpr int kButtonCount = 7;
inline constexpr std::array<const char*, kButtonCount> kButtonNames = {
    "Run", "Flash", "Jump", "Race", "Brake", "Left", "Right"};
// Index of a named axis or button, or -1.
int axis_index(std::string_view name);
int button_index(std::string_view name);
inline constexpr std::uint32_t button_bit(int index) { return 1u << index; }

// Key codes are SDL key codes: printable keys are their lower-case ASCII code (99 is 'c').
inline constexpr int kCrouchKey = 99;
// Keys of the on-screen click buttons (engine/input/keyed_button.h): the car's Drive and Exit
// (E; a pad's north face button), flight's Fly and Land (G; a pad's west face button).
inline constexpr int kDriveKey = 101;
inline constexpr int kFlyKey = 103;

// --- what game code reads (all return neutral values when no Input is installed) ---
float get_axis(std::string_view name);      // smoothed for keys, raw for sticks
float get_axis_raw(std::string_view name);  // keys give exactly -1, 0 or 1
bool get_button(std::string_view name);
bool get_button_down(std::string_view name);
bool get_button_up(std::string_view name);
bool get_key(int code);
bool get_key_down(int code);
bool get_key_up(int code);
// 0 left (and the first touch finger), 1 right, 2 middle.
bool get_mouse_button(int button);
bool get_mouse_button_down(int button);
bool get_mouse_button_up(int button);
Vec2 pointer_position();
// The stick under the object named exactly "Move" is pressed (the game mirrors this into
// move_joystick_touch); the stick under an object whose name contains "Rotate" is pressed, or
// the left mouse button is held away from any widget (action_joystick_touch). Mouse motion
// drives "Mouse X"/"Mouse Y" while the cursor is locked (engine/ui/cursor.h) or a button is
// held away from the widgets.
bool move_stick_held();
bool action_stick_held();
// False while the keyboard or a gamepad is in use; true again after a touch. The HUD hides
// its on-screen sticks and held buttons when false, and the keyed click buttons hide too.
bool touch_controls_visible();
bool gamepad_connected();

// One scripted input state: what a timeline entry sets. It replaces the whole scripted state
// and holds until the next entry; `pressed` buttons are held for the entry's first frame only;
// `clicks` are pressed once, through the same path a finger takes.
struct ScriptState {
    std::array<float, kAxisCount> axes{};
    std::uint32_t held = 0;     // button bits
    std::uint32_t pressed = 0;  // button bits, first frame only
    bool move_stick = false;
    bool action_stick = false;
    std::vector<int> keys;
    std::vector<std::string> clicks;
};
struct ScriptEntry {
    double at = 0;  // seconds of run time after the timeline starts
    ScriptState state;
};

class TouchStick;
class TouchButton;

}  // namespace input

// The engine-wide input system. The runner installs it (Engine::system<Input>()) and hands it
// the window's events; tests install it and play timelines.
class Input : public System {
public:
    Input();
    ~Input() override;
    Input(const Input&) = delete;

    // The current engine's input system, or nullptr.
    static Input* get();

    void frame_begin() override;
    int order() const override { return -1000; }

    // SDL events from the window: keyboard, mouse, fingers, game controllers.
    void handle_event(const SDL_Event& e);
    // Opens the first game controller already attached (later ones arrive as events). One pad
    // drives at a time; when it is unplugged, the next one still attached takes over.
    void open_gamepads();

    // Plays a timeline (entries in time order) from the next frame on; run time is real time
    // since this call. Replaces any timeline playing.
    void play(std::vector<input::ScriptEntry> timeline);
    bool script_playing() const { return script_active_; }
    bool script_finished() const { return script_active_ && next_entry_ >= script_.size(); }

    // --- the frame's state (the free functions in engine::input read these) ---
    float axis(int index, bool raw) const;
    bool button(int index) const { return (held_ >> index) & 1u; }
    bool button_down(int index) const;
    bool button_up(int index) const;
    bool key(int code) const;
    bool key_down(int code) const;
    bool key_up(int code) const;
    bool mouse_button(int b) const;
    bool mouse_button_down(int b) const;
    bool mouse_button_up(int b) const;
    Vec2 pointer() const { return pointer_; }
    bool move_stick() const { return move_stick_; }
    bool action_stick() const { return action_stick_; }
    bool controls_visible() const { return controls_visible_; }
    bool has_gamepad() const { return gamepad_ != nullptr; }

    // Tunables. Mouse and finger travel is scaled to a 720-pixel-high screen.
    float mouse_sensitivity = 0.1f;     // axis units per pixel of travel
    float key_axis_speed = 3.0f;        // how fast key axes ramp, units per real second
    float gamepad_dead_zone = 0.2f;
    float gamepad_look_scale = 1.0f;    // right stick to "Mouse X"/"Mouse Y"

private:
    struct Edge {
        bool down = false, up = false;        // in this frame
        std::uint64_t down_step = kNoStep;    // physics steps completed when it went down
        std::uint64_t up_step = kNoStep;
    };
    struct KeyTrack {
        bool held = false;  // this frame
        Edge edge;
    };
    struct Finger {
        int index = 0;      // 1.. for touch fingers (0 is the mouse)
        Vec2 px;
        bool on_widget = false;
        Vec2 travel;        // since the last frame, camera drags only
    };
    static constexpr std::uint64_t kNoStep = ~std::uint64_t{0};

    static bool edge_seen(bool this_frame, std::uint64_t step);
    void track(bool was, bool now, Edge& e);
    void apply_script(std::uint32_t& held, std::array<float, input::kAxisCount>& analog,
                      std::vector<int>& keys, bool& move, bool& action);
    Vec2 finger_px(float nx, float ny) const;
    float pixel_scale() const;
    void touch_seen();
    void device_used();
    void close_gamepad();

    // frame state
    std::array<float, input::kAxisCount> raw_{}, smooth_{};
    std::uint32_t held_ = 0;
    std::array<Edge, input::kButtonCount> edges_{};
    std::unordered_map<int, KeyTrack> keys_;
    std::uint32_t mouse_held_ = 0;
    std::array<Edge, 3> mouse_edges_{};
    Vec2 pointer_;
    bool move_stick_ = false, action_stick_ = false;
    bool controls_visible_ = true;
    std::array<float, 2> key_axis_smooth_{};

    // sources between frames
    std::vector<int> keys_down_, keys_tapped_;
    std::uint32_t mouse_down_ = 0, mouse_tapped_ = 0;
    bool mouse_on_widget_ = false;
    Vec2 mouse_travel_;
    std::unordered_map<std::int64_t, Finger> fingers_;
    void* gamepad_ = nullptr;  // SDL_GameController*
    int gamepad_id_ = -1;
    std::uint32_t pad_tapped_ = 0;  // pad buttons that went down since the last frame

    // scripted timeline
    std::vector<input::ScriptEntry> script_;
    std::size_t next_entry_ = 0;
    bool script_active_ = false;
    bool script_first_frame_ = false;
    double script_start_ = 0;
    input::ScriptState script_state_;
};

}  // namespace engine

/*
 * Feeds SDL events into ImGui's input state and draws the inspector window from it during the UI
 * frame. The event tap runs between frames; it applies presses at once but holds back a release
 * that follows in the same interval, and the end of the drawn frame lets those releases through.
 * Other modules extend the window through describers keyed by type name, a console callback and
 * named overlay flags. The flags live in one map that modules query and the tick boxes write.
 * Nothing is drawn unless the inspector is open and an engine is current.
 */
#include "engine/ui/inspector.h"

#include <SDL2/SDL.h>
#include <imgui.h>

#include <algorithm>
#include <map>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/backend.h"
#include "engine/render/renderer.h"

namespace engine::render {
namespace {
std::map<std::string, bool>& overlays() {
    static std::map<std::string, bool> o;
    return o;
}
}  // namespace
// Indexing inserts an unknown name as false, so merely asking about an overlay is enough to give
// it a tick box.
bool debug_overlay_enabled(const std::string& name) { return overlays()[name]; }
void set_debug_overlay(const std::string& name, bool on) { overlays()[name] = on; }
}  // namespace engine::render

namespace engine::ui::inspector {

namespace {
std::map<std::string, Describer>& describers() {
    static std::map<std::string, Describer> d;
    return d;
}
bool g_open = false;
Ref<GameObject> g_selected;
// A click pressed and released between two frames would never reach the widgets (this ImGui
// has no input queue): its release waits for the end of the next inspector frame.
bool g_pressed_since_frame[3] = {};
bool g_release_pending[3] = {};
// Keys the same way, so that fast typing reaches the console line.
std::vector<int> g_keys_pressed_since_frame, g_key_release_pending;

Console g_console;
std::vector<std::string> g_console_lines;
// Room for six commands, as each adds its echo and its reply; a reply with several lines counts as
// one entry.
constexpr std::size_t kConsoleLines = 12;
char g_console_buffer[256] = {};

// Must run after the window has read the input. A click that began and ended between two frames is
// seen as held during this frame, and the next one sees it released.
void end_of_inspector_frame() {
    ImGuiIO& io = ImGui::GetIO();
    for (int b = 0; b < 3; ++b) {
        if (g_release_pending[b]) io.MouseDown[b] = false;
        // Clearing both flags leaves a button that is still held down in ImGui's state; its later
        // release then takes effect at once.
        g_release_pending[b] = g_pressed_since_frame[b] = false;
    }
    for (int k : g_key_release_pending) io.KeysDown[k] = false;
    g_key_release_pending.clear();
    g_keys_pressed_since_frame.clear();
}

void map_keys(ImGuiIO& io) {
    const std::pair<int, int> keys[] = {
        {ImGuiKey_Tab, SDL_SCANCODE_TAB},         {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
        {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
        {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},   {ImGuiKey_Home, SDL_SCANCODE_HOME},
        {ImGuiKey_End, SDL_SCANCODE_END},          {ImGuiKey_Delete, SDL_SCANCODE_DELETE},
        {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE}, {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
        {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER}, {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},
        {ImGuiKey_A, SDL_SCANCODE_A}, {ImGuiKey_C, SDL_SCANCODE_C}, {ImGuiKey_V, SDL_SCANCODE_V},
        {ImGuiKey_X, SDL_SCANCODE_X}, {ImGuiKey_Z, SDL_SCANCODE_Z}};
    // KeysDown is indexed by SDL scancode here, so the map has to hold scancodes too.
    for (auto [imgui_key, scancode] : keys) io.KeyMap[imgui_key] = scancode;
}

void key_event(const SDL_Event& e) {
    ImGuiIO& io = ImGui::GetIO();
    const int k = e.key.keysym.scancode;
    // Codes outside ImGui's array are dropped before anything is written.
    if (k < 0 || k >= static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) return;
    if (e.type == SDL_KEYDOWN) {
        io.KeysDown[k] = true;
        // Key repeat adds the same code again; the list is only searched and cleared, so
        // duplicates change nothing.
        g_keys_pressed_since_frame.push_back(k);
    } else if (std::find(g_keys_pressed_since_frame.begin(), g_keys_pressed_since_frame.end(), k) !=
               g_keys_pressed_since_frame.end()) {
        g_key_release_pending.push_back(k);
    } else {
        io.KeysDown[k] = false;
    }
    // Modifiers are read afresh from SDL on every accepted key event, so they do not depend on
    // having seen each press.
    const SDL_Keymod mod = SDL_GetModState();
    io.KeyCtrl = (mod & KMOD_CTRL) != 0;
    io.KeyShift = (mod & KMOD_SHIFT) != 0;
    io.KeyAlt = (mod & KMOD_ALT) != 0;
}

void draw_console() {
    if (!g_console || !ImGui::CollapsingHeader("Console", ImGuiTreeNodeFlags_DefaultOpen)) return;
    // Passing the text as an argument keeps percent signs in a reply from being read as format
    // codes.
    for (const std::string& l : g_console_lines) ImGui::TextWrapped("%s", l.c_str());
    ImGui::SetNextItemWidth(-1);
    // True only when Enter is pressed, so a half-typed line stays in the buffer, which holds 255
    // bytes and the terminator.
    if (ImGui::InputTextWithHint("##console", "Component.method, Component.field = value", g_console_buffer,
                                 sizeof g_console_buffer, ImGuiInputTextFlags_EnterReturnsTrue)) {
        // Copied before the buffer is emptied, because the command needs the text afterwards.
        const std::string line = g_console_buffer;
        g_console_buffer[0] = '\0';
        submit_console_line(line);
        ImGui::SetKeyboardFocusHere(-1);  // stay in the line for the next command
    }
}

void tree(GameObject& go) {
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow;
    if (go.transform().child_count() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (g_selected.get() == &go) flags |= ImGuiTreeNodeFlags_Selected;
    // The same test guards the push and the pop, and nothing between them changes the object, so
    // the colour stack stays balanced.
    if (!go.active_in_hierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(140, 140, 140, 255));
    // The object's address is the node's identity, so siblings with equal names open and close
    // separately.
    bool open = ImGui::TreeNodeEx(static_cast<void*>(&go), flags, "%s", go.name().c_str());
    if (!go.active_in_hierarchy()) ImGui::PopStyleColor();
    // Refers to the item drawn last, so it has to come before the children are drawn.
    if (ImGui::IsItemClicked()) g_selected = &go;
    if (open) {
        for (Transform* c : go.transform().children()) tree(*c->game_object());
        // ImGui expects a pop only for nodes that reported themselves open.
        ImGui::TreePop();
    }
}
}  // namespace

void set_describer(const std::string& type_name, Describer describe) {
    if (describe)
        describers()[type_name] = std::move(describe);
    else
        describers().erase(type_name);
}

std::vector<std::string> describe(const Component& c) {
    auto it = describers().find(c.type().name);
    // A type without a describer yields an empty list, and so no extra lines.
    return it == describers().end() ? std::vector<std::string>{} : it->second(c);
}

void set_console(Console run) { g_console = std::move(run); }
bool has_console() { return static_cast<bool>(g_console); }

void submit_console_line(const std::string& line) {
    // Lines of only spaces and tabs leave no echo and never reach the callback.
    if (!g_console || line.find_first_not_of(" \t") == std::string::npos) return;
    // The echo goes in before the callback runs, so it sits above its reply. The oldest entries
    // are then dropped from the front: a seventh command pushes out the first and its reply.
    g_console_lines.push_back("> " + line);
    g_console_lines.push_back(g_console(line));
    while (g_console_lines.size() > kConsoleLines) g_console_lines.erase(g_console_lines.begin());
}
const std::vector<std::string>& console_lines() { return g_console_lines; }

void set_open(bool open) {
#ifndef __ANDROID__
    // On Android the flag is never written, so it stays false and toggle has no effect either.
    g_open = open;
#else
    (void)open;
#endif
}
bool is_open() { return g_open; }
void toggle() { set_open(!g_open); }

void draw_if_open() {
    if (!g_open) return;
    Engine* eng = Engine::current_or_null();
    if (!eng) return;
    // Position and size apply only at first use, so the window stays where the user drags it.
    ImGui::SetNextWindowPos({10, 10}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({420, 600}, ImGuiCond_FirstUseEver);
    ImGui::Begin("Inspector");
    const FrameStats& fs = eng->last_frame_stats();
    ImGui::Text("frame %.2f ms  physics %.2f  anim %.2f  logic %.2f  render %.2f", fs.total_ms,
                fs.physics_ms, fs.animation_ms, fs.logic_ms, fs.render_ms);
    const render::RenderStats& rs = render::last_stats();
    ImGui::Text("draw calls %d (ui %d)  triangles %d  visible %d  culled %d", rs.draw_calls,
                rs.ui_draw_calls, rs.triangles, rs.renderers_visible, rs.renderers_culled);
    float ts = time::time_scale();
    // The slider edits a local copy, and the engine's time scale is set only when the value
    // changes.
    if (ImGui::SliderFloat("time scale", &ts, 0.0f, 2.0f)) time::set_time_scale(ts);
    // Overlays offered by other modules: the three of the engine and every name a module has
    // asked about or offered.
    {
        // Asking adds a missing name as off and leaves an existing flag as it is.
        for (const char* n : {"physics shapes", "trigger volumes", "navigation mesh"}) render::debug_overlay_enabled(n);
        // Iterating over a copy keeps the loop apart from the map that the tick boxes write to.
        const std::map<std::string, bool> copy = render::overlays();
        for (auto& [name, on] : copy) {
            bool v = on;
            if (ImGui::Checkbox(name.c_str(), &v)) render::set_debug_overlay(name, v);
        }
    }
    draw_console();
    if (ImGui::CollapsingHeader("Hierarchy", ImGuiTreeNodeFlags_DefaultOpen)) {
        // Template roots are left out of the tree, together with their children.
        for (GameObject* root : eng->active_scene().root_objects())
            if (!root->is_template()) tree(*root);
    }
    if (GameObject* sel = g_selected.get()) {
        if (ImGui::CollapsingHeader("Components", ImGuiTreeNodeFlags_DefaultOpen)) {
            bool active = sel->active_self();
            if (ImGui::Checkbox("active", &active)) sel->set_active(active);
            Vec3 p = sel->transform().position();
            ImGui::Text("position %.2f %.2f %.2f  tag %s  layer %d", p.x, p.y, p.z, sel->tag().c_str(), sel->layer());
            for (const auto& c : sel->components()) {
                const TypeInfo& ti = c->type();
                // Two components of one type share a label, so the address keeps their tree nodes
                // apart.
                ImGui::PushID(c.get());
                if (ImGui::TreeNodeEx(ti.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen, "%s%s", ti.name.c_str(),
                                      c->enabled() ? "" : " (disabled)")) {
                    ti.for_each_field([&](const FieldInfo& f) {
                        // A field registered without a show function is still listed, with "?" as
                        // its value.
                        std::string v = f.show ? f.show(*c) : std::string("?");
                        ImGui::Text("%s: %s", f.name.c_str(), v.c_str());
                    });
                    for (const std::string& line : describe(*c)) ImGui::TextUnformatted(line.c_str());
                    ImGui::TreePop();
                }
                ImGui::PopID();
            }
        }
    }
    ImGui::End();
    end_of_inspector_frame();
}

void attach_to_window_events() {
    render::detail::set_event_tap([](const SDL_Event& e) {
        // Checked before the open test, or F1 could never open a closed inspector. Repeats are
        // ignored, so holding the key toggles once.
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1 && !e.key.repeat) toggle();
        if (!g_open || !ImGui::GetCurrentContext()) return;
        ImGuiIO& io = ImGui::GetIO();
        // The Enter entry stands for the whole table: a fresh context has it unset, so the keys
        // are mapped on the first event that gets here.
        if (io.KeyMap[ImGuiKey_Enter] != SDL_SCANCODE_RETURN) map_keys(io);
        // Typed characters arrive as text events, which respect the keyboard layout; key events
        // only drive editing and shortcuts.
        if (e.type == SDL_TEXTINPUT) io.AddInputCharactersUTF8(e.text.text);
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) key_event(e);
        if (e.type == SDL_MOUSEMOTION) io.MousePos = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
            // Any button other than left or right counts as the middle one.
            int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                io.MouseDown[b] = true;
                g_pressed_since_frame[b] = true;
            } else if (g_pressed_since_frame[b]) {
                g_release_pending[b] = true;
            } else {
                io.MouseDown[b] = false;
            }
        }
        // Added up, so several wheel steps between two frames all count; ImGui resets the value
        // each frame.
        if (e.type == SDL_MOUSEWHEEL) io.MouseWheel += static_cast<float>(e.wheel.y);
    });
}

}  // namespace engine::ui::inspector

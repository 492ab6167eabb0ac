#pragma once
// Scripted calls, sets and watches: a timeline (or the inspector's console) reaches the game
// through the type registry, the way a button or an animation event does.
//
//   {"call": {"component": "Player_Tps_Controller", "method": "fly_click"}}
//   {"call": {"object": "Player", "method": "camera_zoom"}}    its first component that has it
//   {"call": {"component": "camera_shake_effect_action", "method": "shake", "arg": 0.5}}
//   {"set":  {"component": "Player_Tps_Controller", "field": "player_stamina", "value": 10}}
//   "watch": ["Player_Tps_Controller.player_stamina", "Pause_functionality.pause"]
//
// A component type alone means its first instance active in the scene (scene order); "object"
// means the first object of that name, active in the scene if one is, else any. A shared
// static registered with its class needs no instance. Everything a script names is checked
// before the first frame (parse_* against the registry, check_action against the scene);
// a target gone at the moment of the call logs one warning and does nothing.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/type_info.h"
#include "engine/input/input.h"

namespace engine {
class Scene;
class Engine;
class Component;
}  // namespace engine

namespace engine::runtime {

struct ScriptAction {
    enum class Kind { Call, Set };
    Kind kind = Kind::Call;
    double at = 0;                     // seconds of run time
    std::size_t entry = 0;             // timeline entry, from 1, for messages
    const TypeInfo* type = nullptr;    // may be null when `object` is given
    std::string object;                // empty: the first active instance of `type`
    std::string member;                // the method (or routine) or the field
    const FieldInfo* field = nullptr;  // Set only
    // The argument or value; when `value_object` is set, it names a game object instead.
    FieldValue value;
    std::string value_object;
    bool has_value = false;    // a call with an argument, or any set
    nlohmann::json raw_value;  // by object alone: checked once the scene says which component
    // The scene the entry aims at when it is not the run's first ("scene" of the entry): its names
    // are checked when it runs, in that scene.
    std::string scene;

    std::string describe() const;  // "Player_Tps_Controller.fly_click" or "Player.camera_zoom"
};

// "Type.field", read at every snapshot; null while no instance is active.
struct Watch {
    std::string name;
    const TypeInfo* type = nullptr;
    const FieldInfo* field = nullptr;
};

// A whole timeline file: input states, the calls and sets due at their times, the watches.
struct Script {
    std::vector<input::ScriptEntry> timeline;
    std::vector<std::size_t> input_entries;  // each input entry's number in the file, from 1
    std::vector<std::string> input_scenes;   // each input entry's "scene", or empty
    std::vector<ScriptAction> actions;
    std::vector<Watch> watches;
};

// "name" in quotes, cut to a short prefix: messages never echo a whole long string.
std::string short_quote(const std::string& s);

// Each returns false with `error` saying what is wrong inside the call or set object, or the
// watched name (the caller prefixes the entry and the field).
bool parse_call(const nlohmann::json& v, ScriptAction& out, std::string& error);
bool parse_set(const nlohmann::json& v, ScriptAction& out, std::string& error);
bool parse_watch(const nlohmann::json& v, Watch& out, std::string& error);

// Objects named as targets or arguments exist in the scene (active or not, as a panel may
// open later), and a type named alone has an instance there.
// Also finishes an action aimed at an object alone: its method's argument or its field's value
// is checked against the component found.
bool check_action(ScriptAction& a, const Scene& scene, std::string& error);

// Does the call or the set now. False with a message when the target is missing now.
bool run_action(const ScriptAction& a, const Scene& scene, std::string& error);

// The watched value now, as JSON (numbers, strings, [x, y, z], an object's name), or null.
nlohmann::json watch_value(const Watch& w, const Scene& scene);

// Plays a script in the current engine: the input timeline through `Input`, the calls and sets
// at their times (in the input phase, after the input layer), and the watches for
// add_watches(). Replaces any script playing.
void play_script(Engine& engine, const Script& script);
// Adds "watch": {name: value, ...} to a state snapshot when the playing script watches.
void add_watches(nlohmann::json& state);

}  // namespace engine::runtime

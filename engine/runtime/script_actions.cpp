/*
 * Turns a script's call and set entries and its watch names from JSON into actions, and plays them
 * against the active scene. An entry that names a component has its value converted as it is
 * parsed. One that names only an object keeps its raw JSON until check_action finds the component
 * in a scene, so for such entries check_action has to come before run_action. During play a system
 * walks the actions by time, just after the input layer, and looks up each target by name or type
 * at that moment. Failures come back as false with a text; during play they are logged and the
 * script goes on.
 */
#include "engine/runtime/script_actions.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/runtime/timeline.h"

namespace engine::runtime {

namespace {

using nlohmann::json;

// The walk cannot be stopped early, so the test on `found` is what keeps the first match when two
// fields share a name. Actions and watches hold on to the returned pointer, so the type's field
// table has to outlive them.
const FieldInfo* find_field(const TypeInfo& t, const std::string& name) {
    const FieldInfo* found = nullptr;
    t.for_each_field([&](const FieldInfo& f) {
        if (!found && f.name == name) found = &f;
    });
    return found;
}

// For a call, a plain method and a routine count alike. The answer depends on a.kind, which must
// be set before this is asked.
bool has_member(const TypeInfo& t, const ScriptAction& a) {
    if (a.kind == ScriptAction::Kind::Set) return find_field(t, a.member) != nullptr;
    return t.find_method(a.member) || t.find_routine(a.member);
}

// A method comes before a routine of the same name, the same order run_action uses, so the
// argument that was checked is the one that gets passed.
ArgKind arg_kind_of(const TypeInfo& t, const std::string& method) {
    if (const MethodInfo* m = t.find_method(method)) return m->arg;
    if (const RoutineInfo* r = t.find_routine(method)) return r->arg;
    return ArgKind::None;
}

// ---------------------------------------------------------------- values

bool whole_number(const json& v, int& out) {
    // A number written as 2.0 is refused too: the JSON library stores it as a float.
    if (!v.is_number_integer()) return false;
    // Unsigned values are compared as unsigned first. Read as signed, 18446744073709551615 would
    // become -1 and pass the range test below.
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX)) return false;
    } else if (v.get<std::int64_t>() < INT_MIN || v.get<std::int64_t>() > INT_MAX) {
        return false;
    }
    out = v.get<int>();
    return true;
}

// Whole numbers are accepted as well, so 3 becomes 3.0f.
bool single_float(const json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // The range is tested before the cast, because casting a double outside float's range is
    // undefined. 1e39 is refused, FLT_MAX being about 3.4e38.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    out = static_cast<float>(d);
    return true;
}

// The length must match exactly and `out` must have room for n floats. On failure the first
// elements may already be written, so callers use `out` only after true.
bool float_list(const json& v, std::size_t n, float* out) {
    if (!v.is_array() || v.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!single_float(v[i], out[i])) return false;
    return true;
}

// `field "call.arg": what` (or "set.value"...): the entry's field and the key inside it.
std::string fault(const ScriptAction& a, const std::string& key, const std::string& what) {
    std::string f = a.kind == ScriptAction::Kind::Set ? "set" : "call";
    // An empty key blames the entry as a whole, giving `field "call": ...`.
    if (!key.empty()) f += "." + key;
    return "field \"" + f + "\": " + what;
}

// The wording completes "X takes ...", for a missing argument as well as for one of the wrong
// kind.
const char* argument_wanted(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Bool:
            return "true or false";
        case ArgKind::Int:
            return "a whole number";
        case ArgKind::Float:
            return "a number";
        case ArgKind::String:
            return "a string";
        case ArgKind::Object:
            return "an object's name";
        case ArgKind::Other:
            return "an argument only code can pass";
    }
    return "?";
}

// A method's argument from JSON, by the kind the method takes.
bool argument(const json& v, ArgKind kind, ScriptAction& a, std::string& error) {
    // A value that fits returns at once; each break leads to the shared error at the end. Kinds
    // are not converted into each other: true is no Int, and 1 is no Bool.
    switch (kind) {
        // A method without an argument refuses whatever is given, even null, because has_value
        // records that the key was there.
        case ArgKind::None:
            break;
        case ArgKind::Bool:
            if (!v.is_boolean()) break;
            a.value = v.get<bool>();
            return true;
        case ArgKind::Int: {
            int i = 0;
            if (!whole_number(v, i)) break;
            a.value = i;
            return true;
        }
        case ArgKind::Float: {
            float f = 0;
            if (!single_float(v, f)) break;
            a.value = f;
            return true;
        }
        case ArgKind::String:
            if (!v.is_string()) break;
            a.value = v.get<std::string>();
            return true;
        case ArgKind::Object:
            // Only the name is stored; run_action finds the object when the action is due. An
            // empty name is refused because an empty value_object means "no object" in the later
            // steps.
            if (!v.is_string() || v.get<std::string>().empty()) break;
            a.value_object = v.get<std::string>();
            return true;
        case ArgKind::Other:
            break;
    }
    error = fault(a, "arg", a.describe() + " takes " + argument_wanted(kind));
    return false;
}

// A field's new value from JSON, by the field's kind.
bool field_value(const json& v, const FieldInfo& f, ScriptAction& a, std::string& error) {
    // Four floats hold the longest list, a colour.
    float x[4] = {};
    const char* wanted = "?";
    switch (f.kind) {
        case FieldKind::Bool:
            if (v.is_boolean()) {
                a.value = v.get<bool>();
                return true;
            }
            wanted = "true or false";
            break;
        case FieldKind::Int:
        // An enum is given by its number; its name as a string is refused.
        case FieldKind::Enum: {
            int i = 0;
            if (whole_number(v, i)) {
                a.value = i;
                return true;
            }
            wanted = "a whole number";
            break;
        }
        case FieldKind::Float:
            if (single_float(v, x[0])) {
                a.value = x[0];
                return true;
            }
            wanted = "a number";
            break;
        case FieldKind::String:
            if (v.is_string()) {
                a.value = v.get<std::string>();
                return true;
            }
            wanted = "a string";
            break;
        case FieldKind::Vec3:
        // Both kinds store a Vec3, so the set function of a Quat field is handed angles, not a
        // quaternion.
        case FieldKind::Quat:  // as Euler angles in degrees
            if (float_list(v, 3, x)) {
                a.value = Vec3{x[0], x[1], x[2]};
                return true;
            }
            wanted = f.kind == FieldKind::Vec3 ? "[x, y, z]" : "Euler angles [x, y, z] in degrees";
            break;
        case FieldKind::Color:
            if (float_list(v, 4, x)) {
                a.value = Color{x[0], x[1], x[2], x[3]};
                return true;
            }
            wanted = "[r, g, b, a]";
            break;
        case FieldKind::Ref:
            // Null clears the reference: value holds an empty RefBase and value_object stays
            // empty, so run_action passes it on without looking for an object.
            if (v.is_null()) {
                a.value = RefBase{};
                return true;
            }
            if (v.is_string() && !v.get<std::string>().empty()) {
                a.value_object = v.get<std::string>();
                return true;
            }
            wanted = "an object's name or null";
            break;
        default:
            break;
    }
    error = fault(a, "value", a.describe() + " needs " + wanted);
    return false;
}

// The value or argument of an action whose method or field is known.
bool convert_value(const json& raw, const TypeInfo& t, ScriptAction& a, std::string& error) {
    if (a.kind == ScriptAction::Kind::Set) {
        // Not null here: parse_target or component_on has already found the member on this type
        // through has_member.
        const FieldInfo* f = find_field(t, a.member);
        if (!f->set) {
            error = fault(a, "field",
                          a.describe() +
                              " cannot be set (lists, records and references to components "
                              "are set in code only)");
            return false;
        }
        // Kept for the later steps, which read is_static from it to learn whether the action needs
        // an instance at all.
        a.field = f;
        return field_value(raw, *f, a, error);
    }
    const ArgKind kind = arg_kind_of(t, a.member);
    // Leaving out "arg" is right only for a method that takes none. Sets never get this far
    // without a value.
    if (!a.has_value) {
        if (kind == ArgKind::None) return true;
        error = fault(a, "arg", "missing: " + a.describe() + " takes " + argument_wanted(kind));
        return false;
    }
    return argument(raw, kind, a, error);
}

// Shape shared by calls and sets: component and/or object, then the member.
bool parse_target(const json& v, const char* member_key, const std::vector<std::string>& keys,
                  ScriptAction& out, std::string& error, json& raw_value) {
    const std::string usage =
        std::string("must be {\"component\": NAME, \"") + member_key + "\": NAME, ...}";
    if (!v.is_object()) {
        error = fault(out, "", usage);
        return false;
    }
    // The list for the error text, such as "component, object, method, arg".
    std::string known;
    for (const std::string& k : keys) known += (known.empty() ? "" : ", ") + k;
    std::string type_name;
    for (const auto& [key, x] : v.items()) {
        bool listed = false;
        for (const std::string& k : keys) listed |= k == key;
        if (!listed) {
            error = fault(out, "", "unknown key " + short_quote(key) + " (known: " + known + ")");
            return false;
        }
        // Taken as it stands, since the kind it must have depends on the member, which may not
        // have been read yet. has_value is separate from the value so that an explicit null still
        // counts as given.
        if (key == "arg" || key == "value") {
            raw_value = x;
            out.has_value = true;
            continue;
        }
        if (!x.is_string() || x.get<std::string>().empty()) {
            error = fault(out, key, "must be a name");
            return false;
        }
        if (key == "component")
            type_name = x.get<std::string>();
        else if (key == "object")
            out.object = x.get<std::string>();
        else
            out.member = x.get<std::string>();
    }
    if (out.member.empty()) {
        error = fault(out, member_key, "missing");
        return false;
    }
    if (type_name.empty() && out.object.empty()) {
        error = fault(out, "",
                      "needs \"component\" (its first active instance) or \"object\" (by name)");
        return false;
    }
    // Looked up only after the loop, because has_member needs the type and the member together and
    // the keys may come in either order. With only an object named, out.type stays null, which
    // marks the entry as still to be resolved.
    if (!type_name.empty()) {
        out.type = find_type(type_name);
        if (!out.type) {
            error = fault(out, "component", "no registered component " + short_quote(type_name));
            return false;
        }
        if (!has_member(*out.type, out)) {
            error = fault(out, member_key,
                          type_name + " has no " + member_key + " " + short_quote(out.member));
            return false;
        }
    }
    return true;
}

// Objects named `name` in the scene, the ones active in the scene first (scene order otherwise).
std::vector<GameObject*> objects_named(const Scene& scene, const std::string& name) {
    // Two lists keep scene order within each group: with A inactive and B and C active, the result
    // is B, C, A. Callers take the first that fits, so an inactive object is used only when no
    // active one will do.
    std::vector<GameObject*> active, rest;
    for (GameObject* go : scene.objects_named(name)) {
        if (go->is_template() || go->destroy_pending()) continue;
        (go->active_in_hierarchy() ? active : rest).push_back(go);
    }
    active.insert(active.end(), rest.begin(), rest.end());
    return active;
}

Component* component_on(const GameObject& go, const ScriptAction& a) {
    for (const auto& c : go.components()) {
        // With a type given, a component of a derived type matches too. Without one, the first
        // component that has the member is taken, so the order of the components decides.
        if (a.type ? c->type().is_a(*a.type) : has_member(c->type(), a)) return c.get();
    }
    return nullptr;
}

// Stricter than objects_named: the object must be active in the hierarchy and the component
// enabled. Null means there is no such instance at this moment.
Component* first_live_instance(const Scene& scene, const TypeInfo& type) {
    Component* found = nullptr;
    scene.for_each_object([&](const GameObject& go) {
        // `found` turns the rest of the walk into a no-op, so the first match in scene order
        // stays.
        if (found || go.is_template() || !go.active_in_hierarchy()) return;
        for (const auto& c : go.components())
            if (c->is_active_and_enabled() && c->type().is_a(type)) {
                found = c.get();
                return;
            }
    });
    return found;
}

// A component answers with the name of the object it sits on. Null, or an object of another kind,
// gives an empty string.
std::string object_name(const Object* o) {
    if (auto* go = dynamic_cast<const GameObject*>(o)) return go->name();
    if (auto* c = dynamic_cast<const Component*>(o))
        return c->game_object() ? c->game_object()->name() : "";
    return "";
}

// Writes values in the shapes a set accepts: vectors and colours as arrays, references as object
// names.
json to_json(const FieldValue& v) {
    return std::visit(
        [](const auto& x) -> json {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::monostate>)
                return nullptr;
            else if constexpr (std::is_same_v<X, Vec3>)
                return {x.x, x.y, x.z};
            else if constexpr (std::is_same_v<X, Quat>) {
                // Angles rather than the four components, to match how a set gives a rotation.
                const Vec3 e = x.euler_angles();
                return {e.x, e.y, e.z};
            } else if constexpr (std::is_same_v<X, Color>)
                return {x.r, x.g, x.b, x.a};
            else if constexpr (std::is_same_v<X, RefBase>) {
                const Object* o = x.get_object();
                return o ? json(object_name(o)) : json(nullptr);
            } else
                return x;
        },
        v);
}

}  // namespace

// The object's name goes before the type's: "Door.open" when the object Door is named, "Lock.open"
// when only the component Lock is. "?" stands in when neither is known, as in an error raised
// early in parsing.
std::string ScriptAction::describe() const {
    return (object.empty() ? (type ? type->name : std::string("?")) : object) + "." + member;
}

// `out` should be a fresh action: parsing writes only the keys it meets and leaves the other
// fields alone. kind is set first because fault and has_member read it.
bool parse_call(const json& v, ScriptAction& out, std::string& error) {
    out.kind = ScriptAction::Kind::Call;
    json raw;
    if (!parse_target(v, "method", {"component", "object", "method", "arg"}, out, error, raw))
        return false;
    if (!out.type) {  // by object: what the method takes is known once the scene is
        out.raw_value = raw;
        return true;
    }
    return convert_value(raw, *out.type, out, error);
}

bool parse_set(const json& v, ScriptAction& out, std::string& error) {
    out.kind = ScriptAction::Kind::Set;
    json raw;
    if (!parse_target(v, "field", {"component", "object", "field", "value"}, out, error, raw))
        return false;
    // Unlike a call's argument, the value is required. An explicit null passes this test and is
    // judged by the field's kind.
    if (!out.has_value) {
        error = fault(out, "value", "missing");
        return false;
    }
    if (!out.type) {
        out.raw_value = raw;
        return true;
    }
    return convert_value(raw, *out.type, out, error);
}

// Splits at the first dot: in "Hero.health" it is at 4, giving type "Hero" and field "health".
// Anything after a second dot stays part of the field's name. An entry that is not a string
// becomes empty text and fails the same test as one without a dot.
bool parse_watch(const json& v, Watch& out, std::string& error) {
    const std::string text = v.is_string() ? v.get<std::string>() : std::string();
    const auto dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) {
        error = "must be a list of \"Component.field\" names";
        return false;
    }
    // The full text is also the key under which add_watches reports the value.
    out.name = text;
    out.type = find_type(text.substr(0, dot));
    if (!out.type) {
        error = "no registered component " + short_quote(text.substr(0, dot));
        return false;
    }
    out.field = find_field(*out.type, text.substr(dot + 1));
    if (!out.field) {
        error = out.type->name + " has no field " + short_quote(text.substr(dot + 1));
        return false;
    }
    return true;
}

// Tests that the action can find its target in this scene and, for an entry that names only an
// object, converts the raw value now that the component's type is known. Nothing in the scene is
// changed.
bool check_action(ScriptAction& a, const Scene& scene, std::string& error) {
    const std::string in_scene = " in scene \"" + scene.name() + "\"";
    if (!a.object.empty()) {
        const std::vector<GameObject*> named = objects_named(scene, a.object);
        if (named.empty()) {
            error = fault(a, "object", "no object named " + short_quote(a.object) + in_scene);
            return false;
        }
        Component* c = nullptr;
        for (GameObject* go : named)
            if (!c) c = component_on(*go, a);
        if (!c) {
            const std::string member_key = a.kind == ScriptAction::Kind::Set ? "field" : "method";
            const std::string missing =
                a.type ? "component " + a.type->name : member_key + " " + short_quote(a.member);
            error = fault(a, a.type ? "component" : member_key,
                          "object " + short_quote(a.object) + " has no " + missing);
            return false;
        }
        if (!a.type) {
            // Now that the component is known, the value can be checked against it.
            ScriptAction resolved = a;
            // Worked out on a copy, so a failed conversion leaves `a` as it was. `a` also keeps
            // its null type afterwards, so run_action goes on choosing the component by its
            // member.
            resolved.type = &c->type();
            if (!convert_value(a.raw_value, c->type(), resolved, error)) return false;
            a.value = resolved.value;
            a.value_object = resolved.value_object;
            a.field = resolved.field;
        }
    } else if (!(a.field && a.field->is_static)) {
        // Only a component was named, and the field is not static, so some instance must exist.
        // Looser than run_action's search: an inactive one passes here, as it may be active by the
        // time the action is due.
        bool any = false;
        scene.for_each_object([&](const GameObject& go) {
            for (const auto& c : go.components()) any = any || c->type().is_a(*a.type);
        });
        if (!any) {
            error = fault(a, "component", "no " + a.type->name + in_scene);
            return false;
        }
    }
    // Comes last because value_object may have been filled in by the conversion just above.
    if (!a.value_object.empty() && objects_named(scene, a.value_object).empty()) {
        error = fault(a, a.kind == ScriptAction::Kind::Set ? "value" : "arg",
                      "no object named " + short_quote(a.value_object) + in_scene);
        return false;
    }
    return true;
}

// Performs the action on what the scene holds now. The value must already be converted, so an
// entry that names only an object has to have passed check_action.
bool run_action(const ScriptAction& a, const Scene& scene, std::string& error) {
    Component* target = nullptr;
    // Calls have no field, so this can be true only for sets. A static field named by its
    // component needs no instance, and target then stays null.
    const bool is_static = a.field && a.field->is_static;
    if (!a.object.empty()) {
        for (GameObject* go : objects_named(scene, a.object))
            if (!target) target = component_on(*go, a);
        if (!target) {
            error = "no object named " + short_quote(a.object) + " with it now";
            return false;
        }
    } else if (!is_static) {
        target = first_live_instance(scene, *a.type);
        if (!target) {
            error = "no active " + a.type->name + " now";
            return false;
        }
    }
    FieldValue value = a.value;
    GameObject* object_value = nullptr;
    if (!a.value_object.empty()) {
        const std::vector<GameObject*> named = objects_named(scene, a.value_object);
        if (named.empty()) {
            error = "no object named " + short_quote(a.value_object) + " now";
            return false;
        }
        // Active objects come first in the list, so an inactive one is referred to only if no
        // active one has the name.
        object_value = named.front();
        value = RefBase(object_value);
    }
    if (a.kind == ScriptAction::Kind::Set) {
        // If a.field is null then is_static is false, so target was found above and can be asked
        // for its type.
        const FieldInfo* f = a.field ? a.field : find_field(target->type(), a.member);
        // A static field's set function gets a null instance. Its false return is how a value of
        // the wrong kind is reported.
        if (!f || !f->set || !f->set(is_static ? nullptr : target, value)) {
            error = "the value does not fit the field";
            return false;
        }
        return true;
    }
    // Stays at its default when the action has no argument. An object is tested first because
    // `value` then holds a RefBase, which none of the get_if tests match; a bool travels as 1 or
    // 0.
    CallArg arg;
    if (object_value)
        arg = CallArg(static_cast<const Object*>(object_value));
    else if (auto* b = std::get_if<bool>(&value))
        arg = CallArg(*b ? 1 : 0);
    else if (auto* i = std::get_if<int>(&value))
        arg = CallArg(*i);
    else if (auto* f = std::get_if<float>(&value))
        arg = CallArg(*f);
    else if (auto* s = std::get_if<std::string>(&value))
        arg = CallArg(*s);
    if (const MethodInfo* m = target->type().find_method(a.member)) {
        m->call(*target, arg);
        return true;
    }
    // A routine is only started here, through its Behaviour; true does not mean that it has
    // finished.
    if (auto* b = dynamic_cast<Behaviour*>(target); b && target->type().find_routine(a.member)) {
        b->start_routine(a.member, arg);
        return true;
    }
    error = target->type().name + " has no method " + short_quote(a.member);
    return false;
}

// Reads the field from the first live instance. With none active at the moment the result is null,
// so the watch still shows up in the report.
json watch_value(const Watch& w, const Scene& scene) {
    const Component* c = nullptr;
    if (!w.field->is_static) {
        c = first_live_instance(scene, *w.type);
        if (!c) return nullptr;
    }
    FieldValue v = w.field->get ? w.field->get(c) : FieldValue{};
    // An empty value means the field has no plain form to give; its show text is used instead,
    // which needs an instance and so is not available for a static field.
    if (std::holds_alternative<std::monostate>(v))
        return c && w.field->show ? json(w.field->show(*c)) : json(nullptr);
    return to_json(v);
}

// ---------------------------------------------------------------- playing

namespace {

// Runs the script's calls and sets at their times, in the input phase just after the input
// layer has applied the same frame's entries (so the two share one clock).
class ScriptActionSystem : public System {
  public:
    explicit ScriptActionSystem(Engine& engine) : engine_(engine) {}
    // Replaces whatever was playing: both lists are swapped, the position goes back to the first
    // action and the clock restarts now.
    void play(const Script& s) {
        actions_ = s.actions;
        watches_ = s.watches;
        next_ = 0;
        start_ = time::real_time();
    }
    void frame_begin() override {
        if (next_ >= actions_.size()) return;
        // Time since play began, taken at the start of this frame's step. With start 10.0, real
        // time 10.5 and a delta of 0.016, t is 0.484: an action at 0.48 runs, one at 0.49 waits.
        const double t = time::real_time() - time::unscaled_delta_time() - start_;
        // Relies on the actions being sorted by `at`, since the first one not yet due ends the
        // loop. Several can run in one frame. The small margin keeps rounding from pushing an
        // action to the next frame.
        while (next_ < actions_.size() && actions_[next_].at <= t + 1e-6) {
            // A copy, because check_action may write to it. The position moves on before the
            // action runs, so a failed one is reported once and not tried again.
            ScriptAction a = actions_[next_++];
            std::string err;
            const Scene& scene = engine_.active_scene();
            bool ok = true;
            if (!a.scene.empty()) {
                // Aimed at a later scene: checked now, in it.
                if (scene.name() != a.scene) {
                    err = "not in scene \"" + a.scene + "\" now";
                    ok = false;
                } else {
                    ok = check_action(a, scene, err);
                }
            }
            // A failed check skips run_action and leaves its reason in err for the warning.
            if (!ok || !run_action(a, scene, err))
                log::warning("timeline entry " + std::to_string(a.entry) + ": " +
                             (a.kind == ScriptAction::Kind::Set ? "set " : "call ") + a.describe() +
                             ": " + err);
        }
    }
    int order() const override { return -999; }  // after the input layer (-1000)
    const std::vector<Watch>& watches() const { return watches_; }

  private:
    // Held by reference, so the engine must outlive this system.
    Engine& engine_;
    std::vector<ScriptAction> actions_;
    std::vector<Watch> watches_;
    // Index of the first action not yet run; equal to the size once the script is done.
    std::size_t next_ = 0;
    // The real time at which play was called, the zero point for each action's `at`.
    double start_ = 0;
};

}  // namespace

// Both halves are started together, so input entries and actions count their times from the same
// moment.
void play_script(Engine& engine, const Script& script) {
    engine.system<Input>().play(script.timeline);
    engine.system<ScriptActionSystem>(engine).play(script);
}

// Reads the watched fields from the active scene at the time of the call and stores them under
// "watch". Without an engine, a played script or watches, the state is left as it is, with no
// empty "watch" key.
void add_watches(json& state) {
    Engine* e = Engine::current_or_null();
    const ScriptActionSystem* s = e ? e->find_system<ScriptActionSystem>() : nullptr;
    if (!s || s->watches().empty()) return;
    json w = json::object();
    for (const Watch& x : s->watches()) w[x.name] = watch_value(x, e->active_scene());
    state["watch"] = std::move(w);
}

}  // namespace engine::runtime

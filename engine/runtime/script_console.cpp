/*
 * Splits a console line into a "Type.member" target and the text behind it, then reads a field,
 * sets it or calls a method on the active scene. The type registry decides what the member is, and
 * for a set or a call the pieces are rebuilt as the JSON entry a timeline would hold. That entry
 * then goes through the script route in its fixed order: parse, check against the scene, run.
 * Errors come back as the reply text.
 */
#include "engine/runtime/script_console.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/runtime/script_actions.h"

namespace engine::runtime {

using nlohmann::json;

std::string console_command(const std::string& line) {
    auto trim = [](std::string s) {
        const auto a = s.find_first_not_of(" \t");
        const auto b = s.find_last_not_of(" \t");
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    };
    const std::string text = trim(line);
    if (text.empty()) return "";
    Engine* eng = Engine::current_or_null();
    if (!eng) return "no engine running";
    const Scene& scene = eng->active_scene();

    // "Type.member", then " = VALUE" (a set) or " ARG" (a call's argument).
    const auto eq = text.find('=');
    const auto space = text.find_first_of(" \t");
    // An '=' makes a set only if nothing but the target and blanks stands before it. In "T.f = 3"
    // the first non-blank after the space is the '=' itself, so it is a set; in "T.m a=b" that
    // position holds 'a', so the '=' belongs to the argument.
    const bool is_set = eq != std::string::npos &&
                        (space == std::string::npos || eq <= text.find_first_not_of(" \t", space));
    const std::string target = trim(text.substr(0, is_set ? eq : space));
    const std::string rest = is_set                       ? trim(text.substr(eq + 1))
                             : space == std::string::npos ? ""
                                                          : trim(text.substr(space));
    const auto dot = target.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == target.size())
        return "type Component.method [arg], Component.field or Component.field = value";
    const std::string type_name = target.substr(0, dot), member = target.substr(dot + 1);
    const TypeInfo* type = find_type(type_name);
    if (!type) return "no registered component " + short_quote(type_name);

    json value;
    if (!rest.empty()) {
        // Parsing without exceptions gives a discarded value on bad JSON, so 0.5 stays a number
        // while Player becomes the string "Player".
        value = json::parse(rest, nullptr, false);
        if (value.is_discarded()) value = rest;  // a bare word is a string
    }
    ScriptAction a;
    std::string err;
    Watch shown;
    std::string no_field;
    const bool is_field = parse_watch(target, shown, no_field);
    const bool is_method = type->find_method(member) || type->find_routine(member);
    // A name that is both a field and a method is called, unless an '=' was typed.
    if (is_set || (is_field && !is_method)) {
        if (!is_field) return type_name + " has no field " + short_quote(member);
        json entry = {{"component", type_name}, {"field", member}};
        if (!is_set) return target + " = " + watch_value(shown, scene).dump();
        entry["value"] = value;
        // The chain stops at the first step that fails, so err holds that step's message and
        // nothing runs unchecked.
        if (!parse_set(entry, a, err) || !check_action(a, scene, err) || !run_action(a, scene, err))
            return err;
        return target + " = " + watch_value(shown, scene).dump();
    }
    json entry = {{"component", type_name}, {"method", member}};
    if (!rest.empty()) entry["arg"] = value;
    if (!parse_call(entry, a, err) || !check_action(a, scene, err) || !run_action(a, scene, err))
        return err;
    return "called " + target + (rest.empty() ? "" : " " + value.dump());
}

}  // namespace engine::runtime

#include "engine/runtime/timeline.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/scene.h"

namespace engine::runtime {

namespace {

using nlohmann::json;

std::string known_list(const auto& names) {
    std::string s;
    for (const char* n : names) s += (s.empty() ? "" : ", ") + std::string(n);
    return s;
}

struct EntryParser {
    std::size_t number;  // from 1
    std::string& error;

    bool fail(const std::string& field, const std::string& what) {
        error = "timeline entry " + std::to_string(number) + ": field \"" + field + "\": " + what;
        return false;
    }

    bool buttons(const json& v, const std::string& field, std::uint32_t& bits) {
        if (!v.is_array()) return fail(field, "must be a list of button names");
        for (const json& b : v) {
            if (!b.is_string()) return fail(field, "must be a list of button names");
            int i = input::button_index(b.get<std::string>());
            if (i < 0)
                return fail(field, "unknown button \"" + b.get<std::string>() +
                                       "\" (known: " + known_list(input::kButtonNames) + ")");
            bits |= input::button_bit(i);
        }
        return true;
    }

    bool parse(const json& e, input::ScriptEntry& out) {
        if (!e.is_object()) {
            error = "timeline entry " + std::to_string(number) + ": must be an object";
            return false;
        }
        if (!e.contains("at")) return fail("at", "missing (seconds of run time)");
        for (const auto& [key, v] : e.items()) {
            if (key == "at") {
                if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0)
                    return fail(key, "must be a number of seconds, 0 or more");
                out.at = v.get<double>();
            } else if (key == "axes") {
                if (!v.is_object()) return fail(key, "must map axis names to numbers");
                for (const auto& [axis, value] : v.items()) {
                    int i = input::axis_index(axis);
                    if (i < 0)
                        return fail(key, "unknown axis \"" + axis +
                                             "\" (known: " + known_list(input::kAxisNames) + ")");
                    if (!value.is_number() || !std::isfinite(value.get<double>()))
                        return fail(key, "axis \"" + axis + "\" needs a number");
                    out.state.axes[i] = value.get<float>();
                }
            } else if (key == "held") {
                if (!buttons(v, key, out.state.held)) return false;
            } else if (key == "pressed") {
                if (!buttons(v, key, out.state.pressed)) return false;
            } else if (key == "sticks") {
                if (!v.is_object()) return fail(key, "must be {\"move\": bool, \"action\": bool}");
                for (const auto& [stick, value] : v.items()) {
                    if (stick != "move" && stick != "action")
                        return fail(key, "unknown stick \"" + stick + "\" (known: move, action)");
                    if (!value.is_boolean()) return fail(key, "stick \"" + stick + "\" needs true or false");
                    (stick == "move" ? out.state.move_stick : out.state.action_stick) = value.get<bool>();
                }
            } else if (key == "keys") {
                if (!v.is_array()) return fail(key, "must be a list of key codes");
                for (const json& k : v) {
                    if (!k.is_number_integer() || k.get<long long>() < 0 || k.get<long long>() > 0x7fffffff)
                        return fail(key, "must be a list of key codes (whole numbers, 99 is 'c')");
                    out.state.keys.push_back(k.get<int>());
                }
            } else if (key == "click") {
                auto one = [&](const json& c) {
                    if (!c.is_string() || c.get<std::string>().empty())
                        return fail(key, "must be a button object's name or a list of them");
                    out.state.clicks.push_back(c.get<std::string>());
                    return true;
                };
                if (v.is_array()) {
                    for (const json& c : v)
                        if (!one(c)) return false;
                } else if (!one(v)) {
                    return false;
                }
            } else {
                return fail(key, "unknown field (known: at, axes, held, pressed, sticks, keys, click)");
            }
        }
        return true;
    }
};

}  // namespace

bool parse_timeline(const json& doc, std::vector<input::ScriptEntry>& out, std::string& error) {
    out.clear();
    if (!doc.is_object() || !doc.contains("timeline") || !doc["timeline"].is_array()) {
        error = "expected an object {\"timeline\": [entry, ...]}";
        return false;
    }
    for (const auto& [key, v] : doc.items()) {
        if (key != "timeline") {
            error = "unknown top-level field \"" + key + "\" (known: timeline)";
            return false;
        }
    }
    double last = 0;
    std::size_t n = 0;
    for (const json& e : doc["timeline"]) {
        ++n;
        input::ScriptEntry entry;
        EntryParser p{n, error};
        if (!p.parse(e, entry)) return false;
        if (entry.at < last)
            return p.fail("at", "is " + std::to_string(entry.at) +
                                    ", before the previous entry's " + std::to_string(last));
        last = entry.at;
        out.push_back(std::move(entry));
    }
    return true;
}

bool load_timeline(const std::string& path, std::vector<input::ScriptEntry>& out,
                   std::string& error) {
    std::ifstream f(path);
    if (!f) {
        error = path + ": cannot open";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    json doc;
    try {
        doc = json::parse(ss.str());
    } catch (const json::parse_error& e) {
        error = path + ": not valid JSON: " + e.what();
        return false;
    }
    if (!parse_timeline(doc, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool check_clicks(const std::vector<input::ScriptEntry>& timeline, const Scene& scene,
                  std::string& error) {
    for (std::size_t i = 0; i < timeline.size(); ++i) {
        for (const std::string& name : timeline[i].state.clicks) {
            bool found = false;
            scene.for_each_object([&](const GameObject& go) {
                if (!go.is_template() && go.name() == name) found = true;
            });
            if (!found) {
                error = "timeline entry " + std::to_string(i + 1) + ": field \"click\": no object named \"" +
                        name + "\" in scene \"" + scene.name() + "\"";
                return false;
            }
        }
    }
    return true;
}

}  // namespace engine::runtime

/*
 * Reads a timeline file into a Script and checks what it names before it is played. load_script
 * bounds and parses the text, parse_script hands the JSON to parse_document, and one EntryParser
 * per entry sorts its fields into input state, sets and calls. Parsing knows the registry and the
 * scene names but not a live scene, so check_script comes after it, with the scene loaded. Each
 * step returns false at the first problem and leaves a message naming the entry or the path.
 */
#include "engine/runtime/timeline.h"

#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <fstream>

#include "engine/core/scene.h"

namespace engine::runtime {

namespace {

using nlohmann::json;

constexpr std::size_t kQuoteLimit = 40;  // bytes of a name echoed in a message

std::string known_list(const auto& names) {
    std::string s;
    for (const char* n : names) s += (s.empty() ? "" : ", ") + std::string(n);
    return s;
}

// A JSON integer in [0, INT_MAX].
bool key_code(const json& k, int& out) {
    if (!k.is_number_integer()) return false;
    // The range is tested in the type the number is stored in, before it is narrowed to int;
    // otherwise 4294967395, which is 2^32 + 99, would turn into key code 99.
    if (k.is_number_unsigned() ? k.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX)
                               : k.get<std::int64_t>() < 0 || k.get<std::int64_t>() > INT_MAX)
        return false;
    out = k.get<int>();
    return true;
}

// Working state for a single entry. error refers to the caller's string, so a message written here
// is already in place when parse returns false. Sets and calls are gathered apart, because
// parse_document puts the sets first.
struct EntryParser {
    std::size_t number;  // from 1
    std::string& error;
    bool sets_input = false;
    std::vector<ScriptAction> sets, calls;
    std::string scene;  // "scene": the entry aims at a later scene of the run

    std::string prefix() const { return "timeline entry " + std::to_string(number) + ": "; }
    // Always returns false, so that a check can report and leave in one return statement.
    bool fail(const std::string& field, const std::string& what) {
        error = prefix() + "field \"" + field + "\": " + what;
        return false;
    }

    bool buttons(const json& v, const std::string& field, std::uint32_t& bits) {
        if (!v.is_array()) return fail(field, "must be a list of button names");
        for (const json& b : v) {
            if (!b.is_string()) return fail(field, "must be a list of button names");
            int i = input::button_index(b.get<std::string>());
            if (i < 0)
                return fail(field, "unknown button " + short_quote(b.get<std::string>()) +
                                       " (known: " + known_list(input::kButtonNames) + ")");
            // Names are merged as bits, so their order and any repeats make no difference.
            bits |= input::button_bit(i);
        }
        return true;
    }

    // One call or set object, or a list of them.
    bool actions(const json& v, bool is_set, double at) {
        if (v.is_array() && v.empty())
            return fail(is_set ? "set" : "call", "an empty list does nothing");
        // A single object is wrapped into a list of one, so both forms share the loop below.
        const json list = v.is_array() ? v : json::array({v});
        for (const json& one : list) {
            ScriptAction a;
            a.at = at;
            a.entry = number;
            std::string what;
            if (!(is_set ? parse_set(one, a, what) : parse_call(one, a, what))) {
                error = prefix() + what;
                return false;
            }
            (is_set ? sets : calls).push_back(std::move(a));
        }
        return true;
    }

    // The time is read ahead of the other fields because actions() copies it into each call and
    // set it parses. A field that isn't known is an error, so a misspelt name can't pass silently.
    bool parse(const json& e, input::ScriptEntry& out) {
        if (!e.is_object()) {
            error = prefix() + "must be an object";
            return false;
        }
        if (!e.contains("at")) return fail("at", "missing (seconds of run time)");
        const json& at = e["at"];
        if (!at.is_number() || !std::isfinite(at.get<double>()) || at.get<double>() < 0)
            return fail("at", "must be a number of seconds, 0 or more");
        out.at = at.get<double>();
        for (const auto& [key, v] : e.items()) {
            // These fields describe input state, and one of them is enough to make the entry part
            // of the input timeline. "call", "set" and "scene" don't count.
            const bool input_field = key == "axes" || key == "held" || key == "pressed" ||
                                     key == "sticks" || key == "keys" || key == "click";
            sets_input = sets_input || input_field;
            if (key == "at") {
                continue;
            } else if (key == "axes") {
                if (!v.is_object()) return fail(key, "must map axis names to numbers");
                for (const auto& [axis, value] : v.items()) {
                    int i = input::axis_index(axis);
                    if (i < 0)
                        return fail(key, "unknown axis " + short_quote(axis) +
                                             " (known: " + known_list(input::kAxisNames) + ")");
                    // The value is checked as a double, before it is narrowed to the float that
                    // the state stores. Both ends of the range, -1000 and 1000, are accepted.
                    if (!value.is_number() || !std::isfinite(value.get<double>()) ||
                        std::fabs(value.get<double>()) > kMaxAxisValue)
                        return fail(key, "axis \"" + axis + "\" needs a number from -1000 to 1000");
                    out.state.axes[static_cast<std::size_t>(i)] = value.get<float>();
                }
            } else if (key == "held") {
                if (!buttons(v, key, out.state.held)) return false;
            } else if (key == "pressed") {
                if (!buttons(v, key, out.state.pressed)) return false;
            } else if (key == "sticks") {
                if (!v.is_object()) return fail(key, "must be {\"move\": bool, \"action\": bool}");
                for (const auto& [stick, value] : v.items()) {
                    if (stick != "move" && stick != "action")
                        return fail(
                            key, "unknown stick " + short_quote(stick) + " (known: move, action)");
                    if (!value.is_boolean())
                        return fail(key, "stick \"" + stick + "\" needs true or false");
                    (stick == "move" ? out.state.move_stick : out.state.action_stick) =
                        value.get<bool>();
                }
            } else if (key == "keys") {
                if (!v.is_array()) return fail(key, "must be a list of key codes");
                for (const json& k : v) {
                    int code = 0;
                    if (!key_code(k, code))
                        return fail(
                            key, "must be a list of key codes (whole numbers from 0, 99 is 'c')");
                    out.state.keys.push_back(code);
                }
            } else if (key == "click") {
                // Shared by the two forms of "click", a single name and a list. An empty name is
                // refused, since no button could be meant by it.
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
            } else if (key == "call" || key == "set") {
                if (!actions(v, key == "set", out.at)) return false;
            } else if (key == "scene") {
                if (!v.is_string() || !scenes::has_scene(v.get<std::string>()))
                    return fail(key, "must name a scene of the game");
                scene = v.get<std::string>();
            } else {
                return fail(key,
                            "unknown field (known: at, axes, held, pressed, sticks, keys, click, "
                            "call, set, scene)");
            }
        }
        // The scene is stamped on after the loop because the JSON library hands out keys in sorted
        // order: "call" is reached before "scene", when the name isn't known yet.
        for (auto* list : {&sets, &calls})
            for (ScriptAction& a : *list) a.scene = scene;
        // So {"at": 3} adds a default input state at 3 seconds, whereas an entry with calls alone
        // adds none to the input timeline.
        if (sets.empty() && calls.empty())
            sets_input = true;  // an empty entry lets go of everything
        return true;
    }
};

bool parse_document(const json& doc, Script& out, std::string& error) {
    // The contains test must stay ahead of doc["timeline"]: on a const JSON object, operator[]
    // with a missing key is undefined behaviour.
    if (!doc.is_object() || !doc.contains("timeline") || !doc["timeline"].is_array()) {
        error = "expected an object {\"timeline\": [entry, ...]}";
        return false;
    }
    for (const auto& [key, v] : doc.items()) {
        if (key == "timeline") continue;
        if (key != "watch") {
            error = "unknown top-level field " + short_quote(key) + " (known: timeline, watch)";
            return false;
        }
        if (!v.is_array()) {
            error = "field \"watch\": must be a list of \"Component.field\" names";
            return false;
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
            Watch w;
            std::string what;
            if (!parse_watch(v[i], w, what)) {
                error = "field \"watch\": item " + std::to_string(i + 1) + ": " + what;
                return false;
            }
            out.watches.push_back(std::move(w));
        }
    }
    double last = 0;
    std::size_t n = 0;
    for (const json& e : doc["timeline"]) {
        ++n;
        input::ScriptEntry entry;
        // The values are matched by position: number, error, sets_input, sets, calls, scene. A
        // member added to EntryParser in between shifts them.
        EntryParser p{n, error, false, {}, {}, {}};
        if (!p.parse(e, entry)) return false;
        // Equal times are allowed, and file order then decides. Times 1, 1, 0.5 fail at the third
        // entry.
        if (entry.at < last)
            return p.fail("at", "is " + std::to_string(entry.at) +
                                    ", before the previous entry's " + std::to_string(last));
        last = entry.at;
        // Within one entry the sets are placed ahead of the calls, whatever order the file has
        // them in. Across entries the list stays in time order, because the times have just been
        // checked.
        for (auto* list : {&p.sets, &p.calls})
            for (ScriptAction& a : *list) out.actions.push_back(std::move(a));
        if (p.sets_input) {
            // timeline, input_entries and input_scenes run in parallel, one item each per input
            // entry, so these pushes belong together. If entry 2 of three holds only a call,
            // input_entries becomes 1, 3, and messages can still give the number in the file.
            out.timeline.push_back(std::move(entry));
            out.input_entries.push_back(n);
            out.input_scenes.push_back(p.scene);
        }
    }
    return true;
}

// nlohmann's messages quote what they read, which may be huge: keep their head.
std::string short_message(const std::string& m) {
    constexpr std::size_t kMax = 160;
    return m.size() <= kMax ? m : m.substr(0, kMax) + "...";
}

}  // namespace

std::string short_quote(const std::string& s) {
    if (s.size() <= kQuoteLimit) return "\"" + s + "\"";
    std::size_t cut = kQuoteLimit;
    // s[cut] is the first byte to be dropped. If it is a UTF-8 continuation byte, the cut falls
    // inside a character and moves back to its first byte: a two-byte character at bytes 39 and 40
    // is dropped whole, leaving 39 bytes. The index is in range because the string is longer than
    // the limit.
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
        --cut;  // whole UTF-8 characters
    return "\"" + s.substr(0, cut) + "...\" (" + std::to_string(s.size()) + " bytes)";
}

bool parse_script(const json& doc, Script& out, std::string& error) {
    // Clears what an earlier parse left. After a failure out may hold the entries read before the
    // error, so use it only when this returns true.
    out = {};
    try {
        return parse_document(doc, out, error);
    } catch (const json::exception& e) {  // a value the checks above let through: still the file's
        error = "not a timeline: " + short_message(e.what());
        return false;
    }
}

// The input-only form: it runs the whole script parser, then refuses a document that has more than
// input. out is emptied first and is filled only on success.
bool parse_timeline(const json& doc, std::vector<input::ScriptEntry>& out, std::string& error) {
    Script s;
    out.clear();
    if (!parse_script(doc, s, error)) return false;
    if (!s.actions.empty() || !s.watches.empty()) {
        error = "has calls, sets or watches, which only a whole script plays";
        return false;
    }
    out = std::move(s.timeline);
    return true;
}

bool load_script(const std::string& path, Script& out, std::string& error) {
    struct stat st {};
    // Opening a directory as a stream can succeed on some systems and fail only at the first read,
    // so it is caught here with a clear message. If stat itself fails, the open below reports the
    // problem.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = path + ": is a directory, not a timeline file";
        return false;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot open";
        return false;
    }
    // Read in pieces up to the cap: the size of a pipe or a device is known only by reading.
    std::string text;
    char buf[64 * 1024];
    // Stops once the text has passed the cap, so at most one buffer more than the cap is held,
    // however long the source is. The last read usually comes up short, and gcount gives the bytes
    // that really arrived.
    while (f && text.size() <= kMaxTimelineBytes) {
        f.read(buf, sizeof buf);
        text.append(buf, static_cast<std::size_t>(f.gcount()));
    }
    if (text.size() > kMaxTimelineBytes) {
        error = path + ": larger than " + std::to_string(kMaxTimelineBytes >> 20) +
                " MB, too large for a timeline";
        return false;
    }
    // Tests bad() and not fail(), because reaching the end of the file sets the fail bit as well.
    if (f.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {  // syntax, and numbers beyond a double (1e400)
        error = path + ": not valid JSON: " + short_message(e.what());
        return false;
    }
    if (!parse_script(doc, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

namespace {
// numbers and scenes may be shorter than the timeline or empty. An entry without a scene is
// checked against this one, and an entry without a number is reported by its position from 1.
bool check_clicks(const std::vector<input::ScriptEntry>& timeline,
                  const std::vector<std::size_t>& numbers, const std::vector<std::string>& scenes,
                  const Scene& scene, std::string& error) {
    for (std::size_t i = 0; i < timeline.size(); ++i) {
        // An entry for a later scene: its buttons are looked for when it plays.
        if (i < scenes.size() && !scenes[i].empty() && scenes[i] != scene.name()) continue;
        for (const std::string& name : timeline[i].state.clicks) {
            // A template with the right name doesn't count; a button has to exist as an ordinary
            // object in the scene.
            bool found = false;
            scene.for_each_object([&](const GameObject& go) {
                if (!go.is_template() && go.name() == name) found = true;
            });
            if (!found) {
                const std::size_t n = i < numbers.size() ? numbers[i] : i + 1;
                error = "timeline entry " + std::to_string(n) +
                        ": field \"click\": no object named " + short_quote(name) + " in scene \"" +
                        scene.name() + "\"";
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool check_clicks(const std::vector<input::ScriptEntry>& timeline, const Scene& scene,
                  std::string& error) {
    // With both lists empty, each entry is checked against this scene and numbered by its place in
    // the timeline.
    return check_clicks(timeline, {}, {}, scene, error);
}

// script isn't const because check_action completes actions aimed at an object alone, whose value
// can be checked only once the component is found. Run this after parsing and before playing; on
// failure the actions ahead of the bad one have already been completed.
bool check_script(Script& script, const Scene& scene, std::string& error) {
    if (!check_clicks(script.timeline, script.input_entries, script.input_scenes, scene, error))
        return false;
    for (ScriptAction& a : script.actions) {
        if (!a.scene.empty() && a.scene != scene.name()) continue;  // checked when it runs
        std::string what;
        if (!check_action(a, scene, what)) {
            error = "timeline entry " + std::to_string(a.entry) + ": " + what;
            return false;
        }
    }
    return true;
}

}  // namespace engine::runtime

/*
 * Turns the command line into an Options record and builds the help text. parse_options reads the
 * words once, left to right: each is split into a name and an optional inline value, matched
 * against the known options, and its value is read through small local helpers. These put a
 * message in the result's error string, and the first one ends the pass. Rules that tie several
 * options together are checked only after the pass, so the order of options on the command line
 * does not matter.
 */
#include "engine/runtime/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/runtime/runtime.h"

namespace engine::runtime {

std::string usage() {
    const GameInfo& g = game_info();
    // run() refuses to start with neither --scene, --bench nor a registered default, hence
    // "required" for a game that has no default scene.
    const std::string scene_default =
        g.default_scene.empty() ? "required" : "default: \"" + g.default_scene + "\"";
    std::string text = "Usage: nimbus [options]\n\nRuns " + (g.title.empty() ? std::string("the game") : g.title) +
                       " in a window, or without one (--headless) for scripted runs and reports.\n\n";
    text += "  --headless            no window, null renderer and audio, fixed 1/60 s frames\n";
    text += "  --scene NAME          scene to start in (" + scene_default + ")\n";
    text += R"(  --seconds S           stop after S seconds of run time (headless default: 10)
  --frames N            stop after N frames
  --input FILE          scripted input timeline (JSON), played from the first frame
  --report FILE         write a run report (JSON) when the run ends
  --report-every S      add a state snapshot every S seconds to the report's "timeline"
  --data-dir DIR        folder for settings and records (default: the user's app folder;
                        a fresh temporary one, removed afterwards, for --bench)
  --seed N              seed of the shared random generator (default: 0)
  --quality Q           graphics quality level 0 to 3
  --screenshot FILE     save the frame shown at --at SECONDS as PNG (windowed only)
  --at SECONDS          run time of the screenshot
  --bench NAME          run a named benchmark scenario headless and write its report
                        (its timeline starts over while --seconds runs longer)
  --window WxH          window size in pixels (default: 1280x720)
  --fullscreen          fullscreen window
  --gles                use OpenGL ES 3.0 instead of OpenGL 3.3
  --ads SETTINGS        settings for the local ad backend, e.g. fill=1,latency=0.5,length=5
  --help                show this text

Exit status: 0 done, 1 the run failed (no display, data folder in use, report or screenshot
not written), 2 a bad option or input file, 130 / 143 ended by SIGINT / SIGTERM.
)";
    return text;
}

namespace {

// Accepts the text only if strtod consumes all of it: "5s" stops at the "s" and is refused. strtod
// also reads "inf", "nan" and overflowing input such as "1e999", which the finite test turns away.
// `out` is written even when the result is false, so callers must go by the return value.
bool parse_double(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// Short and exact enough for messages: 10, 0.5, 1e+07.
std::string number_text(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// from_chars skips no leading spaces and takes no plus sign, and comparing the end pointer refuses
// trailing text such as "12x". A number too large for long fails and leaves `out` as it was.
// Negative numbers pass, so each caller checks its own range.
bool parse_long(const std::string& s, long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

}  // namespace

// Options are filled in as they are met, so after an error the record is half done; check ok()
// before using it.
ParseResult parse_options(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    // Set when the option appears, because the rules after the loop ask whether it was given,
    // whatever its value.
    bool seconds_given = false, frames_given = false, at_given = false;

    for (std::size_t i = 0; i < args.size() && r.ok(); ++i) {
        std::string name = args[i], value;
        bool inline_value = false;
        if (name.rfind("--", 0) == 0) {
            // Only the first '=' splits, so a value may hold more of them: "--ads=fill=1,length=5"
            // gives the name "--ads" and the value "fill=1,length=5".
            auto eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                inline_value = true;
            }
        } else {
            r.error = "unexpected argument '" + name + "'";
            break;
        }
        // For options that are plain switches: "--gles=1" is an error instead of having its value
        // silently dropped.
        auto flag = [&]() {
            if (inline_value) r.error = name + " takes no value";
            return r.ok();
        };
        // Fetches the value into `value`, from after the '=' or from the next word. A next word
        // starting with "--" counts as another option, so "--scene --headless" reports a missing
        // name; such a value can still be passed with '='. A single dash is let through, which
        // lets "--seed -5" work.
        auto take = [&](const char* what) -> bool {
            if (!inline_value) {
                if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                    r.error = name + " needs " + what;
                    return false;
                }
                // Moves the loop's own index, so the value is not read again as an option.
                value = args[++i];
            }
            // Catches both "--scene=" and an empty quoted word. The rest of the program reads an
            // empty string in Options as "not given", so one must not come from here.
            if (value.empty()) {
                r.error = name + " needs " + what + ", not an empty value";
                return false;
            }
            return true;
        };
        // A number of seconds a run can reach: from `low` (0, or one frame's worth) up.
        auto seconds = [&](double& out, const char* what, double low) {
            if (!take(what)) return;
            // Text that is no number, a negative one, or zero where `low` is above zero gets the
            // "is not" message; a proper number outside the limits gets the range. With a `low` of
            // 0.01, "0" is not a positive number, while "0.005" is out of range.
            if (!parse_double(value, out) || out < 0 || (low > 0 && out == 0))
                r.error = name + ": '" + value + "' is not " + what;
            else if (out < low || out > kMaxRunSeconds)
                r.error = name + ": '" + value + "' is out of range (" + number_text(low) + " to " +
                          number_text(kMaxRunSeconds) + " seconds)";
        };

        if (name == "--help" || name == "-h") {
            if (flag()) o.help = true;
        } else if (name == "--headless") {
            if (flag()) o.headless = true;
        } else if (name == "--fullscreen") {
            if (flag()) o.fullscreen = true;
        } else if (name == "--gles") {
            if (flag()) o.gles = true;
        } else if (name == "--scene") {
            if (take("a scene name")) o.scene = value;
        } else if (name == "--seconds") {
            seconds(o.seconds, "a positive number of seconds", kMinRunSeconds);
            seconds_given = true;
        } else if (name == "--frames") {
            // When take() fails, the second branch is still tested; its r.ok() keeps the message
            // take() left from being replaced.
            if (take("a number of frames") && (!parse_long(value, o.frames) || o.frames <= 0))
                r.error = "--frames: '" + value + "' is not a positive whole number";
            else if (r.ok() && o.frames > kMaxRunFrames)
                r.error = "--frames: '" + value + "' is out of range (1 to " + std::to_string(kMaxRunFrames) + ")";
            frames_given = true;
        } else if (name == "--input") {
            if (take("a file name")) o.input_file = value;
        } else if (name == "--report") {
            if (take("a file name")) o.report_file = value;
        } else if (name == "--report-every") {
            seconds(o.report_every, "a positive number of seconds", kMinRunSeconds);
        } else if (name == "--data-dir") {
            if (take("a folder")) o.data_dir = value;
        } else if (name == "--seed") {
            long s = 0;
            // The bounds are those of a 32-bit int, so the narrowing below keeps every accepted
            // seed unchanged.
            if (take("a whole number") &&
                (!parse_long(value, s) || s < -2147483648L || s > 2147483647L))
                r.error = "--seed: '" + value + "' is not a whole number";
            o.seed = static_cast<int>(s);
            o.seed_set = true;
        } else if (name == "--quality") {
            long q = -1;
            if (take("a level from 0 to 3") && (!parse_long(value, q) || q < 0 || q > 3))
                r.error = "--quality: '" + value + "' is not a level from 0 to 3";
            o.quality = static_cast<int>(q);
        } else if (name == "--screenshot") {
            if (take("a file name")) o.screenshot_file = value;
        } else if (name == "--at") {
            // A lower limit of 0 makes "--at 0" valid: it captures the first frame.
            seconds(o.screenshot_at, "a number of seconds", 0);
            at_given = true;
        } else if (name == "--bench") {
            if (take("a scenario name")) o.bench = value;
        } else if (name == "--window") {
            if (take("a size like 1280x720")) {
                // Splits at the first 'x'; "1280x720x2" leaves "720x2" for the height, which
                // parse_long refuses. Each side must be from 64 to 16384.
                auto x = value.find('x');
                long w = 0, h = 0;
                if (x == std::string::npos || !parse_long(value.substr(0, x), w) ||
                    !parse_long(value.substr(x + 1), h) || w < 64 || h < 64 || w > 16384 ||
                    h > 16384)
                    r.error = "--window: '" + value + "' is not a size like 1280x720";
                o.width = static_cast<int>(w);
                o.height = static_cast<int>(h);
            }
        } else if (name == "--ads") {
            if (take("ad settings")) o.ads = value;
        } else {
            r.error = "unknown option '" + name + "'";
        }
    }
    // A request for help skips the combination rules, so "--help --at 5" still shows the text. A
    // malformed or unknown option wins over help, even when it comes after it.
    if (!r.ok() || o.help) return r;

    // One chain, so only the first broken rule is reported. A benchmark counts as headless for
    // --screenshot because run() forces it to be, and it satisfies --report-every because run()
    // gives it a report file when none is named. The frame limit is compared with --at at 60
    // frames a second: "--frames 60 --at 2" is refused, as 60 frames last about 1 second.
    if (seconds_given && frames_given) r.error = "give --seconds or --frames, not both";
    else if (!o.screenshot_file.empty() && !at_given) r.error = "--screenshot needs --at SECONDS";
    else if (at_given && o.screenshot_file.empty()) r.error = "--at needs --screenshot FILE";
    else if (!o.screenshot_file.empty() && (o.headless || !o.bench.empty()))
        r.error = "--screenshot needs a window (drop --headless or --bench)";
    else if (o.report_every > 0 && o.report_file.empty() && o.bench.empty())
        r.error = "--report-every needs --report FILE";
    else if (!o.bench.empty() && !o.scene.empty())
        r.error = "--bench picks its own scene; drop --scene";
    else if (at_given && seconds_given && o.screenshot_at > o.seconds)
        r.error = "--at " + number_text(o.screenshot_at) + " is after the run's end (--seconds " +
                  number_text(o.seconds) + ")";
    else if (at_given && frames_given && o.screenshot_at > static_cast<double>(o.frames) / 60.0)
        r.error = "--at " + number_text(o.screenshot_at) + " is after the run's end (--frames " +
                  std::to_string(o.frames) + " is about " + number_text(static_cast<double>(o.frames) / 60.0) +
                  " seconds at 60 frames a second)";
    return r;
}

}  // namespace engine::runtime

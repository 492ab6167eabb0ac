#pragma once
// The command line of the nimbus executable.
#include <string>
#include <vector>

namespace engine::runtime {

struct Options {
    bool help = false;
    bool headless = false;
    std::string scene;         // empty: the default scene
    double seconds = -1;       // run length; < 0 with frames < 0: unlimited windowed, 10 s headless
    long frames = -1;
    std::string input_file;    // scripted timeline (JSON)
    std::string report_file;   // run report (JSON)
    double report_every = 0;   // seconds between state snapshots in the report; 0 = none
    std::string data_dir;      // empty: SDL's pref path
    bool seed_set = false;
    int seed = 0;
    int quality = -1;          // 0 to 3; -1 keeps the engine default
    std::string screenshot_file;
    double screenshot_at = -1; // seconds of run time
    std::string bench;         // named benchmark scenario
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool gles = false;         // OpenGL ES 3.0 context instead of desktop GL 3.3
    std::string ads;           // settings text for the local ad backend (checked at start)
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
    bool ok() const { return error.empty(); }
};

// `args` excludes the program name. Options take their value as the next word or after '='.
ParseResult parse_options(const std::vector<std::string>& args);
std::string usage();

}  // namespace engine::runtime

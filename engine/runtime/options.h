#pragma once
// The command line of the nimbus executable.
#include <string>
#include <vector>

namespace engine::runtime {

// What a run can reach: at least one frame, at most about four months of run time (values
// beyond would overflow the frame count or round to no frame at all, so they are refused).
inline constexpr double kMinRunSeconds = 0.01;
inline constexpr double kMaxRunSeconds = 1e7;
inline constexpr long kMaxRunFrames = 600'000'000;  // kMaxRunSeconds at 60 frames a second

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

// `args` excludes the program name. Options take their value as the next word or after '=';
// an empty value is refused. Checks that need the file system (folders of output files, the
// data folder) happen when the run starts, still before its first frame.
ParseResult parse_options(const std::vector<std::string>& args);
// The help text, with the game's title and start scene as the app registered them.
std::string usage();

}  // namespace engine::runtime

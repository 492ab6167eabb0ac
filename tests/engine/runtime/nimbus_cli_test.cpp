// The nimbus executable as scripts and people use it: help, exit statuses with their
// messages, a report that is valid JSON, a screenshot under a display (Xvfb in the suite),
// and what happens between processes: the data folder's lock, signals, benchmark folders.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/run_program.h"
#include "support/temp_dir.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string output;  // stdout and stderr together
};

// `env` goes before the program (e.g. "env -u DISPLAY ").
Result nimbus(const std::string& args, const std::string& env = {}) {
    Result r;
    r.status = testsupport::run_program(env + "'" + NIMBUS_EXE + "' " + args, &r.output);
    return r;
}

struct Dir : testsupport::TempDir {
    Dir() : TempDir("cli") {}
};

bool has_display() { return std::getenv("DISPLAY") && *std::getenv("DISPLAY"); }

std::string read_file(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

nlohmann::json read_json(const std::string& path) {
    std::ifstream f(path);
    return nlohmann::json::parse(f, nullptr, false);
}

// A nimbus running beside the test, its output (stdout and stderr) going to a file.
struct Spawned {
    pid_t pid = -1;
    std::string output_file;

    Spawned(const std::vector<std::string>& args, const std::string& output) : output_file(output) {
        std::vector<char*> argv{const_cast<char*>(NIMBUS_EXE)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        if (posix_spawn(&pid, NIMBUS_EXE, &fa, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~Spawned() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // The exit status; -1 when it ended by a signal.
    int wait() {
        int st = 0;
        waitpid(pid, &st, 0);
        pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::string output() const { return read_file(output_file); }
};

// Waits until some process holds the flock of `folder`'s lock file (as /proc/locks lists it),
// without taking it: that process is past its start-up checks and its signal handlers are in.
bool wait_for_lock(const fs::path& folder) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up) {
        struct stat st {};
        if (::stat((folder / ".lock").c_str(), &st) == 0) {
            std::ifstream locks("/proc/locks");
            std::string line;
            const std::string inode = ":" + std::to_string(st.st_ino) + " ";
            while (std::getline(locks, line))
                if (line.find("FLOCK") != std::string::npos && line.find(inode) != std::string::npos) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

TEST(NimbusCli, HelpListsEveryOption) {
    Result r = nimbus("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* opt : {"--headless", "--scene", "--seconds", "--frames", "--input", "--report",
                            "--report-every", "--data-dir", "--seed", "--quality", "--screenshot", "--at",
                            "--bench", "--window", "--fullscreen", "--gles", "--ads", "--help"})
        EXPECT_NE(r.output.find(opt), std::string::npos) << opt;
}

TEST(NimbusCli, BadOptionExitsTwoWithTheFaultAndTheUsage) {
    Result r = nimbus("--headless --quality 9");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("nimbus: --quality: '9' is not a level from 0 to 3"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Usage: nimbus"), std::string::npos);
    EXPECT_EQ(nimbus("--teleport").status, 2);
    Result ads = nimbus("--headless --frames 2 --ads fill=lots");
    EXPECT_EQ(ads.status, 2);
    EXPECT_NE(ads.output.find("--ads"), std::string::npos) << ads.output;
}

// Everything the run could only find out late is refused before its first frame: status 2, a
// message, no summary of a run and no report.
struct RefusedCase {
    std::string args;  // "{dir}" is a fresh folder, "{input}" a timeline file in it
    std::string message;
};

class RefusedBeforeTheFirstFrame : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedBeforeTheFirstFrame, ExitsTwoWithTheFault) {
    Dir d;
    const std::string input = d.file("t.json", R"({"timeline": [{"at": 0}]})");
    auto fill = [&](std::string text) {
        for (auto [key, value] : {std::pair<std::string, std::string>{"{dir}", d.path.string()}, {"{input}", input}})
            for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
                text.replace(at, key.size(), value);
        return text;
    };
    Result r = nimbus(fill(GetParam().args));
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(fill(GetParam().message)), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("frames,"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(d.path / "r.json"));
    EXPECT_EQ(read_file(input), R"({"timeline": [{"at": 0}]})");
}

INSTANTIATE_TEST_SUITE_P(
    Options, RefusedBeforeTheFirstFrame,
    ::testing::Values(
        RefusedCase{"--headless --seconds 1e18", "--seconds: '1e18' is out of range"},
        RefusedCase{"--headless --seconds 1e300", "--seconds: '1e300' is out of range"},
        RefusedCase{"--headless --seconds 1e-300", "--seconds: '1e-300' is out of range"},
        RefusedCase{"--scene demo --seconds 2 --screenshot '{dir}/s.png' --at 3",
                    "--at 3 is after the run's end (--seconds 2)"},
        RefusedCase{"--headless --frames 5 --report '{dir}/missing/r.json' --data-dir '{dir}'",
                    "--report: the folder '{dir}/missing' does not exist"},
        RefusedCase{"--headless --frames 5 --report '{input}/r.json' --data-dir '{dir}'",
                    "--report: '{input}' is not a folder"},
        RefusedCase{"--headless --frames 5 --report /proc/r.json --data-dir '{dir}'",
                    "--report: cannot write '/proc/r.json'"},
        RefusedCase{"--headless --frames 5 --report '{dir}' --data-dir '{dir}'", "--report: '{dir}' is a folder"},
        RefusedCase{"--scene demo --seconds 2 --screenshot '{dir}/missing/s.png' --at 1 --data-dir '{dir}'",
                    "--screenshot: the folder '{dir}/missing' does not exist"},
        RefusedCase{"--headless --frames 5 --input '{input}' --report '{input}' --data-dir '{dir}'",
                    "--report '{input}' names the input file"},
        RefusedCase{"--headless --frames 5 --data-dir ''", "--data-dir needs a folder, not an empty value"},
        RefusedCase{"--headless --frames 5 --data-dir=", "--data-dir needs a folder, not an empty value"},
        RefusedCase{"--headless --frames 5 --input=", "--input needs a file name, not an empty value"},
        RefusedCase{"--headless --frames 5 --report=", "--report needs a file name, not an empty value"},
        RefusedCase{"--headless --frames 5 --data-dir '{input}'", "--data-dir: '{input}' is not a folder"},
        RefusedCase{"--headless --scene nowhere --data-dir '{dir}'", "no scene named \"nowhere\" (known: Menu, demo, first)"}));

TEST(NimbusCli, MalformedTimelineExitsTwoNamingEntryAndField) {
    Dir d;
    const std::string t = d.file("t.json", R"({"timeline": [{"at": 0}, {"at": 0.5, "axes": {"Sideways": 1}}]})");
    const std::string report = d.file("r.json");
    Result r = nimbus("--headless --input '" + t + "' --report '" + report + "' --data-dir '" + d.path.string() + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("timeline entry 2: field \"axes\": unknown axis \"Sideways\""), std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(report));
    // Faults of the file that the JSON reader itself meets are status 2 too, never an abort.
    const std::pair<std::string, const char*> files[] = {
        {d.file("huge.json", R"({"timeline": [{"at": 1e400}]})"), "number overflow"},
        {d.file("digits.json", "{\"timeline\": [{\"at\": " + std::string(400, '9') + "}]}"), "number overflow"},
        {d.path.string(), "is a directory"},
    };
    for (const auto& [file, message] : files) {
        Result bad = nimbus("--headless --input '" + file + "' --data-dir '" + d.path.string() + "'");
        EXPECT_EQ(bad.status, 2) << file;
        EXPECT_NE(bad.output.find(message), std::string::npos) << bad.output.substr(0, 500);
    }
}

TEST(NimbusCli, HeadlessReportIsValidJsonWithItsFields) {
    Dir d;
    const std::string report = d.file("r.json");
    Result r = nimbus("--headless --frames 30 --seed 5 --report '" + report + "' --data-dir '" +
                      d.path.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("report written to"), std::string::npos);
    std::ifstream f(report);
    nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    for (const char* k : {"frames", "simulated_seconds", "wall_seconds", "load_ms", "frame_ms", "phase_ms",
                          "peak_rss_mb", "seed", "scene"})
        EXPECT_TRUE(j["run"].contains(k)) << k;
    EXPECT_EQ(j["run"]["frames"], 30);
    EXPECT_EQ(j["run"]["seed"], 5);
    EXPECT_TRUE(j["log"].is_array());
    EXPECT_TRUE(j["state"].is_object());
}

// Over the real city: a script reaches the hero's registered method and a shared static by
// name, and every snapshot carries the watched values and the camera.
TEST(NimbusCli, ScriptedCallsAndSetsReachTheCityAndWatchesReportThem) {
    Dir d;
    const std::string t = d.file("t.json", R"({
      "watch": ["Player_Tps_Controller.isflying", "Pause_functionality.pause", "Player_Tps_Controller.tps_controller"],
      "timeline": [
        {"at": 0.5, "call": {"component": "Player_Tps_Controller", "method": "fly_click"}},
        {"at": 1.5, "set": {"component": "Pause_functionality", "field": "pause", "value": true}}]})");
    const std::string report = d.file("r.json");
    Result r = nimbus("--headless --scene first --seconds 2 --report-every 1 --input '" + t + "' --report '" + report +
                      "' --data-dir '" + d.path.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream f(report);
    const nlohmann::json j = nlohmann::json::parse(f);
    const nlohmann::json& first = j.at("timeline").at(0).at("state");
    EXPECT_EQ(first["watch"]["Player_Tps_Controller.isflying"], true);
    EXPECT_EQ(first["watch"]["Pause_functionality.pause"], false);
    EXPECT_EQ(first["watch"]["Player_Tps_Controller.tps_controller"], "Player");
    const nlohmann::json& last = j.at("state");
    EXPECT_EQ(last["watch"]["Pause_functionality.pause"], true);
    EXPECT_EQ(last["hero"]["flags"]["pause"], true);
    ASSERT_EQ(last["camera"]["position"].size(), 3u);
    EXPECT_GT(last["camera"]["fov"].get<double>(), 10.0);

    const std::string bad = d.file("bad.json", R"({"timeline": [{"at": 1, "call": {"component": "Player_Tps_Controller", "method": "fly"}}]})");
    Result refused = nimbus("--headless --scene first --input '" + bad + "' --data-dir '" + d.path.string() + "'");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.output.find("timeline entry 1: field \"call.method\": Player_Tps_Controller has no method \"fly\""),
              std::string::npos)
        << refused.output;
}

// The screenshot is the presented frame: the sky at the top, the button (clicked by the
// timeline before the shot) at the top centre with its label drawn in light pixels.
TEST(NimbusCli, ScreenshotUnderADisplayIsTheFrameShown) {
    if (!has_display()) {
        if (std::getenv("NIMBUS_REQUIRE_DISPLAY")) FAIL() << "no display, but the suite requires one";
        GTEST_SKIP() << "no display";
    }
    Dir d;
    const std::string t = d.file("t.json", R"({"timeline": [{"at": 0.2, "click": "DemoButton"}]})");
    const std::string png = d.file("shot.png");
    Result r = nimbus("--scene demo --seconds 1.2 --window 640x360 --input '" + t + "' --screenshot '" + png +
                      "' --at 1 --data-dir '" + d.path.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    auto at = [&](int x, int y_from_top) { return px + 3 * (y_from_top * w + x); };
    // Sky (the camera's clear colour, light blue) in the top-left corner.
    const unsigned char* sky = at(5, 5);
    EXPECT_GT(sky[2], sky[0]);
    EXPECT_GT(sky[2], 180);
    // The button panel (dark blue-grey) near the top centre, and its text in light pixels.
    int dark = 0, light = 0;
    for (int y = 16; y < 44; ++y)
        for (int x = 270; x < 370; ++x) {
            const unsigned char* p = at(x, y);
            if (p[0] < 90 && p[1] < 100 && p[2] < 130) ++dark;
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++light;
        }
    EXPECT_GT(dark, 500);
    EXPECT_GT(light, 20);
    stbi_image_free(px);
    EXPECT_NE(r.output.find("demo: button clicked (1)"), std::string::npos);
}

// A windowed run with no display says so and points at --headless, instead of drawing into a
// surface nobody sees (for ever, without --seconds).
TEST(NimbusCli, WindowWithoutADisplayExitsOne) {
    Dir d;
    Result r = nimbus("--scene demo --frames 5 --data-dir '" + d.path.string() + "'",
                      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("use --headless"), std::string::npos) << r.output;
}

// One data folder, one game: a second instance names the folder and exits 1; the first runs
// on untouched. Without --report the first keeps no frame times.
TEST(NimbusCli, SecondInstanceOnOneDataFolderExitsOne) {
    Dir d;
    const fs::path data = d.path / "data";
    Spawned first({"--headless", "--scene", "demo", "--seconds", "1e6", "--data-dir", data.string()}, d.file("first.txt"));
    ASSERT_TRUE(wait_for_lock(data)) << first.output();
    Result second = nimbus("--headless --scene demo --frames 5 --data-dir '" + data.string() + "'");
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_NE(second.output.find("the data folder " + fs::weakly_canonical(data).string() + " is in use"),
              std::string::npos)
        << second.output;
    ::kill(first.pid, SIGTERM);
    EXPECT_EQ(first.wait(), 143) << first.output();
    EXPECT_NE(first.output().find("frame times are kept only for --report"), std::string::npos) << first.output();
    EXPECT_EQ(first.output().find("frame p50"), std::string::npos) << first.output();
    // Free again once the first has gone.
    EXPECT_EQ(nimbus("--headless --scene demo --frames 5 --data-dir '" + data.string() + "'").status, 0);
}

// SIGINT and SIGTERM end the run at a frame boundary: the report is written, marked as
// interrupted, and the status is the conventional one.
TEST(NimbusCli, SignalsEndTheRunWithItsReport) {
    for (auto [sig, status, name] : {std::tuple{SIGINT, 130, "SIGINT"}, std::tuple{SIGTERM, 143, "SIGTERM"}}) {
        Dir d;
        const fs::path data = d.path / "data";
        const std::string report = d.file("r.json");
        Spawned run({"--headless", "--scene", "demo", "--seconds", "1e6", "--report", report, "--data-dir", data.string()},
                    d.file("out.txt"));
        ASSERT_TRUE(wait_for_lock(data)) << run.output();
        ::kill(run.pid, sig);
        EXPECT_EQ(run.wait(), status) << name << ": " << run.output();
        EXPECT_NE(run.output().find(std::string("interrupted by ") + name), std::string::npos) << run.output();
        const nlohmann::json j = read_json(report);
        ASSERT_FALSE(j.is_discarded()) << name;
        EXPECT_EQ(j["run"]["interrupted"], true) << name;
        EXPECT_EQ(j["run"]["signal"], name);
        EXPECT_TRUE(j["state"].contains("demo")) << name;
    }
}

// Benchmarks never use the player's folder: each runs on a fresh temporary one, removed after
// it, so two in a row start from the same money.
TEST(NimbusCli, BenchmarksKeepOffThePlayersDataFolder) {
    Dir d;
    const fs::path home = d.path / "home";
    fs::create_directories(home);
    const std::string env = "env HOME='" + home.string() + "' XDG_DATA_HOME='" + (home / "data").string() + "' ";
    nlohmann::json runs[2];
    for (int i = 0; i < 2; ++i) {
        const std::string report = d.file("bench" + std::to_string(i) + ".json");
        Result r = nimbus("--bench first_run_fly --frames 3 --report '" + report + "'", env);
        ASSERT_EQ(r.status, 0) << r.output;
        runs[i] = read_json(report);
        const std::string folder = runs[i]["run"]["data_folder"];
        EXPECT_FALSE(fs::exists(folder)) << folder;
    }
    EXPECT_EQ(runs[0]["state"]["hero"]["money"], runs[1]["state"]["hero"]["money"]);
    EXPECT_FALSE(fs::exists(home / "data")) << "the platform data folder was made";
}

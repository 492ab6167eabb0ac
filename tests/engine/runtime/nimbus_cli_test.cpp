// The nimbus executable as scripts and people use it: help, exit statuses with their
// messages, a report that is valid JSON, and a screenshot under a display (Xvfb in the suite).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string output;  // stdout and stderr together
};

Result nimbus(const std::string& args) {
    Result r;
    const std::string cmd = std::string("'") + NIMBUS_EXE + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

struct Dir : testsupport::TempDir {
    Dir() : TempDir("cli") {}
};

bool has_display() { return std::getenv("DISPLAY") && *std::getenv("DISPLAY"); }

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

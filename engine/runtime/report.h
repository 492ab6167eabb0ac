#pragma once
// Run reports: frame timings gathered per frame, then written as JSON with the debug log and
// the game's state snapshot. The layout:
//   run:      frames, simulated_seconds (run time), game_seconds (scaled), wall_seconds,
//             load_ms (scene load start to the end of its first frame),
//             frame_ms {p50, p95, p99, max}, phase_ms {physics, animation, logic, render}
//             each {p50, p99}, peak_rss_mb, seed, scene, mode ("headless" / "windowed"),
//             data_folder, interrupted (true when a signal ended the run, with "signal":
//             "SIGINT" / "SIGTERM"), and bench (the scenario name) for benchmark runs
//   log:      the debug log's lines, oldest first; warnings start with "warning: "
//   state:    state_snapshot() at the end of the run
//   timeline: with --report-every only: [{t, frame, peak_rss_mb, frame_ms {p99, max}, state}, ...],
//             frame_ms over the frames since the snapshot before (what a soak compares)
// Percentiles are nearest-rank over every frame after the first (the first is in load_ms;
// a run of one frame reports that frame), exact to 1 µs below 100 ms (see histogram.h).
// The recorder's memory does not grow with the number of frames.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/runtime/histogram.h"

namespace engine::runtime {

class RunRecorder {
public:
    // frame_ms is the whole frame's work (events, engine frame, present), without pacing.
    void add_frame(double frame_ms, const FrameStats& phases);
    void add_snapshot(double run_seconds, std::uint64_t frame, nlohmann::json state);
    std::uint64_t frames() const { return frames_; }
    // Bytes held for the frame timings (not the snapshots, which --report-every asks for).
    std::size_t memory_bytes() const;

    double load_ms = 0;
    double simulated_seconds = 0;
    double wall_seconds = 0;
    std::string scene, mode = "headless", bench, data_folder;
    int seed = 0;
    std::string signal;  // the signal that ended the run; empty when it ran to its end

    nlohmann::json to_json() const;

private:
    struct Phases {
        TimeHistogram frame, physics, animation, logic, render;
    };
    std::uint64_t frames_ = 0;
    double first_frame_ms_ = 0;
    FrameStats first_phases_;
    Phases phases_;
    TimeHistogram since_snapshot_;
    nlohmann::json snapshots_ = nlohmann::json::array();
};

// Peak resident memory of this process so far, in MiB.
double peak_rss_mb();
// Writes JSON to a file (pretty, 2 spaces); false and a message on failure.
bool write_json(const std::string& path, const nlohmann::json& doc, std::string& error);

}  // namespace engine::runtime

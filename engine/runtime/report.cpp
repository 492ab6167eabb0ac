/*
 * Gathers frame timings into histograms while a run goes on and turns them into the JSON report.
 * Frames are added one by one, and each snapshot summarises the frames since the one before, then
 * empties that interval's histogram. The caller fills in the public fields, such as the load and
 * wall times, before to_json, which also reads the game clock, the log and the game's state at
 * that moment.
 */
#include "engine/runtime/report.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/runtime/runtime.h"

namespace engine::runtime {

// A high-water mark that does not fall when memory is released; 0 means the query failed. 204800
// kilobytes give 200.
double peak_rss_mb() {
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) != 0) return 0;
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void RunRecorder::add_frame(double frame_ms, const FrameStats& ph) {
    if (frames_++ == 0) {
        // The first frame is part of the load.
        first_frame_ms_ = frame_ms;
        // Kept aside for a run that ends after this frame, when the histograms are still empty.
        first_phases_ = ph;
        return;
    }
    phases_.frame.add(frame_ms);
    // The same time goes into two histograms: one for the whole run, one that add_snapshot
    // empties.
    since_snapshot_.add(frame_ms);
    phases_.physics.add(ph.physics_ms);
    phases_.animation.add(ph.animation_ms);
    phases_.logic.add(ph.logic_ms);
    phases_.render.add(ph.render_ms);
}

// A histogram added to the recorder needs its own term here, or its storage goes uncounted.
std::size_t RunRecorder::memory_bytes() const {
    const Phases& p = phases_;
    return sizeof(*this) + p.frame.memory_bytes() + p.physics.memory_bytes() + p.animation.memory_bytes() +
           p.logic.memory_bytes() + p.render.memory_bytes() + since_snapshot_.memory_bytes();
}

void RunRecorder::add_snapshot(double t, std::uint64_t frame, nlohmann::json state) {
    auto r3 = [](double v) { return std::round(v * 1000.0) / 1000.0; };
    snapshots_.push_back({{"t", t},
                          {"frame", frame},
                          {"peak_rss_mb", r3(peak_rss_mb())},
                          {"frame_ms", {{"p99", r3(since_snapshot_.percentile(99))}, {"max", r3(since_snapshot_.max())}}},
                          {"state", std::move(state)}});
    // Must follow the reads above. A slow frame thus shows in one timeline entry only, while the
    // whole-run figures keep it.
    since_snapshot_.clear();
}

nlohmann::json RunRecorder::to_json() const {
    using nlohmann::json;
    // Rounded to microseconds: the report is for people and scripts, not bit patterns.
    auto r3 = [](double v) { return std::round(v * 1000.0) / 1000.0; };
    // With a single frame, its own time stands in for every percentile and the maximum.
    const bool one = frames_ == 1;
    auto pct = [&](const TimeHistogram& h, double first, double p) { return r3(one ? first : h.percentile(p)); };
    auto phase = [&](const TimeHistogram& h, double first) {
        return json{{"p50", pct(h, first, 50)}, {"p99", pct(h, first, 99)}};
    };
    const Phases& ph = phases_;
    json run = {
        {"frames", frames_},
        {"simulated_seconds", r3(simulated_seconds)},
        {"game_seconds", r3(time::game_time())},
        {"wall_seconds", r3(wall_seconds)},
        {"load_ms", r3(load_ms)},
        {"frame_ms",
         {{"p50", pct(ph.frame, first_frame_ms_, 50)},
          {"p95", pct(ph.frame, first_frame_ms_, 95)},
          {"p99", pct(ph.frame, first_frame_ms_, 99)},
          {"max", r3(one ? first_frame_ms_ : ph.frame.max())}}},
        {"phase_ms",
         {{"physics", phase(ph.physics, first_phases_.physics_ms)},
          {"animation", phase(ph.animation, first_phases_.animation_ms)},
          {"logic", phase(ph.logic, first_phases_.logic_ms)},
          {"render", phase(ph.render, first_phases_.render_ms)}}},
        {"peak_rss_mb", r3(peak_rss_mb())},
        {"seed", seed},
        {"scene", scene},
        {"mode", mode},
        {"data_folder", data_folder},
        {"interrupted", !signal.empty()},
    };
    if (!signal.empty()) run["signal"] = signal;
    if (!bench.empty()) run["bench"] = bench;
    json lines = json::array();
    for (const log::Line& l : log::lines()) lines.push_back(l.warning ? "warning: " + l.text : l.text);
    json doc = {{"run", run}, {"log", lines}, {"state", state_snapshot()}};
    // A run that ends before its first snapshot is due has no "timeline" key, even with
    // --report-every.
    if (!snapshots_.empty()) doc["timeline"] = snapshots_;
    return doc;
}

// Opening truncates, so the file's old content is gone even if the write then fails.
bool write_json(const std::string& path, const nlohmann::json& doc, std::string& error) {
    std::ofstream f(path, std::ios::trunc);
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    // Invalid UTF-8 in a log line or path becomes the replacement character; by default dump()
    // would throw.
    f << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Closing flushes the buffer, so an error such as a full disk may appear only now; the stream
    // is tested after it.
    f.close();
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace engine::runtime

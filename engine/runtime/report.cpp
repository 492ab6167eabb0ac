#include "engine/runtime/report.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/runtime/runtime.h"

namespace engine::runtime {

double percentile(std::vector<double> s, double p) {
    if (s.empty()) return 0;
    std::sort(s.begin(), s.end());
    const double rank = std::ceil(p / 100.0 * static_cast<double>(s.size()));
    const std::size_t i = rank < 1 ? 0 : static_cast<std::size_t>(rank) - 1;
    return s[std::min(i, s.size() - 1)];
}

double peak_rss_mb() {
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) != 0) return 0;
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void RunRecorder::add_frame(double frame_ms, const FrameStats& ph) {
    frame_ms_.push_back(frame_ms);
    physics_.push_back(ph.physics_ms);
    animation_.push_back(ph.animation_ms);
    logic_.push_back(ph.logic_ms);
    render_.push_back(ph.render_ms);
}

void RunRecorder::add_snapshot(double t, std::uint64_t frame, nlohmann::json state) {
    snapshots_.push_back({{"t", t}, {"frame", frame}, {"state", std::move(state)}});
}

nlohmann::json RunRecorder::to_json() const {
    using nlohmann::json;
    // Rounded to microseconds: the report is for people and scripts, not bit patterns.
    auto r3 = [](double v) { return std::round(v * 1000.0) / 1000.0; };
    auto phase = [&](const std::vector<double>& v) {
        return json{{"p50", r3(percentile(v, 50))}, {"p99", r3(percentile(v, 99))}};
    };
    // The first frame is part of the load.
    auto tail = [](const std::vector<double>& v) {
        return v.size() > 1 ? std::vector<double>(v.begin() + 1, v.end()) : v;
    };
    const auto f = tail(frame_ms_);
    json run = {
        {"frames", frame_ms_.size()},
        {"simulated_seconds", r3(simulated_seconds)},
        {"game_seconds", r3(time::game_time())},
        {"wall_seconds", r3(wall_seconds)},
        {"load_ms", r3(load_ms)},
        {"frame_ms",
         {{"p50", r3(percentile(f, 50))},
          {"p95", r3(percentile(f, 95))},
          {"p99", r3(percentile(f, 99))},
          {"max", r3(f.empty() ? 0.0 : *std::max_element(f.begin(), f.end()))}}},
        {"phase_ms",
         {{"physics", phase(tail(physics_))},
          {"animation", phase(tail(animation_))},
          {"logic", phase(tail(logic_))},
          {"render", phase(tail(render_))}}},
        {"peak_rss_mb", r3(peak_rss_mb())},
        {"seed", seed},
        {"scene", scene},
        {"mode", mode},
    };
    if (!bench.empty()) run["bench"] = bench;
    json lines = json::array();
    for (const log::Line& l : log::lines()) lines.push_back(l.warning ? "warning: " + l.text : l.text);
    json doc = {{"run", run}, {"log", lines}, {"state", state_snapshot()}};
    if (!snapshots_.empty()) doc["timeline"] = snapshots_;
    return doc;
}

bool write_json(const std::string& path, const nlohmann::json& doc, std::string& error) {
    std::ofstream f(path, std::ios::trunc);
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    f << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    f.close();
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace engine::runtime

#pragma once
// Frame times of a run in fixed bins, so a run's memory does not grow with its length: 1 µs
// wide below 100 ms, 1 ms wide from there to 60 s, and one last bin for anything longer. The
// bins are made as far as the longest time seen needs, never beyond those bounds (about
// 640 KB at most). Percentiles are nearest-rank and exact to the width of the bin they fall
// in: the bin's upper edge is reported, never more than the largest time seen.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::runtime {

class TimeHistogram {
public:
    static constexpr double kFineWidthMs = 0.001;
    static constexpr double kFineLimitMs = 100.0;
    static constexpr double kCoarseWidthMs = 1.0;
    static constexpr double kCoarseLimitMs = 60000.0;

    void add(double ms);
    std::uint64_t count() const { return count_; }
    double max() const { return max_; }
    // p in [0, 100]; 0 when empty.
    double percentile(double p) const;
    // Empty again; the bins are kept, so a histogram cleared over and over allocates nothing.
    void clear();
    std::size_t memory_bytes() const { return bins_.capacity() * sizeof(bins_[0]); }

private:
    static std::size_t bin_of(double ms);
    static double upper_edge(std::size_t bin);

    std::vector<std::uint32_t> bins_;
    std::uint64_t count_ = 0;
    double max_ = 0;
};

}  // namespace engine::runtime

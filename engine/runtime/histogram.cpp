#include "engine/runtime/histogram.h"

#include <algorithm>
#include <cmath>

namespace engine::runtime {

namespace {
constexpr std::size_t kFineBins = 100000;   // kFineLimitMs / kFineWidthMs
constexpr std::size_t kCoarseBins = 59900;  // (kCoarseLimitMs - kFineLimitMs) / kCoarseWidthMs
constexpr std::size_t kBins = kFineBins + kCoarseBins + 1;
}  // namespace

std::size_t TimeHistogram::bin_of(double ms) {
    // Whole microseconds, so a time on a bin edge lands in the bin it starts.
    const double us = std::floor(ms * 1000.0 + 1e-6);
    if (us < static_cast<double>(kFineBins)) return static_cast<std::size_t>(us);
    const double coarse = std::floor((ms - kFineLimitMs) / kCoarseWidthMs + 1e-9);
    if (coarse < static_cast<double>(kCoarseBins)) return kFineBins + static_cast<std::size_t>(coarse);
    return kBins - 1;
}

double TimeHistogram::upper_edge(std::size_t bin) {
    if (bin < kFineBins) return static_cast<double>(bin + 1) * kFineWidthMs;
    if (bin < kFineBins + kCoarseBins) return kFineLimitMs + static_cast<double>(bin - kFineBins + 1) * kCoarseWidthMs;
    return HUGE_VAL;  // the last bin's samples count as the largest time seen
}

void TimeHistogram::add(double ms) {
    if (!(ms > 0)) ms = 0;  // negative and NaN times count as nothing
    const std::size_t b = bin_of(ms);
    if (b >= bins_.size()) {
        // Grow in steps, so the bins are made a few times at most.
        std::size_t n = std::max<std::size_t>(b + 1, std::min(kBins, bins_.size() * 2));
        bins_.reserve(std::min(kBins, std::max<std::size_t>(n, 4096)));
        bins_.resize(n, 0);
    }
    if (bins_[b] != UINT32_MAX) ++bins_[b];
    ++count_;
    max_ = std::max(max_, ms);
}

void TimeHistogram::clear() {
    std::fill(bins_.begin(), bins_.end(), 0u);
    count_ = 0;
    max_ = 0;
}

double TimeHistogram::percentile(double p) const {
    if (count_ == 0) return 0;
    const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(count_));
    const std::uint64_t want = rank < 1 ? 1 : static_cast<std::uint64_t>(rank);
    std::uint64_t seen = 0;
    for (std::size_t b = 0; b < bins_.size(); ++b) {
        seen += bins_[b];
        if (seen >= want) return std::min(upper_edge(b), max_);
    }
    return max_;
}

}  // namespace engine::runtime

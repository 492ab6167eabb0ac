#pragma once
// Counts heap allocations (every operator new) while counting is on, for the benchmarks whose
// goal is a frame step that allocates nothing. Link allocation_counter.cpp into the benchmark:
// it replaces the global operator new and delete of that program.
#include <atomic>

namespace bench_support {

inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};

}  // namespace bench_support

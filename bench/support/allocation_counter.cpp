#include "bench/support/allocation_counter.h"

#include <cstdlib>
#include <new>

// The replacement pair below is matched (malloc with free); GCC cannot see that across the
// replaced operators and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (bench_support::counting.load(std::memory_order_relaxed))
        bench_support::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

#pragma once
// SIGINT and SIGTERM during a run: while an InterruptGuard lives they only note the signal, so
// the runner ends the run at the next frame boundary, still writes its report, and exits with
// the conventional status (128 + the signal: 130, 143). A second signal of the same kind
// while the run winds down ends the process as the signal would have.
namespace engine::runtime {

class InterruptGuard {
public:
    InterruptGuard();   // installs the handlers
    ~InterruptGuard();  // restores the ones before
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // The first signal caught since the guard was made; 0 for none.
    static int caught();
    static const char* name(int signal);  // "SIGINT", "SIGTERM"
};

}  // namespace engine::runtime

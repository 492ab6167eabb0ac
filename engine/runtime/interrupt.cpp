/*
 * Records the first SIGINT or SIGTERM in a flag that the run can poll. The flag and the saved
 * handlers are global, so guards must not overlap: a second one would overwrite what the first has
 * to restore.
 */
#include "engine/runtime/interrupt.h"

#include <csignal>

namespace engine::runtime {

namespace {

volatile std::sig_atomic_t g_caught = 0;
struct sigaction g_old_int, g_old_term;

extern "C" void on_signal(int s) {
    // Storing to a volatile sig_atomic_t is among the few things a handler may do.
    if (g_caught == 0) g_caught = s;
}

void install(int s, struct sigaction* old) {
    struct sigaction sa{};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    // The handler runs once; the next signal of the kind takes its default course.
    sa.sa_flags = SA_RESETHAND;
    sigaction(s, &sa, old);
}

}  // namespace

InterruptGuard::InterruptGuard() {
    // Cleared before the handlers go in, so an early signal is not lost.
    g_caught = 0;
    install(SIGINT, &g_old_int);
    install(SIGTERM, &g_old_term);
}

InterruptGuard::~InterruptGuard() {
    sigaction(SIGINT, &g_old_int, nullptr);
    sigaction(SIGTERM, &g_old_term, nullptr);
}

int InterruptGuard::caught() { return g_caught; }

const char* InterruptGuard::name(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "signal";
    }
}

}  // namespace engine::runtime

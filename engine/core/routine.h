#pragma once
// Routines: C++20 coroutines owned by a behaviour.
//
//   engine::Routine Door::swing(float seconds) {
//       engine::WaitForSeconds step(0.1f);   // a reused wait waits its full time each time
//       for (int i = 0; i < 10; ++i) co_await step;
//       co_await engine::next_frame();
//   }
//   door->start_routine(door->swing(1.0f));
//
// A routine runs synchronously up to its first wait when started. Waits: the next frame,
// game seconds (scaled; stall at time scale 0), real seconds, the next physics step, or a
// condition. A routine stops for good when its owner's object is deactivated or destroyed.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, FixedStep, Until };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double wake_at = 0;              // game or real clock, by kind
        std::uint64_t suspended_frame = 0;
        std::function<bool()> until;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine over (the scheduler owns it from then on).
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
double game_clock();
double real_clock();
std::uint64_t frame_counter();
std::uint64_t fixed_step_counter();
}  // namespace detail

// Base of the waits: remembers when it was awaited, so one wait object can be reused.
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

struct NextFrame : WaitBase {
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = WaitKind::NextFrame;
        h.promise().suspended_frame = detail::frame_counter();
    }
};
inline NextFrame next_frame() { return {}; }

struct NextFixedStep : WaitBase {
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = WaitKind::FixedStep;
        h.promise().suspended_frame = detail::fixed_step_counter();
    }
};
inline NextFixedStep next_fixed_step() { return {}; }

// Game seconds (scaled time).
struct WaitForSeconds : WaitBase {
    float seconds = 0;
    explicit WaitForSeconds(float s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = WaitKind::GameSeconds;
        h.promise().wake_at = detail::game_clock() + seconds;
        h.promise().suspended_frame = detail::frame_counter();
    }
};
inline WaitForSeconds wait_seconds(float s) { return WaitForSeconds(s); }

struct WaitForRealSeconds : WaitBase {
    float seconds = 0;
    explicit WaitForRealSeconds(float s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = WaitKind::RealSeconds;
        h.promise().wake_at = detail::real_clock() + seconds;
        h.promise().suspended_frame = detail::frame_counter();
    }
};
inline WaitForRealSeconds wait_real_seconds(float s) { return WaitForRealSeconds(s); }

// Checked once per frame after the frame update; resumes once the condition holds.
// GCC 12 may destroy a temporary awaitable of a co_await expression twice. This wait hands its
// condition over (to the promise, or drops it once it holds) before that can happen, so the
// second destruction finds an empty function; still, when the condition captures objects with
// destructors, name the wait first: `auto w = wait_until(...); co_await w;`.
struct WaitUntil : WaitBase {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() {
        if (condition && condition()) {
            condition = nullptr;
            return true;
        }
        return false;
    }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = WaitKind::Until;
        h.promise().until = std::move(condition);
        condition = nullptr;
        h.promise().suspended_frame = detail::frame_counter();
    }
};
inline WaitUntil wait_until(std::function<bool()> c) { return WaitUntil(std::move(c)); }

}  // namespace engine

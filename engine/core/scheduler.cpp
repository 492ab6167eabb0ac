// The engine's scheduler: resumable routines and delayed (and repeating) calls by method name.
#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time_state.h"

namespace engine {

using detail::g_time;

// Rethrows to get at the exception's message. The coroutine then reaches its final suspend, so
// resume() finds it done and the exception ends only this routine.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::warning(std::string("routine stopped by an exception: ") + e.what());
    } catch (...) {
        log::warning("routine stopped by an exception");
    }
    wait = WaitKind::None;
}

// ---- routines

void Engine::start_routine(Behaviour& owner, Routine r, std::string name) {
    if (!r.valid()) return;
    // On this return r still owns the coroutine and destroys it; none of its body has run, since
    // it starts suspended.
    if (!owner.owner_ || !owner.owner_->active_in_hierarchy_ || owner.destroyed_) {
        log::warning("cannot start routine " + (name.empty() ? std::string("(unnamed)") : name) +
                     ": the object " + (owner.owner_ ? "'" + owner.owner_->name() + "' " : "") +
                     "is inactive");
        return;
    }
    RoutineEntry e;
    // From here the entry owns the coroutine, and sweep_routines() is what destroys it.
    e.handle = r.release();
    e.owner = owner.object_id();
    e.name = std::move(name);
    routines_.push_back(std::move(e));
    ++owner.routine_count_;
    resume(routines_.size() - 1);
}

// Runs one routine to its next wait or its end. The running flag stops run_routines() from
// resuming it again from within itself and sweep_routines() from destroying its frame.
void Engine::resume(std::size_t index) {
    Routine::Handle h = routines_[index].handle;
    routines_[index].running = true;
    h.resume();
    // The vector may have grown while the routine ran.
    RoutineEntry& e = routines_[index];
    e.running = false;
    if (h.done() || h.promise().wait == WaitKind::None) {
        // If the routine was stopped while it ran, stop_routines() has already lowered the owner's
        // count, and lowering it again would make it wrong.
        if (!e.cancelled) {
            e.cancelled = true;
            if (auto* b = static_cast<Behaviour*>(Object::resolve(e.owner))) --b->routine_count_;
        }
        routines_dirty_ = true;
    }
}

void Engine::run_routines(bool fixed_pass) {
    // Routines started during the pass lie beyond n and are not visited; start_routine() has
    // already run them to their first wait.
    const std::size_t n = routines_.size();
    const std::uint64_t frame = g_time.frames;
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry& e = routines_[i];
        if (e.cancelled || e.running) continue;
        auto& p = e.handle.promise();
        bool due = false;
        switch (p.wait) {
            case WaitKind::FixedStep:
                // A wait begun at fixed step 7 ends in a fixed pass once the counter reaches 8 or
                // more.
                due = fixed_pass && g_time.fixed_steps > p.suspended_frame;
                break;
            case WaitKind::NextFrame: due = !fixed_pass && frame > p.suspended_frame; break;
            case WaitKind::GameSeconds:
                // The frame test makes even a zero wait last until a later frame. A wait of 0.1
                // begun at game time 2.0 has wake_at 2.1, so with frames at 2.08 and 2.16 it
                // resumes at 2.16.
                due = !fixed_pass && frame > p.suspended_frame && g_time.game >= p.wake_at;
                break;
            case WaitKind::RealSeconds:
                due = !fixed_pass && frame > p.suspended_frame && g_time.real >= p.wake_at;
                break;
            // There is no frame test here, so the condition may end the wait in the same frame it
            // began.
            case WaitKind::Until: due = !fixed_pass && p.until && p.until(); break;
            case WaitKind::None: break;
        }
        if (due) resume(i);
    }
}

// Destroys cancelled routines and closes the gaps, keeping the order: with the second of three
// cancelled, the third moves to index 1 and the size becomes 2.
void Engine::sweep_routines() {
    if (!routines_dirty_) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < routines_.size(); ++r) {
        RoutineEntry& e = routines_[r];
        // Destroying a coroutine that is not suspended is undefined, so one that is still running
        // stays in the list.
        if (e.cancelled && !e.running) {
            e.handle.destroy();
            continue;
        }
        if (w != r) routines_[w] = std::move(e);
        ++w;
    }
    routines_.resize(w);
    routines_dirty_ = false;
}

// A null name stops all of the owner's routines. Entries are only marked, because the caller may
// be one of these routines or run inside the loop of run_routines(); sweep_routines() frees them.
void Engine::stop_routines(Behaviour& owner, const std::string* name) {
    if (owner.routine_count_ == 0) return;
    ObjectId id = owner.object_id();
    for (RoutineEntry& e : routines_) {
        if (e.cancelled || !(e.owner == id)) continue;
        if (name && e.name != *name) continue;
        e.cancelled = true;
        --owner.routine_count_;
        routines_dirty_ = true;
    }
}

// Stops routines only; calls queued by invoke() stay queued.
void Engine::kill_routines_of_object(GameObject& go) {
    for (auto& c : go.components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get()))
            if (b->routine_count_ > 0) stop_routines(*b, nullptr);
}

// ---- delayed calls

void Engine::invoke(Behaviour& target, const std::string& method, float delay, float interval) {
    InvokeEntry e;
    e.target = target.object_id();
    e.method = method;
    // A negative delay counts as 0, and even then the call waits for a later frame because
    // run_invokes() compares scheduled_frame.
    e.due = g_time.game + std::max(0.0f, delay);
    // A negative interval means a single call; 0 repeats once per frame.
    e.interval = interval;
    e.scheduled_frame = g_time.frames;
    e.seq = ++invoke_seq_;
    invokes_.push_back(std::move(e));
}

// Only marks entries, so a called method may cancel itself or others while run_invokes() is at
// work.
void Engine::cancel_invoke(Behaviour& target, const std::string* method) {
    ObjectId id = target.object_id();
    for (InvokeEntry& e : invokes_)
        if (e.target == id && (!method || e.method == *method)) e.cancelled = true;
}

// A single call is marked cancelled before its method runs, so from inside that method it no
// longer counts.
bool Engine::is_invoking(const Behaviour& target, const std::string& method) const {
    ObjectId id = target.object_id();
    for (const InvokeEntry& e : invokes_)
        if (!e.cancelled && e.target == id && e.method == method) return true;
    return false;
}

void Engine::run_invokes() {
    if (invokes_.empty()) return;
    const std::uint64_t frame = g_time.frames;
    // Due calls fire in order of due time, then of scheduling.
    std::vector<std::pair<double, std::uint64_t>> due;
    for (const InvokeEntry& e : invokes_)
        if (!e.cancelled && frame > e.scheduled_frame && g_time.game >= e.due)
            due.emplace_back(e.due, e.seq);
    if (!due.empty()) {
        std::sort(due.begin(), due.end());
        for (auto& [when, seq] : due) {
            // Looked up again by seq each time, since an earlier call may have added entries and
            // moved the vector, or cancelled this one.
            auto it = std::find_if(invokes_.begin(), invokes_.end(),
                                   [s = seq](const InvokeEntry& e) { return e.seq == s; });
            if (it == invokes_.end() || it->cancelled) continue;
            // Copied because the called method may schedule more calls and so invalidate the
            // iterator. For the same reason the entry is updated before the call.
            std::string method = it->method;
            Component* target = static_cast<Component*>(Object::resolve(it->target));
            if (!target) {
                it->cancelled = true;
                continue;
            }
            if (it->interval >= 0.0f) {
                // Counts from the old due time, so late frames cause no drift: due at 1.0 with
                // interval 0.5 and run at 1.2, it is next due at 1.5. After a long frame it
                // catches up by one call per frame.
                it->due += std::max(it->interval, 0.0f);
                it->scheduled_frame = frame;
            } else {
                it->cancelled = true;
            }
            if (const MethodInfo* m = target->type().find_method(method)) {
                m->call(*target, {});
            } else {
                log::warning(target->type().name + " has no method named '" + method +
                             "' to call");
                // Stop a repeating call that can never succeed.
                auto again = std::find_if(invokes_.begin(), invokes_.end(),
                                          [s = seq](const InvokeEntry& e) { return e.seq == s; });
                if (again != invokes_.end()) again->cancelled = true;
            }
        }
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeEntry& e) {
                                      // Also drops entries whose target was destroyed without
                                      // cancelling them.
                                      return e.cancelled || !Object::resolve(e.target);
                                  }),
                   invokes_.end());
}

}  // namespace engine

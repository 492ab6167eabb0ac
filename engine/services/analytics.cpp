/*
 * Runs a dependency check on a worker thread and appends events as JSON lines to a log file. A
 * check is shared between its worker, which stores the status, and advance(), which later joins
 * the thread and runs the callbacks. Callbacks therefore wait for the next advance(), although
 * is_done() can turn true before it.
 */
#include "engine/services/analytics.h"

#include <chrono>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/storage/data_folder.h"

namespace engine::services {

void DependencyCheck::on_complete(std::function<void(DependencyStatus)> fn) {
    // Tests delivered_ rather than is_done(): a callback added after the worker finished but
    // before advance() still queues and runs with the others. After delivery advance() no longer
    // visits the check, so the callback runs inside this call.
    if (delivered_) fn(status());
    else callbacks_.push_back(std::move(fn));
}

Analytics::Analytics() { attach_to_current_engine(this); }

Analytics::~Analytics() {
    // Destroying a joinable std::thread ends the process, so unfinished checks are waited for,
    // which can block for the rest of their delay.
    for (auto& [check, worker] : checks_)
        if (worker.joinable()) worker.join();
}

std::string Analytics::log_path() const { return storage::data_folder() + "/analytics.log"; }

std::shared_ptr<DependencyCheck> Analytics::check_and_fix_dependencies(float seconds) {
    attach_to_current_engine(this);
    auto check = std::make_shared<DependencyCheck>();
    log::info("[Analytics] checking dependencies");
    // The worker only touches its own copies and the check's atomic status; the log and
    // every callback stay on the game thread.
    std::thread worker([check, path = log_path(), seconds] {
        std::this_thread::sleep_for(std::chrono::duration<float>(seconds));
        std::ofstream f(path, std::ios::app);
        check->status_.store(f ? DependencyStatus::Available : DependencyStatus::Unavailable);
    });
    checks_.emplace_back(check, std::move(worker));
    return check;
}

void Analytics::set_collection_enabled(bool on) {
    if (on != enabled_) log::info(std::string("[Analytics] collection ") + (on ? "on" : "off"));
    enabled_ = on;
}

void Analytics::log_event(const std::string& name,
                          const std::vector<std::pair<std::string, std::string>>& parameters) {
    if (!enabled_) return;
    nlohmann::json line{{"event", name}, {"time", time::real_time()}};
    nlohmann::json params = nlohmann::json::object();
    for (const auto& [k, v] : parameters) params[k] = v;
    line["parameters"] = std::move(params);
    std::ofstream f(log_path(), std::ios::app);
    if (f) f << line.dump() << '\n';
    // A failed open leaves f false as well, so one test covers both cases.
    if (!f) log::warning("[Analytics] cannot write " + log_path());
}

void Analytics::advance(float) {
    std::vector<std::shared_ptr<DependencyCheck>> done;
    for (auto it = checks_.begin(); it != checks_.end();) {
        if (!it->first->is_done()) {
            ++it;
            continue;
        }
        // Returns almost at once, because storing the status is the worker's last step.
        it->second.join();
        done.push_back(it->first);
        it = checks_.erase(it);
    }
    // Callbacks last: they may start another check.
    for (auto& check : done) {
        // Set before the callbacks run, so that one calling on_complete() again is answered
        // directly instead of joining a list already moved away.
        check->delivered_ = true;
        const DependencyStatus status = check->status();
        log::info(std::string("[Analytics] dependencies ") +
                  (status == DependencyStatus::Available ? "available" : "unavailable"));
        auto callbacks = std::move(check->callbacks_);
        for (auto& cb : callbacks) cb(status);
    }
}

Analytics& analytics() {
    static Analytics a;
    attach_to_current_engine(&a);
    return a;
}

}  // namespace engine::services

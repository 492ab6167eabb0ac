#pragma once
// The analytics service: a dependency check that completes in the background, then
// collection switched on by the caller; events appended as JSON lines to
// "<data folder>/analytics.log" while collection is on (dropped while it is off).
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/services/pump.h"

namespace engine::services {

enum class DependencyStatus { Pending, Available, Unavailable };

// The result of a background check. Completion callbacks run on the game thread, from the
// services' frame step; is_done() may be polled (e.g. from a routine's wait_until).
class DependencyCheck {
public:
    bool is_done() const { return status_.load() != DependencyStatus::Pending; }
    DependencyStatus status() const { return status_.load(); }
    void on_complete(std::function<void(DependencyStatus)> fn);

private:
    friend class Analytics;
    std::atomic<DependencyStatus> status_{DependencyStatus::Pending};
    std::vector<std::function<void(DependencyStatus)>> callbacks_;
    bool delivered_ = false;
};

class Analytics : public Pumped {
public:
    Analytics();
    ~Analytics() override;

    // Starts the check on a worker thread: it makes sure the log file can be opened for
    // appending. Simulates the platform's check taking `seconds`.
    std::shared_ptr<DependencyCheck> check_and_fix_dependencies(float seconds = 0.2f);

    void set_collection_enabled(bool on);
    bool collection_enabled() const { return enabled_; }

    // One event with string parameters; written only while collection is on.
    void log_event(const std::string& name,
                   const std::vector<std::pair<std::string, std::string>>& parameters = {});
    std::string log_path() const;

    void advance(float real_seconds) override;

private:
    bool enabled_ = false;
    std::vector<std::pair<std::shared_ptr<DependencyCheck>, std::thread>> checks_;
};

Analytics& analytics();

}  // namespace engine::services

#pragma once
// The in-app review service: request a review flow (a result or an error after a short
// delay), then launch it with that result. Windowed runs show a small rating dialog that
// the UI draws from current_dialog() and closes with rate() or dismiss(); headless runs log
// the flow and complete it after the same delay. Both operations are awaitable from a
// routine:  co_await engine::wait_until([op] { return op->is_done(); });
#include <memory>
#include <optional>
#include <string>

#include "engine/services/pump.h"

namespace engine::services {

struct ReviewInfo {
    int token = 0;  // 0: not a valid flow
};

class ReviewOperation {
public:
    bool is_done() const { return done_; }
    bool is_successful() const { return done_ && error_.empty(); }
    const std::string& error() const { return error_; }
    const ReviewInfo& result() const { return info_; }

private:
    friend class ReviewService;
    bool done_ = false;
    std::string error_;
    ReviewInfo info_;
};

struct ReviewDialog {
    int stars = 0;  // 0 until the player picks 1 to 5
};

struct ReviewSettings {
    float delay = 0.5f;        // real seconds until a request answers
    bool unavailable = false;  // requests fail, as with no store account
};

class ReviewService : public Pumped {
public:
    ReviewService();
    void configure(const ReviewSettings& s) { settings_ = s; }

    std::shared_ptr<ReviewOperation> request_review_flow();
    // Completes when the flow is over; like the store's flow it never says whether the
    // player rated. An info that did not come from a successful request fails at once.
    std::shared_ptr<ReviewOperation> launch_review_flow(const ReviewInfo& info);

    // The dialog in windowed runs, while a launched flow is open.
    std::optional<ReviewDialog> current_dialog() const;
    void rate(int stars);  // 1 to 5: closes the dialog
    void dismiss();
    // The last rating given in the dialog (0: none); for diagnostics.
    int last_rating() const { return last_rating_; }

    void advance(float real_seconds) override;

private:
    struct Pending {
        std::shared_ptr<ReviewOperation> op;
        double due;
        bool launch;
    };
    void finish_dialog();
    ReviewSettings settings_;
    double now_ = 0;
    int next_token_ = 1;
    std::vector<Pending> pending_;
    std::shared_ptr<ReviewOperation> dialog_op_;
    ReviewDialog dialog_;
    int last_rating_ = 0;
};

ReviewService& review();

}  // namespace engine::services

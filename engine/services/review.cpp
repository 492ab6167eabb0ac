/*
 * Runs the review flow as operations that callers hold and poll. Requests and launches without a
 * dialog wait in pending_ until advance() moves the service's own clock past their due time. A
 * launch that gets the dialog bypasses that queue and stays in dialog_op_ until rate() or
 * dismiss() ends it.
 */
#include "engine/services/review.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/services/services.h"

namespace engine::services {

ReviewService::ReviewService() { attach_to_current_engine(this); }

std::shared_ptr<ReviewOperation> ReviewService::request_review_flow() {
    // Attached again here because the engine may not have existed at construction; the pump
    // ignores a duplicate.
    attach_to_current_engine(this);
    auto op = std::make_shared<ReviewOperation>();
    log::info("[Review] review flow requested");
    pending_.push_back(Pending{op, now_ + settings_.delay, false});
    return op;
}

std::shared_ptr<ReviewOperation> ReviewService::launch_review_flow(const ReviewInfo& info) {
    attach_to_current_engine(this);
    auto op = std::make_shared<ReviewOperation>();
    // Tokens are handed out upwards from 1. After two successful requests next_token_ is 3, so 1
    // and 2 pass while 0 and 3 are refused.
    if (info.token <= 0 || info.token >= next_token_) {
        op->error_ = "invalid review flow";
        op->done_ = true;
        log::info("[Review] launch refused: " + op->error_);
        return op;
    }
    op->info_ = info;
    // Only one dialog can be open, so a launch made meanwhile takes the timed path instead of
    // replacing its operation.
    if (windowed() && !dialog_op_) {
        dialog_op_ = op;
        dialog_ = ReviewDialog{};
        log::info("[Review] rating dialog shown");
    } else {
        log::info("[Review] review flow launched (no window: nothing shown)");
        pending_.push_back(Pending{op, now_ + settings_.delay, true});
    }
    return op;
}

std::optional<ReviewDialog> ReviewService::current_dialog() const {
    if (!dialog_op_) return std::nullopt;
    return dialog_;
}

void ReviewService::finish_dialog() {
    if (!dialog_op_) return;
    dialog_op_->done_ = true;
    // Drops only the service's share; the caller's pointer still sees done_.
    dialog_op_.reset();
}

void ReviewService::rate(int stars) {
    if (!dialog_op_ || stars < 1 || stars > 5) return;
    dialog_.stars = stars;
    last_rating_ = stars;
    log::info("[Review] rated " + std::to_string(stars) + " stars");
    finish_dialog();
}

void ReviewService::dismiss() {
    if (!dialog_op_) return;
    log::info("[Review] dialog dismissed");
    finish_dialog();
}

void ReviewService::advance(float real_seconds) {
    now_ += real_seconds;
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // With the clock at 1.0 and a delay of 0.5, an entry completes on the first step that
        // reaches 1.5.
        if (it->due <= now_) {
            due.push_back(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& p : due) {
        if (!p.launch) {
            if (settings_.unavailable) {
                p.op->error_ = "review service unavailable";
                log::info("[Review] request failed: " + p.op->error_);
            } else {
                p.op->info_.token = next_token_++;
                log::info("[Review] review flow ready");
            }
        } else {
            log::info("[Review] review flow finished");
        }
        // Set last, once the error or token is in place, since is_successful() reads both done_
        // and the error.
        p.op->done_ = true;
    }
}

ReviewService& review() {
    static ReviewService r;
    attach_to_current_engine(&r);
    return r;
}

}  // namespace engine::services

/*
 * Simulates an ad network inside the process: loads and shows become timers, random draws decide
 * their outcome, and subscribers get the results as events. Calls from the game change slots,
 * views or showing_ under mutex_ and queue timers or events; advance() moves the clock, fires the
 * due timers and then delivers the queued events with the mutex released. Full-screen formats have
 * one slot per format and share a single showing_, while banners and native views live in views_.
 * Helpers such as post(), load_view() and finish_show() take no lock, so their callers must hold
 * mutex_.
 */
#include "engine/services/local_ad_sdk.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>

#include "engine/core/log.h"

namespace engine::services {
namespace {

// kLoadDone and kShowEnd concern a full-screen format, the other three a view looked up by id when
// the timer fires.
enum TimerKind { kLoadDone, kBannerLoadDone, kNativeLoadDone, kShowEnd, kBannerPageEnd };

struct FormatNotifications {
    // Count in a field means that the format has no such notification; finish_show() tests earned
    // for it before posting.
    AdNotification loaded, load_failed, opened, open_failed, closed, earned;
};
FormatNotifications notifications_of(AdFormat f) {
    using N = AdNotification;
    switch (f) {
        case AdFormat::Interstitial:
            return {N::InterstitialLoaded, N::InterstitialLoadFailed, N::InterstitialOpened,
                    N::InterstitialOpenFailed, N::InterstitialClosed, N::Count};
        case AdFormat::Rewarded:
            return {N::RewardedLoaded, N::RewardedLoadFailed, N::RewardedOpened,
                    N::RewardedOpenFailed, N::RewardedClosed, N::RewardedEarned};
        case AdFormat::RewardedInterstitial:
            return {N::RewardedInterstitialLoaded, N::RewardedInterstitialLoadFailed,
                    N::RewardedInterstitialOpened, N::RewardedInterstitialOpenFailed,
                    N::RewardedInterstitialClosed, N::RewardedInterstitialEarned};
        case AdFormat::AppOpen:
            return {N::AppOpenLoaded, N::AppOpenLoadFailed, N::AppOpenOpened, N::AppOpenOpenFailed,
                    N::AppOpenClosed, N::Count};
        case AdFormat::Banner:
            return {N::BannerLoaded, N::BannerLoadFailed, N::BannerOpened, N::BannerOpenFailed,
                    N::BannerClosed, N::Count};
        case AdFormat::Native:
            return {N::NativeLoaded, N::NativeLoadFailed, N::Count, N::Count, N::Count, N::Count};
    }
    return {};
}

const char* unit_of(AdFormat f) {
    switch (f) {
        case AdFormat::Banner: return "local-banner";
        case AdFormat::Interstitial: return "local-interstitial";
        case AdFormat::Rewarded: return "local-rewarded";
        case AdFormat::RewardedInterstitial: return "local-rewarded-interstitial";
        case AdFormat::AppOpen: return "local-app-open";
        case AdFormat::Native: return "local-native";
    }
    return "";
}

// The first two answer loads; the last two answer a show that had an ad ready but could not
// display it.
const AdError kNoFill{204, "No fill"};
const AdError kNotInitialised{-1, "SDK not initialised"};
const AdError kDisplayFailed{-23, "Ad display failed"};
const AdError kAlreadyShowing{-24, "Another full-screen ad is showing"};

// The house creatives a local fill serves, one picked per load.
const NativeAdAssets kHouseAds[] = {
    {.advertiser = "Skyline Sodas",
     .headline = "Fizz that flies",
     .call_to_action = "Get it",
     .image_top = {0.98f, 0.62f, 0.25f, 1},
     .image_bottom = {0.85f, 0.2f, 0.35f, 1},
     .accent = {0.15f, 0.55f, 0.95f, 1}},
    {.advertiser = "Harbour Games",
     .headline = "Build your own harbour town",
     .call_to_action = "Install",
     .image_top = {0.35f, 0.75f, 0.95f, 1},
     .image_bottom = {0.1f, 0.35f, 0.6f, 1},
     .accent = {0.2f, 0.7f, 0.35f, 1}},
    {.advertiser = "Metro Bikes",
     .headline = "Ride the city, ten minutes free",
     .call_to_action = "Learn more",
     .image_top = {0.7f, 0.9f, 0.45f, 1},
     .image_bottom = {0.2f, 0.5f, 0.3f, 1},
     .accent = {0.95f, 0.55f, 0.1f, 1}},
};

// strtof needs a terminated string, which a string_view does not promise, hence the copy. The
// whole text must be used up: "0.5" passes, while "0.5x" and an empty value fail.
bool parse_float(std::string_view v, float& out) {
    std::string s(v);
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

}  // namespace

// Reads comma-separated key=value items. A bad item leaves its field as it was, is added to error
// and does not stop the rest: "fill=2,fail=0.5" reports fill, still sets fail and returns false.
bool parse_ad_settings(std::string_view text, AdSettings& out, std::string& error) {
    error.clear();
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        // Lets a doubled or trailing comma pass without an error.
        if (item.empty()) continue;
        std::size_t eq = item.find('=');
        std::string_view key = item.substr(0, eq);
        // An item without "=" gets an empty value, which parse_float() refuses, so a bare "fill"
        // is reported as bad.
        std::string_view value = eq == std::string_view::npos ? "" : item.substr(eq + 1);
        float f = 0;
        bool ok = parse_float(value, f);
        // These range tests also turn away "nan", which strtof accepts, because comparisons with
        // it are false.
        if (key == "fill" && ok && f >= 0 && f <= 1) out.fill = f;
        else if (key == "fail" && ok && f >= 0 && f <= 1) out.fail = f;
        else if (key == "latency" && ok && f >= 0 && f <= 3600) out.latency = f;
        else if (key == "length" && ok && f >= 0 && f <= 3600) out.length = f;
        else if (key == "seed" && ok && f >= 0 && f <= 4e9f) out.seed = static_cast<unsigned>(f);
        else {
            if (!error.empty()) error += "; ";
            error += "bad ad setting \"" + std::string(item) + "\"";
        }
    }
    return error.empty();
}

LocalAdSdk::LocalAdSdk(AdSettings settings)
    : game_thread_(std::this_thread::get_id()), settings_(settings), rng_(settings.seed) {
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial,
                       AdFormat::AppOpen})
        slots_[f] = Slot{};
    attach_to_current_engine(this);
}

LocalAdSdk::~LocalAdSdk() = default;

// Reseeding restarts the random sequence, so the same seed followed by the same calls gives the
// same outcomes. Timers already set keep their due time, but a load in flight is judged by the new
// fill when it completes.
void LocalAdSdk::configure(const AdSettings& s) {
    std::lock_guard lock(mutex_);
    settings_ = s;
    rng_.seed(s.seed);
}

AdSettings LocalAdSdk::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

// Reads game_thread_ and may append to pending_log_, both guarded by mutex_. Lines from another
// thread wait for the next advance() to be written.
void LocalAdSdk::log_line(std::string text) {
    text.insert(0, log_prefix());
    if (std::this_thread::get_id() == game_thread_) log::info(text);
    else pending_log_.push_back(std::move(text));  // the log is the game thread's
}

AdEvent LocalAdSdk::event(AdNotification n, AdFormat f, AdViewId view) const {
    AdEvent e;
    e.what = n;
    e.format = f;
    e.view = view;
    e.ad_unit = unit_of(f);
    return e;
}

// Only queues; advance() delivers. scoped chooses the subscribers: true for those of the view in
// e.view, false for the process-wide ones.
void LocalAdSdk::post(AdEvent e, bool scoped) { pending_.push_back(Pending{std::move(e), scoped}); }

// Delays count on now_, which moves only in advance(): with now_ at 10 and a delay of 0.5 the
// timer is due at 10.5. After the call timer_seq_ equals the new timer's number, which show()
// relies on.
void LocalAdSdk::add_timer(double delay, int kind, AdFormat f, AdViewId view) {
    timers_.push_back(Timer{now_ + delay, ++timer_seq_, kind, f, view});
}

// The draw comes from [0, 1) and the comparison is strict, so a chance of 0 never succeeds. Every
// call uses up random numbers, so adding or reordering calls changes later outcomes for a given
// seed.
bool LocalAdSdk::roll(float chance) {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_) < chance;
}

// Until this has run, loads post a "not initialised" failure and full-screen shows do nothing but
// log. Calling it again replaces the configuration and keeps slots and views.
void LocalAdSdk::initialize(const AdConfig& config) {
    std::lock_guard lock(mutex_);
    config_ = config;
    initialized_ = true;
    log_line(std::string("initialised") + (config.adaptive_banners ? ", adaptive banners on" : ""));
}

bool LocalAdSdk::initialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

void LocalAdSdk::set_gdpr_consent(bool granted) {
    std::lock_guard lock(mutex_);
    // Recorded for consent() to report; loads and shows here do not consult it.
    consent_.gdpr_consent = granted;
    log_line(std::string("GDPR consent ") + (granted ? "granted" : "not granted"));
}

void LocalAdSdk::set_ccpa_do_not_sell(bool v) {
    std::lock_guard lock(mutex_);
    consent_.ccpa_do_not_sell = v;
    log_line(std::string("CCPA do-not-sell ") + (v ? "on" : "off"));
}

void LocalAdSdk::set_coppa_age_restricted(bool v) {
    std::lock_guard lock(mutex_);
    consent_.coppa_age_restricted = v;
    log_line(std::string("COPPA age restriction ") + (v ? "on" : "off"));
}

AdConsent LocalAdSdk::consent() const {
    std::lock_guard lock(mutex_);
    return consent_;
}

// --- full-screen formats ---

bool LocalAdSdk::ready(AdFormat f) const {
    std::lock_guard lock(mutex_);
    // Uses find() because operator[] could insert a slot and is not available in a const method.
    auto it = slots_.find(f);
    return initialized_ && it != slots_.end() && it->second.loaded;
}

// The outcome arrives as a loaded or load-failed event from a later advance(), even when the
// failure is already known here.
void LocalAdSdk::load(AdFormat f) {
    std::lock_guard lock(mutex_);
    Slot& s = slots_[f];
    if (!initialized_) {
        AdEvent e = event(notifications_of(f).load_failed, f);
        e.error = kNotInitialised;
        post(std::move(e), false);
        return;
    }
    // No event is posted in this case, so a caller that waits for one should ask ready() first.
    if (s.loading || s.loaded) return;  // one ad per format is kept ready
    s.loading = true;
    add_timer(settings_.latency, kLoadDone, f, 0);
}

// The order of the checks decides what happens to the ad: with none ready the call is only logged,
// a clash with another ad keeps this one, and a failed display uses it up.
void LocalAdSdk::show(AdFormat f) {
    std::lock_guard lock(mutex_);
    Slot& s = slots_[f];
    const FormatNotifications n = notifications_of(f);
    if (!initialized_ || !s.loaded) {
        log_line(std::string("show ") + ad_format_name(f) + ": no ad ready, nothing shown");
        return;
    }
    // The slot has not been touched yet, so the refused ad stays loaded and can be shown later.
    if (showing_) {
        AdEvent e = event(n.open_failed, f);
        e.error = kAlreadyShowing;
        post(std::move(e), false);
        return;
    }
    // Cleared before the roll, so a failed display needs a new load as well.
    s.loaded = false;  // a shown ad is used up
    if (roll(settings_.fail)) {
        AdEvent e = event(n.open_failed, f);
        e.error = kDisplayFailed;
        post(std::move(e), false);
        return;
    }
    add_timer(settings_.length, kShowEnd, f, 0);
    showing_ = Showing{f, now_, settings_.length};
    // Remembers the number add_timer() has just given to the end timer. Another add_timer() in
    // between would make fire() miss the end of this show.
    showing_seq_ = timer_seq_;
    post(event(n.opened, f), false);
}

// The earned event is queued before the closed one, so a closed handler can already count on the
// reward having been delivered. Formats without a reward get only the closed event.
void LocalAdSdk::finish_show(bool watched_to_end) {
    if (!showing_) return;
    const AdFormat f = showing_->format;
    const FormatNotifications n = notifications_of(f);
    if (watched_to_end && n.earned != AdNotification::Count) {
        AdEvent e = event(n.earned, f);
        e.reward = AdReward{};
        post(std::move(e), false);
    }
    post(event(n.closed, f), false);
    showing_.reset();
}

// With a length of 5, closing a rewarded ad after 3 seconds posts only the closed event, and after
// 5 posts earned and closed. The end timer is left in the queue after an early close; fire()
// recognises it as stale by its number.
void LocalAdSdk::close_current_ad() {
    std::lock_guard lock(mutex_);
    if (!showing_) return;
    // Closing at or after the end is watching it to the end.
    finish_show(now_ - showing_->started >= showing_->length);
}

// --- banners and native views ---

std::string LocalAdSdk::describe_banner(const View& v) const {
    return "BannerView(id=" + std::to_string(v.b.id) + ", " +
           std::to_string(static_cast<int>(v.b.width)) + "x" +
           std::to_string(static_cast<int>(v.b.height)) + ", " +
           (v.b.position == BannerPosition::TopCenter ? "top-center" : "bottom-center") +
           (config_.adaptive_banners ? ", adaptive" : "") + ")";
}

AdViewId LocalAdSdk::create_banner(BannerSize size, BannerPosition position) {
    std::lock_guard lock(mutex_);
    // A View has both banner state (b) and native state (n); the banner flag says which one is in
    // use, and find_view() checks it.
    View v;
    v.banner = true;
    // Banners and native views draw ids from the same counter, so an id names one view of either
    // kind and is not given out again after a destroy.
    v.b.id = next_view_++;
    v.b.size = size;
    v.b.position = position;
    v.b.height = size == BannerSize::Large ? 100.0f : 50.0f;
    views_[v.b.id] = v;
    return v.b.id;
}

// An id of the other kind counts as not found, so a banner call on a native view does nothing. The
// pointer leads into views_, so it must not outlive the lock or an erase of that view.
LocalAdSdk::View* LocalAdSdk::find_view(AdViewId id, bool banner) {
    auto it = views_.find(id);
    return it != views_.end() && it->second.banner == banner ? &it->second : nullptr;
}

const LocalAdSdk::View* LocalAdSdk::find_view(AdViewId id, bool banner) const {
    auto it = views_.find(id);
    return it != views_.end() && it->second.banner == banner ? &it->second : nullptr;
}

void LocalAdSdk::load_view(AdViewId id, bool banner) {
    View* v = find_view(id, banner);
    // Unlike load(), an already loaded view may be loaded again to refresh it; only a load still
    // running blocks the call.
    if (!v || v->loading) return;
    const AdFormat format = banner ? AdFormat::Banner : AdFormat::Native;
    if (!initialized_) {
        AdEvent e = event(banner ? AdNotification::BannerLoadFailed : AdNotification::NativeLoadFailed,
                          format, id);
        e.error = kNotInitialised;
        post(std::move(e), true);
        return;
    }
    v->loading = true;
    add_timer(settings_.latency, banner ? kBannerLoadDone : kNativeLoadDone, format, id);
}

void LocalAdSdk::load_banner(AdViewId id) {
    std::lock_guard lock(mutex_);
    load_view(id, true);
}

void LocalAdSdk::destroy_banner(AdViewId id) {
    std::lock_guard lock(mutex_);
    // The view's subscriptions go with it. Its timers and queued events may remain, and fire() and
    // advance() skip them when the id is no longer found.
    if (find_view(id, true)) views_.erase(id);
}

// Stands for a tap on the banner: it posts the opened event now and sets a timer for the closed
// one after settings_.length. Nothing marks the page as open, so two clicks give two opened and
// two closed events.
void LocalAdSdk::click_banner(AdViewId id) {
    std::lock_guard lock(mutex_);
    const View* v = find_view(id, true);
    if (!v || !v->b.loaded) return;
    AdEvent e = event(AdNotification::BannerOpened, AdFormat::Banner, id);
    e.view_text = describe_banner(*v);
    post(std::move(e), true);
    add_timer(settings_.length, kBannerPageEnd, AdFormat::Banner, id);
}

AdViewId LocalAdSdk::create_native(NativeAnchor anchor, float x, float y, float w, float h) {
    std::lock_guard lock(mutex_);
    View v;
    v.banner = false;
    v.n.id = next_view_++;
    v.n.anchor = anchor;
    v.n.x_offset = x;
    v.n.y_offset = y;
    v.n.width = w;
    v.n.height = h;
    views_[v.n.id] = v;
    return v.n.id;
}

void LocalAdSdk::set_native_background(AdViewId id, Color c) {
    std::lock_guard lock(mutex_);
    if (View* v = find_view(id, false)) v->n.background = c;
}

void LocalAdSdk::load_native(AdViewId id) {
    std::lock_guard lock(mutex_);
    load_view(id, false);
}

void LocalAdSdk::show_native(AdViewId id) {
    std::lock_guard lock(mutex_);
    View* v = find_view(id, false);
    if (!v) return;
    v->n.visible = true;
    // A view shown without an ad fetches one, as a native view does when it is first put on
    // screen; it draws once the ad has loaded.
    if (!v->n.loaded) load_view(id, false);
}

void LocalAdSdk::hide_native(AdViewId id) {
    std::lock_guard lock(mutex_);
    // The loaded ad is kept, so the next show_native() displays it without fetching another.
    if (View* v = find_view(id, false)) v->n.visible = false;
}

void LocalAdSdk::destroy_native(AdViewId id) {
    std::lock_guard lock(mutex_);
    if (find_view(id, false)) views_.erase(id);
}

// --- subscriptions ---

namespace {
// Equality compares the object, the thunk and the stored function bytes, so two objects
// subscribing the same member function both get in.
bool add_unique(std::vector<AdHandler>& list, const AdHandler& h) {
    if (std::find(list.begin(), list.end(), h) != list.end()) return false;
    list.push_back(h);
    return true;
}
}  // namespace

bool LocalAdSdk::subscribe(AdNotification what, AdHandler handler) {
    std::lock_guard lock(mutex_);
    return add_unique(subs_[static_cast<int>(what)], handler);
}

void LocalAdSdk::unsubscribe(AdNotification what, AdHandler handler) {
    std::lock_guard lock(mutex_);
    std::erase(subs_[static_cast<int>(what)], handler);
}

bool LocalAdSdk::subscribe(AdViewId view, AdNotification what, AdHandler handler) {
    std::lock_guard lock(mutex_);
    auto it = views_.find(view);
    // False therefore means either an unknown view or a handler that was already there.
    if (it == views_.end()) return false;
    return add_unique(it->second.subs[static_cast<int>(what)], handler);
}

void LocalAdSdk::unsubscribe(AdViewId view, AdNotification what, AdHandler handler) {
    std::lock_guard lock(mutex_);
    auto it = views_.find(view);
    if (it != views_.end()) std::erase(it->second.subs[static_cast<int>(what)], handler);
}

std::size_t LocalAdSdk::subscription_count(AdNotification what) const {
    std::lock_guard lock(mutex_);
    auto it = subs_.find(static_cast<int>(what));
    return it == subs_.end() ? 0 : it->second.size();
}

// --- queries ---

std::optional<AdOverlay> LocalAdSdk::current_overlay() const {
    std::lock_guard lock(mutex_);
    if (!showing_) return std::nullopt;
    // Times are in seconds on the advance() clock, so the elapsed part moves only from frame to
    // frame.
    return AdOverlay{showing_->format, static_cast<float>(now_ - showing_->started),
                     static_cast<float>(showing_->length)};
}

std::vector<BannerState> LocalAdSdk::banners() const {
    std::lock_guard lock(mutex_);
    // Returns copies, so the caller can read them after the lock is gone and while views are
    // created or destroyed.
    std::vector<BannerState> out;
    for (const auto& [id, v] : views_)
        if (v.banner) out.push_back(v.b);
    return out;
}

std::vector<NativeViewState> LocalAdSdk::native_views() const {
    std::lock_guard lock(mutex_);
    std::vector<NativeViewState> out;
    for (const auto& [id, v] : views_)
        if (!v.banner) out.push_back(v.n);
    return out;
}

std::optional<NativeViewState> LocalAdSdk::native_view(AdViewId id) const {
    std::lock_guard lock(mutex_);
    const View* v = find_view(id, false);
    if (!v) return std::nullopt;
    return v->n;
}

// --- the frame step ---

void LocalAdSdk::fire(const Timer& t) {
    // Runs under mutex_ from advance() and only changes state and posts events, so no handler is
    // called from here.
    switch (t.kind) {
        case kLoadDone: {
            Slot& s = slots_[t.format];
            // Cleared whatever the outcome, since load() would otherwise ignore every retry after
            // a failure.
            s.loading = false;
            const FormatNotifications n = notifications_of(t.format);
            // With fill at 0.8, a draw of 0.79 loads the ad and 0.8 does not.
            if (roll(settings_.fill)) {
                s.loaded = true;
                post(event(n.loaded, t.format), false);
            } else {
                AdEvent e = event(n.load_failed, t.format);
                e.error = kNoFill;
                post(std::move(e), false);
            }
            break;
        }
        case kBannerLoadDone:
        case kNativeLoadDone: {
            auto it = views_.find(t.view);
            if (it == views_.end()) break;  // destroyed while loading
            View& v = it->second;
            v.loading = false;
            const FormatNotifications n = notifications_of(t.format);
            AdEvent e;
            if (roll(settings_.fill)) {
                (v.banner ? v.b.loaded : v.n.loaded) = true;
                if (!v.banner) {
                    const std::size_t count = std::size(kHouseAds);
                    // The distribution includes both ends, hence count - 1: three ads give an
                    // index from 0 to 2.
                    v.n.ad = kHouseAds[std::uniform_int_distribution<std::size_t>(0, count - 1)(rng_)];
                }
                e = event(n.loaded, t.format, t.view);
            } else {
                // The loaded flag and the previous ad are left alone, so a failed refresh keeps
                // showing what the view had.
                e = event(n.load_failed, t.format, t.view);
                e.error = kNoFill;
            }
            if (v.banner) e.view_text = describe_banner(v);
            post(std::move(e), true);
            break;
        }
        case kShowEnd:
            // The number check ignores timers of ads closed early. If one ad of length 30 is
            // closed at 3 and another opens at 10, the first timer fires at 30 and must not end
            // the second, which runs to 40.
            if (showing_ && showing_seq_ == t.seq) finish_show(true);
            break;
        case kBannerPageEnd: {
            auto it = views_.find(t.view);
            // A banner destroyed while its page was open gets no closed event.
            if (it == views_.end()) break;
            AdEvent e = event(AdNotification::BannerClosed, AdFormat::Banner, t.view);
            e.view_text = describe_banner(it->second);
            post(std::move(e), true);
            break;
        }
    }
}

// Works in two phases: time and state move under the lock, then logging and handlers run without
// it. A handler can thus call the SDK, which locks mutex_ itself, without blocking on a lock this
// thread already holds.
void LocalAdSdk::advance(float real_seconds) {
    std::vector<Pending> deliver;
    std::vector<std::string> lines;
    {
        std::lock_guard lock(mutex_);
        // Whichever thread runs the frame step counts as the game thread from now on, which lets
        // log_line() write directly from it.
        game_thread_ = std::this_thread::get_id();
        now_ += real_seconds;
        // Due timers in time order, ties in the order they were set.
        for (;;) {
            auto due = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
                return a.due != b.due ? a.due < b.due : a.seq < b.seq;
            });
            if (due == timers_.end() || due->due > now_) break;
            // Copied out first, because erase() invalidates due and fire() still needs the timer.
            Timer t = *due;
            timers_.erase(due);
            fire(t);
        }
        // Taking the whole queue means that events posted by handlers wait for the next advance(),
        // so a handler that loads again on failure cannot keep this loop running for ever.
        deliver.swap(pending_);
        lines.swap(pending_log_);
    }
    for (const std::string& l : lines) log::info(l);
    for (const Pending& p : deliver) {
        // A copy taken under the lock, so handlers may subscribe or unsubscribe while it is
        // walked. One removed meanwhile is still called for this event, but not for the next,
        // whose list is read afresh.
        std::vector<AdHandler> handlers;
        {
            std::lock_guard lock(mutex_);
            if (p.scoped) {
                auto it = views_.find(p.event.view);
                if (it == views_.end()) continue;  // the view went away: so did its handlers
                handlers = it->second.subs[static_cast<int>(p.event.what)];
            } else {
                handlers = subs_[static_cast<int>(p.event.what)];
            }
        }
        for (const AdHandler& h : handlers) h(p.event);
    }
}

LocalAdSdk& local_ads() {
    // Built on the first call, so the thread making it counts as the game thread until advance()
    // runs.
    static LocalAdSdk sdk;
    attach_to_current_engine(&sdk);
    return sdk;
}

AdSdk& ads() { return local_ads(); }

// Starts from fresh defaults, so a setting the text leaves out is reset: "fill=0.5" followed by a
// call with "fail=0.1" puts fill back to its default. Good items take effect even when the result
// is false.
bool configure_ads(std::string_view settings_text) {
    AdSettings s;
    std::string error;
    bool ok = parse_ad_settings(settings_text, s, error);
    if (!ok) log::warning(local_ads().log_prefix() + error + "; using the defaults for it");
    local_ads().configure(s);
    return ok;
}

}  // namespace engine::services

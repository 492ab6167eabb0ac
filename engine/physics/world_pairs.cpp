// The physics world's touching pairs: this step's contacts compared with the last step's, and
// the trigger and collision callbacks handed out from them.
#include <algorithm>
#include <cmath>

#include "engine/physics/detail/convert.h"
#include "engine/physics/detail/world_helpers.h"
#include "engine/physics/detail/world_impl.h"

namespace engine::physics::detail {

namespace {

// A new pair must come this close (metres of separation; negative is overlap) to begin. Once
// begun it lasts while Bullet keeps any contact point (within its breaking threshold), so a
// resting body does not flicker in and out of contact.
constexpr btScalar kBeginDistance = 0.005f;


// The object, its active state and its list size are read again on every turn because f may
// destroy the object, switch it off or change its components. Returning false from f ends the
// walk.
template <class F>
void each_live_component(const Ref<GameObject>& go, F&& f) {
    for (std::size_t i = 0;; ++i) {
        GameObject* g = go.get();
        if (!g || !g->active_in_hierarchy() || i >= g->components().size()) return;
        Component* c = g->components()[i].get();
        if (c->is_active_and_enabled()) {
            if (!f(*c)) return;
        }
    }
}

}  // namespace

// A merge of two lists in the same order: pairs_, kept from the last step, and this step's sorted
// touches. With records (1,2), (3,4) and close touches (3,4), (5,6), the pair (1,2) ends, (3,4) is
// carried over and (5,6) begins.
void WorldImpl::collect_pairs() {
    // Light records first: most touching pairs already touched last step and need nothing but
    // their record carried over; handles and contact details are only built for new pairs.
    touches_.clear();
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int pts = m->getNumContacts();
        if (pts == 0) continue;
        int best = 0;
        btScalar best_d = m->getContactPoint(0).getDistance();
        for (int k = 1; k < pts; ++k)
            if (m->getContactPoint(k).getDistance() < best_d) {
                best_d = m->getContactPoint(k).getDistance();
                best = k;
            }
        const btManifoldPoint& p = m->getContactPoint(best);
        // A body can hold several solids, so the contact's index is passed along with the object
        // to find the collider.
        ColliderState* ca = collider_of(m->getBody0(), p.m_index0);
        ColliderState* cb = collider_of(m->getBody1(), p.m_index1);
        if (!ca || !cb || ca == cb) continue;
        Touch t;
        t.manifold = m;
        t.best = best;
        t.best_distance = best_d;
        // The lower serial becomes a, so a pair has one key whichever way round Bullet reports it.
        // Serials 9 and 4 are stored as (4, 9) with swapped set, which later turns the normal
        // round.
        t.swapped = ca->serial > cb->serial;
        if (t.swapped) std::swap(ca, cb);
        t.a = ca;
        t.b = cb;
        touches_.push_back(t);
    }
    // This is the order pairs_ already has, and the merge relies on it. The sort is stable, so of
    // several manifolds for one pair the first reported is the one the merge looks at.
    std::stable_sort(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) {
        return x.a->serial != y.a->serial ? x.a->serial < y.a->serial : x.b->serial < y.b->serial;
    });
    auto same = [](const Touch& t, const PairRecord& r) {
        return t.a->serial == r.key_a && t.b->serial == r.key_b;
    };
    auto before = [](const PairRecord& r, const Touch& t) {
        return r.key_a != t.a->serial ? r.key_a < t.a->serial : r.key_b < t.b->serial;
    };
    scratch_pairs_.clear();
    exits_.clear();
    enters_.clear();
    std::size_t i = 0, j = 0;
    while (i < pairs_.size() || j < touches_.size()) {
        // Two colliders can share several manifolds. Once the first has matched its record and i
        // has moved on, the next would pass for a new pair and could send an enter, so repeats are
        // dropped before any comparison.
        if (j < touches_.size() && j > 0 && touches_[j].a == touches_[j - 1].a &&
            touches_[j].b == touches_[j - 1].b) {
            ++j;
            continue;
        }
        if (j >= touches_.size() || (i < pairs_.size() && before(pairs_[i], touches_[j]))) {
            // Ended.
            if (pairs_[i].trigger) {
                // Collision pairs end without an event. No bodies are filled in here; deliver
                // looks them up from the colliders.
                Event e;
                e.type = Event::TriggerExit;
                e.a = pairs_[i].a;
                e.b = pairs_[i].b;
                exits_.push_back(e);
            }
            ++i;
            continue;
        }
        const Touch& t = touches_[j];
        ColliderState* ca = t.a;
        ColliderState* cb = t.b;
        bool existed = i < pairs_.size() && same(t, pairs_[i]);
        if (existed) {
            scratch_pairs_.push_back(std::move(pairs_[i]));
            scratch_pairs_.back().trigger = ca->trigger || cb->trigger;
            ++i;
            ++j;
            continue;
        }
        ++j;
        // No record is left behind, so the pair is tested afresh at each step: at 0.008 it waits,
        // at 0.004 it begins.
        if (t.best_distance > kBeginDistance) continue;
        PairRecord pair;
        pair.key_a = ca->serial;
        pair.key_b = cb->serial;
        pair.a = ca->owner;
        pair.b = cb->owner;
        pair.trigger = ca->trigger || cb->trigger;
        scratch_pairs_.push_back(pair);
        const btManifoldPoint& p = t.manifold->getContactPoint(t.best);
        btVector3 normal_on_b = p.m_normalWorldOnB;  // from b toward a
        btVector3 point = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
        // Bullet's normal runs from its second object toward its first. After a swap the first is
        // b, so the sign flips to keep the direction from b toward a.
        if (t.swapped) normal_on_b = -normal_on_b;
        Event e;
        e.type = pair.trigger ? Event::TriggerEnter : Event::CollisionEnter;
        e.a = pair.a;
        e.b = pair.b;
        e.point = from_bt(point);
        e.normal_on_b = from_bt(normal_on_b);
        // step saves pre_velocity before the simulation, since the live velocity already includes
        // the solver's response by now. A collider without a body counts as standing still.
        e.velocity_a = ca->body ? from_bt(ca->body->pre_velocity) : Vec3{};
        e.velocity_b = cb->body ? from_bt(cb->body->pre_velocity) : Vec3{};
        e.contacts = t.manifold->getNumContacts();
        e.a_body = ca->body ? ca->body->owner : nullptr;
        e.b_body = cb->body ? cb->body->owner : nullptr;
        enters_.push_back(e);
    }
    pairs_.swap(scratch_pairs_);
    // Exits go in front, so a collider that leaves one trigger and enters another in the same step
    // hears of the exit first. Events are appended because more than one step may run before
    // dispatch.
    events_.insert(events_.end(), exits_.begin(), exits_.end());
    events_.insert(events_.end(), enters_.begin(), enters_.end());
}

// Ends one collider's pairs outside the merge, with trigger exits queued in pending_ for dispatch.
// If the two still touch closely enough at the next step, collect_pairs begins the pair anew.
void WorldImpl::end_pairs_of(ColliderState& s) {
    // remove_if keeps the order of what remains, so pairs_ stays sorted for the merge.
    auto it = std::remove_if(pairs_.begin(), pairs_.end(), [&](const PairRecord& p) {
        if (p.key_a != s.serial && p.key_b != s.serial) return false;
        if (p.trigger) {
            Event e;
            e.type = Event::TriggerExit;
            e.a = p.a;
            e.b = p.b;
            Collider* ca = p.a.get();
            Collider* cb = p.b.get();
            // The bodies are noted now because the callers detach the collider right after, and
            // its attachment may differ by the time of delivery.
            e.a_body = ca ? ca->attached_rigidbody() : nullptr;
            e.b_body = cb ? cb->attached_rigidbody() : nullptr;
            pending_.push_back(std::move(e));
        }
        return true;
    });
    pairs_.erase(it, pairs_.end());
}

// ---- dispatch

void WorldImpl::deliver(const Event& e) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (!a || !b) return;
    // Receivers are fixed before any callback runs: callbacks may move things around.
    Rigidbody* ba = e.type == Event::TriggerExit ? e.a_body.get() : a->attached_rigidbody();
    Rigidbody* bb = e.type == Event::TriggerExit ? e.b_body.get() : b->attached_rigidbody();
    if (e.type == Event::TriggerExit) {
        if (!ba) ba = a->attached_rigidbody();
        if (!bb) bb = b->attached_rigidbody();
    }
    struct Side {
        Ref<GameObject> own, body_obj;
        Ref<Collider> other;
        Ref<Rigidbody> other_body;
        Vec3 own_velocity, other_velocity;
        Vec3 normal;
    };
    Side sides[2];
    sides[0].own = a->game_object();
    // Left null when the body sits on the collider's own object, which would otherwise get the
    // same callback twice.
    sides[0].body_obj = ba && ba->game_object() != a->game_object() ? ba->game_object() : nullptr;
    sides[0].other = b;
    sides[0].other_body = bb;
    sides[0].own_velocity = e.velocity_a;
    sides[0].other_velocity = e.velocity_b;
    sides[0].normal = e.normal_on_b;
    sides[1].own = b->game_object();
    sides[1].body_obj = bb && bb->game_object() != b->game_object() ? bb->game_object() : nullptr;
    sides[1].other = a;
    sides[1].other_body = ba;
    sides[1].own_velocity = e.velocity_b;
    sides[1].other_velocity = e.velocity_a;
    // The sign is opposite to side 0, so on both sides the normal points from the other collider
    // toward the receiver.
    sides[1].normal = -e.normal_on_b;

    for (Side& s : sides) {
        Ref<GameObject> receivers[2];
        if (e.type == Event::CollisionEnter) {
            // The body's owner first: contacts are the body's business.
            receivers[0] = s.body_obj ? s.body_obj : s.own;
            receivers[1] = s.body_obj ? s.own : Ref<GameObject>();
        } else {
            receivers[0] = s.own;
            receivers[1] = s.body_obj;
        }
        for (const Ref<GameObject>& r : receivers) {
            if (!r) continue;
            each_live_component(r, [&](Component& c) {
                Collider* other = s.other.get();
                if (!other) return false;
                if (e.type == Event::TriggerEnter) {
                    c.on_trigger_enter(*other);
                } else if (e.type == Event::TriggerExit) {
                    c.on_trigger_exit(*other);
                } else {
                    Collision col;
                    col.collider = other;
                    col.rigidbody = s.other_body.get();
                    col.game_object = col.rigidbody ? col.rigidbody->game_object() : other->game_object();
                    col.other_velocity = col.rigidbody ? col.rigidbody->velocity() : Vec3{};
                    // Taken from before the step, while other_velocity is read live. A body
                    // falling at (0, -5, 0) onto something still gets (0, 5, 0).
                    col.relative_velocity = s.other_velocity - s.own_velocity;
                    col.point = e.point;
                    col.normal = s.normal;
                    col.contact_count = e.contacts;
                    c.on_collision_enter(col);
                }
                return true;
            });
        }
    }
}

void WorldImpl::dispatch() {
    // A callback that leads back here returns at once; the exits it causes wait in pending_ for
    // the outer loop's next round.
    if (dispatching_) return;
    dispatching_ = true;
    // Exits of colliders switched off before this step come first, then this step's events,
    // then exits caused by the callbacks themselves (a few rounds at most).
    std::vector<Event> batch;
    batch.swap(pending_);
    batch.insert(batch.end(), events_.begin(), events_.end());
    events_.clear();
    // Callbacks can switch colliders off and so queue more exits. The limit keeps callbacks that
    // set each other off from looping forever.
    for (int round = 0; round < 8 && !batch.empty(); ++round) {
        for (const Event& e : batch) deliver(e);
        batch.clear();
        batch.swap(pending_);
    }
    dispatching_ = false;
}

}  // namespace engine::physics::detail

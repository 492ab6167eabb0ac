/*
 * Keeps the object tree of a scene: transforms store placement relative to the parent, and world
 * values are worked out by walking up the parents. Each placement or parent write ends in touch(),
 * which stamps the transform from one shared counter, so that cached world values expire by
 * themselves and readers of the write log learn what moved. Game objects change their own flags,
 * names and tags here, then hand activation to the Engine and keep the Scene's name and tag
 * indexes in step. Copying runs in a fixed order: build the tree, redirect its inner references,
 * place it, then let the engine finish it.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

// ---------------------------------------------------------------- Transform

namespace {
// The first write gets stamp 1, so a stamp of 0 means the transform was never written.
std::uint64_t g_stamp = 0;
std::uint64_t g_watched_stamp = 0;

// The write log (see track_writes()). Entry i of g_log has the number g_log_base + i; a
// transform's logged_ is its latest entry's number plus one. g_log_read is the furthest any
// reader has read: an entry at or past it is still ahead of every reader, so a second write
// needs no second entry. With one reader the log empties each time it is read to the end;
// with more it only empties when full, and a reader left behind is told its entries are gone.
constexpr std::size_t kWriteLogCap = 1 << 15;
// Never freed: a transform may outlive this file's statics at exit.
std::vector<Transform*>& g_log = *new std::vector<Transform*>;
std::uint64_t g_log_base = 0;
std::uint64_t g_log_read = 0;
int g_log_readers = 0;
bool g_log_repeats = false;  // some transform has more than one entry in g_log
}  // namespace

std::uint64_t Transform::current_stamp() { return g_stamp; }
std::uint64_t Transform::watched_stamp() { return g_watched_stamp; }
// Must follow every change to the local placement or the parent. Without the new stamp, this
// transform and everything below it would go on returning cached world values.
void Transform::touch() {
    stamp_ = ++g_stamp;
    if (watched_) g_watched_stamp = stamp_;
    if (tracked_) log_write();
}

// Adds this transform unless it has an entry no reader has reached. With g_log_base 100 and three
// entries, the next one is number 103 and logged_ becomes 104. If g_log_read is 103, a transform
// with logged_ 102 (entry 101) has been read already, so it gets a second entry and g_log_repeats
// is set.
void Transform::log_write() {
    const bool in_log = logged_ > g_log_base;
    if (in_log && logged_ - 1 >= g_log_read) return;
    if (g_log.size() >= kWriteLogCap) {
        // Moving the base past the dropped entries makes every older logged_ count as "not in the
        // log" without visiting those transforms, and makes write_log_from() return false to a
        // reader that still needed them.
        g_log_base += g_log.size();
        g_log.clear();
        g_log_repeats = false;
    } else if (in_log) {
        g_log_repeats = true;
    }
    g_log.push_back(this);
    logged_ = g_log_base + g_log.size();
}

// The log holds raw pointers, so a dying transform must blank its entries. Normally logged_ leads
// straight to the only one; with repeats about, logged_ knows just the latest, and the whole log
// has to be searched.
Transform::~Transform() {
    if (logged_ <= g_log_base) return;
    if (g_log_repeats) {
        std::replace(g_log.begin(), g_log.end(), this, static_cast<Transform*>(nullptr));
    } else {
        g_log[logged_ - 1 - g_log_base] = nullptr;
    }
}

void Transform::watch_writes() const {
    // Above the first watched one, all are watched already.
    for (const Transform* t = this; t && !t->watched_; t = t->parent_) t->watched_ = true;
}

// Starts at the parent with tracked_below_, not tracked_, as the stop sign: a transform tracked
// for its own sake has tracked_ set while tracked_below_ may still be false, and it needs that
// flag once something below it is tracked.
void Transform::track_writes() const {
    tracked_ = true;
    if (parent_) parent_->track_writes_below();
}

void Transform::track_writes_below() const {
    // Above the first one with a tracked descendant, all have one already.
    for (const Transform* t = this; t && !t->tracked_below_; t = t->parent_) t->tracked_ = t->tracked_below_ = true;
}

std::uint64_t Transform::write_log_end() { return g_log_base + g_log.size(); }

// When `from` equals write_log_end() the range is empty and the result still true. The pointers
// reach into the log's own storage, so they hold only until the log is next written or emptied.
bool Transform::write_log_from(std::uint64_t from, Transform* const*& begin, Transform* const*& end) {
    if (from < g_log_base) return false;
    begin = g_log.data() + (from - g_log_base);
    end = g_log.data() + g_log.size();
    return true;
}

// Progress only moves forward, even if a slower reader reports a smaller number. Emptying sets the
// base to `to` rather than to 0, so entry numbers go on rising and a reader's saved position stays
// meaningful.
void Transform::write_log_read_to(std::uint64_t to) {
    g_log_read = std::max(g_log_read, to);
    if (g_log_readers <= 1 && to == write_log_end()) {
        g_log_base = to;
        g_log.clear();
        g_log_repeats = false;
    }
}

void Transform::write_log_readers(int change) { g_log_readers += change; }

// Since each write takes a stamp above all earlier ones, a write anywhere on the chain raises this
// maximum. With stamps 5 here and 9 on the parent it is 9; writing this transform next gives at
// least 10.
std::uint64_t Transform::hierarchy_stamp() const {
    std::uint64_t s = stamp_;
    for (const Transform* p = parent_; p; p = p->parent_) s = std::max(s, p->stamp_);
    return s;
}

// A root's local position is its world position, so only children use the cache. The stamp is
// taken for the whole chain, because moving a distant ancestor moves this transform without
// touching it.
Vec3 Transform::position() const {
    if (!parent_) return local_position_;
    const std::uint64_t at = hierarchy_stamp();
    if (at != position_at_) {
        world_position_ = parent_->transform_point(local_position_);
        position_at_ = at;
    }
    return world_position_;
}

Quat Transform::rotation() const {
    if (!parent_) return local_rotation_;
    const std::uint64_t at = hierarchy_stamp();
    if (at != rotation_at_) {
        world_rotation_ = parent_->rotation() * local_rotation_;
        rotation_at_ = at;
    }
    return world_rotation_;
}

// Multiplies the scales axis by axis up the chain and ignores the rotations in between, so under a
// rotated parent with uneven scale it is only an approximation.
Vec3 Transform::lossy_scale() const {
    if (!parent_) return local_scale_;
    return scale(parent_->lossy_scale(), local_scale_);
}

// Scale, then rotation, then offset, at each level from here up to the root. The inverse below
// must undo these in the opposite order.
Vec3 Transform::transform_point(Vec3 local) const {
    Vec3 p = local_rotation_ * scale(local_scale_, local) + local_position_;
    return parent_ ? parent_->transform_point(p) : p;
}

// An axis with zero scale has no inverse; it yields 0 here instead of an infinity or NaN that
// would spread into stored placements.
static Vec3 safe_div(Vec3 a, Vec3 s) {
    return {s.x != 0 ? a.x / s.x : 0.0f, s.y != 0 ? a.y / s.y : 0.0f, s.z != 0 ? a.z / s.z : 0.0f};
}

// Recurses to the root first, so the world point is brought down one level at a time until it is
// in this transform's own space.
Vec3 Transform::inverse_transform_point(Vec3 world) const {
    Vec3 p = parent_ ? parent_->inverse_transform_point(world) : world;
    return safe_div(local_rotation_.inverse() * (p - local_position_), local_scale_);
}

Vec3 Transform::transform_vector(Vec3 local) const {
    Vec3 v = local_rotation_ * scale(local_scale_, local);
    return parent_ ? parent_->transform_vector(v) : v;
}

Vec3 Transform::inverse_transform_vector(Vec3 world) const {
    Vec3 v = parent_ ? parent_->inverse_transform_vector(world) : world;
    return safe_div(local_rotation_.inverse() * v, local_scale_);
}

// Only the parent chain enters the conversion, never this transform's own rotation or scale, so
// setting position and rotation gives the same result in either order.
void Transform::set_position(Vec3 p) {
    local_position_ = parent_ ? parent_->inverse_transform_point(p) : p;
    touch();
}

void Transform::set_rotation(Quat q) {
    // Normalizing under a parent keeps rounding in the product from building up over repeated
    // calls. A root stores q just as given.
    local_rotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q;
    touch();
}

void Transform::set_position_and_rotation(Vec3 p, Quat q) {
    set_position(p);
    set_rotation(q);
}

void Transform::set_local_position(Vec3 p) {
    local_position_ = p;
    touch();
}
void Transform::set_local_rotation(Quat q) {
    local_rotation_ = q;
    touch();
}
void Transform::set_local_scale(Vec3 s) {
    local_scale_ = s;
    touch();
}

void Transform::translate(Vec3 d, Space space) {
    // Self turns the offset by the world rotation but does not scale it, so the distance stays in
    // world units even under a scaled parent.
    if (space == Space::Self) d = rotation() * d;
    set_position(position() + d);
}

void Transform::rotate(Vec3 e, Space space) {
    Quat q = Quat::euler(e);
    // The side of the multiplication picks the axes: q on the right turns about the object's own
    // axes, q on the left about the world's.
    if (space == Space::Self)
        set_local_rotation(local_rotation_ * q);
    else
        set_rotation(q * rotation());
}

// Swings the position around the point and turns the object by the same amount. For example, 180
// degrees about the y axis through (1,0,0) takes an object at (3,0,0) to (-1,0,0).
void Transform::rotate_around(Vec3 point, Vec3 axis, float degrees) {
    Quat q = Quat::angle_axis(degrees, axis);
    Vec3 p = position();
    set_position(point + q * (p - point));
    set_rotation(q * rotation());
}

void Transform::look_at(Vec3 target, Vec3 world_up) {
    Vec3 f = target - position();
    // The limit is on the squared length, so a target closer than about 1e-6 units counts as
    // having no direction.
    if (f.sqr_magnitude() < 1e-12f) return;
    set_rotation(look_rotation(f, world_up));
}

// Passing the current parent does nothing: no stamp, no hooks. A parent at or below this transform
// is refused, since the upward walks would then never end.
void Transform::set_parent(Transform* p, bool keep_world) {
    if (p == parent_) return;
    if (p && p->is_child_of(*this)) {
        log::warning("set_parent: refusing to make '" + owner_->name() +
                     "' a child of its own descendant");
        return;
    }
    // World values must be read before the links change; afterwards the old chain can no longer be
    // reached from here.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossy_scale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    // The new ancestors have to take over the flags, or a later write to one of them would move
    // this transform without reaching watched_stamp() or the write log. Testing tracked_ is
    // enough, as tracked_below_ is never set without it.
    if (watched_ && p) p->watch_writes();
    if (tracked_ && p) p->track_writes_below();
    if (keep_world) {
        local_position_ = p ? p->inverse_transform_point(wp) : wp;
        local_rotation_ = p ? (p->rotation().inverse() * wr).normalized() : wr;
        // A world scale of 6 under a parent scale of 2 gives a local scale of 3. An axis on which
        // the parent's scale is 0 ends up 0.
        local_scale_ = p ? safe_div(ws, p->lossy_scale()) : ws;
    }
    touch();
    // Comes last, so that the hooks it runs see the new parent, placement and stamp.
    owner_->on_reparented();
}

// The local values stay as they are, so the world placement changes with the parent. There is no
// cycle check as in set_parent(): p must not be this transform or one of its descendants.
void Transform::internal_attach(Transform* p) {
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    if (watched_ && p) p->watch_writes();
    if (tracked_ && p) p->track_writes_below();
    if (p && p->game_object()->is_template() && !owner_->is_template()) {
        owner_->is_template_ = true;
    }
    touch();
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}
const Transform& Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= child_count()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::sibling_index() const {
    if (!parent_) {
        // Roots: position among the scene's roots.
        int i = 0;
        for (GameObject* r : owner_->scene()->root_objects()) {
            if (r == owner_) return i;
            ++i;
        }
        return 0;
    }
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// The index counts places after this transform has been taken out: in A, B, C, moving A to 2 gives
// B, C, A. Larger values are clamped to the end, which set_as_last_sibling() relies on. Roots are
// left alone, and no stamp is made because order does not affect placement.
void Transform::set_sibling_index(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

bool Transform::is_child_of(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

// Takes one path part per level: "a/b" looks for a child "a", then for "b" among that child's
// children. The first child with a matching name is followed with no way back, so a later sibling
// of the same name is not searched.
Transform* Transform::find(const std::string& path) const {
    const Transform* cur = this;
    std::size_t start = 0;
    while (cur) {
        std::size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos
                                                                         : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        if (slash == std::string::npos) return const_cast<Transform*>(next);
        cur = next;
        start = slash + 1;
    }
    return nullptr;
}

std::vector<Transform*> Transform::descendants() const {
    std::vector<Transform*> out;
    for_each_descendant([&](Transform& t) { out.push_back(&t); });
    return out;
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {}

GameObject::~GameObject() {
    // Components go before the object so their destructors can still see it.
    components_.clear();
}

// The scene owns the new object; the caller gets a plain pointer. The constructor leaves
// creation_serial_ at 0 and the name index sorts by it, so the insert comes after the engine hook,
// not before.
GameObject* GameObject::create(const std::string& name) {
    Engine& e = Engine::current();
    Scene& s = e.target_scene();
    auto go = std::unique_ptr<GameObject>(new GameObject(name, &s));
    GameObject* raw = go.get();
    s.objects_.push_back(std::move(go));
    ++s.live_objects_;
    e.on_object_created(*raw);
    s.named_.insert(raw->name_, *raw);
    return raw;
}

GameObject* GameObject::create_template(const std::string& name) {
    GameObject* go = create(name);
    go->is_template_ = true;
    go->active_in_hierarchy_ = false;
    return go;
}

// Under a template, the whole subtree is switched off and marked, and no parent hooks run.
// Otherwise the parent hooks run first and activation follows. A template that is moved out from
// under its parent remains a template.
void GameObject::on_reparented() {
    Transform* p = transform_.parent();
    if (p && p->game_object()->is_template_ && !is_template_) {
        // Objects placed under a template become part of it.
        std::vector<GameObject*> subtree{this};
        // The subtree is listed up front, because deactivation can run on_disable hooks, which may
        // change the children lists being walked.
        transform_.for_each_descendant([&](Transform& t) { subtree.push_back(t.game_object()); });
        for (GameObject* g : subtree) {
            if (g->active_in_hierarchy_) Engine::current().update_activation(*g, false);
            g->is_template_ = true;
        }
        return;
    }
    for (auto& c : components_) c->on_parent_changed();
    transform_.for_each_descendant([](Transform& t) {
        for (auto& c : t.game_object()->components_) c->on_parent_changed();
    });
    if (is_template_) return;
    // A root takes the place of a parent's state from its scene, so nothing becomes active in a
    // scene that is not live.
    bool parent_active = p ? p->game_object()->active_in_hierarchy_ : scene_->is_live();
    Engine::current().update_activation(*this, parent_active && active_self_);
}

void GameObject::set_layer(int layer) {
    if (layer < 0 || layer > 31) {
        log::warning("set_layer: layer " + std::to_string(layer) + " is outside 0 to 31");
        return;
    }
    if (layer == layer_) return;
    layer_ = layer;
    // The size is read anew each round, so a hook that adds a component does not upset the loop.
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->on_layer_changed();
}

// The object's own flag changes in any case, while activation depends on the parent too:
// set_active(true) under an inactive parent sets active_self_ but passes false to the engine.
// Templates and objects awaiting destruction change only the flag.
void GameObject::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    if (is_template_ || destroy_pending_) return;
    Transform* p = transform_.parent();
    bool parent_active = p ? p->game_object()->active_in_hierarchy_ : scene_->is_live();
    Engine::current().update_activation(*this, parent_active && active);
}

// The owner is set and the component stored before the engine is told, so it is complete when
// attach_component() sees it. internal_adopt() leaves out the engine step; copies get theirs from
// finish_copy().
void GameObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    Engine::current().attach_component(*this, *raw);
}

void GameObject::internal_adopt(std::unique_ptr<Component> c) {
    c->owner_ = this;
    components_.push_back(std::move(c));
}

// Climbs each component's base types, so a base name finds a derived component. Component order
// decides: an earlier derived match wins over a later exact one.
Component* GameObject::get_component(const std::string& type_name) const {
    for (const auto& c : components_)
        for (const TypeInfo* t = &c->type(); t; t = t->base)
            if (t->name == type_name) return c.get();
    return nullptr;
}

int GameObject::send_message(const std::string& method, const CallArg& arg) {
    int n = 0;
    // A called method may bring about the end of this object. The reference then turns empty, and
    // the loop must stop before it reads components_ again; that last receiver is still counted.
    Ref<GameObject> self(this);
    // Index loop: a receiver may add components.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Ref<Component> c(components_[i].get());
        if (const MethodInfo* m = c->type().find_method(method)) {
            m->call(*c, arg);
            ++n;
            if (!self) break;
        }
    }
    return n;
}

GameObject* GameObject::find(const std::string& name) {
    for (GameObject* g : Engine::current().active_scene().objects_named(name))
        if (g->active_in_hierarchy_ && !g->destroy_pending_) return g;
    return nullptr;
}

namespace {
// Must match the starting value of tag_ in the header. Objects with this tag are in no tag list,
// so if the two differed, new objects would be missing from searches for their own tag.
constexpr const char* kDefaultTag = "Untagged";
}  // namespace

void GameObject::set_tag(std::string t) {
    if (t == tag_) return;
    // The old tag is kept because the index files the object under it and could not find the entry
    // to remove otherwise. The new one must be in place before the call, which reads it from the
    // object.
    std::string old = std::move(tag_);
    tag_ = std::move(t);
    if (scene_) scene_->index_tag(*this, old);
}

void GameObject::set_name(std::string n) {
    if (n == name_) return;
    std::string old = std::move(name_);
    name_ = std::move(n);
    if (scene_) scene_->index_name(*this, old);
}

namespace {
bool created_before(const GameObject* g, std::uint64_t serial) { return g->creation_serial() < serial; }
}  // namespace

// Each list stays sorted by creation serial, which gives the finds their "first made first" order.
// Adding serial 5 to a list of 3 and 8 puts it between them.
void Scene::ObjectIndex::insert(const std::string& key, GameObject& go) {
    auto& list = lists[key];
    // New objects come last; an object renamed or retagged later goes in its place.
    if (list.empty() || list.back()->creation_serial() < go.creation_serial()) list.push_back(&go);
    else list.insert(std::lower_bound(list.begin(), list.end(), go.creation_serial(), created_before), &go);
}

// The binary search needs the serial to be the one the object was inserted with. Lists that become
// empty are removed, so names no longer used do not pile up in the map.
void Scene::ObjectIndex::erase(const std::string& key, GameObject& go) {
    auto it = lists.find(key);
    if (it == lists.end()) return;
    auto& list = it->second;
    auto at = std::lower_bound(list.begin(), list.end(), go.creation_serial(), created_before);
    if (at != list.end() && *at == &go) list.erase(at);
    if (list.empty()) lists.erase(it);
}

// An unknown key gives a shared empty list, so callers need no null check. The result is the
// index's own list: renaming or retagging objects while walking it can change or remove it.
const std::vector<GameObject*>& Scene::ObjectIndex::find(const std::string& key) const {
    static const std::vector<GameObject*> none;
    auto it = lists.find(key);
    return it == lists.end() ? none : it->second;
}

void Scene::index_tag(GameObject& go, const std::string& old_tag) {
    if (old_tag != kDefaultTag) tagged_.erase(old_tag, go);
    if (go.tag_ != kDefaultTag) tagged_.insert(go.tag_, go);
}

void Scene::index_name(GameObject& go, const std::string& old_name) {
    named_.erase(old_name, go);
    named_.insert(go.name_, go);
}

// Looks the object up by its present tag and name, so it must run while those are still the
// indexed ones.
void Scene::unindex(GameObject& go) {
    if (go.tag_ != kDefaultTag) tagged_.erase(go.tag_, go);
    named_.erase(go.name_, go);
}

// Null means "not indexed, scan the scene", which differs from an empty list, meaning no object
// has the tag.
const std::vector<GameObject*>* Scene::tagged(const std::string& tag) const {
    return tag == kDefaultTag ? nullptr : &tagged_.find(tag);
}

GameObject* GameObject::find_with_tag(const std::string& tag) {
    const Scene& scene = Engine::current().active_scene();
    const auto found_here = [&](const GameObject& g) {
        return g.active_in_hierarchy_ && !g.destroy_pending_ && g.tag_ == tag;
    };
    if (const std::vector<GameObject*>* list = scene.tagged(tag)) {
        for (GameObject* g : *list)
            if (found_here(*g)) return g;
        return nullptr;
    }
    GameObject* found = nullptr;
    // This scan has no early exit, so the test on `found` is what keeps the first match from being
    // replaced by later ones.
    scene.for_each_object([&](GameObject& g) {
        if (!found && found_here(g)) found = &g;
    });
    return found;
}

std::vector<GameObject*> GameObject::find_objects_with_tag(const std::string& tag) {
    std::vector<GameObject*> out;
    const Scene& scene = Engine::current().active_scene();
    const auto found_here = [&](const GameObject& g) {
        return g.active_in_hierarchy_ && !g.destroy_pending_ && g.tag_ == tag;
    };
    if (const std::vector<GameObject*>* list = scene.tagged(tag)) {
        for (GameObject* g : *list)
            if (found_here(*g)) out.push_back(g);
        return out;
    }
    scene.for_each_object([&](GameObject& g) {
        if (found_here(g)) out.push_back(&g);
    });
    return out;
}

// ---------------------------------------------------------------- copies

namespace {
struct CopyMap {
    std::unordered_map<std::uint64_t, ObjectId> map;
    // Puts the index in the upper 32 bits and the generation in the lower: index 2, generation 1
    // gives 0x200000001. The generation must fit in 32 bits, or different ids could share a key.
    static std::uint64_t key(ObjectId id) {
        return (static_cast<std::uint64_t>(id.index) << 32) | id.generation;
    }
};

// Copies an object before its children and notes the new id of every object and component. Field
// references still point at the originals afterwards; remap() needs the finished map, since a
// reference may lead to something copied later.
GameObject* copy_tree(const GameObject& src, Transform* parent, CopyMap& map) {
    GameObject* dst = GameObject::create(src.name());
    map.map[CopyMap::key(src.object_id())] = dst->object_id();
    dst->set_tag(src.tag());
    dst->set_layer(src.layer());
    // Sets the flag alone, without starting activation on a half-built tree.
    dst->internal_set_active_flag(src.active_self());
    if (parent) dst->transform().internal_attach(parent);
    dst->transform().set_local_position(src.transform().local_position());
    dst->transform().set_local_rotation(src.transform().local_rotation());
    dst->transform().set_local_scale(src.transform().local_scale());
    for (const auto& c : src.components()) {
        std::unique_ptr<Component> cc = c->type().clone(*c);
        map.map[CopyMap::key(c->object_id())] = cc->object_id();
        dst->internal_adopt(std::move(cc));
    }
    for (Transform* ch : src.transform().children()) copy_tree(*ch->game_object(), &dst->transform(), map);
    return dst;
}

void remap(GameObject& go, const CopyMap& map) {
    for (const auto& c : go.components()) {
        c->type().for_each_field([&](const FieldInfo& f) {
            if (!f.visit_refs) return;
            f.visit_refs(*c, [&](RefBase& r) {
                auto it = map.map.find(CopyMap::key(r.id()));
                // Ids absent from the map lie outside the copied tree and are kept. A reference
                // whose target no longer exists is left as it is.
                if (it != map.map.end() && r.get_object()) r.set_id(it->second);
            });
        });
    }
    for (Transform* ch : go.transform().children()) remap(*ch->game_object(), map);
}
}  // namespace

GameObject* instantiate(const GameObject& original) {
    // The copy becomes a root with the original's world position and rotation, but its scale is
    // the original's local scale, without that of any parents.
    return instantiate(original, original.transform().position(), original.transform().rotation(),
                       nullptr);
}

// Keeps the original's local placement, which now counts from the new parent; the overload with a
// position takes world values instead.
GameObject* instantiate(const GameObject& original, Transform* parent) {
    Engine& e = Engine::current();
    CopyMap map;
    // Built as a root and attached afterwards, so even a parent inside the original cannot make
    // the copying walk into its own result.
    GameObject* copy = e.begin_copy([&] { return copy_tree(original, nullptr, map); });
    remap(*copy, map);
    if (parent) {
        copy->transform().internal_attach(parent);
    }
    e.finish_copy(*copy);
    return copy;
}

GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation,
                        Transform* parent) {
    Engine& e = Engine::current();
    CopyMap map;
    GameObject* copy = e.begin_copy([&] { return copy_tree(original, nullptr, map); });
    remap(*copy, map);
    if (parent) copy->transform().internal_attach(parent);
    // Placed after attaching, because world values are converted through the parent, and before
    // finish_copy(), so that hooks run there see the final placement.
    copy->transform().set_position(position);
    copy->transform().set_rotation(rotation);
    e.finish_copy(*copy);
    return copy;
}

void destroy(GameObject* object, float delay) {
    if (object) Engine::current().destroy_object(*object, delay);
}
void destroy(Component* component) {
    if (component) Engine::current().destroy_component(*component);
}

}  // namespace engine

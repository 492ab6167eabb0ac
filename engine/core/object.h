#pragma once
// Every engine object (game objects, components, assets such as clips) has an id in one
// process-wide table. `Ref<T>` is a weak handle on that id: it reads as empty once the target
// is destroyed, so a missing target makes an operation do nothing instead of crashing.
// Raw pointers obtained from a Ref live no longer than the current call.
#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

struct ObjectId {
    std::uint32_t index = 0;  // 0 is the null id
    std::uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr explicit operator bool() const { return index != 0; }
};

class Object {
public:
    Object();
    // A copy is a new object with an id of its own.
    Object(const Object&);
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    ObjectId object_id() const { return id_; }
    // The live object behind an id, or nullptr once it is destroyed.
    static Object* resolve(ObjectId id);
    // Number of live objects (diagnostics).
    static std::size_t live_count();

private:
    ObjectId id_;
};

// Type-erased weak handle; Ref<T> adds the type.
class RefBase {
public:
    constexpr RefBase() = default;
    explicit RefBase(const Object* o) : id_(o ? o->object_id() : ObjectId{}) {}
    ObjectId id() const { return id_; }
    void set_id(ObjectId id) { id_ = id; }
    Object* get_object() const { return Object::resolve(id_); }
    void reset() { id_ = {}; }

protected:
    ObjectId id_;
};

template <class T>
class Ref : public RefBase {
public:
    constexpr Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* p) : RefBase(p) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& o) : RefBase(o.get()) {}

    T* get() const {
        Object* o = Object::resolve(id_);
        // Refs are only ever built from a T and an id is never reused (generations differ), so
        // the object an id resolves to is that T.
        return static_cast<T*>(o);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    Ref& operator=(const T* p) {
        id_ = p ? p->object_id() : ObjectId{};
        return *this;
    }
};

}  // namespace engine

#pragma once
// One registration per component type: its name, base, copy function, fields and the methods
// callable by name. Copying templates (reference remapping), the inspector, run reports,
// delayed calls, routines by name, animation events and button handlers all read it.
//
//   class Door : public engine::Behaviour {
//       NIMBUS_COMPONENT(Door, engine::Behaviour)
//   public:
//       static inline int open_doors = 0;   // shared by every door
//       float angle = 45;
//       engine::Ref<engine::GameObject> hinge;
//       void open();
//       engine::Routine swing(float seconds);
//   };
//   // door.cpp
//   NIMBUS_REGISTER(Door) {
//       t.field("angle", &Door::angle).field("hinge", &Door::hinge);
//       t.static_field("open_doors", &Door::open_doors);
//       t.method("open", &Door::open).routine("swing", &Door::swing);
//   }
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/field_value.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class Component;
class GameObject;

// The argument of a call by name: none, a string, an int, a float or an object (a game
// object or an asset such as a sound clip).
struct CallArg {
    std::variant<std::monostate, std::string, int, float, RefBase> value;
    CallArg() = default;
    CallArg(std::string s) : value(std::move(s)) {}
    CallArg(const char* s) : value(std::string(s)) {}
    CallArg(int i) : value(i) {}
    CallArg(float f) : value(f) {}
    CallArg(const Object* o) : value(RefBase(o)) {}
    bool empty() const { return value.index() == 0; }
    std::string as_string() const;
    int as_int() const;
    float as_float() const;
    Object* as_object() const;
};

enum class FieldKind { Bool, Int, Float, String, Vec3, Quat, Color, Enum, Ref, RefList, Other };

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Other;
    // Text form for the inspector and run reports.
    std::function<std::string(const Component&)> show;
    // Visits every weak handle the field holds (Ref and RefList fields); copies use it to point
    // references into the copied tree.
    std::function<void(Component&, const std::function<void(RefBase&)>&)> visit_refs;
    // Typed read and write for scripts and watches (field_value.h); `set` is empty for fields a
    // script cannot write. A static is reached without an instance: pass nullptr.
    bool is_static = false;
    std::function<FieldValue(const Component*)> get;
    std::function<bool(Component*, const FieldValue&)> set;
};

// What a method or routine callable by name takes: Object is a game object; Other (a component
// or an asset) only code can pass.
enum class ArgKind { None, Bool, Int, Float, String, Object, Other };

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const CallArg&)> call;
};

struct RoutineInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<Routine(Component&, const CallArg&)> make;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    std::size_t size = 0;  // sizeof the component type (checks that look through its bytes)
    std::vector<FieldInfo> fields;
    std::unordered_map<std::string, MethodInfo> methods;
    std::unordered_map<std::string, RoutineInfo> routines;
    // Which frame hooks the type overrides; the engine calls only those.
    bool has_fixed_update = false, has_update = false, has_late_update = false;
    bool has_on_animator_move = false;

    // Own or inherited lookups.
    const MethodInfo* find_method(const std::string& n) const;
    const RoutineInfo* find_routine(const std::string& n) const;
    bool is_a(const TypeInfo& other) const;
    template <class F>
    void for_each_field(F&& f) const {
        if (base) base->for_each_field(f);
        for (const FieldInfo& fi : fields) f(fi);
    }
};

std::string field_text(bool v);
std::string field_text(int v);
std::string field_text(float v);
std::string field_text(const std::string& v);
std::string field_text(const Vec3& v);
std::string field_text(const Quat& v);
std::string field_text(const Color& v);
std::string field_text(const RefBase& v);

template <class T>
struct is_ref : std::false_type {};
template <class T>
struct is_ref<Ref<T>> : std::true_type {};
template <class T>
struct is_ref_list : std::false_type {};
template <class T>
struct is_ref_list<std::vector<Ref<T>>> : std::true_type {};

// A value record stored in arrays on a component (a weapon entry...) takes part in copies when
// it lists its weak handles:
//   struct Weapon {
//       Ref<GameObject> model;
//       int damage;
//       void visit_refs(const RefVisitor& v) { v(model); }
//   };
using RefVisitor = std::function<void(RefBase&)>;
template <class R>
concept RefRecord = requires(R& r, const RefVisitor& v) { r.visit_refs(v); };
template <class T>
struct is_record_list : std::false_type {};
template <RefRecord R>
struct is_record_list<std::vector<R>> : std::true_type {};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M>
    TypeBuilder& field(const char* name, M T::*member) {
        return add_field<M>(name, [member](T& c) -> M& { return c.*member; });
    }

    // A field that lives in a part of the component (a member object holding one concern of a
    // large component) registers under its own flat name, so the component's contract does not
    // change when its code is split:
    //   t.field("gun_prize", &Hero::firearms, &Hero_Firearms::gun_prize);
    template <class P, class M>
    TypeBuilder& field(const char* name, P T::*part, M P::*member) {
        return add_field<M>(name, [part, member](T& c) -> M& { return (c.*part).*member; });
    }

    // A shared static registered with its class, so that scripts and watches reach it as
    // "Class.name"; copies leave it alone.
    template <class M>
    TypeBuilder& static_field(const char* name, M* variable) {
        FieldInfo f;
        f.name = name;
        f.is_static = true;
        f.kind = kind_of<M>();
        add_value_access<M>(f, [variable](Component*) -> M& { return *variable; });
        f.show = [get = f.get](const Component&) { return field_value_text(get(nullptr)); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // Methods callable by name: no argument, or one string, int, float or object argument.
    template <class R, class... A>
    TypeBuilder& method(const char* name, R (T::*fn)(A...)) {
        static_assert(sizeof...(A) <= 1, "methods callable by name take at most one argument");
        MethodInfo m;
        m.name = name;
        m.arg = arg_kind<A...>();
        m.call = [fn](Component& c, const CallArg& arg) {
            T& self = static_cast<T&>(c);
            if constexpr (sizeof...(A) == 0) {
                (void)arg;
                (self.*fn)();
            } else {
                (self.*fn)(convert<std::tuple_element_t<0, std::tuple<A...>>>(arg));
            }
        };
        info_.methods[name] = std::move(m);
        return *this;
    }

    // Routines startable by name.
    template <class... A>
    TypeBuilder& routine(const char* name, Routine (T::*fn)(A...)) {
        static_assert(sizeof...(A) <= 1, "routines started by name take at most one argument");
        RoutineInfo r;
        r.name = name;
        r.arg = arg_kind<A...>();
        r.make = [fn](Component& c, const CallArg& arg) -> Routine {
            T& self = static_cast<T&>(c);
            if constexpr (sizeof...(A) == 0) {
                (void)arg;
                return (self.*fn)();
            } else {
                return (self.*fn)(convert<std::tuple_element_t<0, std::tuple<A...>>>(arg));
            }
        };
        info_.routines[name] = std::move(r);
        return *this;
    }

private:
    // The kind a field of type M is shown, read and written as.
    template <class M>
    static constexpr FieldKind kind_of() {
        if constexpr (std::is_same_v<M, bool>) return FieldKind::Bool;
        else if constexpr (std::is_enum_v<M>) return FieldKind::Enum;
        else if constexpr (std::is_integral_v<M>) return FieldKind::Int;
        else if constexpr (std::is_floating_point_v<M>) return FieldKind::Float;
        else if constexpr (std::is_same_v<M, std::string>) return FieldKind::String;
        else if constexpr (std::is_same_v<M, Vec3>) return FieldKind::Vec3;
        else if constexpr (std::is_same_v<M, Quat>) return FieldKind::Quat;
        else if constexpr (std::is_same_v<M, Color>) return FieldKind::Color;
        else if constexpr (is_ref<M>::value) return FieldKind::Ref;
        else if constexpr (is_ref_list<M>::value || is_record_list<M>::value) return FieldKind::RefList;
        else return FieldKind::Other;
    }

    // `get` reaches the field inside a component of type T.
    template <class M, class Get>
    TypeBuilder& add_field(const char* name, Get get) {
        FieldInfo f;
        f.name = name;
        f.kind = kind_of<M>();
        f.show = [get](const Component& c) -> std::string {
            // Reading only: the accessor is shared with the writers.
            const M& v = get(const_cast<T&>(static_cast<const T&>(c)));
            if constexpr (std::is_same_v<M, bool>) return field_text(v);
            else if constexpr (std::is_enum_v<M>) return field_text(static_cast<int>(v));
            else if constexpr (std::is_integral_v<M>) return field_text(static_cast<int>(v));
            else if constexpr (std::is_floating_point_v<M>) return field_text(static_cast<float>(v));
            else if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, Vec3> ||
                               std::is_same_v<M, Quat> || std::is_same_v<M, Color>)
                return field_text(v);
            else if constexpr (is_ref<M>::value) return field_text(static_cast<const RefBase&>(v));
            else if constexpr (is_ref_list<M>::value || is_record_list<M>::value)
                return "[" + std::to_string(v.size()) + "]";
            else return "?";
        };
        if constexpr (is_ref<M>::value) {
            f.visit_refs = [get](Component& c, const std::function<void(RefBase&)>& fn) {
                fn(get(static_cast<T&>(c)));
            };
        } else if constexpr (is_ref_list<M>::value) {
            f.visit_refs = [get](Component& c, const std::function<void(RefBase&)>& fn) {
                for (auto& r : get(static_cast<T&>(c))) fn(r);
            };
        } else if constexpr (is_record_list<M>::value) {
            f.visit_refs = [get](Component& c, const std::function<void(RefBase&)>& fn) {
                for (auto& rec : get(static_cast<T&>(c))) rec.visit_refs(fn);
            };
        }
        add_value_access<M>(f, [get](Component* c) -> M& { return get(*static_cast<T*>(c)); });
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class M, class Access>
    static void add_value_access(FieldInfo& f, Access access) {
        f.get = [access](const Component* c) {
            return detail::read_field<M>(access(const_cast<Component*>(c)));
        };
        if constexpr (detail::is_writable_field<M>())
            f.set = [access](Component* c, const FieldValue& v) {
                return detail::write_field<M>(access(c), v);
            };
    }
    template <class... A>
    static constexpr ArgKind arg_kind() {
        if constexpr (sizeof...(A) == 0) {
            return ArgKind::None;
        } else {
            using D = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
            if constexpr (std::is_same_v<D, std::string>) return ArgKind::String;
            else if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
            else if constexpr (std::is_integral_v<D>) return ArgKind::Int;
            else if constexpr (std::is_floating_point_v<D>) return ArgKind::Float;
            else if constexpr (std::is_same_v<D, GameObject*> || std::is_same_v<D, Ref<GameObject>>)
                return ArgKind::Object;
            else return ArgKind::Other;
        }
    }
    template <class A>
    static auto convert(const CallArg& arg) {
        using D = std::decay_t<A>;
        if constexpr (std::is_same_v<D, std::string>) return arg.as_string();
        else if constexpr (std::is_same_v<D, bool>) return arg.as_int() != 0;
        else if constexpr (std::is_integral_v<D>) return static_cast<D>(arg.as_int());
        else if constexpr (std::is_floating_point_v<D>) return static_cast<D>(arg.as_float());
        else if constexpr (std::is_pointer_v<D>)
            return dynamic_cast<D>(arg.as_object());
        else if constexpr (is_ref<D>::value)
            return D(dynamic_cast<decltype(std::declval<D>().get())>(arg.as_object()));
        else static_assert(sizeof(D) == 0, "unsupported argument type for a call by name");
    }
    TypeInfo& info_;
};

namespace detail {
// Registry of all types by name (lookups by name for content and the inspector).
void register_type(const TypeInfo& info);
}  // namespace detail
const TypeInfo* find_type(const std::string& name);

}  // namespace engine

// Inside a component class: declares its type info.
#define NIMBUS_COMPONENT(Type, Base)                                                  \
public:                                                                               \
    using base_type = Base;                                                           \
    static const ::engine::TypeInfo& static_type();                                   \
    const ::engine::TypeInfo& type() const override { return static_type(); }         \
    static void describe(::engine::TypeBuilder<Type>& t);                             \
                                                                                      \
private:

// In the component's .cpp: defines its type info; the body fills `t`.
#define NIMBUS_REGISTER(Type)                                                             \
    const ::engine::TypeInfo& Type::static_type() {                                       \
        static const ::engine::TypeInfo info = [] {                                       \
            ::engine::TypeInfo i;                                                         \
            i.name = #Type;                                                               \
            i.base = &base_type::static_type();                                           \
            i.size = sizeof(Type);                                                        \
            i.clone = [](const ::engine::Component& c) -> std::unique_ptr<::engine::Component> { \
                return std::make_unique<Type>(static_cast<const Type&>(c));               \
            };                                                                            \
            ::engine::detail::fill_hooks<Type>(i);                                        \
            ::engine::TypeBuilder<Type> b(i);                                             \
            Type::describe(b);                                                            \
            return i;                                                                     \
        }();                                                                              \
        static const bool registered = (::engine::detail::register_type(info), true);     \
        (void)registered;                                                                 \
        return info;                                                                      \
    }                                                                                     \
    [[maybe_unused]] static const bool nimbus_registered_##Type = (Type::static_type(), true); \
    void Type::describe([[maybe_unused]] ::engine::TypeBuilder<Type>& t)

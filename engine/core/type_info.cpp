/*
 * Converts the arguments of calls by name, looks up methods and routines along a type's base
 * chain, and renders field values as text. It also holds the process-wide map from type name to
 * type info that register_type fills and find_type reads. Conversions and lookups report failure
 * by a neutral result, not an error.
 */
#include "engine/core/type_info.h"

#include <cstdio>

#include "engine/core/component.h"

namespace engine {

// An int 7 gives "7" and a float goes through field_text; no argument or an object gives an empty
// string.
std::string CallArg::as_string() const {
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    if (auto* i = std::get_if<int>(&value)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&value)) return field_text(*f);
    return {};
}
int CallArg::as_int() const {
    if (auto* i = std::get_if<int>(&value)) return *i;
    // Truncates toward zero, so 2.9 becomes 2. Text below is read up to its first non-digit:
    // "12abc" gives 12, "abc" gives 0.
    if (auto* f = std::get_if<float>(&value)) return static_cast<int>(*f);
    if (auto* s = std::get_if<std::string>(&value)) return std::atoi(s->c_str());
    return 0;
}
float CallArg::as_float() const {
    if (auto* f = std::get_if<float>(&value)) return *f;
    if (auto* i = std::get_if<int>(&value)) return static_cast<float>(*i);
    if (auto* s = std::get_if<std::string>(&value)) return std::strtof(s->c_str(), nullptr);
    return 0.0f;
}
Object* CallArg::as_object() const {
    if (auto* r = std::get_if<RefBase>(&value)) return r->get_object();
    return nullptr;
}

// Starts at the most derived type, so a method registered there hides one of the same name in a
// base.
const MethodInfo* TypeInfo::find_method(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        auto it = t->methods.find(n);
        if (it != t->methods.end()) return &it->second;
    }
    return nullptr;
}
const RoutineInfo* TypeInfo::find_routine(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        auto it = t->routines.find(n);
        if (it != t->routines.end()) return &it->second;
    }
    return nullptr;
}
// Compares addresses, not names, which relies on one TypeInfo object per type.
bool TypeInfo::is_a(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

std::string field_text(bool v) { return v ? "true" : "false"; }
std::string field_text(int v) { return std::to_string(v); }
std::string field_text(float v) {
    char buf[32];
    // Six significant digits without trailing zeros: 2.50 prints as "2.5", 1234567 as
    // "1.23457e+06".
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}
std::string field_text(const std::string& v) { return v; }
std::string field_text(const Vec3& v) {
    return "(" + field_text(v.x) + ", " + field_text(v.y) + ", " + field_text(v.z) + ")";
}
std::string field_text(const Quat& v) {
    return field_text(v.euler_angles());
}
std::string field_text(const Color& v) {
    return "rgba(" + field_text(v.r) + ", " + field_text(v.g) + ", " + field_text(v.b) + ", " +
           field_text(v.a) + ")";
}
std::string field_text(const RefBase& v) { return v.get_object() ? "ref" : "none"; }

std::string field_value_text(const FieldValue& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::monostate>) return "?";
            else return field_text(x);
        },
        v);
}

namespace {
std::unordered_map<std::string, const TypeInfo*>& type_registry() {
    // Built on first call, because types register during static initialisation, possibly before
    // this file's own globals exist.
    static std::unordered_map<std::string, const TypeInfo*> r;
    return r;
}
}  // namespace

namespace detail {
// Stores only the address, so info must outlive the registry; a second type with the same name
// replaces the first.
void register_type(const TypeInfo& info) { type_registry()[info.name] = &info; }
}  // namespace detail

const TypeInfo* find_type(const std::string& name) {
    auto it = type_registry().find(name);
    return it == type_registry().end() ? nullptr : it->second;
}

}  // namespace engine

/*
 * Keeps one process-wide table of 32 layer names, five of them preset, which lookups scan in slot
 * order and masks turn into bits.
 */
#include "engine/core/layers.h"

#include <array>

namespace engine::layers {
namespace {
std::array<std::string, kCount>& names() {
    static std::array<std::string, kCount> n = [] {
        std::array<std::string, kCount> a;
        a[0] = "Default";
        a[1] = "TransparentFX";
        a[2] = "Ignore Raycast";
        a[4] = "Water";
        a[5] = "UI";
        return a;
    }();
    return n;
}
}  // namespace

void define(int index, const std::string& name) {
    if (index >= 0 && index < kCount) names()[static_cast<std::size_t>(index)] = name;
}
int index_of(const std::string& name) {
    // Unnamed slots hold empty strings, so without this an empty name would match the first of
    // them, slot 3 at the start.
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (names()[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}
const std::string& name_of(int index) {
    static const std::string empty;
    if (index < 0 || index >= kCount) return empty;
    return names()[static_cast<std::size_t>(index)];
}
std::uint32_t mask(std::initializer_list<const char*> list) {
    std::uint32_t m = 0;
    // An unknown name gives -1, for which bit() yields 0; Water and UI give 16 | 32 = 48.
    for (const char* n : list) m |= bit(index_of(n));
    return m;
}

}  // namespace engine::layers

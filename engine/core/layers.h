#pragma once
// Layers: 32 named slots. Names map to indices and to masks; unnamed slots have empty names.
#include <initializer_list>
#include <string>

namespace engine::layers {

inline constexpr int kCount = 32;
inline constexpr int kDefault = 0;

// Gives slot `index` a name (content does this once at start-up).
void define(int index, const std::string& name);
// Index of the named layer, or -1.
int index_of(const std::string& name);
const std::string& name_of(int index);
// Mask with a bit per named layer; unknown names add nothing.
std::uint32_t mask(std::initializer_list<const char*> names);
inline constexpr std::uint32_t bit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }
inline constexpr std::uint32_t kAll = 0xffffffffu;

}  // namespace engine::layers

#pragma once
// The foundation's shared state, with its start-of-process values; Cash_Manager and
// Enum_save_var name these through static references.
#include <optional>
#include <string>

#include "engine/core/object.h"

class Cash_Manager;

struct Foundation_Shared {
    engine::Ref<Cash_Manager> cash;    // first instance wins
    std::optional<std::string> score;  // the money key: never assigned, so always the null key
};

inline Foundation_Shared foundation_shared;

inline void reset_foundation_shared() {
    foundation_shared = Foundation_Shared{};
}

#pragma once
// The key of the money balance. Declared without a value and never assigned, so every money
// read and write passes the same null key, which the settings store keeps as one fixed key of
// its own (distinct from "" and every named key). Always go through this; never spell a key.
#include <optional>
#include <string>
#include "game/foundation/foundation_shared.h"

class Enum_save_var {
public:
    static inline std::optional<std::string>& score = foundation_shared.score;
};

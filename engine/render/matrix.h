#pragma once
// The renderer's matrices are the engine's column-major Mat4, as GL reads them.
#include "engine/math/mat4.h"

namespace engine::render {

using Matrix4 = Mat4;

}  // namespace engine::render

#pragma once
// Internal to the renderer: the GLSL sources of the GL backend. One source set serves desktop
// GL 3.3 and ES 3.0; the renderer puts the version line (and a draw's feature defines) in front.
namespace engine::render::detail {

extern const char* const kLitVs;
extern const char* const kLitFs;
extern const char* const kShadowVs;
extern const char* const kShadowFs;
extern const char* const kSkyVs;
extern const char* const kSkyFs;
extern const char* const kFxVs;
extern const char* const kFxFs;
extern const char* const kUiVs;
extern const char* const kUiFs;

}  // namespace engine::render::detail

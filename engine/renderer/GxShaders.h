// The sources of the engine's built-in programs (GLSL without a version line; the GL ES branches
// carry the precision qualifiers, which desktop GL skips).
#pragma once

namespace g2d {

extern const char* const gxPosition_uColor_frag;
extern const char* const gxPosition_uColor_vert;

extern const char* const gxPositionColor_frag;
extern const char* const gxPositionColor_vert;

extern const char* const gxPositionTexture_frag;
extern const char* const gxPositionTexture_vert;

extern const char* const gxPositionTextureA8Color_frag;
extern const char* const gxPositionTextureA8Color_vert;

extern const char* const gxPositionTextureColor_frag;
extern const char* const gxPositionTextureColor_vert;

extern const char* const gxPositionTextureColorAlphaTest_frag;

extern const char* const gxPositionTexture_uColor_frag;
extern const char* const gxPositionTexture_uColor_vert;

extern const char* const gxPositionColorLengthTexture_frag;
extern const char* const gxPositionColorLengthTexture_vert;

}  // namespace g2d

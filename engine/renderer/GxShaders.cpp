/*
 * Holds the GLSL sources of the built-in programs as string constants, pairs of vertex and
 * fragment sources that GxShaderCache combines by shader type. Each vertex shader multiplies
 * a_position by GX_MVPMatrix and passes colour and texture coordinate on as varyings with the same
 * names the fragment shader reads, which is how each pair links. The GL_ES branches add precision
 * qualifiers that only GLSL ES needs. GX_MVPMatrix is not declared in these sources, so the
 * program that compiles them must supply it.
 */
#include "engine/renderer/GxShaders.h"

namespace g2d {

// GLSL ES fragment shaders have no default float precision, so each fragment source starts with
// one; lowp is enough for colours.
#define GX_FRAG_PRECISION "#ifdef GL_ES\nprecision lowp float;\n#endif\n\n"

// Writes the colour the vertex shader passed on, unchanged.
const char* const gxPosition_uColor_frag =
    GX_FRAG_PRECISION
    "varying vec4 v_fragmentColor;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_fragmentColor;\n"
    "}\n";

// Every vertex gets the same colour from u_color, and u_pointSize sets the size of drawn points.
const char* const gxPosition_uColor_vert =
    "attribute vec4 a_position;\n"
    "uniform vec4 u_color;\n"
    "uniform float u_pointSize;\n"
    "\n"
    "#ifdef GL_ES\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "#else\n"
    "varying vec4 v_fragmentColor;\n"
    "#endif\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_Position = GX_MVPMatrix * a_position;\n"
    "    gl_PointSize = u_pointSize;\n"
    "    v_fragmentColor = u_color;\n"
    "}\n";

// Each fragment gets the colour interpolated between its triangle's vertices.
const char* const gxPositionColor_frag =
    GX_FRAG_PRECISION
    "varying vec4 v_fragmentColor;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_fragmentColor;\n"
    "}\n";

// The per-vertex a_color is passed on to be interpolated across the triangle.
const char* const gxPositionColor_vert =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "\n"
    "#ifdef GL_ES\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "#else\n"
    "varying vec4 v_fragmentColor;\n"
    "#endif\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_Position = GX_MVPMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "}\n";

// A plain texture lookup with no colour; this is the position-and-texture program the grids draw
// with.
const char* const gxPositionTexture_frag =
    GX_FRAG_PRECISION
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D GX_Texture0;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(GX_Texture0, v_texCoord);\n"
    "}\n";

// The texture coordinate gets mediump under GL ES, because lowp has too few steps to address every
// texel of a large texture.
const char* const gxPositionTexture_vert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "\n"
    "#ifdef GL_ES\n"
    "varying mediump vec2 v_texCoord;\n"
    "#else\n"
    "varying vec2 v_texCoord;\n"
    "#endif\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_Position = GX_MVPMatrix * a_position;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

// Colour comes from the vertex and only the texture's alpha is used: a texel alpha of 0.5 under a
// vertex alpha of 0.8 gives 0.4.
const char* const gxPositionTextureA8Color_frag =
    GX_FRAG_PRECISION
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D GX_Texture0;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = vec4(v_fragmentColor.rgb,\n"
    "                        v_fragmentColor.a * texture2D(GX_Texture0, v_texCoord).a);\n"
    "}\n";

// Takes the same attributes as the texture-and-colour vertex shader; the difference lies only in
// the fragment source.
const char* const gxPositionTextureA8Color_vert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec4 a_color;\n"
    "\n"
    "#ifdef GL_ES\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "varying mediump vec2 v_texCoord;\n"
    "#else\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "#endif\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_Position = GX_MVPMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

// Tints the texel by the vertex colour component by component: a texel of (1, 1, 1, 1) under (1,
// 0, 0, 0.5) gives (1, 0, 0, 0.5).
const char* const gxPositionTextureColor_frag =
    GX_FRAG_PRECISION
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D GX_Texture0;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_fragmentColor * texture2D(GX_Texture0, v_texCoord);\n"
    "}\n";

// Shared by the plain texture-and-colour program and the alpha-test program, which differ only in
// their fragment sources.
const char* const gxPositionTextureColor_vert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec4 a_color;\n"
    "\n"
    "#ifdef GL_ES\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "varying mediump vec2 v_texCoord;\n"
    "#else\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "#endif\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_Position = GX_MVPMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

// Nothing sets GX_alpha_value, so GL's initial 0 applies: only fully transparent texels go.
const char* const gxPositionTextureColorAlphaTest_frag =
    GX_FRAG_PRECISION
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D GX_Texture0;\n"
    "uniform float GX_alpha_value;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    vec4 texColor = texture2D(GX_Texture0, v_texCoord);\n"
    "    if (texColor.a <= GX_alpha_value)\n"
    "        discard;\n"
    "    gl_FragColor = texColor * v_fragmentColor;\n"
    "}\n";

// The whole draw is tinted by one uniform colour instead of a per-vertex one.
const char* const gxPositionTexture_uColor_frag =
    GX_FRAG_PRECISION
    "uniform vec4 u_color;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D GX_Texture0;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(GX_Texture0, v_texCoord) * u_color;\n"
    "}\n";

// Identical to gxPositionTexture_vert; the colour comes only from the fragment shader's uniform.
const char* const gxPositionTexture_uColor_vert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "\n"
    "#ifdef GL_ES\n"
    "varying mediump vec2 v_texCoord;\n"
    "#else\n"
    "varying vec2 v_texCoord;\n"
    "#endif\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_Position = GX_MVPMatrix * a_position;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

// Filled inside the unit circle of the texture coordinate, transparent black outside.
const char* const gxPositionColorLengthTexture_frag =
    GX_FRAG_PRECISION
    "#ifdef GL_ES\n"
    "varying mediump vec4 v_color;\n"
    "varying mediump vec2 v_texcoord;\n"
    "#else\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texcoord;\n"
    "#endif\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));\n"
    "}\n";

// The colour is premultiplied here, so (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5). The fragment
// keeps it where length(v_texcoord) is at most 1: (0.6, 0.8) has length 1 and is filled, while (1,
// 1) has length about 1.41 and is not.
const char* const gxPositionColorLengthTexture_vert =
    "#ifdef GL_ES\n"
    "attribute mediump vec4 a_position;\n"
    "attribute mediump vec2 a_texcoord;\n"
    "attribute mediump vec4 a_color;\n"
    "\n"
    "varying mediump vec4 v_color;\n"
    "varying mediump vec2 v_texcoord;\n"
    "#else\n"
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texcoord;\n"
    "attribute vec4 a_color;\n"
    "\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texcoord;\n"
    "#endif\n"
    "\n"
    "void main()\n"
    "{\n"
    "    v_color = vec4(a_color.rgb * a_color.a, a_color.a);\n"
    "    v_texcoord = a_texcoord;\n"
    "    gl_Position = GX_MVPMatrix * a_position;\n"
    "}\n";

#undef GX_FRAG_PRECISION

}  // namespace g2d

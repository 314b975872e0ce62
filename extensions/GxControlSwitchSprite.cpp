/*
 * Builds a sprite whose own texture is a composed strip. needsLayout places the on and off sprites
 * and their labels by the slider position, renders them into a new mask-sized render texture and
 * takes that texture, flipped. draw binds the strip to unit 0 and the mask to unit 1, for a shader
 * that multiplies in the mask's alpha. setSliderXPosition and tween steps keep the slider between
 * the off and on positions set at init, then lay the strip out again.
 */
#include "extensions/GxControlSwitchSprite.h"

#include <algorithm>
#include <cstddef>

#include "engine/director/GxDirector.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/misc_nodes/GxRenderTexture.h"
#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxShaders.h"
#include "engine/renderer/GxTexture2D.h"
#include "extensions/GxControlUtils.h"

namespace g2d {
namespace extension {

namespace {

// The composed strip's colour with the mask's alpha.
const char* const kMaskFragment =
    "#ifdef GL_ES\n"
    "precision lowp float;\n"
    "#endif\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "uniform sampler2D u_mask;\n"
    "void main()\n"
    "{\n"
    "    vec4 texColor = texture2D(u_texture, v_texCoord);\n"
    "    vec4 maskColor = texture2D(u_mask, v_texCoord);\n"
    "    vec4 finalColor = vec4(texColor.r, texColor.g, texColor.b, maskColor.a * texColor.a);\n"
    "    gl_FragColor = v_fragmentColor * finalColor;\n"
    "}\n";

}  // namespace

GxControlSwitchSprite::GxControlSwitchSprite()
    : m_sliderXPosition(0),
      m_onPosition(0),
      m_offPosition(0),
      m_pMaskTexture(nullptr),
      m_uTextureLocation(0),
      m_uMaskLocation(0),
      m_pOnSprite(nullptr),
      m_pOffSprite(nullptr),
      m_pThumbSprite(nullptr),
      m_pOnLabel(nullptr),
      m_pOffLabel(nullptr)
{
}

GxControlSwitchSprite::~GxControlSwitchSprite()
{
    GxObject* held[] = {m_pOnSprite, m_pOffSprite, m_pThumbSprite, m_pOnLabel, m_pOffLabel, m_pMaskTexture};
    for (GxObject* object : held)
        if (object)
            object->release();
}

bool GxControlSwitchSprite::initWithMaskSprite(GxSprite* maskSprite, GxSprite* onSprite, GxSprite* offSprite,
                                               GxSprite* thumbSprite, GxLabelTTF* onLabel, GxLabelTTF* offLabel)
{
    // Layout measures and composes every sprite: none may be missing.
    if (!maskSprite || !onSprite || !offSprite || !thumbSprite || !maskSprite->getTexture())
        return false;
    // The base sprite starts on the mask texture, so its quad has the mask's size; needsLayout
    // swaps the texture for the strip.
    if (!initWithTexture(maskSprite->getTexture()))
        return false;

    m_onPosition = 0;
    // With a 40-wide thumb and an 80-wide on image, off is 20 - 80 = -60. The thumb, drawn at the
    // on width plus the slider position, then sits at x 20, its left edge at 0.
    m_offPosition = thumbSprite->getContentSize().width / 2 - onSprite->getContentSize().width;
    m_sliderXPosition = m_onPosition;

    setOnSprite(onSprite);
    setOffSprite(offSprite);
    setThumbSprite(thumbSprite);
    setOnLabel(onLabel);
    setOffLabel(offLabel);
    // Only the thumb joins the scene graph; the other sprites and the labels are drawn only into
    // the render texture.
    addChild(m_pThumbSprite);

    setMaskTexture(maskSprite->getTexture());

    GxGLProgram* program = new GxGLProgram();
    if (!program->initWithShaderSources(gxPositionTextureColor_vert, kMaskFragment)) {
        program->release();
        return false;
    }
    setShaderProgram(program);
    program->release();
    // Attribute locations take effect at link time, so they are bound before the link below.
    program->bindAttributeLocation(kGxAttributeNamePosition, kGxVertexAttrib_Position);
    program->bindAttributeLocation(kGxAttributeNameColor, kGxVertexAttrib_Color);
    program->bindAttributeLocation(kGxAttributeNameTexCoord, kGxVertexAttrib_TexCoords);
    if (!program->link())
        return false;
    program->lookupBuiltinUniforms();
    // The sampler locations can only be looked up after linking; draw feeds them texture units 0
    // and 1.
    m_uTextureLocation = glGetUniformLocation(program->getProgram(), "u_texture");
    m_uMaskLocation = glGetUniformLocation(program->getProgram(), "u_mask");

    setContentSize(m_pMaskTexture->getContentSize());
    needsLayout();
    return true;
}

void GxControlSwitchSprite::setSliderXPosition(float sliderXPosition)
{
    // This needs off at or below on: with off -60 and on 0, 10 becomes 0 and -100 becomes -60.
    m_sliderXPosition = std::min(m_onPosition, std::max(m_offPosition, sliderXPosition));
    needsLayout();
}

void GxControlSwitchSprite::updateTweenAction(float value, const char* key)
{
    setSliderXPosition(value);
}

void GxControlSwitchSprite::updateTweenValue(float value, const char* key)
{
    updateTweenAction(value, key);
}

void GxControlSwitchSprite::needsLayout()
{
    const GxSize on = m_pOnSprite->getContentSize();
    const GxSize off = m_pOffSprite->getContentSize();
    const GxSize thumb = m_pThumbSprite->getContentSize();
    const GxSize mask = m_pMaskTexture->getContentSize();
    const float s = m_sliderXPosition;

    m_pOnSprite->setPosition(GxPoint(on.width / 2 + s, on.height / 2));
    m_pOffSprite->setPosition(GxPoint(on.width + off.width / 2 + s, off.height / 2));
    m_pThumbSprite->setPosition(GxPoint(on.width + s, mask.height / 2));
    // Each label sits a sixth of a thumb width further from the thumb than its image's centre.
    if (m_pOnLabel)
        m_pOnLabel->setPosition(GxPoint(m_pOnSprite->getPosition().x - thumb.width / 6, on.height / 2));
    if (m_pOffLabel)
        m_pOffLabel->setPosition(GxPoint(m_pOffSprite->getPosition().x + thumb.width / 6, off.height / 2));

    // A new render texture is made on each layout; if one cannot be made, the previous strip
    // stays.
    GxRenderTexture* strip = GxRenderTexture::create(static_cast<int>(mask.width), static_cast<int>(mask.height));
    if (!strip)
        return;
    strip->begin();
    m_pOnSprite->visit();
    m_pOffSprite->visit();
    if (m_pOnLabel)
        m_pOnLabel->visit();
    if (m_pOffLabel)
        m_pOffLabel->visit();
    strip->end();

    setTexture(strip->getSprite()->getTexture());
    // Render-texture images are stored bottom row first, so the strip is flipped to show upright.
    setFlipY(true);
}

void GxControlSwitchSprite::draw()
{
    if (!m_pShaderProgram)
        return;
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    glStateEnableVertexAttribs(kGxVertexAttribFlag_PosColorTex);
    glStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m_pShaderProgram->setUniformsForBuiltins();

    // Strip on unit 0 (or no texture when none is set) and mask on unit 1, matching the shader's
    // u_texture and u_mask.
    glStateBindTexture2DOnUnit(0, m_pobTexture ? m_pobTexture->getName() : 0);
    m_pShaderProgram->setUniformInt(m_uTextureLocation, 0);
    glStateBindTexture2DOnUnit(1, m_pMaskTexture->getName());
    m_pShaderProgram->setUniformInt(m_uMaskLocation, 1);

    // The quad's four vertices are interleaved, so each attribute reads its field's offset with a
    // whole vertex as the stride. Colours are normalised bytes.
    const GLsizei stride = sizeof(_gxTexturedVertex);
    const char* base = reinterpret_cast<const char*>(&m_sQuad);
    glVertexAttribPointer(kGxVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(_gxTexturedVertex, vertices));
    glVertexAttribPointer(kGxVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(_gxTexturedVertex, colors));
    glVertexAttribPointer(kGxVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(_gxTexturedVertex, texCoords));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++g_drawCallCount;
    // The state cache does not track the active unit: leave unit 0 active for later binds.
    glActiveTexture(GL_TEXTURE0);
}

void GxControlSwitchSprite::setMaskTexture(GxTexture2D* texture)
{
    gxAssignRetained(m_pMaskTexture, texture);
}

void GxControlSwitchSprite::setOnSprite(GxSprite* sprite)
{
    gxAssignRetained(m_pOnSprite, sprite);
}

void GxControlSwitchSprite::setOffSprite(GxSprite* sprite)
{
    gxAssignRetained(m_pOffSprite, sprite);
}

void GxControlSwitchSprite::setThumbSprite(GxSprite* sprite)
{
    gxAssignRetained(m_pThumbSprite, sprite);
}

void GxControlSwitchSprite::setOnLabel(GxLabelTTF* label)
{
    gxAssignRetained(m_pOnLabel, label);
}

void GxControlSwitchSprite::setOffLabel(GxLabelTTF* label)
{
    gxAssignRetained(m_pOffLabel, label);
}

}  // namespace extension
}  // namespace g2d

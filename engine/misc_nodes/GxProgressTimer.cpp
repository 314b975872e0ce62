/*
 * Builds and draws a pie-slice view of a sprite. updateRadial turns the percentage into a triangle
 * fan: the midpoint, 12 o'clock, the unit-square corners passed and the point where the sweep line
 * leaves the square. Each of these points is mapped into the sprite's quad for positions and
 * texture coordinates. The fan is rebuilt only when setPercentage receives a different value.
 * setSprite and initWithSprite clear it, so a percentage change must follow before anything draws.
 * draw sends the stored vertices to GL as a triangle fan using the sprite's texture and blend
 * function. The sprite is retained and never drawn itself.
 */
#include "engine/misc_nodes/GxProgressTimer.h"

#include <cfloat>
#include <cstddef>

#include "engine/base/GxPointFunctions.h"
#include "engine/director/GxDirector.h"
#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxShaderCache.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/sprite_nodes/GxSprite.h"

namespace g2d {

namespace {
// One full turn in radians.
const float kTwoPi = 6.2831855f;
}

GxProgressTimer::GxProgressTimer()
    : m_eType(kGxProgressTimerTypeRadial),
      m_fPercentage(0.0f),
      m_pSprite(nullptr),
      m_nVertexDataCount(0),
      m_tMidpoint(0.0f, 0.0f),
      m_tBarChangeRate(0.0f, 0.0f),
      m_bReverseDirection(false)
{
}

GxProgressTimer::~GxProgressTimer()
{
    if (m_pSprite)
        m_pSprite->release();
}

GxProgressTimer* GxProgressTimer::create(GxSprite* sprite)
{
    GxProgressTimer* timer = new GxProgressTimer();
    // Deleted directly because it has not been autoreleased yet.
    if (!timer->initWithSprite(sprite)) {
        delete timer;
        return nullptr;
    }
    timer->autorelease();
    return timer;
}

bool GxProgressTimer::initWithSprite(GxSprite* sprite)
{
    // This equals the constructor's 0, so no fan is built here, and no sprite is set yet anyway.
    setPercentage(0.0f);
    m_pVertexData.clear();
    m_nVertexDataCount = 0;
    setAnchorPoint(GxPoint(0.5f, 0.5f));
    m_eType = kGxProgressTimerTypeRadial;
    m_bReverseDirection = false;
    setMidpoint(GxPoint(0.5f, 0.5f));
    setBarChangeRate(GxPoint(1.0f, 1.0f));
    // setSprite comes after the midpoint and clears the fan again.
    setSprite(sprite);
    setShaderProgram(GxShaderCache::sharedShaderCache()->programForKey(kGxShader_PositionTextureColor));
    return true;
}

void GxProgressTimer::setPercentage(float percentage)
{
    // Compared before clamping: with 100 stored, setting 150 still clamps to 100 and rebuilds.
    // Setting 100 again does nothing.
    if (m_fPercentage != percentage) {
        m_fPercentage = clampFloat(percentage, 0.0f, 100.0f);
        updateProgress();
    }
}

void GxProgressTimer::setSprite(GxSprite* sprite)
{
    if (m_pSprite == sprite)
        return;
    // Retain before release, so the order is correct when references are shared.
    if (sprite)
        sprite->retain();
    if (m_pSprite)
        m_pSprite->release();
    m_pSprite = sprite;
    // Without a sprite there is no size to take; the timer then draws nothing.
    if (m_pSprite)
        setContentSize(m_pSprite->getContentSize());
    // draw skips an empty fan, so nothing shows until the next percentage change.
    m_pVertexData.clear();
    m_nVertexDataCount = 0;
}

void GxProgressTimer::setMidpoint(const GxPoint& midpoint)
{
    // For example, (1.5, -0.2) becomes (1, 0).
    m_tMidpoint = pointClamp(midpoint, GxPointZero, GxPoint(1.0f, 1.0f));
}

_gxTex2F GxProgressTimer::textureCoordFromAlphaPoint(GxPoint alpha)
{
    if (!m_pSprite)
        return {0.0f, 0.0f};
    const _gxTexturedQuad quad = m_pSprite->getQuad();
    // The bottom-left and top-right corners bound the sprite's texture rectangle.
    const GxPoint min(quad.bl.texCoords.u, quad.bl.texCoords.v);
    const GxPoint max(quad.tr.texCoords.u, quad.tr.texCoords.v);
    // A frame turned in its sheet runs its width along v.
    if (m_pSprite->isTextureRectRotated()) {
        const float x = alpha.x;
        alpha.x = alpha.y;
        alpha.y = x;
    }
    // Linear on each axis; for example, with u from 0.25 to 0.75 and alpha.x 0.5, u is 0.5.
    return {min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y};
}

_gxVertex2F GxProgressTimer::vertexFromAlphaPoint(GxPoint alpha)
{
    if (!m_pSprite)
        return {0.0f, 0.0f};
    const _gxTexturedQuad quad = m_pSprite->getQuad();
    const GxPoint min(quad.bl.vertices.x, quad.bl.vertices.y);
    const GxPoint max(quad.tr.vertices.x, quad.tr.vertices.y);
    // The same interpolation on positions; for example, with x from 0 to 64 and alpha.x 0.25, x is
    // 16.
    return {min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y};
}

GxPoint GxProgressTimer::boundaryTexCoord(char index)
{
    switch (index) {
        case 0: return GxPoint(1.0f, 1.0f);
        case 1: return GxPoint(1.0f, 0.0f);
        case 2: return GxPoint(0.0f, 0.0f);
        case 3: return GxPoint(0.0f, 1.0f);
        default: return GxPointZero;
    }
}

void GxProgressTimer::updateColor()
{
    if (!m_pSprite || m_pVertexData.empty())
        return;
    // The top-left vertex colour is copied to every fan vertex.
    const _gxColor4B colour = m_pSprite->getQuad().tl.colors;
    for (_gxTexturedVertex2D& v : m_pVertexData)
        v.colors = colour;
}

void GxProgressTimer::updateProgress()
{
    // Only the radial kind builds a fan.
    if (m_eType == kGxProgressTimerTypeRadial)
        updateRadial();
}

void GxProgressTimer::updateRadial()
{
    if (!m_pSprite)
        return;
    const float alpha = m_fPercentage / 100.0f;
    // For example, 25 percent gives alpha 0.25 and an angle of 1.5 pi. The sweep end is the top
    // point turned by that angle about the midpoint.
    const float angle = kTwoPi * (1.0f - alpha);
    const GxPoint top(m_tMidpoint.x, 1.0f);
    const GxPoint percentagePt = pointRotateByAngle(top, m_tMidpoint, angle);

    int index = 0;
    GxPoint hit;
    // At 0, index 0 gives three vertices: midpoint, top, top. At 100, index 4 gives seven
    // vertices: all four corners and back to the top.
    if (alpha == 0.0f) {
        hit = top;
        index = 0;
    } else if (alpha == 1.0f) {
        hit = top;
        index = 4;
    } else {
        // The edge of the unit square that the sweep line leaves through; edge 0 and edge 4 are
        // the two halves of the top edge, either side of 12 o'clock.
        float minT = FLT_MAX;
        for (int i = 0; i <= 4; ++i) {
            // Edge i runs from corner i to corner (i + 3) % 4. With midpoint.x 0.5, edge 0 runs
            // from (1, 1) to (0.5, 1) and edge 4 from (0.5, 1) to (0, 1).
            const int pIndex = (i + 3) % 4;
            GxPoint edgeA = boundaryTexCoord(char(i % 4));
            GxPoint edgeB = boundaryTexCoord(char(pIndex));
            if (i == 0)
                edgeB = pointLerp(edgeA, edgeB, 1.0f - m_tMidpoint.x);
            else if (i == 4)
                edgeA = pointLerp(edgeA, edgeB, 1.0f - m_tMidpoint.x);
            float s = 0.0f, t = 0.0f;
            // s is the parameter along the edge and t the parameter along the sweep from the
            // midpoint.
            if (lineIntersectParameters(edgeA, edgeB, m_tMidpoint, percentagePt, &s, &t)) {
                // Only the shortened top halves need s inside their span, so the other half of the
                // top edge is not taken.
                if ((i == 0 || i == 4) && !(0.0f <= s && s <= 1.0f))
                    continue;
                // The smallest t at or past 0 is the first edge crossed in the sweep direction.
                if (t >= 0.0f && t < minT) {
                    minT = t;
                    index = i;
                }
            }
        }
        // For example, midpoint (0.5, 0.5), sweep end (0.5, 0) and minT 1 give the hit (0.5, 0).
        hit = pointAdd(m_tMidpoint, pointMultiply(pointSubtract(percentagePt, m_tMidpoint), minT));
    }

    // Midpoint, top, one vertex per corner passed and the hit; index 2 gives 5 vertices.
    const int count = index + 3;
    bool sameCount = true;
    if (m_nVertexDataCount != count) {
        sameCount = false;
        m_pVertexData.clear();
        m_nVertexDataCount = 0;
    }
    if (m_pVertexData.empty()) {
        // Reallocated only after the clear above or from empty, so an equal count keeps the
        // vector.
        m_pVertexData.assign(size_t(count), _gxTexturedVertex2D{});
        m_nVertexDataCount = count;
    }
    // Colours are refreshed on every update.
    updateColor();

    // Midpoint, top and corner vertices are written only when the count changed. With an equal
    // count they stay from the earlier build.
    if (!sameCount) {
        m_pVertexData[0].texCoords = textureCoordFromAlphaPoint(m_tMidpoint);
        m_pVertexData[0].vertices = vertexFromAlphaPoint(m_tMidpoint);
        m_pVertexData[1].texCoords = textureCoordFromAlphaPoint(top);
        m_pVertexData[1].vertices = vertexFromAlphaPoint(top);
        for (int i = 0; i < index; ++i) {
            const GxPoint corner = boundaryTexCoord(char(i));
            m_pVertexData[size_t(i) + 2].texCoords = textureCoordFromAlphaPoint(corner);
            m_pVertexData[size_t(i) + 2].vertices = vertexFromAlphaPoint(corner);
        }
    }
    // The last vertex is always the hit point.
    m_pVertexData[size_t(count) - 1].texCoords = textureCoordFromAlphaPoint(hit);
    m_pVertexData[size_t(count) - 1].vertices = vertexFromAlphaPoint(hit);
}

void GxProgressTimer::draw()
{
    // Drawing needs a fan, a sprite and a program.
    if (m_pVertexData.empty() || !m_pSprite || !m_pShaderProgram)
        return;
    glStateEnable(m_glServerState);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    const _gxBlendFunc blend = m_pSprite->getBlendFunc();
    glStateBlendFunc(blend.src, blend.dst);
    glStateEnableVertexAttribs(kGxVertexAttribFlag_PosColorTex);
    // Binds texture 0 when the sprite has no texture.
    glStateBindTexture2D(m_pSprite->getTexture() ? m_pSprite->getTexture()->getName() : 0);

    // Interleaved vertices: the stride is a whole vertex, and offsetof picks each field.
    const GLsizei stride = sizeof(_gxTexturedVertex2D);
    const char* base = reinterpret_cast<const char*>(m_pVertexData.data());
    glVertexAttribPointer(kGxVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(_gxTexturedVertex2D, vertices));
    glVertexAttribPointer(kGxVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(_gxTexturedVertex2D, texCoords));
    // Colours are four bytes each, normalised to 0..1.
    glVertexAttribPointer(kGxVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(_gxTexturedVertex2D, colors));
    // The fan centres on vertex 0, the midpoint.
    glDrawArrays(GL_TRIANGLE_FAN, 0, m_nVertexDataCount);
    ++g_drawCallCount;
}

}  // namespace g2d

/*
 * Maps the frame onto the design resolution and turns platform contacts into engine touches.
 * setFrameSize records the frame. setDesignResolutionSize derives both scales and a centred
 * viewport from the policy, and the visible-area queries, the viewport and scissor helpers and
 * toViewPoint all read them; the design must therefore be set after the frame for these to agree.
 * Contacts use process-wide state shared by every instance: five touch slots, a bitmask of taken
 * slots and a map from platform id to slot. A begin claims the lowest free slot and a new touch, a
 * move updates the touch, and an end or cancel frees both.
 */
#include "engine/platform/GxEGLViewProtocol.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/base/GxDictionary.h"
#include "engine/base/GxInteger.h"
#include "engine/base/GxSet.h"
#include "engine/director/GxDirector.h"
#include "engine/input/EGLTouchDelegate.h"
#include "engine/input/GxTouch.h"
#include "engine/renderer/GxGL.h"

namespace g2d {

namespace {

// Touches are shared by every adapter of the process and outlive them: contacts still in flight
// when an adapter ends stay here.
const int kMaxTouches = 5;
// Slot i holds the touch of the contact mapped to i, with the reference create() gave it, until an
// end or cancel releases it.
GxObject* s_pTouches[kMaxTouches] = {};
uint32_t s_indexBitsUsed = 0;
GxObject* createTouch() { return new GxTouch(); }

// The cast fits only touches made by createTouch, so a custom maker must supply both functions as
// a pair.
void setTouchInfo(GxObject* touch, int id, float x, float y) { static_cast<GxTouch*>(touch)->setTouchInfo(id, x, y); }

// The engine's touch unless a test installs its own.
GxEGLTouchMaker s_touchMaker = {&createTouch, &setTouchInfo};

// Platform touch id -> GxInteger holding the slot index.
GxDictionary& touchIdMap() {
    // A function-local static, built on first use and shared by every adapter.
    static GxDictionary map;
    return map;
}

int getUnusedIndex() {
    // Lowest free slot first: with 0b01011 taken, slot 2 is claimed and the mask becomes 0b01111;
    // the result is -1 once all five slots are taken.
    for (int i = 0; i < kMaxTouches; ++i) {
        if (!(s_indexBitsUsed & (1u << i))) {
            s_indexBitsUsed |= 1u << i;
            return i;
        }
    }
    return -1;
}

void removeUsedIndexBit(int index) {
    // Out-of-range indices, such as the -1 of a failed claim, are ignored.
    if (index >= 0 && index < kMaxTouches) s_indexBitsUsed &= ~(1u << index);
}

// The slot of a live contact, or -1 when the id is unknown.
int slotForId(int id) {
    GxInteger* slot = static_cast<GxInteger*>(touchIdMap().objectForKey(static_cast<intptr_t>(id)));
    return slot ? slot->getValue() : -1;
}

}  // namespace

GxEGLViewProtocol::GxEGLViewProtocol()
    : m_pDelegate(nullptr),
      m_obScreenSize(0.0f, 0.0f),
      m_obDesignResolutionSize(0.0f, 0.0f),
      m_obViewPortRect(0.0f, 0.0f, 0.0f, 0.0f),
      m_fScaleX(1.0f),
      m_fScaleY(1.0f),
      m_eResolutionPolicy(kResolutionUnset) {
    std::memset(m_szViewName, 0, sizeof m_szViewName);
}

GxEGLViewProtocol::~GxEGLViewProtocol() {}

void GxEGLViewProtocol::setTouchMaker(const GxEGLTouchMaker& maker) { s_touchMaker = maker; }

const GxSize& GxEGLViewProtocol::getFrameSize() const { return m_obScreenSize; }

void GxEGLViewProtocol::setFrameSize(float width, float height) {
    m_obDesignResolutionSize = m_obScreenSize = GxSize(width, height);
}

GxSize GxEGLViewProtocol::getVisibleSize() const {
    // Under LargerScale part of the design is cut off, so the visible size is the frame in design
    // points: frame 1136×640 with design 960×640 gives scale 1.1833 and a visible size of
    // 960×540.85.
    if (m_eResolutionPolicy == kResolutionLargerScale)
        return GxSize(m_obScreenSize.width / m_fScaleX, m_obScreenSize.height / m_fScaleY);
    return m_obDesignResolutionSize;
}

GxPoint GxEGLViewProtocol::getVisibleOrigin() const {
    // Centre offset of that visible part: in the same example, (960 − 960)/2 = 0 and (640 −
    // 540.85)/2 ≈ 49.58.
    if (m_eResolutionPolicy == kResolutionLargerScale)
        return GxPoint((m_obDesignResolutionSize.width - m_obScreenSize.width / m_fScaleX) / 2,
                       (m_obDesignResolutionSize.height - m_obScreenSize.height / m_fScaleY) / 2);
    return GxPoint(0.0f, 0.0f);
}

void GxEGLViewProtocol::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width == 0.0f || height == 0.0f) return;

    m_obDesignResolutionSize = GxSize(width, height);
    m_fScaleX = m_obScreenSize.width / m_obDesignResolutionSize.width;
    m_fScaleY = m_obScreenSize.height / m_obDesignResolutionSize.height;

    // Example: frame 1136×640 with design 960×640 gives scaleX 1.1833 and scaleY 1. LargerScale
    // uses 1.1833 for both, SmallerScale uses 1 for both, and FixedHeight keeps 1 and widens the
    // design to ceil(1136 / 1) = 1136.
    switch (policy) {
        case kResolutionLargerScale:
            m_fScaleX = m_fScaleY = m_fScaleY > m_fScaleX ? m_fScaleY : m_fScaleX;
            break;
        case kResolutionSmallerScale:
            m_fScaleX = m_fScaleY = m_fScaleX > m_fScaleY ? m_fScaleY : m_fScaleX;
            break;
        case kResolutionFixedHeight:
            m_fScaleX = m_fScaleY;
            // Rounded up so that the design width times the scale covers at least the whole frame
            // width.
            m_obDesignResolutionSize.width = std::ceil(m_obScreenSize.width / m_fScaleX);
            break;
        case kResolutionFixedWidth:
            m_fScaleY = m_fScaleX;
            m_obDesignResolutionSize.height = std::ceil(m_obScreenSize.height / m_fScaleY);
            break;
        default:
            break;  // independent scales
    }

    // Centred in the frame; negative origins when the excess is cut off.
    const float viewPortW = m_obDesignResolutionSize.width * m_fScaleX;
    const float viewPortH = m_obDesignResolutionSize.height * m_fScaleY;
    // In the example, LargerScale gives a 1136×757.33 viewport at (0, −58.67) and SmallerScale
    // gives a 960×640 one at (88, 0).
    m_obViewPortRect = GxRect((m_obScreenSize.width - viewPortW) / 2, (m_obScreenSize.height - viewPortH) / 2,
                              viewPortW, viewPortH);
    m_eResolutionPolicy = policy;

    // The director's point size is stored before its stats label and GL defaults are set up again.
    GxDirector* director = GxDirector::sharedDirector();
    director->m_obWinSizeInPoints = m_obDesignResolutionSize;
    director->createStatsLabel();
    director->setGLDefaultValues();
}

const GxSize& GxEGLViewProtocol::getDesignResolutionSize() const { return m_obDesignResolutionSize; }

void GxEGLViewProtocol::setTouchDelegate(EGLTouchDelegate* delegate) { m_pDelegate = delegate; }

void GxEGLViewProtocol::setViewPortInPoints(float x, float y, float w, float h) {
    // Design points to frame pixels: scale, then shift by the viewport origin; under SmallerScale
    // in the example, x = 0 lands at pixel 88.
    glViewport(static_cast<GLint>(x * m_fScaleX + m_obViewPortRect.origin.x),
               static_cast<GLint>(y * m_fScaleY + m_obViewPortRect.origin.y), static_cast<GLsizei>(w * m_fScaleX),
               static_cast<GLsizei>(h * m_fScaleY));
}

void GxEGLViewProtocol::setScissorInPoints(float x, float y, float w, float h) {
    glScissor(static_cast<GLint>(x * m_fScaleX + m_obViewPortRect.origin.x),
              static_cast<GLint>(y * m_fScaleY + m_obViewPortRect.origin.y), static_cast<GLsizei>(w * m_fScaleX),
              static_cast<GLsizei>(h * m_fScaleY));
}

bool GxEGLViewProtocol::isScissorEnabled() { return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }

GxRect GxEGLViewProtocol::getScissorRect() {
    GLfloat params[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_SCISSOR_BOX, params);
    // Inverse of the mapping in setScissorInPoints, so a box set in points reads back the same, up
    // to the integer truncation.
    return GxRect((params[0] - m_obViewPortRect.origin.x) / m_fScaleX,
                  (params[1] - m_obViewPortRect.origin.y) / m_fScaleY, params[2] / m_fScaleX, params[3] / m_fScaleY);
}

void GxEGLViewProtocol::setViewName(const char* name) {
    if (!name || !name[0]) return;
    // The last byte stays the terminator, so a 50-character name is still a whole string.
    std::strncpy(m_szViewName, name, kViewNameLength);
    m_szViewName[kViewNameLength] = '\0';
}

GxPoint GxEGLViewProtocol::toViewPoint(float x, float y) const {
    // Under SmallerScale in the example, frame point (88, 0) becomes design point (0, 0).
    return GxPoint((x - m_obViewPortRect.origin.x) / m_fScaleX, (y - m_obViewPortRect.origin.y) / m_fScaleY);
}

void GxEGLViewProtocol::handleTouchesBegin(int num, int ids[], float xs[], float ys[]) {
    GxSet set;
    for (int i = 0; i < num; ++i) {
        // The repeated id keeps its first slot and touch and is not reported again.
        if (slotForId(ids[i]) >= 0) continue;  // a second begin for a live contact
        if (!s_touchMaker.create) continue;
        const int slot = getUnusedIndex();
        if (slot < 0) continue;  // all five slots taken: the contact is ignored
        GxObject* touch = s_touchMaker.create();
        s_pTouches[slot] = touch;
        const GxPoint p = toViewPoint(xs[i], ys[i]);
        // The touch's id is its slot index, not the platform id, so engine ids stay within 0 to 4.
        s_touchMaker.setTouchInfo(touch, slot, p.x, p.y);
        GxInteger* index = new GxInteger(slot);
        touchIdMap().setObject(index, static_cast<intptr_t>(ids[i]));
        index->release();
        set.addObject(touch);
    }
    // Without a delegate the new touches stay registered, but nothing is reported.
    if (set.count() == 0 || !m_pDelegate) return;
    m_pDelegate->touchesBegan(&set, nullptr);
}

void GxEGLViewProtocol::handleTouchesMove(int num, int ids[], float xs[], float ys[]) {
    GxSet set;
    for (int i = 0; i < num; ++i) {
        const int slot = slotForId(ids[i]);
        if (slot < 0) continue;
        GxObject* touch = s_pTouches[slot];
        if (!touch) return;  // a stale mapping abandons the whole move
        const GxPoint p = toViewPoint(xs[i], ys[i]);
        s_touchMaker.setTouchInfo(touch, slot, p.x, p.y);
        set.addObject(touch);
    }
    if (set.count() == 0 || !m_pDelegate) return;
    m_pDelegate->touchesMoved(&set, nullptr);
}

void GxEGLViewProtocol::getSetOfTouchesEndOrCancel(int num, int ids[], float xs[], float ys[], bool cancel) {
    GxSet set;
    for (int i = 0; i < num; ++i) {
        const int slot = slotForId(ids[i]);
        if (slot < 0) continue;
        GxObject* touch = s_pTouches[slot];
        if (!touch) break;  // a stale mapping stops collecting; what was collected is delivered
        const GxPoint p = toViewPoint(xs[i], ys[i]);
        s_touchMaker.setTouchInfo(touch, slot, p.x, p.y);
        set.addObject(touch);  // keeps the touch alive until the delivery is over
        touch->release();
        s_pTouches[slot] = nullptr;
        // The slot, its bit and the map entry are all cleared, so the platform id can begin again
        // and the slot can be reused.
        removeUsedIndexBit(slot);
        touchIdMap().removeObjectForKey(static_cast<intptr_t>(ids[i]));
    }
    // Delivered even when empty.
    if (!m_pDelegate) return;
    if (cancel)
        m_pDelegate->touchesCancelled(&set, nullptr);
    else
        m_pDelegate->touchesEnded(&set, nullptr);
}

void GxEGLViewProtocol::handleTouchesEnd(int num, int ids[], float xs[], float ys[]) {
    getSetOfTouchesEndOrCancel(num, ids, xs, ys, false);
}

void GxEGLViewProtocol::handleTouchesCancel(int num, int ids[], float xs[], float ys[]) {
    getSetOfTouchesEndOrCancel(num, ids, xs, ys, true);
}

}  // namespace g2d

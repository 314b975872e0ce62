/*
 * A scrollable, zoomable viewport: the layer keeps a fixed view size and holds one container node,
 * whose position is the content offset and whose scale is the zoom. Touches are tracked in an
 * array. One finger drags the container once it has moved past a small threshold, and two fingers
 * zoom about their midpoint. When a drag ends, a per-frame step keeps moving the container by a
 * shrinking distance, then moves it back inside the allowed offsets with a short animation.
 * Drawing clips every child to the view rectangle with the GL scissor test, narrowed to any
 * enclosing scissor box.
 */
#include "extensions/GxScrollView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/actions/GxCallFuncN.h"
#include "engine/actions/GxMoveTo.h"
#include "engine/actions/GxSequence.h"
#include "engine/base/GxArray.h"
#include "engine/base/GxPointFunctions.h"
#include "engine/base/GxTime.h"
#include "engine/director/GxDirector.h"
#include "engine/input/GxTouch.h"
#include "engine/input/GxTouchDispatcher.h"
#include "engine/mxmath/mxmath.h"
#include "engine/platform/linux/GxEGLView.h"
#include "engine/renderer/GxGL.h"
#include "engine/renderer/GxGridBase.h"
#include "extensions/GxControlUtils.h"

namespace g2d {
namespace extension {

namespace {

// Each deceleration step multiplies the per-step distance by this: a 20-point flick moves 19, then
// 18.05, and so on.
const float kScrollDeaccelRate = 0.95f;
// Deceleration ends once both components of the per-step distance are at or below this many
// points; from 20 points that takes 59 steps.
const float kScrollDeaccelDist = 1.0f;
// Length of the animated offset and zoom changes, including the bounce back into range after
// deceleration.
const float kBounceDuration = 0.15f;
// Share of the view size that deceleration may overshoot the offset range by; a 200-point view
// allows 40 points.
const float kInsetRatio = 0.2f;
// The finger travel that starts a drag, in inches.
const float kMoveInch = 7.0f / 160.0f;
const float kDefaultViewSide = 200.0f;

// Unchecked cast; callers only pass indices below the array's count.
GxTouch* touchAt(GxArray* touches, uint32_t i)
{
    return static_cast<GxTouch*>(touches->objectAtIndex(i));
}

}  // namespace

// These are placeholders: initWithViewSize sets the working values (bounce, clipping, unit scale
// limits, the touch array).
GxScrollView::GxScrollView()
    : m_pDelegate(nullptr),
      m_eDirection(GxScrollViewDirectionBoth),
      m_bDragging(false),
      m_pContainer(nullptr),
      m_bTouchMoved(false),
      m_bBounceable(false),
      m_bClippingToBounds(false),
      m_fTouchLength(0),
      m_pTouches(nullptr),
      m_fMinScale(0),
      m_fMaxScale(0),
      m_bScissorRestored(false)
{
}

// Only the touch array is released here; the container lives in the child list.
GxScrollView::~GxScrollView()
{
    if (m_pTouches)
        m_pTouches->release();
}

GxScrollView* GxScrollView::create(GxSize size, GxNode* container)
{
    return gxCreateWith<GxScrollView>([&](GxScrollView* v) { return v->initWithViewSize(size, container); });
}

GxScrollView* GxScrollView::create()
{
    return gxCreateWith<GxScrollView>([](GxScrollView* v) { return v->init(); });
}

bool GxScrollView::init()
{
    return initWithViewSize(GxSize(kDefaultViewSide, kDefaultViewSide), nullptr);
}

// A null container gets a new layer. The overriding addChild later sets the anchor of either kind
// of container to its lower-left corner.
bool GxScrollView::initWithViewSize(GxSize size, GxNode* container)
{
    if (!GxLayer::init())
        return false;
    m_pContainer = container;
    if (!m_pContainer) {
        m_pContainer = GxLayer::create();
        m_pContainer->setIgnoreAnchorPointForPosition(false);
        m_pContainer->setAnchorPoint(GxPoint(0.0f, 0.0f));
    }
    // This sets only the view size. The overshoot limits are computed only in setContentSize, so
    // they stay unset until that runs.
    setViewSize(size);
    setTouchEnabled(true);
    // The array is made once, so a repeated init keeps the same array.
    if (!m_pTouches)
        m_pTouches = new GxArray();
    m_pDelegate = nullptr;
    m_bBounceable = true;
    m_bClippingToBounds = true;
    m_eDirection = GxScrollViewDirectionBoth;
    m_pContainer->setPosition(GxPoint(0.0f, 0.0f));
    m_fTouchLength = 0.0f;
    // m_pContainer already equals the child here, so the addChild override adds it to the layer
    // itself rather than into itself.
    addChild(m_pContainer);
    // With both limits at 1, setZoomScale clamps every request to 1 until the limits are changed.
    m_fMinScale = m_fMaxScale = 1.0f;
    return true;
}

void GxScrollView::registerWithTouchDispatcher()
{
    if (GxTouchDispatcher* dispatcher = GxDirector::sharedDirector()->getTouchDispatcher())
        dispatcher->addTargetedDelegate(this, 0, false);
}

// Turning touch off drops any half-finished drag or pinch, so the next touch starts fresh.
void GxScrollView::setTouchEnabled(bool enabled)
{
    GxLayer::setTouchEnabled(enabled);
    if (!enabled) {
        m_bDragging = false;
        m_bTouchMoved = false;
        if (m_pTouches)
            m_pTouches->removeAllObjects();
    }
}

// The base setContentSize is called directly because this class's override sets the container's
// size instead.
void GxScrollView::setViewSize(GxSize size)
{
    m_tViewSize = size;
    GxLayer::setContentSize(size);
}

// Ignored before a container exists; otherwise the overshoot limits are recomputed for the new
// size.
void GxScrollView::setContentSize(const GxSize& size)
{
    if (!m_pContainer)
        return;
    m_pContainer->setContentSize(size);
    updateInset();
}

const GxSize& GxScrollView::getContentSize()
{
    return m_pContainer ? m_pContainer->getContentSize() : m_obContentSize;
}

// The lowest offset puts the container's far edges on the view's edges. For a 200×200 view and a
// 500×300 container at scale 1 it is (-300, -100). A container smaller than the view gives
// positive values, above the maximum of zero.
GxPoint GxScrollView::minContainerOffset()
{
    const GxSize& size = m_pContainer->getContentSize();
    return GxPoint(m_tViewSize.width - size.width * m_pContainer->getScaleX(),
                   m_tViewSize.height - size.height * m_pContainer->getScaleY());
}

GxPoint GxScrollView::maxContainerOffset()
{
    return GxPoint(0.0f, 0.0f);
}

// For a 200×200 view and a 500×300 container, the margin is 40, the max inset is (40, 40) and the
// min inset is (-340, -140). Zoom changes do not recompute these.
void GxScrollView::updateInset()
{
    if (!m_pContainer)
        return;
    const GxPoint margin(m_tViewSize.width * kInsetRatio, m_tViewSize.height * kInsetRatio);
    const GxPoint maxOffset = maxContainerOffset();
    const GxPoint minOffset = minContainerOffset();
    m_fMaxInset = GxPoint(maxOffset.x + margin.x, maxOffset.y + margin.y);
    m_fMinInset = GxPoint(minOffset.x - margin.x, minOffset.y - margin.y);
}

// An animated change is neither clamped nor reported here; the timed move reports its own
// progress.
void GxScrollView::setContentOffset(GxPoint offset, bool animated)
{
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    if (!m_bBounceable) {
        const GxPoint maxOffset = maxContainerOffset();
        const GxPoint minOffset = minContainerOffset();
        // The minimum wins when the container is smaller than the view.
        offset.x = std::max(minOffset.x, std::min(maxOffset.x, offset.x));
        offset.y = std::max(minOffset.y, std::min(maxOffset.y, offset.y));
    }
    m_pContainer->setPosition(offset);
    // The delegate hears of every immediate change, including each drag step and deceleration
    // step.
    if (m_pDelegate)
        m_pDelegate->scrollViewDidScroll(this);
}

// The callback after the move ends the per-frame reports scheduled below.
void GxScrollView::setContentOffsetInDuration(GxPoint offset, float duration)
{
    GxFiniteTimeAction* scroll = GxMoveTo::create(duration, offset);
    GxFiniteTimeAction* expire = GxCallFuncN::create(this, callfuncN_selector(GxScrollView::stoppedAnimatedScroll));
    m_pContainer->runAction(GxSequence::create(scroll, expire, nullptr));
    schedule(schedule_selector(GxScrollView::performedAnimatedScroll));
}

GxPoint GxScrollView::getContentOffset()
{
    return m_pContainer->getPosition();
}

// A drag that starts mid-animation stops only these reports; the move action itself keeps running.
void GxScrollView::performedAnimatedScroll(float dt)
{
    if (m_bDragging) {
        unschedule(schedule_selector(GxScrollView::performedAnimatedScroll));
        return;
    }
    if (m_pDelegate)
        m_pDelegate->scrollViewDidScroll(this);
}

void GxScrollView::stoppedAnimatedScroll(GxNode* node)
{
    unschedule(schedule_selector(GxScrollView::performedAnimatedScroll));
    if (m_pDelegate)
        m_pDelegate->scrollViewDidScroll(this);
}

// Zooms about a fixed point: the view centre when no pinch is active, else the pinch midpoint. The
// point is taken into container space before scaling, mapped back to world space afterwards, and
// the container is shifted by the difference. With the view at the world origin, offset 0, centre
// (100, 100) and scale 1→2, the point lands at (200, 200), so the container moves to (-100, -100).
void GxScrollView::setZoomScale(float scale)
{
    // The unclamped request is compared, so a request beyond the limits still runs and may change
    // nothing.
    if (m_pContainer->getScale() == scale)
        return;
    const GxPoint centre = m_fTouchLength == 0.0f
                               ? convertToWorldSpace(GxPoint(m_tViewSize.width * 0.5f, m_tViewSize.height * 0.5f))
                               : convertToWorldSpace(m_tTouchPoint);
    const GxPoint oldCentre = m_pContainer->convertToNodeSpace(centre);
    m_pContainer->setScale(std::max(m_fMinScale, std::min(m_fMaxScale, scale)));
    const GxPoint newCentre = m_pContainer->convertToWorldSpace(oldCentre);
    const GxPoint offset(centre.x - newCentre.x, centre.y - newCentre.y);
    // The zoom is reported before the offset correction, which then reports a scroll of its own.
    if (m_pDelegate)
        m_pDelegate->scrollViewDidZoom(this);
    const GxPoint position = m_pContainer->getPosition();
    setContentOffset(GxPoint(position.x + offset.x, position.y + offset.y), false);
}

void GxScrollView::setZoomScale(float scale, bool animated)
{
    if (animated)
        setZoomScaleInDuration(scale, kBounceDuration);
    else
        setZoomScale(scale);
}

// The tween runs on this layer and feeds each value through updateTweenValue to setZoomScale. A
// duration of zero or less applies the scale at once.
void GxScrollView::setZoomScaleInDuration(float scale, float duration)
{
    if (duration > 0.0f) {
        if (m_pContainer->getScale() != scale)
            runAction(GxActionTween::create(duration, "zoomScale", m_pContainer->getScale(), scale));
    } else {
        setZoomScale(scale);
    }
}

// Only the "zoomScale" key is acted on; any other key is ignored.
void GxScrollView::updateTweenValue(float value, const char* key)
{
    if (std::string(key) == "zoomScale")
        setZoomScale(value);
}

float GxScrollView::getZoomScale()
{
    return m_pContainer->getScale();
}

// Maps the view into container space by undoing offset and scale. Offset (-100, -50) at scale 2
// with a 200×200 view gives the rect (50, 25, 100, 100). A bounding box is in parent space, so
// this fits nodes that are direct children of the container.
bool GxScrollView::isNodeVisible(GxNode* node)
{
    const GxPoint offset = getContentOffset();
    const float scale = getZoomScale();
    const GxRect viewRect(-offset.x / scale, -offset.y / scale, m_tViewSize.width / scale,
                          m_tViewSize.height / scale);
    return viewRect.intersectsRect(node->getBoundingBox());
}

// Each loop stops at the first null entry as well as at the count.
void GxScrollView::pause(GxObject* sender)
{
    m_pContainer->pauseSchedulerAndActions();
    if (GxArray* children = m_pContainer->getChildren())
        for (uint32_t i = 0; i < children->count() && children->objectAtIndex(i); ++i)
            static_cast<GxNode*>(children->objectAtIndex(i))->pauseSchedulerAndActions();
}

void GxScrollView::resume(GxObject* sender)
{
    if (GxArray* children = m_pContainer->getChildren())
        for (uint32_t i = 0; i < children->count() && children->objectAtIndex(i); ++i)
            static_cast<GxNode*>(children->objectAtIndex(i))->resumeSchedulerAndActions();
    m_pContainer->resumeSchedulerAndActions();
}

// A null container is ignored. All of the layer's direct children are removed with cleanup, not
// just the old container.
void GxScrollView::setContainer(GxNode* container)
{
    if (!container)
        return;
    removeAllChildrenWithCleanup(true);
    // This is assigned before addChild, so the new container goes to the layer and not into the
    // old one.
    m_pContainer = container;
    container->setIgnoreAnchorPointForPosition(false);
    container->setAnchorPoint(GxPoint(0.0f, 0.0f));
    addChild(container);
    setViewSize(m_tViewSize);
}

// Every child, container included, is placed by its lower-left corner. Any child other than the
// container goes inside the container.
void GxScrollView::addChild(GxNode* child, int zOrder, int tag)
{
    child->setIgnoreAnchorPointForPosition(false);
    child->setAnchorPoint(GxPoint(0.0f, 0.0f));
    if (m_pContainer != child)
        m_pContainer->addChild(child, zOrder, tag);
    else
        GxLayer::addChild(child, zOrder, tag);
}

void GxScrollView::addChild(GxNode* child, int zOrder)
{
    addChild(child, zOrder, child->getTag());
}

void GxScrollView::addChild(GxNode* child)
{
    addChild(child, child->getZOrder(), child->getTag());
}

// Clamps only the axes the direction allows. When content is smaller than the view, x ends at the
// maximum (0) but y ends at the minimum. A 150-tall content in a 200-tall view gets y = 50, so its
// top meets the view's top.
void GxScrollView::relocateContainer(bool animated)
{
    const GxPoint oldPoint = m_pContainer->getPosition();
    const GxPoint minOffset = minContainerOffset();
    const GxPoint maxOffset = maxContainerOffset();
    GxPoint newPoint = oldPoint;
    if (m_eDirection == GxScrollViewDirectionBoth || m_eDirection == GxScrollViewDirectionHorizontal)
        newPoint.x = std::min(maxOffset.x, std::max(minOffset.x, newPoint.x));
    if (m_eDirection == GxScrollViewDirectionBoth || m_eDirection == GxScrollViewDirectionVertical)
        newPoint.y = std::max(minOffset.y, std::min(maxOffset.y, newPoint.y));
    // Only an actual change triggers the animated move, which also sends the delegate a report.
    if (newPoint.y != oldPoint.y || newPoint.x != oldPoint.x)
        setContentOffset(newPoint, animated);
}

// Runs once per frame, not scaled by dt. Bounceable views stop at the widened insets; others stop
// at the plain offsets, to which setContentOffset also clamps. Either way relocateContainer then
// animates the container back into range.
void GxScrollView::deaccelerateScrolling(float dt)
{
    if (m_bDragging) {
        unschedule(schedule_selector(GxScrollView::deaccelerateScrolling));
        return;
    }
    const GxPoint position = m_pContainer->getPosition();
    const GxPoint moved(position.x + m_tScrollDistance.x, position.y + m_tScrollDistance.y);
    m_pContainer->setPosition(moved);
    GxPoint maxInset, minInset;
    if (m_bBounceable) {
        maxInset = m_fMaxInset;
        minInset = m_fMinInset;
    } else {
        maxInset = maxContainerOffset();
        minInset = minContainerOffset();
    }
    m_tScrollDistance = GxPoint(m_tScrollDistance.x * kScrollDeaccelRate, m_tScrollDistance.y * kScrollDeaccelRate);
    setContentOffset(moved, false);
    const bool slow = std::fabs(m_tScrollDistance.x) <= kScrollDeaccelDist &&
                      std::fabs(m_tScrollDistance.y) <= kScrollDeaccelDist;
    // The unclamped position is tested, and reaching a limit exactly also ends the glide.
    const bool atLimit = moved.x >= maxInset.x || moved.x <= minInset.x || moved.y >= maxInset.y ||
                         moved.y <= minInset.y;
    if (slow || atLimit) {
        unschedule(schedule_selector(GxScrollView::deaccelerateScrolling));
        relocateContainer(true);
    }
}

// An axis-aligned rect in world space: the layer's origin plus its view size times every scale up
// the parent chain. A 200×100 view at scale 0.5 under a parent at scale 2 stays 200×100.
GxRect GxScrollView::getViewRect()
{
    const GxPoint screenPos = convertToWorldSpace(GxPointZero);
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    for (GxNode* p = m_pParent; p; p = p->getParent()) {
        scaleX *= p->getScaleX();
        scaleY *= p->getScaleY();
    }
    return GxRect(screenPos.x, screenPos.y, m_tViewSize.width * scaleX, m_tViewSize.height * scaleY);
}

// With two tracked touches a third is still accepted, making three; then neither branch of
// gxTouchMoved acts. New touches are refused once a drag has moved.
bool GxScrollView::gxTouchBegan(GxTouch* touch, GxEvent* event)
{
    if (!isVisible())
        return false;
    if (m_pTouches->count() > 2 || m_bTouchMoved)
        return false;
    const GxRect frame = getViewRect();
    if (!frame.containsPoint(m_pContainer->convertToWorldSpace(m_pContainer->convertTouchToNodeSpace(touch))))
        return false;
    if (!m_pTouches->containsObject(touch))
        m_pTouches->addObject(touch);
    // One finger starts a drag. A second switches to a pinch: the midpoint in layer space becomes
    // the zoom centre, and the starting finger distance is measured in container space.
    if (m_pTouches->count() == 1) {
        m_tTouchPoint = convertTouchToNodeSpace(touch);
        m_bTouchMoved = false;
        m_bDragging = true;
        m_tScrollDistance = GxPoint(0.0f, 0.0f);
        m_fTouchLength = 0.0f;
    } else if (m_pTouches->count() == 2) {
        const GxPoint a = convertTouchToNodeSpace(touchAt(m_pTouches, 0));
        const GxPoint b = convertTouchToNodeSpace(touchAt(m_pTouches, 1));
        m_tTouchPoint = GxPoint((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
        m_fTouchLength = pointDistance(m_pContainer->convertTouchToNodeSpace(touchAt(m_pTouches, 0)),
                                       m_pContainer->convertTouchToNodeSpace(touchAt(m_pTouches, 1)));
        m_bDragging = false;
    }
    return true;
}

// For a one-direction view, distance is the signed move along that axis; for both directions it is
// the straight-line length.
void GxScrollView::gxTouchMoved(GxTouch* touch, GxEvent* event)
{
    if (!isVisible() || !m_pTouches->containsObject(touch))
        return;
    if (m_pTouches->count() == 1 && m_bDragging) {
        const GxRect frame = getViewRect();
        const GxPoint newPoint = convertTouchToNodeSpace(touch);
        GxPoint moveDistance(newPoint.x - m_tTouchPoint.x, newPoint.y - m_tTouchPoint.y);
        float distance;
        if (m_eDirection == GxScrollViewDirectionVertical)
            distance = moveDistance.y;
        else if (m_eDirection == GxScrollViewDirectionHorizontal)
            distance = moveDistance.x;
        else
            distance = std::sqrt(moveDistance.x * moveDistance.x + moveDistance.y * moveDistance.y);
        if (!m_bTouchMoved) {
            GxEGLView* view = GxControlUtils::viewAdapter();
            // Converts points to inches. At 160 DPI and view scale 1, 7 points equals the
            // threshold exactly, so 6 points is ignored.
            const float inches = distance * ((view->getScaleX() + view->getScaleY()) / 2.0f) / getScreenDPI();
            if (std::fabs(inches) < kMoveInch)
                return;
            // The content does not jump by the distance that started the drag.
            moveDistance = GxPoint(0.0f, 0.0f);
        }
        // The touch point and the moved flag are updated even when the finger is outside the view.
        // Coming back in then does not jump the content.
        m_tTouchPoint = newPoint;
        m_bTouchMoved = true;
        if (frame.containsPoint(convertToWorldSpace(newPoint))) {
            if (m_eDirection == GxScrollViewDirectionVertical)
                moveDistance.x = 0.0f;
            else if (m_eDirection == GxScrollViewDirectionHorizontal)
                moveDistance.y = 0.0f;
            // The last step is kept as the per-frame velocity that deceleration starts from.
            m_tScrollDistance = moveDistance;
            const GxPoint position = m_pContainer->getPosition();
            setContentOffset(GxPoint(position.x + moveDistance.x, position.y + moveDistance.y), false);
        }
    } else if (m_pTouches->count() == 2 && !m_bDragging) {
        // Fingers that started at one point give no ratio to zoom by.
        if (m_fTouchLength == 0.0f)
            return;
        // Both distances are in container space, so the current scale cancels. The result is the
        // starting scale times the screen-distance ratio: fingers 100 apart spread to 150 give 1.5
        // from 1, however many move events came between.
        const float length = pointDistance(m_pContainer->convertTouchToNodeSpace(touchAt(m_pTouches, 0)),
                                           m_pContainer->convertTouchToNodeSpace(touchAt(m_pTouches, 1)));
        setZoomScale(getZoomScale() * length / m_fTouchLength);
    }
}

void GxScrollView::gxTouchEnded(GxTouch* touch, GxEvent* event)
{
    if (!isVisible())
        return;
    if (m_pTouches->containsObject(touch)) {
        // The count is read before removal, so deceleration starts only when the single remaining
        // finger lifts after a drag.
        if (m_pTouches->count() == 1 && m_bTouchMoved)
            schedule(schedule_selector(GxScrollView::deaccelerateScrolling));
        m_pTouches->removeObject(touch);
    }
    if (m_pTouches->count() == 0) {
        m_bDragging = false;
        m_bTouchMoved = false;
    }
}

// A cancelled touch never starts deceleration.
void GxScrollView::gxTouchCancelled(GxTouch* touch, GxEvent* event)
{
    if (!isVisible())
        return;
    m_pTouches->removeObject(touch);
    if (m_pTouches->count() == 0) {
        m_bDragging = false;
        m_bTouchMoved = false;
    }
}

// With an enclosing scissor box, the box is saved for afterDraw and the view rect is intersected
// with it. Otherwise the scissor test is turned on with the view rect alone.
void GxScrollView::beforeDraw()
{
    if (!m_bClippingToBounds)
        return;
    m_bScissorRestored = false;
    const GxRect frame = getViewRect();
    GxEGLView* view = GxControlUtils::viewAdapter();
    if (view->isScissorEnabled()) {
        m_bScissorRestored = true;
        m_tParentScissorRect = view->getScissorRect();
        // Outside the enclosing box the box stays as it is.
        if (frame.intersectsRect(m_tParentScissorRect)) {
            const float x = std::max(frame.getMinX(), m_tParentScissorRect.getMinX());
            const float y = std::max(frame.getMinY(), m_tParentScissorRect.getMinY());
            const float xx = std::min(frame.getMaxX(), m_tParentScissorRect.getMaxX());
            const float yy = std::min(frame.getMaxY(), m_tParentScissorRect.getMaxY());
            view->setScissorInPoints(x, y, xx - x, yy - y);
        }
    } else {
        glEnable(GL_SCISSOR_TEST);
        view->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

// Must pair with beforeDraw in the same visit, since the saved box and flag come from there.
void GxScrollView::afterDraw()
{
    if (!m_bClippingToBounds)
        return;
    if (m_bScissorRestored) {
        const GxRect& r = m_tParentScissorRect;
        GxControlUtils::viewAdapter()->setScissorInPoints(r.origin.x, r.origin.y, r.size.width, r.size.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// Clipping wraps all children's drawing. Children before the first one with z ≥ 0 draw before the
// layer's own draw and the rest after, which assumes the child list is in ascending z order.
void GxScrollView::visit()
{
    if (!isVisible())
        return;
    // The push and pop keep this node's transform from reaching its siblings.
    mxGLPushMatrix();
    const bool gridActive = m_pGrid && m_pGrid->isActive();
    if (gridActive) {
        m_pGrid->beforeDraw();
        transformAncestors();
    }
    transform();
    beforeDraw();
    if (m_pChildren && m_pChildren->count() > 0) {
        uint32_t i = 0;
        for (; i < m_pChildren->count(); ++i) {
            GxNode* child = static_cast<GxNode*>(m_pChildren->objectAtIndex(i));
            if (child->getZOrder() >= 0)
                break;
            child->visit();
        }
        draw();
        for (; i < m_pChildren->count(); ++i)
            static_cast<GxNode*>(m_pChildren->objectAtIndex(i))->visit();
    } else {
        draw();
    }
    afterDraw();
    if (gridActive)
        m_pGrid->afterDraw(this);
    mxGLPopMatrix();
}

}  // namespace extension
}  // namespace g2d

// A window, the view, onto a larger node, the container. One finger drags the container
// (horizontally, vertically or both) once it has moved 7/160 inch; on release it glides, slowing
// by 0.95 a frame, then springs back inside its limits. Two fingers pinch to zoom between the
// scale limits. Drawing is clipped to the view with the GL scissor test, inside any scissor box
// an ancestor set. A delegate hears of every scroll step and zoom. Main thread only.
#pragma once

#include "engine/actions/GxActionTween.h"
#include "engine/scene/GxLayer.h"

namespace g2d {

class GxArray;

namespace extension {

class GxScrollView;

typedef int GxScrollViewDirection;
enum {
    GxScrollViewDirectionHorizontal = 0,
    GxScrollViewDirectionVertical = 1,
    GxScrollViewDirectionBoth = 2,
};

class GxScrollViewDelegate {
public:
    virtual ~GxScrollViewDelegate() {}
    virtual void scrollViewDidScroll(GxScrollView* view) = 0;
    virtual void scrollViewDidZoom(GxScrollView* view) = 0;
};

class GxScrollView : public GxLayer, public GxActionTweenDelegate {
public:
    GxScrollView();
    // Releases the tracked touches.
    ~GxScrollView() override;

    // Null (the object deleted) when init fails. A null container gives a new layer.
    static GxScrollView* create(GxSize size, GxNode* container = nullptr);
    // 200 x 200 without a container.
    static GxScrollView* create();

    bool init() override;
    virtual bool initWithViewSize(GxSize size, GxNode* container = nullptr);

    // The container's; setting also updates the bounce limits, and does nothing without a
    // container.
    void setContentSize(const GxSize& size) override;
    const GxSize& getContentSize() override;
    // Children go into the container, anchored at their bottom-left corner; only the container
    // itself is a child of the view.
    void addChild(GxNode* child) override;
    void addChild(GxNode* child, int zOrder) override;
    void addChild(GxNode* child, int zOrder, int tag) override;
    // Draws the children clipped to the view; the children are not re-sorted.
    void visit() override;
    bool gxTouchBegan(GxTouch* touch, GxEvent* event) override;
    void gxTouchMoved(GxTouch* touch, GxEvent* event) override;
    void gxTouchEnded(GxTouch* touch, GxEvent* event) override;
    void gxTouchCancelled(GxTouch* touch, GxEvent* event) override;
    // Targeted at priority 0, not swallowing: touches the view claims still reach others.
    void registerWithTouchDispatcher() override;
    // Switching off also ends any drag and forgets the tracked touches.
    void setTouchEnabled(bool enabled) override;
    virtual void setDirection(GxScrollViewDirection direction) { m_eDirection = direction; }
    // The key "zoomScale" zooms to the value.
    void updateTweenValue(float value, const char* key) override;

    // The view's own content size too.
    void setViewSize(GxSize size);
    GxSize getViewSize() { return m_tViewSize; }
    // Clamped to the offset range when not bounceable; the delegate hears of it.
    void setContentOffset(GxPoint offset, bool animated = false);
    void setContentOffsetInDuration(GxPoint offset, float duration);
    GxPoint getContentOffset();
    // Keeps the point under the centre (the pinch's midpoint while pinching) in place; the
    // delegate hears of it unless the scale is already the one asked for.
    void setZoomScale(float scale);
    void setZoomScale(float scale, bool animated);
    void setZoomScaleInDuration(float scale, float duration);
    float getZoomScale();
    // The zoom limits, 1 and 1 unless set.
    float getMinScale() { return m_fMinScale; }
    void setMinScale(float scale) { m_fMinScale = scale; }
    float getMaxScale() { return m_fMaxScale; }
    void setMaxScale(float scale) { m_fMaxScale = scale; }
    GxPoint minContainerOffset();
    GxPoint maxContainerOffset();
    // Whether the node's bounding box meets the visible part of the container.
    bool isNodeVisible(GxNode* node);
    // Pause or resume the scheduled selectors and actions of the container and its children.
    void pause(GxObject* sender);
    void resume(GxObject* sender);
    GxNode* getContainer() { return m_pContainer; }
    // Removes every other child; a null node is ignored.
    void setContainer(GxNode* container);
    GxScrollViewDirection getDirection() { return m_eDirection; }
    // The view in world space, scaled by the view and its ancestors.
    GxRect getViewRect();
    // Moves the container back into the offset range.
    void relocateContainer(bool animated);

    bool isBounceable() { return m_bBounceable; }
    void setBounceable(bool bounceable) { m_bBounceable = bounceable; }
    bool isClippingToBounds() { return m_bClippingToBounds; }
    void setClippingToBounds(bool clipping) { m_bClippingToBounds = clipping; }
    GxScrollViewDelegate* getDelegate() { return m_pDelegate; }
    void setDelegate(GxScrollViewDelegate* delegate) { m_pDelegate = delegate; }
    bool isDragging() { return m_bDragging; }
    bool isTouchMoved() { return m_bTouchMoved; }

protected:
    void updateInset();
    // One frame of the glide after a drag.
    void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll(GxNode* node);
    void beforeDraw();
    void afterDraw();

    GxScrollViewDelegate* m_pDelegate;  // not retained
    GxScrollViewDirection m_eDirection;
    bool m_bDragging;
    GxNode* m_pContainer;  // a child of the view
    bool m_bTouchMoved;
    GxPoint m_fMaxInset;
    GxPoint m_fMinInset;
    bool m_bBounceable;
    bool m_bClippingToBounds;
    GxPoint m_tScrollDistance;
    GxPoint m_tTouchPoint;
    float m_fTouchLength;
    GxArray* m_pTouches;  // owned
    GxSize m_tViewSize;
    float m_fMinScale;
    float m_fMaxScale;
    GxRect m_tParentScissorRect;
    bool m_bScissorRestored;
};

}  // namespace extension
}  // namespace g2d

// Maps the engine's design resolution (the space scenes are laid out in, in points) onto the GL
// view's frame: scales and a centred viewport chosen by a resolution policy, viewport and scissor
// boxes given in design points, and pointer contacts turned into engine touches for the touch
// delegate. Main thread only.
#pragma once

#include "engine/base/GxGeometry.h"

namespace g2d {

class EGLTouchDelegate;
class GxObject;

// How the design resolution fits the frame.
enum ResolutionPolicy {
    kResolutionIndependentScales = 0,  // X and Y scaled separately: fills the frame, distorting
    kResolutionLargerScale = 1,        // covers the frame, the excess cut off on two sides
    kResolutionSmallerScale = 2,       // all of the design space visible, borders on two sides
    kResolutionFixedHeight = 3,        // vertical scale for both, design width adapted
    kResolutionFixedWidth = 4,         // horizontal scale for both, design height adapted
    kResolutionUnset = 5,              // before the first design resolution
};

// Makes and updates the touch objects of new contacts: the input layer's GxTouch unless another
// maker is installed. A maker with no create function makes no touches, so a begin reports nothing.
struct GxEGLTouchMaker {
    GxObject* (*create)();  // a new touch holding one reference
    void (*setTouchInfo)(GxObject* touch, int id, float x, float y);
};

class GxEGLViewProtocol {
public:
    // Room for a 50-character view name and its terminator.
    static const int kViewNameLength = 50;

    GxEGLViewProtocol();
    virtual ~GxEGLViewProtocol();

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool open) = 0;

    virtual const GxSize& getFrameSize() const;
    // Sets the frame and the design size; scales, viewport and policy stay until the next design.
    virtual void setFrameSize(float width, float height);
    virtual GxSize getVisibleSize() const;
    virtual GxPoint getVisibleOrigin() const;
    // A zero width or height changes nothing. Otherwise also gives the director the new window
    // size and its GL defaults again.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const GxSize& getDesignResolutionSize() const;
    virtual void setTouchDelegate(EGLTouchDelegate* delegate);
    // Boxes in design points, truncated toward zero in the frame.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    virtual GxRect getScissorRect();
    // Keeps at most the first 50 characters; null or empty changes nothing.
    virtual void setViewName(const char* name);
    // Contacts by the platform's id, positions in view points from the top-left corner.
    virtual void handleTouchesBegin(int num, int ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, int ids[], float xs[], float ys[]);
    virtual void handleTouchesEnd(int num, int ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, int ids[], float xs[], float ys[]);

    const GxRect& getViewPortRect() const { return m_obViewPortRect; }
    float getScaleX() const { return m_fScaleX; }
    float getScaleY() const { return m_fScaleY; }
    const char* getViewName() const { return m_szViewName; }
    ResolutionPolicy getResolutionPolicy() const { return m_eResolutionPolicy; }

    static void setTouchMaker(const GxEGLTouchMaker& maker);

protected:
    void getSetOfTouchesEndOrCancel(int num, int ids[], float xs[], float ys[], bool cancel);
    GxPoint toViewPoint(float x, float y) const;

    EGLTouchDelegate* m_pDelegate;
    GxSize m_obScreenSize;  // the frame size
    GxSize m_obDesignResolutionSize;
    GxRect m_obViewPortRect;
    char m_szViewName[kViewNameLength + 1];
    float m_fScaleX;
    float m_fScaleY;
    ResolutionPolicy m_eResolutionPolicy;
};

}  // namespace g2d

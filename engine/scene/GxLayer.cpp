/*
 * Connects a scene node to the director's touch, keypad and accelerometer dispatchers. Each input
 * has an enabled flag. Setters only store the flag while the layer is off-stage; onEnter registers
 * what is enabled and onExit unregisters it. Touch, keypad and accelerometer callbacks go to the
 * script engine only when a script type or handler entry calls for it. The retained script handler
 * entries are kept in three pointers and freed through one release-and-null helper.
 */
#include "engine/scene/GxLayer.h"

#include "engine/base/GxScriptSupport.h"
#include "engine/director/GxAccelerometer.h"
#include "engine/director/GxDirector.h"
#include "engine/director/GxDispatchers.h"

namespace g2d {

namespace {
GxDirector* director()
{
    return GxDirector::sharedDirector();
}

// If the director has no accelerometer, this does nothing. Passing nullptr detaches the current
// delegate.
void setAccelerometerDelegate(GxAccelerometerDelegate* delegate)
{
    if (GxAccelerometer* accelerometer = director()->getAccelerometer())
        accelerometer->setDelegate(delegate);
}

// Nulling the pointer after release means a second unregister, or the destructor after an
// unregister, releases nothing twice.
template <class Entry>
void releaseEntry(Entry*& entry)
{
    if (entry) {
        entry->release();
        entry = nullptr;
    }
}
}  // namespace

GxLayer::GxLayer()
    : m_bTouchEnabled(false),
      m_bAccelerometerEnabled(false),
      m_bKeypadEnabled(false),
      m_pScriptTouchHandlerEntry(nullptr),
      m_pScriptKeypadHandlerEntry(nullptr),
      m_pScriptAccelerateHandlerEntry(nullptr),
      m_nTouchPriority(0),
      m_nTouchMode(kGxTouchesAllAtOnce)
{
    m_bIgnoreAnchorPointForPosition = true;
    setAnchorPoint(GxPoint(0.5f, 0.5f));
}

GxLayer::~GxLayer()
{
    // A virtual call made inside a destructor resolves to GxLayer's own version, even when a
    // subclass overrides it.
    unregisterScriptTouchHandler();
    releaseEntry(m_pScriptKeypadHandlerEntry);
    releaseEntry(m_pScriptAccelerateHandlerEntry);
}

GxLayer* GxLayer::create()
{
    GxLayer* layer = new GxLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool GxLayer::init()
{
    GxDirector* shared = director();
    // Without a shared director there is no window size, so init fails and create() deletes the
    // layer.
    if (!shared)
        return false;
    setContentSize(shared->getWinSize());
    m_bTouchEnabled = false;
    m_bAccelerometerEnabled = false;
    return true;
}

// Touch callbacks: nothing (or a claim) without a script engine.

int GxLayer::executeScriptTouchHandler(int eventType, GxTouch* touch)
{
    if (GxScriptEngineProtocol* engine = scriptEngine())
        return engine->runLayerTouch(this, eventType, touch);
    return 0;
}

int GxLayer::executeScriptTouchHandler(int eventType, GxSet* touches)
{
    if (GxScriptEngineProtocol* engine = scriptEngine())
        return engine->runLayerTouches(this, eventType, touches);
    return 0;
}

// Event codes are 0 began, 1 moved, 2 ended and 3 cancelled, for both single touches and sets.
// With a script type set, the touch is claimed only if the engine returns non-zero. No engine
// means 0, so the touch is not claimed.
bool GxLayer::gxTouchBegan(GxTouch* touch, GxEvent*)
{
    if (m_eScriptType != kGxScriptTypeNone)
        return executeScriptTouchHandler(0, touch) != 0;
    return true;
}

void GxLayer::gxTouchMoved(GxTouch* touch, GxEvent*)
{
    if (m_eScriptType != kGxScriptTypeNone)
        executeScriptTouchHandler(1, touch);
}

void GxLayer::gxTouchEnded(GxTouch* touch, GxEvent*)
{
    if (m_eScriptType != kGxScriptTypeNone)
        executeScriptTouchHandler(2, touch);
}

void GxLayer::gxTouchCancelled(GxTouch* touch, GxEvent*)
{
    if (m_eScriptType != kGxScriptTypeNone)
        executeScriptTouchHandler(3, touch);
}

void GxLayer::gxTouchesBegan(GxSet* touches, GxEvent*)
{
    if (m_eScriptType != kGxScriptTypeNone)
        executeScriptTouchHandler(0, touches);
}

void GxLayer::gxTouchesMoved(GxSet* touches, GxEvent*)
{
    if (m_eScriptType != kGxScriptTypeNone)
        executeScriptTouchHandler(1, touches);
}

void GxLayer::gxTouchesEnded(GxSet* touches, GxEvent*)
{
    if (m_eScriptType != kGxScriptTypeNone)
        executeScriptTouchHandler(2, touches);
}

void GxLayer::gxTouchesCancelled(GxSet* touches, GxEvent*)
{
    if (m_eScriptType != kGxScriptTypeNone)
        executeScriptTouchHandler(3, touches);
}

void GxLayer::didAccelerate(GxAcceleration* acceleration)
{
    if (m_eScriptType != kGxScriptTypeNone) {
        if (GxScriptEngineProtocol* engine = scriptEngine())
            engine->runAccelerometer(this, acceleration);
    }
}

void GxLayer::keyBackClicked()
{
    // The back key also reaches the engine for the kGxScriptTypeDropsObjects script type even when
    // no keypad entry is set. The menu key below needs the entry.
    if (m_pScriptKeypadHandlerEntry || m_eScriptType == kGxScriptTypeDropsObjects) {
        if (GxScriptEngineProtocol* engine = scriptEngine())
            engine->runLayerKeypad(this, kGxKeypadBackClicked);
    }
}

void GxLayer::keyMenuClicked()
{
    if (m_pScriptKeypadHandlerEntry) {
        if (GxScriptEngineProtocol* engine = scriptEngine())
            engine->runLayerKeypad(this, kGxKeypadMenuClicked);
    }
}

// Registration.

void GxLayer::registerWithTouchDispatcher()
{
    // Without a dispatcher, registration is skipped silently and the enabled flag stays set.
    GxTouchDispatcher* dispatcher = director()->getTouchDispatcher();
    if (!dispatcher)
        return;
    if (m_pScriptTouchHandlerEntry) {
        // Take a one-by-one entry with priority -128 and swallowing off: it registers as targeted
        // at -128 and swallows nothing, whatever the layer's own mode and priority are.
        if (m_pScriptTouchHandlerEntry->isMultiTouches())
            dispatcher->addStandardDelegate(this, 0);
        else
            dispatcher->addTargetedDelegate(this, m_pScriptTouchHandlerEntry->getPriority(),
                                            m_pScriptTouchHandlerEntry->getSwallowsTouches());
    } else if (m_nTouchMode == kGxTouchesAllAtOnce) {
        // The touch priority is not used for whole sets.
        dispatcher->addStandardDelegate(this, 0);
    } else {
        dispatcher->addTargetedDelegate(this, m_nTouchPriority, true);
    }
}

void GxLayer::registerScriptTouchHandler(int handler, bool isMultiTouches, int priority,
                                         bool swallowsTouches)
{
    // Registering replaces any earlier entry. The dispatcher is not touched here; the entry takes
    // effect the next time registerWithTouchDispatcher runs, when touch is enabled or the layer
    // enters.
    unregisterScriptTouchHandler();
    m_pScriptTouchHandlerEntry =
        GxTouchScriptHandlerEntry::create(handler, isMultiTouches, priority, swallowsTouches);
    // This retain is balanced by releaseEntry, in unregister or in the destructor.
    m_pScriptTouchHandlerEntry->retain();
}

void GxLayer::unregisterScriptTouchHandler()
{
    releaseEntry(m_pScriptTouchHandlerEntry);
}

void GxLayer::registerScriptKeypadHandler(int handler)
{
    unregisterScriptKeypadHandler();
    m_pScriptKeypadHandlerEntry = GxScriptHandlerEntry::create(handler);
    m_pScriptKeypadHandlerEntry->retain();
}

void GxLayer::unregisterScriptKeypadHandler()
{
    releaseEntry(m_pScriptKeypadHandlerEntry);
}

void GxLayer::registerScriptAccelerateHandler(int handler)
{
    unregisterScriptAccelerateHandler();
    m_pScriptAccelerateHandlerEntry = GxScriptHandlerEntry::create(handler);
    m_pScriptAccelerateHandlerEntry->retain();
}

void GxLayer::unregisterScriptAccelerateHandler()
{
    releaseEntry(m_pScriptAccelerateHandlerEntry);
}

bool GxLayer::isTouchEnabled()
{
    return m_bTouchEnabled;
}

void GxLayer::setTouchEnabled(bool enabled)
{
    if (m_bTouchEnabled == enabled)
        return;
    m_bTouchEnabled = enabled;
    // Off-stage only the flag changes, and onEnter registers it later.
    if (!m_bRunning)
        return;
    if (enabled) {
        registerWithTouchDispatcher();
    } else if (GxTouchDispatcher* dispatcher = director()->getTouchDispatcher()) {
        dispatcher->removeDelegate(this);
    }
}

void GxLayer::setTouchMode(int mode)
{
    if (m_nTouchMode == mode)
        return;
    m_nTouchMode = mode;
    // The toggle reaches the dispatcher only while running. Off-stage, the flag goes false and
    // back to true, so only the new mode is left for onEnter to use.
    if (m_bTouchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int GxLayer::getTouchMode()
{
    return m_nTouchMode;
}

void GxLayer::setTouchPriority(int priority)
{
    if (m_nTouchPriority == priority)
        return;
    m_nTouchPriority = priority;
    if (m_bTouchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int GxLayer::getTouchPriority()
{
    return m_nTouchPriority;
}

bool GxLayer::isAccelerometerEnabled()
{
    return m_bAccelerometerEnabled;
}

void GxLayer::setAccelerometerEnabled(bool enabled)
{
    if (m_bAccelerometerEnabled == enabled)
        return;
    m_bAccelerometerEnabled = enabled;
    // Off-stage the flag is only stored. onEnter and onEnterTransitionDidFinish attach the layer
    // when it enters.
    if (m_bRunning)
        setAccelerometerDelegate(enabled ? this : nullptr);
}

void GxLayer::setAccelerometerInterval(float interval)
{
    // Off-stage or disabled, the interval is dropped, not stored for later.
    if (m_bAccelerometerEnabled && m_bRunning) {
        if (GxAccelerometer* accelerometer = director()->getAccelerometer())
            accelerometer->setAccelerometerInterval(interval);
    }
}

bool GxLayer::isKeypadEnabled()
{
    return m_bKeypadEnabled;
}

void GxLayer::setKeypadEnabled(bool enabled)
{
    if (m_bKeypadEnabled == enabled)
        return;
    m_bKeypadEnabled = enabled;
    if (!m_bRunning)
        return;
    if (GxKeypadDispatcher* dispatcher = director()->getKeypadDispatcher()) {
        if (enabled)
            dispatcher->addDelegate(this);
        else
            dispatcher->removeDelegate(this);
    }
}

// Life cycle.

void GxLayer::onEnter()
{
    if (m_bTouchEnabled)
        registerWithTouchDispatcher();
    // Children enter inside GxNode::onEnter. The accelerometer delegate and keypad are therefore
    // set after the children, and touch registration before them.
    GxNode::onEnter();
    if (m_bAccelerometerEnabled)
        setAccelerometerDelegate(this);
    if (m_bKeypadEnabled) {
        if (GxKeypadDispatcher* dispatcher = director()->getKeypadDispatcher())
            dispatcher->addDelegate(this);
    }
}

void GxLayer::onExit()
{
    // Delegates are removed before GxNode::onExit, so this layer stops getting input before its
    // children exit.
    if (m_bTouchEnabled) {
        if (GxTouchDispatcher* dispatcher = director()->getTouchDispatcher())
            dispatcher->removeDelegate(this);
    }
    if (m_bAccelerometerEnabled)
        setAccelerometerDelegate(nullptr);
    if (m_bKeypadEnabled) {
        if (GxKeypadDispatcher* dispatcher = director()->getKeypadDispatcher())
            dispatcher->removeDelegate(this);
    }
    GxNode::onExit();
}

void GxLayer::onEnterTransitionDidFinish()
{
    // This sets the same delegate onEnter already set when the flag was on, so entering through a
    // transition attaches it twice with the same value.
    if (m_bAccelerometerEnabled)
        setAccelerometerDelegate(this);
    GxNode::onEnterTransitionDidFinish();
}

}  // namespace g2d

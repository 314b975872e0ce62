// Hooks for an optional script engine. None is registered in this program, so every call into
// an engine is skipped by the guard in front of it; the hooks exist so one could be plugged in.
#pragma once

#include <cstdint>

#include "engine/base/GxObject.h"

namespace g2d {

class GxNode;
class GxMenuItem;
class GxNotificationCenter;
class GxCallFunc;
class GxLayer;
class GxSet;
class GxTouch;
class GxTimer;
struct GxAcceleration;

// Script types an engine reports.
enum {
    kGxScriptTypeNone = 0,
    kGxScriptTypeDropsObjects = 2,  // the object model asks the engine to drop script counterparts
};

// Node events passed to runNodeEvent.
enum {
    kGxNodeOnEnter = 0,
    kGxNodeOnExit = 1,
    kGxNodeOnEnterTransitionDidFinish = 2,
    kGxNodeOnExitTransitionDidStart = 3,
    kGxNodeOnCleanup = 4,
};

// Keypad events passed to runLayerKeypad.
enum {
    kGxKeypadBackClicked = 1,
    kGxKeypadMenuClicked = 2,
};

class GxScriptEngineProtocol {
public:
    virtual ~GxScriptEngineProtocol() {}

    virtual int getScriptType() { return kGxScriptTypeNone; }
    virtual void dropScriptObject(GxObject* object) {}
    virtual void removeScriptHandler(int handler) {}
    // Three slots that nothing in this program calls.
    virtual int reservedSlot5() { return 0; }
    virtual int reservedSlot6() { return 0; }
    virtual int reservedSlot7() { return 0; }
    virtual int runNodeEvent(GxNode* node, int event) { return 0; }
    virtual int runMenuItemEvent(GxMenuItem* menuItem) { return 0; }
    virtual int runNotification(GxNotificationCenter* center, const char* name) { return 0; }
    virtual int runCallFunc(GxCallFunc* action, GxObject* target) { return 0; }
    virtual int runScheduledHandler(int handler, float dt, GxNode* node) { return 0; }
    virtual int runLayerTouches(GxLayer* layer, int eventType, GxSet* touches) { return 0; }
    virtual int runLayerTouch(GxLayer* layer, int eventType, GxTouch* touch) { return 0; }
    virtual int runLayerKeypad(GxLayer* layer, int event) { return 0; }
    virtual int runAccelerometer(GxLayer* layer, GxAcceleration* acceleration) { return 0; }
    // A slot that nothing in this program calls.
    virtual int reservedSlot17() { return 0; }
    virtual bool handleAssert(bool condition, const char* message) { return false; }
};

// Registry of the one optional script engine, which it owns.
class GxScriptEngineManager {
public:
    static GxScriptEngineManager* sharedManager();
    static void purgeSharedManager();

    ~GxScriptEngineManager();

    GxScriptEngineProtocol* getScriptEngine() const { return m_pScriptEngine; }
    // Deletes the engine registered before, then takes ownership of this one.
    void setScriptEngine(GxScriptEngineProtocol* engine);
    void removeScriptEngine();

private:
    GxScriptEngineManager() : m_pScriptEngine(nullptr) {}
    GxScriptEngineProtocol* m_pScriptEngine;
};

// The registered engine; null without one.
GxScriptEngineProtocol* scriptEngine();

// Hands a failed condition to the registered engine; nothing without one.
void scriptAssert(bool condition, const char* message);

class GxScriptHandlerEntry : public GxObject {
public:
    static GxScriptHandlerEntry* create(int handler);
    ~GxScriptHandlerEntry() override;

    int getHandler() const { return m_nHandler; }
    int getEntryId() const { return m_nEntryId; }

protected:
    explicit GxScriptHandlerEntry(int handler);

    int m_nHandler;
    int m_nEntryId;
};

class GxSchedulerScriptHandlerEntry : public GxScriptHandlerEntry {
public:
    static GxSchedulerScriptHandlerEntry* create(int handler, float interval, bool paused);
    ~GxSchedulerScriptHandlerEntry() override;

    GxTimer* getTimer() const { return m_pTimer; }
    bool isPaused() const { return m_bPaused; }
    bool isMarkedForDeletion() const { return m_bMarkedForDeletion; }
    void markedForDeletion() { m_bMarkedForDeletion = true; }

private:
    explicit GxSchedulerScriptHandlerEntry(int handler);
    bool init(float interval, bool paused);

    GxTimer* m_pTimer;
    bool m_bPaused;
    bool m_bMarkedForDeletion;
};

class GxTouchScriptHandlerEntry : public GxScriptHandlerEntry {
public:
    static GxTouchScriptHandlerEntry* create(int handler, bool multiTouches, int priority, bool swallowsTouches);
    ~GxTouchScriptHandlerEntry() override;

    bool isMultiTouches() const { return m_bMultiTouches; }
    int getPriority() const { return m_nPriority; }
    bool getSwallowsTouches() const { return m_bSwallowsTouches; }

private:
    explicit GxTouchScriptHandlerEntry(int handler);

    bool m_bMultiTouches;
    int m_nPriority;
    bool m_bSwallowsTouches;
};

}  // namespace g2d

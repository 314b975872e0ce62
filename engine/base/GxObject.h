// Reference-counted base of every engine object, and the copy interface it inherits.
#pragma once

#include <cstdint>

namespace g2d {

class GxObject;
class GxZone;

// Copy interface: a class that can be copied overrides copyWithZone; the default cannot copy.
class GxCopying {
public:
    virtual GxObject* copyWithZone(GxZone* zone);
};

// The copy target handed down a class hierarchy while it copies (not retained, may be null).
class GxZone {
public:
    explicit GxZone(GxObject* copyObject = nullptr) : m_pCopyObject(copyObject) {}
    GxObject* m_pCopyObject;
};

// Process-wide object counter; the first object constructed gets id 1.
extern uint32_t s_objectCount;

class GxObject : public GxCopying {
public:
    GxObject();
    virtual ~GxObject();

    // Pointer identity; classes with value semantics override it.
    virtual bool isEqual(const GxObject* object);
    // Called each frame on the scheduler's per-frame targets; does nothing here.
    virtual void update(float dt);

    void retain() { ++m_uReference; }
    // Deletes the object when the last reference goes.
    void release();
    // Hands one reference to the current autorelease pool; returns this object.
    GxObject* autorelease();
    // A new object with reference count 1 owned by the caller, or null for a class that cannot be copied.
    GxObject* copy();

    uint32_t retainCount() const { return m_uReference; }
    bool isSingleReference() const { return m_uReference == 1; }

    uint32_t getObjectId() const { return m_uObjectId; }
    int32_t getScriptObjectId() const { return m_nScriptObjectId; }
    void setScriptObjectId(int32_t id) { m_nScriptObjectId = id; }
    uint32_t getAutoreleaseCount() const { return m_uAutoreleaseCount; }

    GxObject(const GxObject&) = delete;
    GxObject& operator=(const GxObject&) = delete;

protected:
    uint32_t m_uObjectId;
    int32_t m_nScriptObjectId;
    uint32_t m_uReference;
    uint32_t m_uAutoreleaseCount;

    friend class GxAutoreleasePool;
};

}  // namespace g2d

// The stack of autorelease pools behind GxObject::autorelease. The bottom pool, once pushed,
// is drained by every pop but never removed.
#pragma once

namespace g2d {

class GxArray;
class GxAutoreleasePool;
class GxObject;

class GxPoolManager {
public:
    static GxPoolManager* sharedPoolManager();
    static void purgePoolManager();

    GxPoolManager();
    ~GxPoolManager();

    void push();
    void pop();
    void clearAllPools();
    // Pushes the first pool when there is none.
    GxAutoreleasePool* getCurrentPool();
    void addObject(GxObject* object);
    void removeObject(GxObject* object);

    GxArray* getPoolStack() const { return m_pReleasePoolStack; }

    GxPoolManager(const GxPoolManager&) = delete;
    GxPoolManager& operator=(const GxPoolManager&) = delete;

private:
    GxArray* m_pReleasePoolStack;
    GxAutoreleasePool* m_pCurReleasePool;
};

}  // namespace g2d

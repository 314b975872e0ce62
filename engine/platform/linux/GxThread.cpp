/*
 * Owns at most one autorelease pool; that pool is cleared and then released both when a new one is
 * created and on destruction. With no pool there is nothing to release.
 */
#include "engine/platform/linux/GxThread.h"

#include "engine/base/GxAutoreleasePool.h"

namespace g2d {

GxThread::GxThread() : m_pAutoreleasePool(nullptr) {}

GxThread::~GxThread() {
    if (!m_pAutoreleasePool) return;
    m_pAutoreleasePool->clear();
    m_pAutoreleasePool->release();
}

void GxThread::createAutoreleasePool() {
    if (m_pAutoreleasePool) {
        m_pAutoreleasePool->clear();
        m_pAutoreleasePool->release();
    }
    m_pAutoreleasePool = new GxAutoreleasePool();
}

}  // namespace g2d

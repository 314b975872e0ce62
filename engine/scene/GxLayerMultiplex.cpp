/*
 * Keeps an array of layers and shows one of them at a time as its only child. switchTo swaps the
 * child for another entry and keeps the old one in the array. switchToAndReleaseMe drops the old
 * one's array reference and leaves its slot empty. The enabled index records which array entry is
 * the current child. The destructor cleans up both the array and the emptied slots.
 */
#include "engine/scene/GxLayerMultiplex.h"

#include "engine/base/GxArray.h"

namespace g2d {

GxLayerMultiplex::GxLayerMultiplex()
    : m_nEnabledLayer(0),
      m_pLayers(nullptr)
{
}

GxLayerMultiplex::~GxLayerMultiplex()
{
    if (!m_pLayers)
        return;
    // Slots emptied by switchToAndReleaseMe go first: the array releases every element it holds.
    for (uint32_t i = m_pLayers->count(); i-- > 0;) {
        if (!m_pLayers->objectAtIndex(i))
            m_pLayers->removeObjectAtIndex(i, false);
    }
    m_pLayers->release();
}

GxLayerMultiplex* GxLayerMultiplex::create()
{
    GxLayerMultiplex* multiplex = new GxLayerMultiplex();
    // Only the plain layer init runs, so no layers array is created and m_pLayers stays null.
    if (!multiplex->GxLayer::init()) {
        delete multiplex;
        return nullptr;
    }
    multiplex->autorelease();
    return multiplex;
}

GxLayerMultiplex* GxLayerMultiplex::createWithLayers(GxLayer* layer, ...)
{
    va_list args;
    va_start(args, layer);
    GxLayerMultiplex* multiplex = new GxLayerMultiplex();
    const bool ok = multiplex->initWithLayers(layer, args);
    va_end(args);
    if (!ok) {
        delete multiplex;
        return nullptr;
    }
    multiplex->autorelease();
    return multiplex;
}

GxLayerMultiplex* GxLayerMultiplex::createWithLayer(GxLayer* layer)
{
    // The nullptr ends the variadic list after the single layer.
    return createWithLayers(layer, nullptr);
}

GxLayerMultiplex* GxLayerMultiplex::createWithArray(GxArray* layers)
{
    GxLayerMultiplex* multiplex = new GxLayerMultiplex();
    if (!multiplex->initWithArray(layers)) {
        delete multiplex;
        return nullptr;
    }
    multiplex->autorelease();
    return multiplex;
}

bool GxLayerMultiplex::initWithLayers(GxLayer* layer, va_list params)
{
    if (!GxLayer::init())
        return false;
    m_pLayers = GxArray::createWithCapacity(5);
    m_pLayers->retain();
    m_pLayers->addObject(layer);
    // Layers are read until the first null pointer, so the caller must end the list with one.
    for (GxLayer* next = va_arg(params, GxLayer*); next; next = va_arg(params, GxLayer*))
        m_pLayers->addObject(next);
    m_nEnabledLayer = 0;
    // Only the first layer becomes a child. The others wait in the array until switchTo is called.
    addChild(static_cast<GxNode*>(m_pLayers->objectAtIndex(0)));
    return true;
}

bool GxLayerMultiplex::initWithArray(GxArray* layers)
{
    if (!GxLayer::init())
        return false;
    m_pLayers = GxArray::createWithCapacity(layers->count());
    // The new array holds its own references to the caller's layers. The caller's array is not
    // kept.
    m_pLayers->addObjectsFromArray(layers);
    m_pLayers->retain();
    m_nEnabledLayer = 0;
    addChild(static_cast<GxNode*>(m_pLayers->objectAtIndex(0)));
    return true;
}

void GxLayerMultiplex::addLayer(GxLayer* layer)
{
    m_pLayers->addObject(layer);
}

void GxLayerMultiplex::switchTo(unsigned int n)
{
    // The old layer is cleaned up as it leaves the tree, but it stays in the array, so switching
    // back to it re-adds it.
    removeChild(static_cast<GxNode*>(m_pLayers->objectAtIndex(m_nEnabledLayer)), true);
    m_nEnabledLayer = n;
    addChild(static_cast<GxNode*>(m_pLayers->objectAtIndex(n)));
}

void GxLayerMultiplex::switchToAndReleaseMe(unsigned int n)
{
    GxObject* shown = m_pLayers->objectAtIndex(m_nEnabledLayer);
    removeChild(static_cast<GxNode*>(shown), true);
    // The slot stays, empty; the array's own replace refuses a null object.
    m_pLayers->data()->elements[m_nEnabledLayer] = nullptr;
    // The release balances the array's reference, which the null slot no longer owns.
    shown->release();
    m_nEnabledLayer = n;
    addChild(static_cast<GxNode*>(m_pLayers->objectAtIndex(n)));
}

}  // namespace g2d

// A layer that holds several layers in a list and shows exactly one of them as its child.
// Callers keep to the list: indices below its count that name a layer, and a multiplex made by a
// creator that takes layers before adding or switching.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "engine/scene/GxLayer.h"

namespace g2d {

class GxArray;

class GxLayerMultiplex : public GxLayer {
public:
    GxLayerMultiplex();
    ~GxLayerMultiplex() override;

    // No list is made.
    static GxLayerMultiplex* create();
    // The layers up to the first null; the first is shown.
    static GxLayerMultiplex* createWithLayers(GxLayer* layer, ...);
    static GxLayerMultiplex* createWithLayer(GxLayer* layer);
    static GxLayerMultiplex* createWithArray(GxArray* layers);

    bool initWithLayers(GxLayer* layer, va_list params);
    bool initWithArray(GxArray* layers);

    // Into the list only; it is shown once switched to.
    void addLayer(GxLayer* layer);
    // The shown layer leaves the children with cleanup; layer n is added.
    void switchTo(unsigned int n);
    // The same, and the list lets the shown layer go: its slot holds no layer afterwards.
    void switchToAndReleaseMe(unsigned int n);

    unsigned int getEnabledLayer() const { return m_nEnabledLayer; }
    GxArray* getLayers() const { return m_pLayers; }

protected:
    unsigned int m_nEnabledLayer;
    GxArray* m_pLayers;  // retained
};

}  // namespace g2d

// The base of the grid effects. While a grid is active, the node that holds it draws itself and
// its children not to the screen but into a window-sized capture texture (beforeDraw), then the
// grid draws that texture over its mesh of vertices (afterDraw), which the grid actions move.
// The meshes are GxGrid3D (a lattice of shared vertices) and GxTiledGrid3D (a quad per cell).
// Main thread only, with the GL context current.
#pragma once

#include "engine/base/GxGeometry.h"
#include "engine/base/GxObject.h"
#include "engine/director/GxDirector.h"

namespace g2d {

class GxGLProgram;
class GxGrabber;
class GxNode;
class GxTexture2D;

class GxGridBase : public GxObject {
public:
    GxGridBase();
    ~GxGridBase() override;

    // The mesh's draw, the take-over of the moved mesh as the next action's start, and the mesh
    // build; empty here.
    virtual void blit() {}
    virtual void reuse() {}
    virtual void calculateVertexPoints() {}

    // A capture texture of the window's size in pixels (rounded up to powers of two), not
    // flipped. False when the texture cannot be made or GL cannot draw into it.
    bool initWithSize(const GxSize& gridSize);
    // With the caller's texture (retained). False when no frame buffer could take the texture.
    bool initWithSize(const GxSize& gridSize, GxTexture2D* texture, bool flipped);

    // A node visits through the grid while it is active.
    virtual bool isActive() { return m_bActive; }
    // Becoming inactive re-applies the director's projection at once.
    void setActive(bool active);
    int getReuseGrid() const { return m_nReuseGrid; }
    void setReuseGrid(int reuseGrid) { m_nReuseGrid = reuseGrid; }
    const GxSize& getGridSize() const { return m_sGridSize; }
    // The size of a cell in points.
    const GxPoint& getStep() const { return m_obStep; }
    GxTexture2D* getTexture() const { return m_pTexture; }
    GxGrabber* getGrabber() const { return m_pGrabber; }
    bool isTextureFlipped() const { return m_bIsTextureFlipped; }

    // Saves the director's projection, switches to the capture projection and starts capturing.
    virtual void beforeDraw();
    // Ends the capture, restores the projection, applies the target's camera when it has moved
    // and draws the captured picture through the mesh.
    virtual void afterDraw(GxNode* target);
    // One point of the node on one pixel of the capture texture.
    void set2DProjection();

protected:
    bool m_bActive;
    int m_nReuseGrid;
    GxSize m_sGridSize;
    GxTexture2D* m_pTexture;  // retained
    GxPoint m_obStep;
    GxGrabber* m_pGrabber;  // owned
    bool m_bIsTextureFlipped;
    GxGLProgram* m_pShaderProgram;  // the shader cache's
    GxDirectorProjection m_directorProjection;
};

}  // namespace g2d

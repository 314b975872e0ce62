/*
 * Holds a look-at view as eye, centre and up vectors and turns it into a matrix that locate()
 * multiplies onto the current GL matrix. Every setter marks the camera dirty, and the matrix is
 * rebuilt only at the next locate(). restore() puts back a default view whose matrix is taken to
 * be the identity.
 */
#include "engine/scene/GxCamera.h"

#include <cfloat>

#include "engine/base/GxString.h"

namespace g2d {

GxCamera::GxCamera()
{
    restore();
}

GxCamera::~GxCamera() = default;

void GxCamera::restore()
{
    m_fEyeX = m_fEyeY = 0.0f;
    // The eye sits a tiny distance from the centre rather than on it, because an eye equal to the
    // centre gives look-at no direction to normalise.
    m_fEyeZ = getZEye();
    m_fCenterX = m_fCenterY = m_fCenterZ = 0.0f;
    m_fUpX = 0.0f;
    m_fUpY = 1.0f;
    m_fUpZ = 0.0f;
    // restore() sets the identity matrix directly and clears the dirty flag, so the default view
    // needs no look-at rebuild.
    mxMat4Identity(&m_lookupMatrix);
    m_bDirty = false;
}

void GxCamera::locate()
{
    if (m_bDirty) {
        mxVec3 eye, center, up;
        mxVec3Fill(&eye, m_fEyeX, m_fEyeY, m_fEyeZ);
        mxVec3Fill(&center, m_fCenterX, m_fCenterY, m_fCenterZ);
        mxVec3Fill(&up, m_fUpX, m_fUpY, m_fUpZ);
        mxMat4LookAt(&m_lookupMatrix, &eye, &center, &up);
        m_bDirty = false;
    }
    // This runs on every call, clean or not, so each locate() adds one more matrix multiply to the
    // GL stack.
    mxGLMultMatrix(&m_lookupMatrix);
}

void GxCamera::setEyeXYZ(float x, float y, float z)
{
    m_fEyeX = x;
    m_fEyeY = y;
    m_fEyeZ = z;
    m_bDirty = true;
}

void GxCamera::getEyeXYZ(float* x, float* y, float* z)
{
    *x = m_fEyeX;
    *y = m_fEyeY;
    *z = m_fEyeZ;
}

void GxCamera::setCenterXYZ(float x, float y, float z)
{
    m_fCenterX = x;
    m_fCenterY = y;
    m_fCenterZ = z;
    m_bDirty = true;
}

void GxCamera::getCenterXYZ(float* x, float* y, float* z)
{
    *x = m_fCenterX;
    *y = m_fCenterY;
    *z = m_fCenterZ;
}

void GxCamera::setUpXYZ(float x, float y, float z)
{
    m_fUpX = x;
    m_fUpY = y;
    m_fUpZ = z;
    m_bDirty = true;
}

void GxCamera::getUpXYZ(float* x, float* y, float* z)
{
    *x = m_fUpX;
    *y = m_fUpY;
    *z = m_fUpZ;
}

float GxCamera::getZEye()
{
    return FLT_EPSILON;
}

const char* GxCamera::description()
{
    return GxString::createWithFormat("<GxCamera | center = (%.2f,%.2f,%.2f)>", m_fCenterX, m_fCenterY,
                                      m_fCenterZ)
        ->getCString();
}

}  // namespace g2d

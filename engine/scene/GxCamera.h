// A node's own view transform: an eye, the centre it looks at and an up vector. With its
// defaults it changes nothing. The look-up matrix is rebuilt only after a setter has run.
#pragma once

#include "engine/base/GxObject.h"
#include "engine/mxmath/mxmath.h"

namespace g2d {

class GxCamera : public GxObject {
public:
    GxCamera();
    ~GxCamera() override;

    // Eye (0, 0, getZEye()), centre (0, 0, 0), up (0, 1, 0), identity matrix, clean.
    void restore();
    // Multiplies the current GL matrix by the look-up matrix, rebuilding it first when dirty.
    // The caller pushes and pops the matrix.
    void locate();

    void setEyeXYZ(float x, float y, float z);
    void getEyeXYZ(float* x, float* y, float* z);
    void setCenterXYZ(float x, float y, float z);
    void getCenterXYZ(float* x, float* y, float* z);
    void setUpXYZ(float x, float y, float z);
    void getUpXYZ(float* x, float* y, float* z);
    bool isDirty() const { return m_bDirty; }

    // The default eye distance: the float epsilon, the same for every camera (not the
    // director's eye distance).
    static float getZEye();

    // "<GxCamera | center = (%.2f,%.2f,%.2f)>", valid until the autorelease pool drains.
    const char* description();

private:
    float m_fEyeX, m_fEyeY, m_fEyeZ;
    float m_fCenterX, m_fCenterY, m_fCenterZ;
    float m_fUpX, m_fUpY, m_fUpZ;
    bool m_bDirty;
    mxMat4 m_lookupMatrix;
};

}  // namespace g2d
